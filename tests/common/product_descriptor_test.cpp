#include "common/product_descriptor.h"

#include "adt/adt_buffer.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string written(const adt::MemoryTaggedWriter& constWriter)
{
    auto& writer = const_cast<adt::MemoryTaggedWriter&>(constWriter);
    writer.Flush();
    adt::MemoryBuffer buffer;
    writer.AssignTo(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out += static_cast<char>(b);
    return out;
}

// Items 1 to 5 of the client's own descriptor, written out by hand.
const std::string clientItems = std::string("\x01\x0B" "vuro-client", 13) + std::string("\x02\x05" "linux", 7)
    + std::string("\x03\x03" "x64", 5) + std::string("\x04\x01" "r", 3) + bytes({0x05, 0x04, 0x01, 0x00, 0x00, 0x00});

TEST(ProductDescriptorRec, TheClientsOwnRecord)
{
    EXPECT_STREQ(productDescriptor.name, "vuro-client");
    EXPECT_STREQ(productDescriptor.platform, "linux");
    EXPECT_STREQ(productDescriptor.architecture, "x64");
    EXPECT_STREQ(productDescriptor.shortName, "lin");
    EXPECT_STREQ(productDescriptor.channel, "r");
    EXPECT_EQ(productDescriptor.channelNumber, 1u);

    adt::MemoryTaggedWriter writer;
    productDescriptor.store(writer);
    EXPECT_EQ(written(writer), clientItems);

    adt::StringBuffer text;
    text.Append("[");
    productDescriptor.appendTo(text);
    EXPECT_STREQ(text.c_str(), "[lin");
}

TEST(ProductDescriptorRec, StoreToNestsTheItemsUnderTheTag)
{
    adt::MemoryTaggedWriter writer;
    writer.PutUint8(9, 7);
    productDescriptor.storeTo(128, writer);
    EXPECT_EQ(written(writer), bytes({0x09, 0x01, 0x07, 0x80, 34}) + clientItems);
}

TEST(ProductDescriptorRec, ChannelItemsDependOnTheChannel)
{
    const std::string head = std::string("\x01\x01" "a" "\x02\x01" "b" "\x03\x01" "c", 9);
    struct Case {
        const char* channel;
        uint32_t number;
        std::string tail;
    };
    const Case cases[] = {
        {nullptr, 5, ""},
        {"", 0, ""},
        {"", 7, bytes({0x05, 0x04, 0x07, 0x00, 0x00, 0x00})},
        {"beta", 0, std::string("\x04\x04" "beta", 6) + bytes({0x05, 0x04, 0x00, 0x00, 0x00, 0x00})},
        {"b", 0x01020304, std::string("\x04\x01" "b", 3) + bytes({0x05, 0x04, 0x04, 0x03, 0x02, 0x01})},
    };
    for (const Case& c : cases) {
        const ProductDescriptorRec rec = {"a", "b", "c", "s", c.channel, c.number};
        adt::MemoryTaggedWriter writer;
        rec.store(writer);
        EXPECT_EQ(written(writer), head + c.tail) << (c.channel ? c.channel : "(null)") << " " << c.number;
    }
}

TEST(ProductDescriptor, LoadReadsItsItemsAndSkipsOthers)
{
    // 5, an unknown 7, 2, 1 in Windows-1251, an empty 4, 3, and an unknown 9 in the long form.
    const std::string stream = std::string("\x05\x04\x09\x00\x00\x00", 6) + std::string("\x07\x02" "zz", 4)
        + std::string("\x02\x05" "linux" "\x01\x03\xE8\xF1\xEA" "\x04\x00" "\x03\x03" "x64", 19)
        + std::string("\xFF\x09\x03\x00\x00\x00" "abc", 9);
    adt::TaggedBufferReader reader(stream.data(), stream.size());
    ProductDescriptor d;
    d.channel = "old";
    d.load(reader);
    // Texts come back as the bytes that were sent.
    EXPECT_STREQ(d.name.c_str(), "\xE8\xF1\xEA");
    EXPECT_STREQ(d.platform.c_str(), "linux");
    EXPECT_STREQ(d.architecture.c_str(), "x64");
    EXPECT_STREQ(d.channel.c_str(), "");
    EXPECT_EQ(d.channelNumber, 9u);
}

TEST(ProductDescriptor, RoundTripThroughLoadFrom)
{
    adt::MemoryTaggedWriter writer;
    productDescriptor.storeTo(128, writer);
    writer.PutUint8(3, 1);
    adt::MemoryBuffer buffer;
    writer.AssignTo(buffer);
    adt::TaggedBufferReader reader(buffer);
    ProductDescriptor d;
    d.loadFrom(128, reader);
    EXPECT_STREQ(d.name.c_str(), "vuro-client");
    EXPECT_STREQ(d.platform.c_str(), "linux");
    EXPECT_STREQ(d.architecture.c_str(), "x64");
    EXPECT_STREQ(d.channel.c_str(), "r");
    EXPECT_EQ(d.channelNumber, 1u);
    // The outer stream goes on after the nested record.
    EXPECT_EQ(reader.NextTag(), 3);
}

TEST(ProductDescriptor, LoadFromRefusesAnotherTag)
{
    const std::string stream = std::string("\x7F\x03\x01\x01" "x", 5);
    adt::TaggedBufferReader reader(stream.data(), stream.size());
    ProductDescriptor d;
    EXPECT_THROW(d.loadFrom(128, reader), adt::TaggedReaderException);
}

TEST(ProductDescriptor, TruncatedNumberIsRefused)
{
    const std::string stream = std::string("\x05\x02\x01\x00", 4);
    adt::TaggedBufferReader reader(stream.data(), stream.size());
    ProductDescriptor d;
    EXPECT_THROW(d.load(reader), adt::TaggedReaderException);
}

} // namespace
