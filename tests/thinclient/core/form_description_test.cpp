#include "thinclient/core/form_description.h"

#include <gtest/gtest.h>

#include <string>

#include "adt/adt_tagged_reader.h"

namespace {

std::string item(uint8_t tag, const std::string& payload = {})
{
    return std::string(1, static_cast<char>(tag)) + static_cast<char>(payload.size()) + payload;
}

struct CaptionCase {
    const char* name;
    std::string description;
    const char* caption;
};

// Descriptions written by hand: the window kind's item after 150 is stepped
// over even when its tag is 15 or 4; the caption is item 15 of the block
// that follows item 4; an empty caption does not replace one read before.
TEST(FormDescription, CaptionComesFromThePropertiesBlock)
{
    const std::string props = item(15, "\xca\xeb\xe8\xe5\xed\xf2\xfb") + item(41, std::string(8, '\0'));
    const CaptionCase cases[] = {
        {"window kind, properties", item(150) + item(1, std::string(1, '\0')) + item(4) + item(202, props),
         "Клиенты"},
        {"kind item of tag 15", item(150) + item(15, "x") + item(4) + item(202, props), "Клиенты"},
        {"kind item of tag 4", item(150) + item(4, std::string(1, '\0')) + item(23, "s"), ""},
        {"no properties", item(150) + item(1, std::string(1, '\0')) + item(23, "script"), ""},
        {"empty caption after one", item(4) + item(202, props + item(15)), "Клиенты"},
        {"items around", item(29, std::string(4, '\0')) + item(4) + item(202, props) + item(152) + item(202),
         "Клиенты"},
        {"marker at the end", item(4), ""},
    };
    for (const CaptionCase& c : cases) {
        adt::TaggedBufferReader reader(c.description.data(), c.description.size());
        EXPECT_STREQ(core::formDescriptionCaption(reader).c_str(), c.caption) << c.name;
    }
}

} // namespace
