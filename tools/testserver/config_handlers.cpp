#include "testserver/config_handlers.h"

#include <optional>

#include "testserver/tag_codec.h"

namespace testserver {

namespace {

const char* const kBadParameters = "Неверные параметры запроса";
const char* const kNoUser = "Пользователь не вошел в систему";
constexpr int32_t kTypeCount = 112;

RequestOutcome failed(std::string text, std::string detail)
{
    RequestOutcome r;
    r.failed = true;
    r.errorText = std::move(text);
    r.errorDetail = std::move(detail);
    return r;
}

// Item 1, the only item, a 32-bit type number 0 to 111.
std::optional<int32_t> typeOf(std::string_view block, std::string& problem)
{
    std::optional<int32_t> type;
    TagReader r(block);
    TagItem item;
    while (r.next(item)) {
        if (item.tag != 1) {
            problem = "неизвестный элемент " + std::to_string(item.tag);
            return std::nullopt;
        }
        type = payloadI32(item);
    }
    if (!type) {
        problem = "нет типа конфигурации";
        return std::nullopt;
    }
    if (*type < 0 || *type >= kTypeCount) {
        problem = "неверный тип конфигурации " + std::to_string(*type);
        return std::nullopt;
    }
    return type;
}

} // namespace

const std::string* ConfigStore::find(const std::string& user, int32_t type, double nodeId) const
{
    auto it = _contents.find({user, type, nodeId});
    return it == _contents.end() ? nullptr : &it->second;
}

void ConfigStore::put(const std::string& user, int32_t type, double nodeId, std::string content)
{
    _contents[{user, type, nodeId}] = std::move(content);
}

RequestOutcome answerConfigRequest(const RequestHeader& header, std::string_view body, const ConfigRequest* request)
{
    if (!request || !request->store || request->user.empty())
        return failed(kNoUser, "");
    std::string problem;
    const bool isGet = header.code == kGetConfiguration;
    const std::optional<int32_t> type = typeOf(isGet ? body : std::string_view(request->extra), problem);
    if (!type)
        return failed(kBadParameters, problem);
    RequestOutcome r;
    if (isGet) {
        if (const std::string* stored = request->store->find(request->user, *type, header.nodeId))
            r.data = *stored;
    } else {
        request->store->put(request->user, *type, header.nodeId, std::string(body));
    }
    return r;
}

} // namespace testserver
