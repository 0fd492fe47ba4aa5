// Text and binary file readers and writers over real files: lines, byte
// order marks, block edges, typed values, buffering and failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "js_test_support.h"
#include "support/temp_dir.h"
#include "thinclient/js/pkg_filesystem.h"

namespace {

class ScriptFilesTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        initPkgFileSystem(ctx);
        duk_push_string(ctx, (dir.path() + "/").c_str());
        duk_put_global_string(ctx, "D");
    }
    std::string js(const std::string& code) { return run(code.c_str()); }
    std::string content(const char* name) { return vuro_test::TempDir::read(dir.file(name)); }

    vuro_test::TempDir dir;
};

// Every line readLine gives until undefined, joined by '|', in both modes.
const char readAllLines[] = "var out = []; for (var l = r.readLine(); l !== undefined; l = r.readLine()) out.push(l);"
                            "out.join('|') + '#' + out.length";

TEST_F(ScriptFilesTest, ReadLineSplitsAtLineFeedsAndDropsCarriageReturns)
{
    struct Row {
        std::string bytes;
        const char* lines;
    } rows[] = {
        {"a\r\nb\n", "a|b#2"},
        {"a\rb\n", "ab#1"},
        {"x\n\n", "x#1"},
        {"x\n\ny", "x||y#3"},
        {"\xEF\xBB\xBFtext\n", "text#1"},
        {"a\n\xEF\xBB\xBF" "b", "a|\xEF\xBB\xBF" "b#2"},
        {"", "#0"},
        {"no end", "no end#1"},
        {std::string("z\0ero\nnext", 10), "z|next#2"},
    };
    for (const Row& r : rows) {
        dir.write("t", r.bytes);
        EXPECT_EQ(js(std::string("var r = FileSystem.openTextFile(D + 't');") + readAllLines), r.lines) << r.bytes;
        EXPECT_EQ(js(std::string("var r = FileSystem.readTextFile(D + 't');") + readAllLines), r.lines) << r.bytes;
    }
}

TEST_F(ScriptFilesTest, LinesAcrossBlockEdgesComeBackWhole)
{
    const std::string longLine(20000, 'q');
    // The line feed falls exactly on the first block's last byte, then a long line.
    dir.write("t", std::string(8191, 'a') + "\n" + longLine + "\r\nend");
    EXPECT_EQ(js("var r = FileSystem.openTextFile(D + 't'); var a = r.readLine(), b = r.ReadLine(), c = r.readLine();"
                 "a.length + ' ' + b.length + ' ' + c + ' ' + r.eof + ' ' + typeof r.readLine()"),
              "8191 20000 end true undefined");
}

TEST_F(ScriptFilesTest, ReadToEndTakesTheRestOnce)
{
    dir.write("t", "\xEF\xBB\xBFone\ntwo\nthree");
    EXPECT_EQ(js("var r = FileSystem.readTextFile(D + 't'); r.readToEnd() + '|' + r.readToEnd() + '|' + r.size"),
              "one\ntwo\nthree||0");
    EXPECT_EQ(js("var r = FileSystem.openTextFile(D + 't', 'cp1251'); r.readLine() + '|' + r.readToEnd()"),
              "one|two\nthree");
    EXPECT_EQ(js("FileSystem.openTextFile(D + 't', 'koi8')"), "error: openTextFile: Кодировка не поддерживается koi8");
    EXPECT_EQ(js("FileSystem.openTextFile(D + 'none')").rfind("error: \"" + dir.path() + "/none\" => ", 0), 0u);
}

TEST_F(ScriptFilesTest, CloseEndsEveryRead)
{
    dir.write("t", "abc\n");
    EXPECT_EQ(js("var r = FileSystem.openTextFile(D + 't'); r.close(); r.eof + ' ' + typeof r.readLine() + ' [' +"
                 "r.readToEnd() + '] ' + r.size + ' ' + r.position + ' ' + r.fileName"),
              "true undefined [] 0 0 " + dir.path() + "/t");
    EXPECT_EQ(js("var b = FileSystem.readBinaryFile(D + 't'); b.Close(); b.readByte()"), "error: Обнаружен конец файла");
}

TEST_F(ScriptFilesTest, BinaryReadsHonourByteOrderAndTheEnd)
{
    dir.write("b", std::string("\x01\x02\x03\x04\x00\x00\x00\x80\xFE\xFF", 10));
    struct Row {
        const char* code;
        const char* value;
    } rows[] = {
        {"r.readInt32()", "67305985"},
        {"r.bigEndian = true; r.readInt32()", "16909060"},
        {"r.readInt32(); r.bigEndian = 1; r.readInt32()", "128"},
        {"r.readInt32(); r.readUInt32()", "2147483648"},
        {"r.readInt32(); r.readInt32()", "-2147483648"},
        {"r.readInt32(); r.readInt32(); r.readInt16()", "-2"},
        {"r.readInt32(); r.readInt32(); r.bigEndian = true; r.readInt16()", "-257"},
        {"r.readInt32(); r.readInt32(); r.readByte(); r.readByte()", "255"},
        {"r.readInt32(); r.readInt32(); r.readByte(); r.readByte(); r.readByte()", "error: Обнаружен конец файла"},
        {"r.readDouble(); r.readInt32()", "error: Обнаружен конец файла"},
        {"r.readInt32(); r.readInt32(); r.readInt32()", "error: Обнаружен конец файла"},
        {"r.readInt32(); r.readInt16(); try { r.readInt32(); } catch (e) {} r.eof", "Да"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(js(std::string("var r = FileSystem.openBinaryFile(D + 'b');") + r.code), r.value) << r.code;
        EXPECT_EQ(js(std::string("var r = FileSystem.readBinaryFile(D + 'b');") + r.code), r.value) << r.code;
    }
    dir.write("f", std::string("\x00\x00\xC0\x3F\x00\x00\x00\x00\x00\x00\xF0\x3F", 12));
    EXPECT_EQ(js("var r = FileSystem.openBinaryFile(D + 'f'); r.bigEndian = true; r.bigEndian = false;"
                 "r.readSingle() + ' ' + r.readDouble()"),
              "1.5 1");
}

TEST_F(ScriptFilesTest, SizeAndPositionOfOpenAndWholeReaders)
{
    dir.write("big", std::string(20000, 'x'));
    EXPECT_EQ(js("var r = FileSystem.openBinaryFile(D + 'big'); for (var i = 0; i < 10; i++) r.readByte();"
                 "r.position + ' ' + r.size + ' ' + r.eof"),
              "10 20000 false");
    EXPECT_EQ(js("var r = FileSystem.readBinaryFile(D + 'big'); r.readByte(); r.size + ' ' + r.position"), "0 0");
}

TEST_F(ScriptFilesTest, TextWriterFitsFieldsAndSeparatesArguments)
{
    EXPECT_EQ(js("var w = FileSystem.createTextFile(D + 'o');"
                 "w.write('abc', 5); w.write('abcdef', 3); w.write('abc', 0); w.writeLine();"
                 "w.writeLine('a', 1, true); w.delimiter = ';'; w.WriteLine('a', 1, true);"
                 "w.lineSeparator = '\\r\\n'; w.writeLine('x'); w.codepage = 'cp1251';"
                 "w.close(); w.codepage + ' ' + w.delimiter"),
              "utf8 ;");
    // Booleans take the binding's text.
    EXPECT_EQ(content("o"), "abc  abcabc\na 1 Да\na;1;Да\nx\r\n");
}

TEST_F(ScriptFilesTest, WriteCodePointPutsUtf8)
{
    EXPECT_EQ(js("var w = FileSystem.createTextFile(D + 'o');"
                 "w.writeCodePoint(0x416); w.writeCodePoint('\\u20ac'); w.writeCodePoint('\\ud83d\\ude00');"
                 "w.writeCodePoint('\\ud800A'); w.writeCodePoint(65); w.close()"),
              "");
    EXPECT_EQ(content("o"), "\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80\xED\xA0\x80" "AA");
    EXPECT_EQ(js("var w = FileSystem.createTextFile(D + 'p'); w.writeCodePoint(true)"),
              "error: writeCodePoint: Неверно задан аргумент, число или строка");
    EXPECT_EQ(js("w.writeCodePoint()"), "error: writeCodePoint: Неверно задан аргумент, число или строка");
}

TEST_F(ScriptFilesTest, SmallWritesWaitInTheBufferLargeOnesGoStraightThrough)
{
    EXPECT_EQ(js("var w = FileSystem.createTextFile(D + 'o'); w.write('small'); 1"), "1");
    EXPECT_EQ(content("o"), "");
    js("w.flush()");
    EXPECT_EQ(content("o"), "small");
    js("w.write('more'); w.write(new Array(10001).join('z'))");
    EXPECT_EQ(content("o").size(), 5u + 4u + 10000u);
    js("w.write('tail'); w = null");
    collect();
    EXPECT_EQ(content("o").substr(content("o").size() - 4), "tail") << "destruction writes the buffer";
}

TEST_F(ScriptFilesTest, CreatingReplacesAndAppendingNeedsAFile)
{
    dir.write("o", "old content");
    chmod(dir.file("o").c_str(), 0600);
    EXPECT_EQ(js("var w = FileSystem.createTextFile(D + 'o'); 1"), "1");
    EXPECT_EQ(content("o"), "");
    struct stat st;
    ASSERT_EQ(stat(dir.file("o").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~0022u);
    js("w.write('a'); w.close()");
    EXPECT_EQ(js("var a = FileSystem.openTextFileForAppend(D + 'o'); a.writeLine('b'); a.close(); a.fileName"),
              dir.path() + "/o");
    EXPECT_EQ(content("o"), "ab\n");
    EXPECT_EQ(js("FileSystem.openTextFileForAppend(D + 'none')").rfind("error: \"" + dir.path() + "/none\" => ", 0),
              0u);
    EXPECT_EQ(js("FileSystem.createTextFile(D + 'x', 'utf16le')"),
              "error: createTextFile: Кодировка не поддерживается utf16le");
    EXPECT_EQ(js("FileSystem.openTextFileForAppend(D + 'o', 'x')"),
              "error: openTextFileForAppend: Кодировка не поддерживается x");
    EXPECT_FALSE(std::ifstream(dir.file("x")).good());
}

TEST_F(ScriptFilesTest, AfterCloseSmallPutsAreDroppedAndLargeTextPutsFail)
{
    EXPECT_EQ(js("var w = FileSystem.createTextFile(D + 'o'); w.close(); w.write('kept?'); w.flush(); 1"), "1");
    EXPECT_EQ(content("o"), "");
    EXPECT_EQ(js("w.write(new Array(9000).join('z'))").rfind("error: write(", 0), 0u);
    EXPECT_EQ(js("var b = FileSystem.createBinaryFile(D + 'b'); b.close();"
                 "for (var i = 0; i < 9000; i++) b.writeByte(1); b.flush(); 1"),
              "1");
    EXPECT_EQ(content("b"), "");
}

TEST_F(ScriptFilesTest, BinaryWriterPutsLittleEndianValues)
{
    EXPECT_EQ(js("var b = FileSystem.createBinaryFile(D + 'b');"
                 "b.writeInt16(-2); b.writeInt32(1); b.writeByte(257); b.WriteSingle(1.5); b.writeDouble(1);"
                 "b.close(); b.fileName === D + 'b'"),
              "Да");
    EXPECT_EQ(content("b"), std::string("\xFE\xFF"
                                        "\x01\x00\x00\x00"
                                        "\x01"
                                        "\x00\x00\xC0\x3F"
                                        "\x00\x00\x00\x00\x00\x00\xF0\x3F",
                                        19));
}

} // namespace
