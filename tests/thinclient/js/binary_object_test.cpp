#include <gtest/gtest.h>

#include <string>

#include "js_test_support.h"
#include "support/temp_dir.h"
#include "thinclient/js/binary_object.h"

namespace {

class BinaryObjectTest : public vuro_test::JsTest {
protected:
    // A new binary object as the global name, owned by its proxy.
    ScriptableBinaryObject* make(const char* name, const char* content = "")
    {
        auto* b = new ScriptableBinaryObject;
        b->bytes.Assign(content, strlen(content));
        dukDefineNativeObject(ctx, b, name);
        return b;
    }

    std::string bytes(ScriptableBinaryObject* b)
    {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (size_t i = 0; i < b->bytes.Size(); ++i) {
            if (i)
                out += ' ';
            out += digits[b->bytes.Data()[i] >> 4];
            out += digits[b->bytes.Data()[i] & 15];
        }
        return out;
    }
};

TEST_F(BinaryObjectTest, TypedWritesStoreLittleEndianBytes)
{
    struct Row {
        const char* code;
        const char* bytes;
    } rows[] = {
        {"b.writeByte(0x1ff)", "ff"},
        {"b.writeInt16(-2)", "fe ff"},
        {"b.writeInt32(0x12345678)", "78 56 34 12"},
        {"b.writeUInt32(0x12345678)", "78 56 34 12"},
        {"b.writeUInt32(4294967295)", "ff ff ff ff"},
        {"b.writeUInt32(-1)", "ff ff ff ff"},
        {"b.writeSingle(1.5)", "00 00 c0 3f"},
        {"b.WriteDouble(1)", "00 00 00 00 00 00 f0 3f"},
        {"b.writeByte(1); b.writeByte(2); b.seek(0); b.writeByte(9)", "09 02"},
    };
    for (const Row& r : rows) {
        auto* b = make("b");
        run(r.code);
        EXPECT_EQ(bytes(b), r.bytes) << r.code;
        run("b.clear()");
        EXPECT_EQ(b->bytes.Size(), 0u);
        EXPECT_EQ(b->pos, 0);
    }
}

TEST_F(BinaryObjectTest, ReadsCheckTheirBoundsAndKeepThePosition)
{
    make("b");
    EXPECT_EQ(run("b.writeInt16(-2); b.seek(0); b.readInt16()"), "-2");
    EXPECT_EQ(run("b.readByte()"), "error: Чтение за границами бинарного объекта");
    EXPECT_EQ(run("b.pos + ' ' + b.eof"), "2 true");
    EXPECT_EQ(run("b.seek(0); b.writeUInt32(4000000000); b.seek(0); b.readUInt32() + ' ' + (b.seek(0), b.readInt32())"),
              "4000000000 -294967296");
    EXPECT_EQ(run("b.seek(-1); try { b.readByte(); } catch (e) {} b.pos"), "-1");
    EXPECT_EQ(run("b.seek(0); b.writeSingle(0.1); b.writeDouble(0.1); b.seek(0); (b.readSingle() !== 0.1) + ' ' + "
                  "b.readDouble()"),
              "true 0.1");
}

TEST_F(BinaryObjectTest, WritesPastTheEndGrowWithZeros)
{
    auto* b = make("b", "abcd");
    EXPECT_EQ(run("b.seek(10); b.writeByte(1); b.size + ' ' + b.pos + ' ' + b.eof"), "11 11 true");
    EXPECT_EQ(bytes(b), "61 62 63 64 00 00 00 00 00 00 01");
    // A position before the start never writes outside the buffer.
    EXPECT_EQ(run("b.seek(-3); try { b.writeByte(1); 'written' } catch (e) { 'refused' }"), "refused");
    EXPECT_EQ(b->bytes.Size(), 11u);
}

TEST_F(BinaryObjectTest, EqualityTakesOnlyBinaryObjects)
{
    make("a", "xy");
    make("b", "xy");
    make("c", "xz");
    EXPECT_EQ(run("a.isEqual()"), "Да");
    EXPECT_EQ(run("a.isEqual(b) + ' ' + a.equals(b, c) + ' ' + a.IsEqual(c, 5)"), "true false false");
    EXPECT_EQ(run("a.isEqual(null)"), "error: Argument: 1 is null");
    EXPECT_EQ(run("a.isEqual(b, {})"), "error: Argument: 2 is null");
    EXPECT_EQ(run("a.toBase64() + ' ' + (a.clear(), a.toBase64()) + '.'"), "eHk= .");
}

TEST_F(BinaryObjectTest, FilesAreCreatedNewAndLoadedWhole)
{
    vuro_test::TempDir dir;
    make("b", "hello");
    std::string path = dir.file("out.bin");
    duk_push_string(ctx, path.c_str());
    duk_put_global_string(ctx, "path");
    EXPECT_EQ(run("b.saveToFile(path) === path"), "Да");
    EXPECT_EQ(vuro_test::TempDir::read(path), "hello");
    EXPECT_EQ(run("try { b.saveToFile(path); 'saved' } catch (e) { 'refused' }"), "refused");
    EXPECT_EQ(run("b.saveToFile(1)"), "error: saveToFile: Переданный тип не является строкой");
    EXPECT_EQ(run("b.saveToFile()"),
              "error: saveToFile: Количество аргументов должно быть равно 1");

    auto* c = make("c", "old");
    EXPECT_EQ(run("c.seek(2); c.loadFromFile('  ' + path + ' ') + ' ' + c.size + ' ' + c.pos"), "true 5 2");
    EXPECT_EQ(bytes(c), "68 65 6c 6c 6f");
    EXPECT_EQ(run("c.loadFromFile('') + ' ' + c.loadFromFile(path + '.none') + ' ' + c.loadFromFile() + ' ' + c.size"),
              "false false false 5");
}

TEST_F(BinaryObjectTest, BytesOfValuesForNativeCallers)
{
    make("b", "raw");
    const char* cases[][2] = {{"b", "raw"}, {"({})", ""}, {"'текст'", "текст"}, {"12.5", "12.5"}, {"null", ""}};
    for (auto& c : cases) {
        ASSERT_TRUE(eval((std::string("(") + c[0] + ")").c_str()));
        adt::MemoryBuffer out;
        out.Assign("junk", 4);
        EXPECT_EQ(dukArgToBinary(ctx, -1, out), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Data()), out.Size()), c[1]) << c[0];
        duk_pop(ctx);
    }
}

} // namespace
