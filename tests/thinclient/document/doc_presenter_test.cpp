#include "thinclient/document/doc_presenter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

adt::MemoryBuffer bufferOf(const std::string& bytes)
{
    adt::MemoryBuffer buffer;
    buffer.Assign(bytes.data(), bytes.size());
    return buffer;
}

TEST(DocPresenter, ADocumentIsTheMarkThenABlockAfterTheFirstItemList)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool document;
    } const cases[] = {
        // Mark 150, the style tables (2, 202), the item list (1, 202).
        {"styles and items", std::string("\x96\x00" "\x02\x00" "\xCA\x01" "x" "\x01\x00" "\xCA\x02" "\x01\x00", 14),
         true},
        {"items only", std::string("\x96\x00" "\x01\x00" "\xCA\x00", 6), true},
        {"five bytes are too few", std::string("\x96\x00" "\x01\x00" "\xCA", 5), false},
        {"no mark first", std::string("\x01\x00" "\x96\x00" "\xCA\x00", 6), false},
        {"the item list not followed by a block", std::string("\x96\x00" "\x01\x00" "\x03\x00", 6), false},
        {"no item list", std::string("\x96\x00" "\x02\x00" "\xCA\x00", 6), false},
        {"plain text", "Просто текст", false},
        {"a cut item", std::string("\x96\x00" "\x02\x09" "ab", 6), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc::isDocument(bufferOf(c.bytes)), c.document) << c.name;
}

} // namespace
