#include "testserver/job_handlers.h"

#include "testserver/fixtures.h"
#include "testserver/tag_codec.h"

namespace testserver {

namespace {

constexpr int32_t kScheduledJobType = 51;

} // namespace

RequestOutcome answerSchedInfo(Fixtures& f, const RequestHeader& h, std::string_view body)
{
    if (h.s != -1)
        return failedOutcome(kBadParameters, "поле s заголовка должно быть -1");
    TagReader r(body);
    TagItem item;
    int command = -1;
    int count = 0;
    while (r.next(item)) {
        ++count;
        if ((item.tag != 1 && item.tag != 5 && item.tag != 6) || !item.payload.empty())
            return failedOutcome(kBadParameters, "неизвестный элемент " + std::to_string(item.tag));
        command = item.tag;
    }
    if (count != 1)
        return failedOutcome(kBadParameters, "нужен ровно один элемент команды");
    const FixtureNode* node = f.findNode(h.nodeId);
    if (!node)
        return failedOutcome(kNodeNotFound);
    if (node->type != kScheduledJobType)
        return failedOutcome("Узел не является запланированным заданием");
    if (command == 5)
        f.runningJobs().insert(node->id);
    else if (command == 6)
        f.runningJobs().erase(node->id);
    TagWriter state;
    if (f.runningJobs().count(node->id))
        state.putEmpty(2);
    TagWriter w;
    w.putF64(1, node->id);
    w.putNested(202, state);
    RequestOutcome out;
    out.data = w.take();
    return out;
}

} // namespace testserver
