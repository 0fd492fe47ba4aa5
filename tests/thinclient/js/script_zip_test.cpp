// Zip archives for scripts: walking and extracting a reader's entries, hostile
// entry names, and archives built by the script writer read back by the
// archive reader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "adt/adt_buffer.h"
#include "common/zip.h"
#include "js_test_support.h"
#include "support/temp_dir.h"
#include "thinclient/js/pkg_filesystem.h"

namespace {

class ScriptZipTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        initPkgFileSystem(ctx);
        duk_push_string(ctx, (dir.path() + "/").c_str());
        duk_put_global_string(ctx, "D");
    }
    std::string js(const std::string& code) { return run(code.c_str()); }

    // An archive of the entries (name, content), stored or deflated, at D + file.
    void archive(const char* file, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        adt::MemoryBuffer out;
        zip::ZipWriter w(out, true);
        for (const auto& e : entries) {
            w.nextEntry(adt::LongString(e.first.c_str()), adt::DefaultCompression, adt::DateTime(45000.5));
            if (!e.second.empty())
                w.Write(e.second.data(), static_cast<unsigned>(e.second.size()));
        }
        w.finish();
        dir.write(file, std::string(reinterpret_cast<const char*>(out.Data()), out.Size()));
    }

    vuro_test::TempDir dir;
};

TEST_F(ScriptZipTest, ReaderWalksEntriesByOrderAndByName)
{
    archive("a.zip", {{"a.txt", "hello"}, {"d/", ""}, {"dir\\file.txt", "x"}});
    struct Row {
        const char* code;
        const char* value;
    } rows[] = {
        {"String(z.entry)", "null"},
        {"z.nextEntry().name", "a.txt"},
        {"z.entry.name", "a.txt"},
        {"var d = z.nextEntry(); d.name + ' ' + d.isDirectory", "d/ true"},
        {"z.nextEntry().name", "dir/file.txt"},
        {"String(z.nextEntry())", "null"},
        {"z.reset(); z.NextEntry().name", "a.txt"},
        {"z.nextEntry('d/').name", "d/"},
        {"z.nextEntry('dir/file.txt').asBinary.size", "1"},
        {"String(z.nextEntry('missing'))", "null"},
        {"String(z.entry)", "null"},
        {"z.nextEntry().name", "a.txt"},
        {"var e = z.nextEntry('a.txt'); e.size + ' ' + e.isDirectory", "5 false"},
        {"e.modificationTime.getTime() === new Date(2023, 2, 15, 12, 0, 0).getTime()", "Да"},
        {"var x = e.asBinary, y = e.asBinary; (x !== y) + ' ' + x.isEqual(y) + ' ' + x.size", "true true 5"},
    };
    EXPECT_EQ(js("var z = FileSystem.createZipReader(D + 'a.zip'); 1"), "1");
    for (const Row& r : rows)
        EXPECT_EQ(js(r.code), r.value) << r.code;
    char crc[16];
    snprintf(crc, sizeof crc, "%x", static_cast<unsigned>(crc32(0, reinterpret_cast<const Bytef*>("hello"), 5)));
    EXPECT_EQ(js("e.crc"), crc);
    EXPECT_EQ(js("z.close(); String(z.nextEntry('missing'))"), "null");
    EXPECT_EQ(js("z.nextEntry('a.txt')").rfind("error: ", 0), 0u) << "index error after close";
    EXPECT_EQ(js("FileSystem.createZipReader(D + 'none')").rfind("error: \"", 0), 0u);
    dir.write("bad.zip", "PK\x03\x04 not really");
    EXPECT_EQ(js("FileSystem.createZipReader(D + 'bad.zip')").rfind("error: ", 0), 0u);
}

TEST_F(ScriptZipTest, ExtractToWritesEveryEntryBelowTheFolder)
{
    archive("a.zip", {{"d/", ""}, {"d/f.txt", std::string(1000, 'q')}, {"top", "t"}});
    EXPECT_EQ(js("FileSystem.createZipReader(D + 'a.zip').extractTo(D + 'out\\\\new')"), "");
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("out/new/d/f.txt")), std::string(1000, 'q'));
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("out/new/top")), "t");
    EXPECT_EQ(js("FileSystem.createZipReader(D + 'a.zip').extractTo(D + 'out/new')").rfind(
                  "error: \"" + dir.path() + "/out/new/d/f.txt\" => ", 0),
              0u);
    EXPECT_EQ(js("FileSystem.createZipReader(D + 'a.zip').extractTo('')"),
              "error: Извлечение архива невозможно. Пустой каталог");
    dir.write("plain", "");
    EXPECT_EQ(js("FileSystem.createZipReader(D + 'a.zip').extractTo(D + 'plain/sub')").rfind("error: ", 0), 0u)
        << "a folder that can't be made is reported";
}

TEST_F(ScriptZipTest, EntriesThatLeaveTheFolderAreRefusedByName)
{
    for (const char* hostile : {"../x", "/etc/x", "dir\\..\\..\\x", "a/../../x", ".."}) {
        SCOPED_TRACE(hostile);
        archive("h.zip", {{"ok.txt", "fine"}, {hostile, "bad"}});
        const std::string folder = "t" + std::to_string(reinterpret_cast<uintptr_t>(hostile) % 100000);
        std::string shown = hostile;
        for (char& c : shown)
            if (c == '\\')
                c = '/';
        EXPECT_EQ(js("FileSystem.createZipReader(D + 'h.zip').extractTo(D + '" + folder + "')"),
                  "error: Элемент архива " + shown + " выходит за пределы каталога извлечения");
        EXPECT_EQ(vuro_test::TempDir::read(dir.file(folder + "/ok.txt")), "fine");
        struct stat st;
        EXPECT_NE(stat(dir.file("x").c_str(), &st), 0);
    }
}

TEST_F(ScriptZipTest, WriterBuildsTheArchiveOnClose)
{
    dir.write("src.bin", std::string(1000, 'k'));
    EXPECT_EQ(js("var w = FileSystem.createZipWriter(D + 'o.zip'); var e = w.nextEntry('a.txt');"
                 "var b = FileSystem.getFileContent(D + 'src.bin'); b.clear(); b.writeByte(1); b.writeByte(2);"
                 "b.writeByte(3); w.writeFromBinary(b); b.clear(); b.writeByte(4); b.writeByte(5);"
                 "w.writeFromBinary(b); e.size + ' ' + e.isDirectory"),
              "5 false");
    EXPECT_EQ(js("var big = w.nextEntry('sub\\\\big.bin'); w.writeFromFile(D + 'src.bin'); big.name + ' ' + big.size"),
              "sub/big.bin 1000");
    EXPECT_EQ(js("var d = w.nextEntry('docs/'); w.writeFromFile(D + 'src.bin'); d.isDirectory + ' ' +"
                 "(Math.abs(d.modificationTime - new Date()) < 120000)"),
              "true true");
    EXPECT_EQ(js("w.compressed = false"),
              "error: Попытка изменения метода сжатия после начала добавления файлов в архив!");
    struct stat st;
    EXPECT_NE(stat(dir.file("o.zip").c_str(), &st), 0) << "nothing on disk before close";
    EXPECT_EQ(js("w.close(); w.close()"), "");
    EXPECT_EQ(js("w.nextEntry('late')"), "error: Архив уже записан: добавление элементов невозможно");

    zip::ZipReader r(adt::LongString(dir.file("o.zip").c_str()));
    ASSERT_EQ(r.entryCount(), 3u);
    EXPECT_STREQ(r.getEntry(0)->name.c_str(), "a.txt");
    EXPECT_FALSE(r.getEntry(0)->compressed);
    adt::MemoryBuffer content;
    r.getContentEntry(0, content);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(content.Data()), content.Size()), "\x01\x02\x03\x04\x05");
    EXPECT_STREQ(r.getEntry(1)->name.c_str(), "sub\\big.bin");
    EXPECT_TRUE(r.getEntry(1)->compressed);
    EXPECT_STREQ(r.getEntry(2)->name.c_str(), "docs/");
    EXPECT_FALSE(r.getEntry(2)->compressed);
}

TEST_F(ScriptZipTest, WriterChecksItsArgumentsAndTheTarget)
{
    dir.write("exists.zip", "");
    EXPECT_EQ(js("FileSystem.createZipWriter(D + 'exists.zip')"),
              "error: Файл " + dir.path() + "/exists.zip уже существует");
    struct Row {
        const char* code;
        const char* error;
    } rows[] = {
        {"w.writeFromFile(D + 'x')", "error: Не определён добавляемый элемент архива!"},
        {"w.writeFromBinary(1)", "error: Не определён добавляемый элемент архива!"},
        {"w.writeFromBlob()", "error: Недостаточное количество аргументов!"},
        {"w.writeFromBlob({})", "error: В параметре функции writeFromBlob необходимо передать блоб поле"},
        {"w.nextEntry('e'); w.writeFromBinary()", "error: Недостаточное количество аргументов!"},
        {"w.writeFromBinary('text')", "error: В параметре функции writeFromBinary необходимо передать бинарный объект"},
    };
    EXPECT_EQ(js("var w = FileSystem.createZipWriter(D + 'w.zip'); w.compressed = false; String(w.compressed)"),
              "false");
    for (const Row& r : rows)
        EXPECT_EQ(js(r.code), r.error) << r.code;
    js("var big = FileSystem.getFileContent(D + 'exists.zip'); for (var i = 0; i < 1000; i++) big.writeByte(7);"
       "w.writeFromBinary(big)");
    dir.write("w.zip", "appeared meanwhile");
    EXPECT_EQ(js("w.close()").rfind("error: \"" + dir.path() + "/w.zip\" => ", 0), 0u);
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("w.zip")), "appeared meanwhile");
    remove(dir.file("w.zip").c_str());
    EXPECT_EQ(js("w.close()"), "");
    zip::ZipReader r(adt::LongString(dir.file("w.zip").c_str()));
    ASSERT_EQ(r.entryCount(), 1u);
    EXPECT_FALSE(r.getEntry(0)->compressed) << "stored as asked";
    EXPECT_EQ(r.getEntry(0)->uncompressedSize, 1000u);
}

TEST_F(ScriptZipTest, ASavedEntryIsANewFile)
{
    archive("a.zip", {{"a.txt", "hello"}});
    EXPECT_EQ(js("var e = FileSystem.createZipReader(D + 'a.zip').nextEntry(); e.saveToFile(D + 'copy')"), "");
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("copy")), "hello");
    EXPECT_EQ(js("e.saveToFile(D + 'copy')").rfind("error: \"", 0), 0u);
    EXPECT_EQ(js("e.saveToBlob({})"), "error: В параметре функции saveToBlob необходимо передать блоб поле");
}

} // namespace
