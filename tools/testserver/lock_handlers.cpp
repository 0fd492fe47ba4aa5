#include "testserver/lock_handlers.h"

#include <map>
#include <string>
#include <utility>

#include "testserver/fixtures.h"
#include "testserver/tag_codec.h"

namespace testserver {

namespace {

const char* const kNotLoggedIn = "Пользователь не вошел в систему";
const char* const kLockedByOther = "Блокировка принадлежит другому пользователю";

struct Holder {
    double userId = 0;
    std::string loginAnsi;
};

// Keyed by node id and object id.
std::map<std::pair<double, double>, Holder> lockTable;
thread_local const FixtureUser* requester = nullptr;

// The object named by the body; false on an item the request does not carry.
bool readObject(std::string_view body, bool allowReLock, double& object, std::string& problem)
{
    object = 0;
    bool haveObject = false, haveReLock = false;
    double reLockObject = 0;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        if (item.tag == 2) {
            object = payloadF64(item);
            haveObject = true;
        } else if (item.tag == 3 && allowReLock) {
            reLockObject = payloadF64(item);
            haveReLock = true;
        } else {
            problem = "неизвестный элемент " + std::to_string(item.tag);
            return false;
        }
    }
    if (haveReLock && (!haveObject || reLockObject != object)) {
        problem = "элемент 3 не совпадает с элементом 2";
        return false;
    }
    return true;
}

} // namespace

void setLockRequester(const FixtureUser* user)
{
    requester = user;
}

void resetLocksForTests()
{
    lockTable.clear();
}

RequestOutcome answerLockNode(const Fixtures& fixtures, const RequestHeader& header, std::string_view body)
{
    double object = 0;
    std::string problem;
    if (!readObject(body, true, object, problem))
        return failedOutcome(kBadParameters, problem);
    if (!fixtures.findNode(header.nodeId))
        return failedOutcome(kNodeNotFound);
    if (!requester)
        return failedOutcome(kNotLoggedIn);
    auto [it, inserted] = lockTable.try_emplace({header.nodeId, object},
                                                Holder{requester->id, requester->loginAnsi});
    RequestOutcome r;
    if (!inserted && it->second.userId != requester->id) {
        TagWriter w;
        w.putF64(5, it->second.userId);
        w.put(7, it->second.loginAnsi);
        r.data = w.take();
    }
    return r;
}

RequestOutcome answerUnlockNode(const Fixtures& fixtures, const RequestHeader& header, std::string_view body)
{
    double object = 0;
    std::string problem;
    if (!readObject(body, false, object, problem))
        return failedOutcome(kBadParameters, problem);
    if (!fixtures.findNode(header.nodeId))
        return failedOutcome(kNodeNotFound);
    if (!requester)
        return failedOutcome(kNotLoggedIn);
    auto it = lockTable.find({header.nodeId, object});
    if (it == lockTable.end())
        return RequestOutcome();
    if (it->second.userId != requester->id) {
        return failedOutcome(kLockedByOther, cp1251ToUtf8(it->second.loginAnsi));
    }
    lockTable.erase(it);
    return RequestOutcome();
}

} // namespace testserver
