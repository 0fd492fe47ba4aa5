// Arbitrary bytes as an ini file, read with and without "//" comments and
// with the theme's colours. The reader's views must stay inside the text and
// every pair must come from one line; the parser stores only into the
// variables its table names.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "adt/adt_log.h"
#include "common/ini_file.h"

namespace {

void quiet(adt::LogLevel, const char*) {}

bool inside(const adt::StringView& v, const char* begin, const char* end)
{
    return v.empty() || (v.begin() >= begin && v.end() <= end);
}

void walk(const char* data, size_t size, common::IniOptions options)
{
    common::IniFile ini(adt::StringView(data, size), options);
    const char* begin = ini.position;
    const char* end = begin + size;
    while (int r = ini.readNext()) {
        if (!inside(ini.lineText, begin, end) || !inside(ini.comment, begin, end) ||
            !inside(ini.rawValue, begin, end))
            std::abort();
        // Without a comment the raw value is the value.
        if (r == common::IniFile::Pair && ini.comment.empty() && !(adt::StringView(ini.value) == ini.rawValue))
            std::abort();
    }
    if (ini.position != end)
        std::abort();

    int32_t number = 0, flag = 0;
    uint32_t color = 0;
    adt::LongString text, raw;
    std::vector<common::IniSection> tables = {
        {"a",
         {{"i", common::IniInt, &number, nullptr, nullptr, ""},
          {"b", common::IniBool, &flag, nullptr, nullptr, ""},
          {"c", common::IniColor, nullptr, &color, nullptr, ""},
          {"s", common::IniString, nullptr, nullptr, &text, ""},
          {"r", common::IniRawString, nullptr, nullptr, &raw, ""}},
         ""},
    };
    common::IniFile parser(adt::StringView(data, size), options);
    parser.parse(tables);
    if (color & 0xFF)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    adt::SetLogWriter(quiet);
    const char* text = reinterpret_cast<const char*>(data);
    walk(text, size, {'=', false});
    walk(text, size, {'=', true});
    // The theme's reading: colours by its own rule.
    walk(text, size, {'=', true, true});
    return 0;
}
