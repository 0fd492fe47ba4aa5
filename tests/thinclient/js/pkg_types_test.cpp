// The type-code objects, script values through tagged bytes, and the script
// call stack in the request trace.
#include <gtest/gtest.h>

#include <string>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/js/binary_object.h"
#include "thinclient/js/pkg_types.h"

namespace {

class PkgTypesTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        initPkgTypes(ctx);
        initPkgTaggedIO(ctx);
        duk_push_c_function(
            ctx,
            [](duk_context* c) -> duk_ret_t {
                writeScriptCallstackToRql(c, "refresh: ", "node 5\n");
                return 0;
            },
            0);
        duk_put_global_string(ctx, "trace");
    }
};

TEST_F(PkgTypesTest, BothObjectsHoldTheTypeCodesReadOnlyAndHidden)
{
    struct Row {
        const char* code;
        const char* value;
    } rows[] = {
        {"Types.PRIMARYKEY", "-1"},     {"DataTypes.PRIMARY_KEY", "-1"}, {"Types.NONE", "0"},
        {"Types.INTEGER", "1"},         {"Types.FLOAT", "2"},            {"Types.STRING", "3"},
        {"DataTypes.DATE_TIME", "4"},   {"Types.INTERVAL", "5"},         {"Types.TIMESPAN", "5"},
        {"Types.REFERENCE", "6"},       {"Types.DIRECTORY", "6"},        {"Types.BOOLEAN", "7"},
        {"Types.BLOB", "8"},            {"Types.FILE", "9"},             {"Types.METATREE_NODE", "10"},
        {"Types.VARIANT", "11"},        {"DataTypes.BIG_NUMBER", "12"},  {"Types.UNICODE", "13"},
        {"Types.GEOMETRY", "14"},       {"Object.keys(Types).length", "0"},
        {"Object.getOwnPropertyNames(DataTypes).length", "22"},
        {"Types.BLOB = 0; Types.BLOB", "8"},
        {"delete DataTypes.FILE; DataTypes.FILE", "9"},
        {"String(Types === DataTypes)", "false"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(run(r.code), r.value) << r.code;
}

TEST_F(PkgTypesTest, SerializeAndDeserializeRebuildAnEqualValue)
{
    // Header 3, object 3, key 3, array 3, number 10, five-letter text 7, two ends 4.
    EXPECT_EQ(run("var b = TaggedIO.serialize({a: [1, 'текст']}, 'ignored'); b.pos + ' ' + b.size"), "0 33");
    EXPECT_EQ(run("var o = TaggedIO.deserialize(b); JSON.stringify(o)"), "{\"a\":[1,\"текст\"]}");
    EXPECT_EQ(run("typeof TaggedIO.serialize()"), "undefined");
    EXPECT_EQ(run("typeof TaggedIO.deserialize('text') + ' ' + typeof TaggedIO.deserialize()"),
              "undefined undefined");
    EXPECT_EQ(run("TaggedIO.serialize.length + ' ' + TaggedIO.deserialize.length"), "0 0");
}

TEST_F(PkgTypesTest, AFunctionLeavesOnlyTheHeaderAndComesBackUndefined)
{
    ASSERT_TRUE(eval("TaggedIO.serialize(function () {})"));
    auto* b = dynamic_cast<ScriptableBinaryObject*>(dukArgNativeObject(ctx, -1));
    ASSERT_NE(b, nullptr);
    // The header item alone: tag 6, size 1, version 1.
    const std::string bytes(reinterpret_cast<const char*>(b->bytes.Data()), b->bytes.Size());
    EXPECT_EQ(bytes, std::string("\x06\x01\x01"));
    duk_put_global_string(ctx, "h");
    EXPECT_EQ(run("typeof TaggedIO.deserialize(h)"), "undefined");
}

TEST_F(PkgTypesTest, MalformedBytesRaiseTheReaderError)
{
    auto* b = new ScriptableBinaryObject;
    b->bytes.Assign("\x07\x01\x02", 3);
    dukDefineNativeObject(ctx, b, "bad");
    EXPECT_EQ(run("TaggedIO.deserialize(bad)").rfind("error: ", 0), 0u);
}

TEST_F(PkgTypesTest, CallStackLabelGoesToTheRequestTrace)
{
    ASSERT_EQ(core::requestInspector.readyCount, 0);
    run("function inner() { trace(); } inner();");
    ASSERT_EQ(core::requestInspector.readyCount, 1);
    const std::string note = core::requestInspector.ready.Head()->note.c_str();
    EXPECT_EQ(note.rfind("refresh: node 5\n", 0), 0u) << note;
    EXPECT_NE(note.find("inner"), std::string::npos) << note;
}

TEST_F(PkgTypesTest, NoContextFailsTheAssertion)
{
    EXPECT_EQ(vuro_test::assertText([] { initPkgTypes(nullptr); }), "ASSERT: ctx != nullptr");
    EXPECT_EQ(vuro_test::assertText([] { initPkgTaggedIO(nullptr); }), "ASSERT: ctx != nullptr");
}

} // namespace
