#include "common/tagged_stream_descriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_nesting.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "support/assert_text.h"
#include "support/hex_bytes.h"

namespace {

using vuro_test::hexBytes;

// Renders the first item of the stream with the renderer.
std::string render(TagValueRenderer renderer, const char* streamHex)
{
    const std::vector<uint8_t> bytes = hexBytes(streamHex);
    adt::TaggedBufferReader reader(bytes.data(), bytes.size());
    EXPECT_NE(reader.NextTag(), 0);
    adt::StringBuffer out;
    renderer(reader, out);
    return out.c_str();
}

TEST(TagRenderers, RenderEachPayloadEncoding)
{
    struct Case {
        const char* name;
        TagValueRenderer renderer;
        const char* stream;
        const char* text;
    };
    const Case cases[] = {
        {"empty", tagEmpty, "01 00", ""},
        {"int32", tagInt32, "01 04 FE FF FF FF", "-2"},
        {"uint32", tagUint32, "01 04 FE FF FF FF", "4294967294"},
        {"hex32", tagHex32, "01 04 0F 00 AB 00", "ab000f"},
        {"hex32 zero", tagHex32, "01 04 00 00 00 00", "0"},
        {"int64", tagInt64, "01 08 FF FF FF FF FF FF FF FF", "-1"},
        {"uint64", tagUint64, "01 08 FF FF FF FF FF FF FF FF", "18446744073709551615"},
        {"double", tagDouble, "01 08 00 00 00 00 00 00 F8 3F", "1.5"},
        {"date only", tagDate, "01 08 00 00 00 00 00 00 00 00", "30.12.1899"},
        {"date with ms", tagDate, "01 08 25 cd 6e 8f 1a 62 0e 3f", "30.12.1899 00:00:05.007"},
        {"date and time", tagDate, "01 08 55 55 55 55 52 4b e6 40", "01.01.2025 13:45:00"},
        {"byte", tagByte, "01 01 C8", "200"},
        {"bool 2", tagBool, "01 01 02", "true"},
        {"bool 0", tagBool, "01 01 00", "false"},
        {"raw", tagRaw, "01 03 41 42 43", "raw:3"},
        {"raw hex", tagRawHex, "01 02 0A FF", "0x0AFF"},
        {"raw hex empty", tagRawHex, "01 00", ""},
        {"ansi cp1251", tagAnsi, "01 02 E4 E0", "\"да\""},
        {"string utf8", tagString, "01 0E 07 0B d0 9f d1 80 d0 b8 d0 b2 d0 b5 d1 82", "\"Привет\""},
        {"escapes", tagString, "01 05 22 09 01 0D 0A", "\"\\\"\\t\\0x1\\r\\n\""},
        {"unicode", tagUnicode, "01 06 1F 04 3E 04 22 00", "\"По\\\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render(c.renderer, c.stream), c.text) << c.name;
}

TEST(TagRenderers, LongRawItemIsCountedNotRead)
{
    std::vector<uint8_t> bytes = {0xFF, 0x01, 0x2C, 0x01, 0x00, 0x00};
    bytes.resize(bytes.size() + 300, 0x55);
    bytes.insert(bytes.end(), {0x02, 0x01, 0x07});
    adt::TaggedBufferReader reader(bytes.data(), bytes.size());
    ASSERT_EQ(reader.NextTag(), 1);
    adt::StringBuffer out;
    tagRaw(reader, out);
    EXPECT_STREQ(out.c_str(), "raw:300");
    ASSERT_EQ(reader.NextTag(), 2);
    EXPECT_EQ(reader.GetUint8(), 7);
}

TEST(TagRenderers, ExactReadsRefuseOtherSizes)
{
    for (TagValueRenderer r : {tagInt32, tagUint64, tagDate, tagBool})
        EXPECT_THROW(render(r, "01 03 00 00 00"), adt::Exception);
}

TEST(TagRenderers, EscapedTextOfRawBytes)
{
    struct Case {
        std::string text;
        const char* escaped;
    };
    const Case cases[] = {
        {"a\x80z", "\"a\\0xffffff80z\""},
        {"\x7F", "\"\x7F\""},
        {"ok\xD0", "\"ok\""},              // a sequence cut off by the end ends the walk
        {"\xF0\x9F\x98\x80!", "\"\xF0\x9F\x98\x80!\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        adt::StringBuffer out;
        appendEscapedText(c.text.data(), int(c.text.size()), out);
        EXPECT_STREQ(out.c_str(), c.escaped) << c.text;
    }
}

TEST(TaggedStreamDescriptor, BuilderKeepsOneDescriptorPerTag)
{
    auto d = adt::makeShared<TaggedStreamDescriptor>();
    d->add(5, "a").value(tagInt32).add(5, "b");
    ASSERT_NE(d->find(5), nullptr);
    EXPECT_STREQ(d->find(5)->name.c_str(), "b");
    EXPECT_EQ(d->find(5)->value, tagInt32);
    EXPECT_EQ(d->current.get(), d->find(5));
    size_t count = 0;
    for (auto& entry : d->tags) {
        EXPECT_EQ(entry->tag, 5);
        ++count;
    }
    EXPECT_EQ(count, 1u);

    d->modify(9);
    EXPECT_FALSE(d->current);
    EXPECT_THROW(d->value(tagBool), adt::Exception);
    d->modify(5).value(tagBool);
    EXPECT_EQ(d->find(5)->value, tagBool);

    auto nested = d->newStream();
    EXPECT_EQ(d->streams.count(), 1u);
    EXPECT_EQ(d->streams[0].get(), nested.get());
}

TEST(TaggedStreamDescriptor, DescribesAWholeStream)
{
    auto root = adt::makeShared<TaggedStreamDescriptor>();
    auto row = root->newStream();
    row->add(1, "id").value(tagUint32).add(2, "name").value(tagString);
    auto column = root->newStream();
    column->add(1, "column").value(tagString).add(9, "endColumns");
    root->add(1, "version").value(tagByte)
        .add(3, "row").stream(row)
        .add(4, "columns").value(tagUint32).nextStream(column).endTag(column->find(9))
        .add(7, "flag");
    // version 2; row {id 5, name "x", unknown 8}; columns 1; column "c"; end; version again; flag
    const std::vector<uint8_t> bytes = hexBytes("01 01 02"
                                                "03 0B 01 04 05 00 00 00 02 01 78 08 00"
                                                "04 04 01 00 00 00 01 01 63 09 00"
                                                "01 01 03 07 00 0A 01 FF");
    adt::TaggedBufferReader reader(bytes.data(), bytes.size());
    adt::StringBuffer out;
    root->describe(reader, out);
    EXPECT_STREQ(out.c_str(), "version: 2\n"
                              "row {\n"
                              "  id: 5\n"
                              "  name: \"x\"\n"
                              "  #8: raw:0\n"
                              "}\n"
                              "columns: 1\n"
                              "column: \"c\"\n"
                              "endColumns\n"
                              "version: 3\n"
                              "flag\n"
                              "#10: raw:1\n");
}

// Items 2 inside each other, `levels` of them, the innermost holding item 1.
std::string nestedItems(int levels)
{
    std::string inner("\x01\x00", 2);
    for (int i = 0; i < levels; ++i) {
        std::string header;
        if (inner.size() <= 240) {
            header = {'\x02', char(inner.size())};
        } else {
            header = "\xFF\x02";
            for (int b = 0; b < 4; ++b)
                header += char((inner.size() >> (8 * b)) & 0xFF);
        }
        inner = header + inner;
    }
    return inner;
}

// A descriptor whose item holds a stream of its own kind follows the data
// down as far as it nests: past the nesting bound the description is refused.
TEST(TaggedStreamDescriptor, SelfNestedDescriptionStopsAtTheNestingBound)
{
    auto folder = adt::makeShared<TaggedStreamDescriptor>();
    folder->add(1, "leaf").add(2, "folder").stream(folder);
    struct Row {
        int levels;
        const char* thrown;
    } rows[] = {
        {adt::MaxNestingDepth - 1, "(nothing thrown)"},
        {adt::MaxNestingDepth, "Tagged stream nested deeper than 64 levels"},
        {2000, "Tagged stream nested deeper than 64 levels"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.levels);
        const std::string bytes = nestedItems(r.levels);
        adt::TaggedBufferReader reader(bytes.data(), bytes.size());
        adt::StringBuffer out;
        EXPECT_EQ(vuro_test::thrownText<adt::NestingTooDeep>([&] { folder->describe(reader, out); }), r.thrown);
        if (std::string(r.thrown) == "(nothing thrown)") {
            EXPECT_NE(std::string(out.c_str()).find(std::string(size_t(2 * r.levels), ' ') + "leaf\n"),
                      std::string::npos);
        }
    }
    // The descriptor holds itself: the loop is cut so that it is freed.
    folder->find(2)->stream = nullptr;
}

} // namespace
