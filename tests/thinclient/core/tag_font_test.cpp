#include "thinclient/core/tag_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "support/hex_bytes.h"

using vuro_test::hexBytes;

namespace {

std::vector<uint8_t> stored(const core::TagFont& font, bool toServerColors, bool viaFunction)
{
    adt::MemoryTaggedWriter writer;
    if (viaFunction)
        core::storeTagFont(&font, writer, 5, toServerColors);
    else
        font.store(5, writer);
    adt::MemoryBuffer out;
    writer.AssignTo(out);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
}

core::TagFont font(unsigned color, const char* name)
{
    core::TagFont f;
    f.color = color;
    f.style = 1;
    f.size = 10;
    f.charset = 204;
    memcpy(f.name, name, strlen(name));
    return f;
}

template <class Load>
core::TagFont loaded(const std::vector<uint8_t>& item, core::TagFont start, Load load)
{
    adt::TaggedBufferReader reader(item.data(), item.size());
    EXPECT_EQ(reader.NextTag(), 5);
    load(start, reader);
    return start;
}

} // namespace

TEST(TagFont, StandardNamesAreStoredInTheShortForm)
{
    EXPECT_EQ(stored(font(0x00000080, "Arial"), false, false), hexBytes("05 08 80000000 01 0a cc 02"));
    EXPECT_EQ(stored(font(0, "Segoe UI"), false, false), hexBytes("05 08 00000000 01 0a cc 14"));
}

TEST(TagFont, OtherNamesAreStoredWhole)
{
    EXPECT_EQ(stored(font(0x00112233, "Arial Narrow"), false, false),
              hexBytes("05 27 33221100 01 0a cc 417269616c204e6172726f77"
                       "0000000000000000000000000000000000000000"));
}

TEST(TagFont, StoringForTheServerConvertsACopy)
{
    const core::TagFont red = font(0xFF000000, "Tahoma");
    EXPECT_EQ(stored(red, true, true), hexBytes("05 08 ff000000 01 0a cc 05"));
    EXPECT_EQ(red.color, 0xFF000000u);
    EXPECT_EQ(stored(red, false, true), hexBytes("05 08 000000ff 01 0a cc 05"));
}

TEST(TagFont, LoadsBothFormsAndConvertsColours)
{
    const auto shortItem = hexBytes("05 08 ff000000 02 0c 00 03");
    core::TagFont f = loaded(shortItem, core::TagFont(), [](core::TagFont& f, adt::TaggedReader& r) { f.load(r); });
    EXPECT_EQ(f.color, 0xFF000000u);
    EXPECT_EQ(f.style, 2);
    EXPECT_EQ(f.size, 12);
    EXPECT_EQ(f.charset, 0);
    EXPECT_STREQ(f.name, "Courier New");

    f = loaded(shortItem, core::TagFont(), [](core::TagFont& f, adt::TaggedReader& r) { f.loadFont(r); });
    EXPECT_EQ(f.color, 0x000000FFu);

    const auto longItem = hexBytes("05 27 ffffff1f 00 08 cc 466f6f"
                                   "0000000000000000000000000000000000000000000000000000000000");
    f = loaded(longItem, core::TagFont(), [](core::TagFont& f, adt::TaggedReader& r) { f.load(r); });
    EXPECT_EQ(f.color, 0u);
    EXPECT_STREQ(f.name, "Foo");
    f = loaded(longItem, core::TagFont(), [](core::TagFont& f, adt::TaggedReader& r) { f.loadByDelphiColors(r, false); });
    EXPECT_EQ(f.color, 0x1FFFFFFFu);
    f = loaded(longItem, core::TagFont(), [](core::TagFont& f, adt::TaggedReader& r) { f.loadByDelphiColors(r, true); });
    EXPECT_EQ(f.color, 0u);
}

TEST(TagFont, ShortFormBeyondTheStandardNamesKeepsTheName)
{
    const core::TagFont before = font(0, "My Font");
    const core::TagFont f = loaded(hexBytes("05 08 00000000 00 09 cc 15"), before,
                                   [](core::TagFont& f, adt::TaggedReader& r) { f.loadFont(r); });
    EXPECT_STREQ(f.name, "My Font");
    EXPECT_EQ(f.size, 9);
}

TEST(TagFont, KrvDefault)
{
    core::TagFont f = font(5, "Some long name that fills it all");
    EXPECT_FALSE(f.krvDefault());
    f.setKrvDefault();
    EXPECT_TRUE(f.krvDefault());
    EXPECT_EQ(f.charset, 204);
    for (size_t i = strlen("MS Sans Serif"); i < sizeof f.name; ++i)
        EXPECT_EQ(f.name[i], 0);
    f.charset = 0;
    EXPECT_TRUE(f.krvDefault());
    f.charset = 1;
    EXPECT_FALSE(f.krvDefault());

    core::TagFont copy;
    copy.assign(f);
    EXPECT_EQ(memcmp(&copy, &f, sizeof f), 0);
}
