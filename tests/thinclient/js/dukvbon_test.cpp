#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "js_test_support.h"
#include "support/hex_bytes.h"
#include "thinclient/js/dukvbon.h"

namespace {

using VbonTest = vuro_test::JsTest;

std::string hex(const adt::MemoryBuffer& b)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < b.Size(); ++i) {
        if (i)
            out += ' ';
        out += digits[b.Data()[i] >> 4];
        out += digits[b.Data()[i] & 15];
    }
    return out;
}

adt::MemoryBuffer bytesOf(const char* hexText)
{
    std::vector<uint8_t> v = vuro_test::hexBytes(hexText);
    adt::MemoryBuffer b;
    b.Assign(v.data(), v.size());
    return b;
}

// Items written by hand from the tag table: header (tag 6, one byte 1), then
// the value's items, each as tag, size, payload.
TEST_F(VbonTest, WritesTheTagTable)
{
    struct Row {
        const char* expr;
        const char* bytes;
    } rows[] = {
        {"1", "06 01 01  0c 08 00 00 00 00 00 00 f0 3f"},
        {"undefined", "06 01 01  0a 00"},
        {"null", "06 01 01  09 00"},
        {"true", "06 01 01  0d 01 01"},
        {"'Да'", "06 01 01  0b 02 c4 e0"},
        {"[1, , 3]",
         "06 01 01  0f 01 02  0c 08 00 00 00 00 00 00 f0 3f  0c 08 00 00 00 00 00 00 08 40  10 00"},
        {"[1, function() {}, 3]",
         "06 01 01  0f 01 02  0c 08 00 00 00 00 00 00 f0 3f  07 00  0c 08 00 00 00 00 00 00 08 40  10 00"},
        {"(function() { var o = {}; o.self = o; return o; })()",
         "06 01 01  0f 01 01  08 01 00  11 04 73 65 6c 66  10 00"},
        {"({a: [], b: function() {}, '': 1})", "06 01 01  0f 01 01  0f 01 02 10 00  11 01 61  10 00"},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(eval((std::string("(") + r.expr + ")").c_str())) << r.expr;
        adt::MemoryBuffer out;
        dukSerializeObject(ctx, out, -1);
        duk_pop(ctx);
        std::string expected = r.bytes;
        std::string compact;
        for (size_t i = 0; i < expected.size(); ++i)
            if (!(expected[i] == ' ' && (compact.empty() || compact.back() == ' ')))
                compact += expected[i];
        EXPECT_EQ(hex(out), compact) << r.expr;
    }
}

// A text starting U+0007 U+000B: its Windows-1251 form would begin with the
// bytes the reader takes for the UTF-8 marker, so it is written marked.
TEST_F(VbonTest, TextStartingWithTheMarkerCharactersIsWrittenMarked)
{
    struct Row {
        const char* expr;
        const char* bytes;
        const char* check;
    } rows[] = {
        {"'\\x07\\x0bAB'", "06 01 01 0b 06 07 0b 07 0b 41 42", "v === '\\x07\\x0bAB'"},
        {"'\\x07\\x0b'", "06 01 01 0b 04 07 0b 07 0b", "v === '\\x07\\x0b'"},
        {"'\\x07A'", "06 01 01 0b 02 07 41", "v === '\\x07A'"},
        {"({'\\x07\\x0b': 1})", "06 01 01 0f 01 01 0c 08 00 00 00 00 00 00 f0 3f 11 04 07 0b 07 0b 10 00",
         "v['\\x07\\x0b'] === 1 && Object.keys(v).length === 1"},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(eval((std::string("(") + r.expr + ")").c_str())) << r.expr;
        adt::MemoryBuffer out;
        dukSerializeObject(ctx, out, -1);
        duk_pop(ctx);
        EXPECT_EQ(hex(out), r.bytes) << r.expr;
        ASSERT_TRUE(dukDeserializeObject(ctx, out)) << r.expr;
        duk_put_global_string(ctx, "v");
        EXPECT_EQ(run(r.check), "Да") << r.expr;
    }
}

// Inputs the fuzz target found: once written, a value reads back and writes
// to the same bytes.
TEST_F(VbonTest, MarkerCharacterInputsWriteTheSameBytesTwice)
{
    const char* inputs[] = {
        // a string whose marked UTF-8 text starts U+0007 U+000B
        "06 01 01  0b 06  07 0b 07 0b 41 42",
        // the same in a longer string, with bytes after the value
        "06 01 01  0b 0b  07 0b 07 0b 07 0b 0b 0b 0b cf cf  cf cf cb cf cf cf 0b 0b 0b f4 80 6f 10 00",
    };
    for (const char* input : inputs) {
        ASSERT_TRUE(dukDeserializeObject(ctx, bytesOf(input))) << input;
        adt::MemoryBuffer first;
        dukSerializeObject(ctx, first, -1);
        duk_pop(ctx);
        ASSERT_TRUE(dukDeserializeObject(ctx, first)) << input;
        adt::MemoryBuffer second;
        dukSerializeObject(ctx, second, -1);
        duk_pop(ctx);
        EXPECT_EQ(hex(first), hex(second)) << input;
    }
}

TEST_F(VbonTest, ReferenceNumbersGrowWithTheirCount)
{
    // 300 empty arrays, then the 257th again: its number needs two bytes.
    ASSERT_TRUE(eval("(function() { var a = []; for (var i = 0; i < 300; i++) a.push([]); a.push(a[256]); return a; })()"));
    adt::MemoryBuffer out;
    dukSerializeObject(ctx, out, -1);
    duk_pop(ctx);
    std::string h = hex(out);
    ASSERT_GT(h.size(), 17u);
    EXPECT_EQ(h.substr(h.size() - 17), "08 02 01 01 10 00");
}

TEST_F(VbonTest, ReadsBackSharedAndCyclicGraphs)
{
    ASSERT_TRUE(eval("(function() { var o = {n: 1.5, s: 'текст', d: new Date(2020, 1, 3, 4, 5, 6), k: [1, , 2]};"
                     " o.self = o; o.again = o.k; return o; })()"));
    adt::MemoryBuffer out;
    dukSerializeObject(ctx, out, -1);
    duk_pop(ctx);
    ASSERT_TRUE(dukDeserializeObject(ctx, out));
    duk_put_global_string(ctx, "r");
    EXPECT_EQ(run("r.self === r && r.again === r.k && r.k.length === 2 && r.n === 1.5 && r.s === 'текст'"), "Да");
    EXPECT_EQ(run("r.d.getFullYear() + '-' + r.d.getMonth() + '-' + r.d.getDate() + ' ' + r.d.getHours() + ':' + "
                  "r.d.getMinutes() + ':' + r.d.getSeconds()"),
              "2020-1-3 4:5:6");
}

TEST_F(VbonTest, ReaderTakesSmallIntegersAndTheOlderLayout)
{
    struct Row {
        const char* bytes;
        const char* json;
    } rows[] = {
        {"06 01 01  0c 01 ff", "-1"},
        {"06 01 01  0c 02 00 80", "-32768"},
        {"06 01 01  0c 04 01 00 00 00", "1"},
        {"06 01 00", "undefined"},
        {"06 02 01 00  0f 01 02  0c 01 05  08 01 00  10 00", "[5,\"[Circular]\"]"},
        // Older layout: an object with its number, a scalar property and a nested array.
        {"01 00  07 04 00 00 00 00  05 01 78  0a 08 00 00 00 00 00 00 00 40  06 00  03 01 61  05 00  09 01 7a  06 00  04 00  02 00",
         "{\"x\":2,\"a\":[\"z\"]}"},
        {"05 01 78  0b 01 01  06 00", "true"},
        {"03 00  05 00 0f 00 06 00  04 00", "[null]"},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(dukDeserializeObject(ctx, bytesOf(r.bytes))) << r.bytes;
        duk_put_global_string(ctx, "v");
        std::string json = run("(function() { try { return JSON.stringify(v); } catch (e) { return v.length + ':' + "
                               "(v[1] === v); } })()");
        if (std::string(r.json) == "[5,\"[Circular]\"]")
            EXPECT_EQ(json, "2:true") << r.bytes;
        else if (std::string(r.json) == "undefined")
            EXPECT_EQ(run("typeof v"), "undefined");
        else
            EXPECT_EQ(json, r.json) << r.bytes;
    }
}

TEST_F(VbonTest, MalformedInputIsRefusedWithItsText)
{
    struct Row {
        const char* bytes;
        const char* text;
    } rows[] = {
        {"", "Unsupported tag: 0"},
        {"06 01 02  09 00", "Unsupported VBON version: 2"},
        {"06 03 01 00 00  09 00", "Unsupported UINT tag size: 3"},
        {"06 01 01  0f 01 01  0c 08 00 00 00 00 00 00 f0 3f", "Unexpected EOS"},
        {"06 01 01  0f 01 02", "Unexpected EOS"},
        {"06 01 01  0f 01 03", "Unexpected EOS with value: 3"},
        {"06 01 01  0c 03 00 00 00", "Unsupported NUMBER size: 3"},
        {"06 01 01  14 00", "Unsupported VBON value type: 20"},
        {"06 01 01  08 03 00 00 00", "Unsupported UINT tag size: 3"},
        {"09 00", "Invalid tag: 9"},
    };
    for (const Row& r : rows) {
        duk_idx_t top = duk_get_top(ctx);
        std::string text = "no throw";
        try {
            dukDeserializeObject(ctx, bytesOf(r.bytes));
        } catch (const adt::Exception& e) {
            text = e.what();
        }
        EXPECT_EQ(text.substr(0, text.find('\n')), r.text) << r.bytes;
        duk_set_top(ctx, top);
    }
}

} // namespace

namespace {

TEST_F(VbonTest, DeepNestingWithinTheLimitRoundTripsBeyondItIsRefused)
{
    ASSERT_TRUE(eval("(function() { var r = []; var a = r; for (var i = 1; i < 1000; i++) { var b = []; a.push(b); a = b; }"
                     " a.push('deep'); return r; })()"));
    adt::MemoryBuffer out;
    dukSerializeObject(ctx, out, -1);
    duk_pop(ctx);
    ASSERT_TRUE(dukDeserializeObject(ctx, out));
    duk_put_global_string(ctx, "r");
    EXPECT_EQ(run("var a = r; for (var i = 1; i < 1000; i++) a = a[0]; a[0]"), "deep");

    ASSERT_TRUE(eval("(function() { var r = []; var a = r; for (var i = 0; i < 1000; i++) { var b = []; a.push(b); a = b; }"
                     " return r; })()"));
    EXPECT_THROW(dukSerializeObject(ctx, out, -1), adt::Exception);
    duk_pop(ctx);

    std::string deep = "06 01 01";
    for (int i = 0; i < 1001; i++)
        deep += " 0f 01 02";
    EXPECT_THROW(dukDeserializeObject(ctx, bytesOf(deep.c_str())), adt::Exception);
}

} // namespace
