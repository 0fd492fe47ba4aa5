#include "testserver/icon_handlers.h"

#include <string>
#include <vector>

#include "testserver/fixtures.h"
#include "testserver/tag_codec.h"

namespace testserver {

namespace {

const char* const kBadParameters = "Неверные параметры запроса";

RequestOutcome failed(std::string detail)
{
    RequestOutcome r;
    r.failed = true;
    r.errorText = kBadParameters;
    r.errorDetail = std::move(detail);
    return r;
}

} // namespace

RequestOutcome answerGetIcons(const Fixtures& fixtures, std::string_view body)
{
    std::vector<int32_t> ids;
    TagReader reader(body);
    TagItem item;
    while (reader.next(item)) {
        if (item.tag != 1)
            return failed("неизвестный элемент " + std::to_string(item.tag));
        if (item.payload.size() != 4)
            return failed("неверная длина идентификатора");
        const auto* b = reinterpret_cast<const unsigned char*>(item.payload.data());
        const int32_t id = int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                                   (uint32_t(b[3]) << 24));
        if (id < 0)
            return failed("неверный идентификатор " + std::to_string(id));
        ids.push_back(id);
    }
    if (ids.empty())
        return failed("нет идентификаторов");
    TagWriter w;
    for (int32_t id : ids) {
        const std::string* ico = fixtures.findIconIco(id);
        const std::string* svg = fixtures.findIconSvg(id);
        if (!ico && !svg)
            continue;
        w.putI32(1, id);
        if (ico)
            w.put(2, *ico);
        if (svg)
            w.put(3, *svg);
    }
    RequestOutcome r;
    r.data = w.take();
    return r;
}

} // namespace testserver
