#include "adt/adt_nio_tagged_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adt/adt_channel.h"
#include "adt/adt_string.h"
#include "adt/adt_tagged_reader.h"
#include "support/assert_text.h"
#include "support/hex_bytes.h"

namespace {

adt::Buffer* bufferOf(const std::vector<uint8_t>& bytes)
{
    auto* b = new adt::FixedBuffer<4096>;
    std::memcpy(b->buff(), bytes.data(), bytes.size());
    b->end = uint32_t(bytes.size());
    return b;
}

// A short item, a long-form item of 3 bytes, an empty flag.
const char* const STREAM =
    "05 02 34 12"              // tag 5, size 2, 0x1234
    "FF 07 03 00 00 00 61 62 63" // long form: tag 7, size 3, "abc"
    "09 00";                   // tag 9, empty

TEST(NioTaggedReader, ItemsComeOnlyOnceTheirLastByteArrived)
{
    const std::vector<uint8_t> bytes = vuro_test::hexBytes(STREAM);
    adt::NioQueueReader source;
    adt::NioTaggedReader reader(source);
    std::vector<std::string> seen;
    for (size_t i = 0; i < bytes.size(); ++i) {
        source.add(bufferOf({bytes[i]}));
        adt::TagReader* item = reader.next();
        if (!item)
            continue;
        seen.push_back(std::to_string(item->tag()) + "@" + std::to_string(i));
        if (item->tag() == 5) {
            uint16_t v = 0;
            item->get(&v, 2);
            EXPECT_EQ(v, 0x1234);
        }
    }
    // Completed at the last payload byte of each: bytes 3, 12 and 14.
    EXPECT_EQ(seen, (std::vector<std::string>{"5@3", "7@12", "9@14"}));
    EXPECT_EQ(reader.next(), nullptr);
}

TEST(NioTaggedReader, UnreadPayloadIsSkippedAndTextsAndNestedStreamsRead)
{
    adt::NioQueueReader source;
    adt::NioTaggedReader reader(source);
    source.add(bufferOf(vuro_test::hexBytes(
        "05 02 34 12"                   // left unread
        "0A 04 07 0B D0 96"             // wire text, UTF-8 after the marker: "Ж"
        "0B 02 C6 E5"                   // wire text in Windows-1251: "Же"
        "0C 06 01 01 2A 02 01 2B")));   // nested stream: items 1 (0x2A) and 2 (0x2B)
    ASSERT_NE(reader.next(), nullptr);
    adt::TagReader* item = reader.next();
    ASSERT_NE(item, nullptr);
    adt::LongString text;
    item->getUtf8(text);
    EXPECT_STREQ(text.c_str(), "Ж");
    item = reader.next();
    ASSERT_NE(item, nullptr);
    item->getUtf8(text);
    EXPECT_STREQ(text.c_str(), "Же");
    item = reader.next();
    ASSERT_NE(item, nullptr);
    adt::MemoryTaggedReader nested;
    item->get(nested);
    EXPECT_EQ(nested.NextTag(), 1);
    EXPECT_EQ(nested.GetUint8(), 0x2A);
    EXPECT_EQ(nested.NextTag(), 2);
    EXPECT_EQ(nested.GetUint8(), 0x2B);
    EXPECT_EQ(nested.NextTag(), 0);
    EXPECT_EQ(reader.next(), nullptr);
}

TEST(NioTaggedReader, MismatchesAndSignatures)
{
    struct Case {
        const char* bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"C9 06 74 69 6F 00 01 00", "(nothing thrown)"},
        {"C9 06 74 69 6F 00 02 00", "Invalid tag stream format"},
        {"C9 05 74 69 6F 00 01", "Invalid tag stream format"},
        {"C8 06 74 69 6F 00 01 00", "Invalid tag [need:201, but:200]"},
    };
    for (const Case& c : cases) {
        adt::NioQueueReader source;
        adt::NioTaggedReader reader(source);
        source.add(bufferOf(vuro_test::hexBytes(c.bytes)));
        adt::TagReader* item = reader.next();
        ASSERT_NE(item, nullptr) << c.bytes;
        EXPECT_EQ(vuro_test::thrownText<adt::TaggedReaderException>([&] { item->checkSignature(); }), c.expected)
            << c.bytes;
    }

    adt::NioQueueReader source;
    adt::NioTaggedReader reader(source);
    source.add(bufferOf(vuro_test::hexBytes("05 02 34 12")));
    adt::TagReader* item = reader.next();
    ASSERT_NE(item, nullptr);
    uint32_t wide = 0;
    EXPECT_EQ(vuro_test::thrownText<adt::TaggedReaderException>([&] { item->get(&wide, 4); }),
              "Invalid tag size(5) [need:4, but:2]");
    EXPECT_EQ(vuro_test::thrownText<adt::TaggedReaderException>([&] { item->checkTag(6); }),
              "Invalid tag [need:6, but:5]");
    // The mismatch consumed nothing: the item is still whole.
    uint16_t v = 0;
    item->get(&v, 2);
    EXPECT_EQ(v, 0x1234);
}

} // namespace
