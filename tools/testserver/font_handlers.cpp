#include "testserver/font_handlers.h"

#include <optional>
#include <string>

#include "testserver/fixtures.h"
#include "testserver/tag_codec.h"

namespace testserver {

const char* const kFontFileNotFound = "Файл не найден";

namespace {

} // namespace

RequestOutcome answerGetFonts(const Fixtures& fixtures, std::string_view body)
{
    std::optional<std::string> name;
    TagReader reader(body);
    TagItem item;
    while (reader.next(item)) {
        if (item.tag != 2)
            return failedOutcome(kBadParameters, "неизвестный элемент " + std::to_string(item.tag));
        name = decodeWireText(item.payload);
    }
    if (!name || name->empty())
        return failedOutcome(kBadParameters, "нет имени файла");
    RequestOutcome r;
    TagWriter w;
    if (const std::string* bytes = fixtures.findFont(*name)) {
        if (!bytes->empty())
            w.put(3, *bytes);
    } else {
        w.putWireText(1, kFontFileNotFound);
    }
    r.data = w.take();
    return r;
}

} // namespace testserver
