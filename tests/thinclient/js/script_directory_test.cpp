// Temporary folders made by scripts and the cursor over a folder's entries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "js_test_support.h"
#include "support/temp_dir.h"
#include "thinclient/js/pkg_filesystem.h"

namespace {

class ScriptDirectoryTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        const char* old = getenv("TMPDIR");
        hadTmpdir = old != nullptr;
        savedTmpdir = old ? old : "";
        setenv("TMPDIR", dir.path().c_str(), 1);
        initPkgFileSystem(ctx);
        duk_push_string(ctx, (dir.path() + "/").c_str());
        duk_put_global_string(ctx, "D");
    }
    void TearDown() override
    {
        if (hadTmpdir)
            setenv("TMPDIR", savedTmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        JsTest::TearDown();
    }
    std::string js(const std::string& code) { return run(code.c_str()); }

    vuro_test::TempDir dir;
    bool hadTmpdir = false;
    std::string savedTmpdir;
};

TEST_F(ScriptDirectoryTest, TempDirectoriesAreNewPrivateAndNamedAfterThePrefix)
{
    EXPECT_EQ(js("var a = FileSystem.createTempDirectory(), b = FileSystem.createTempDirectory();"
                 "String(a.path !== b.path && FileSystem.isDirectoryExists(a.path) && FileSystem.isDirectoryExists(b.path))"),
              "true");
    EXPECT_EQ(js("/^.*\\/\\d{1,6}\\/$/.test(a.path) && a.path.indexOf(D) === 0 ? 'ok' : a.path"), "ok");
    const std::string path = js("a.path");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(js("var p = FileSystem.createTempDirectory('report').Path; p.indexOf(D + 'report') === 0 && "
                 "/report\\d{1,6}\\/$/.test(p) ? 'ok' : p"),
              "ok");
    EXPECT_EQ(js("var p = FileSystem.createTempDirectory(D + 'abs').path; /abs\\d{1,6}\\/$/.test(p) ? 'ok' : p"), "ok");
    EXPECT_EQ(js("FileSystem.createTempDirectory('a/b')").rfind("error: Ошибка при создании директории" + dir.path() +
                                                                 "/a/b", 0),
              0u);
}

TEST_F(ScriptDirectoryTest, FilesAreMadeByPlainNameOnlyAndTheFolderRemovedWhenEmpty)
{
    for (const char* name : {"../x", "a/b", "c:d", "a\\\\b", "x..y"}) {
        EXPECT_EQ(js(std::string("var t = FileSystem.createTempDirectory(); t.createTextFile('") + name + "')"),
                  std::string("error: Недопустимые символы в имени файла") + (name[1] == '\\' ? "a\\b" : name))
            << name;
    }
    EXPECT_EQ(js("var t = FileSystem.createTempDirectory(); var w = t.createTextFile('f.txt'); w.write('hi');"
                 "w.close(); w.fileName === t.path + 'f.txt'"),
              "Да");
    EXPECT_EQ(vuro_test::TempDir::read(js("t.path") + "f.txt"), "hi");
    EXPECT_EQ(js("var b = t.CreateBinaryFile('g'); b.writeByte(7); b.close(); FileSystem.getFileSize(t.path + 'g')"),
              "1");
    EXPECT_EQ(js("t.delete()").rfind("error: ", 0), 0u) << "not empty";
    js("FileSystem.deleteFile(t.path + 'f.txt'); FileSystem.deleteFile(t.path + 'g')");
    EXPECT_EQ(js("t.delete(); String(FileSystem.isDirectoryExists(t.path)) + ' ' + t.path.slice(-1)"), "false /");
    EXPECT_EQ(js("t.createTextFile('again')").rfind("error: ", 0), 0u);
}

TEST_F(ScriptDirectoryTest, EnumDirectoryIsNullForAnythingButAFolder)
{
    dir.write("file", "");
    for (const char* arg : {"''", "D + 'none'", "D + 'file'"})
        EXPECT_EQ(js(std::string("String(FileSystem.enumDirectory(") + arg + "))"), "null") << arg;
}

TEST_F(ScriptDirectoryTest, TheCursorWalksEntriesAndStartsAgainOnReset)
{
    mkdir(dir.file("w").c_str(), 0755);
    EXPECT_EQ(js("var e = FileSystem.enumDirectory(D + 'w'); String(e.next()) + '|' + e.name + '|' + (e.pathName === D + 'w/')"),
              "false||true");
    dir.write("w/f", "12345");
    mkdir(dir.file("w/sub").c_str(), 0755);
    dir.write("w/sub/inner", "");
    EXPECT_EQ(js("var e = FileSystem.enumDirectory(D + 'w');"
                 "'[' + e.name + '|' + e.isDirectory + '|' + e.size + '|' + e.enumDirectory() + ']'"),
              "[|false|0|null]");
    EXPECT_EQ(js("var seen = []; while (e.next()) seen.push(e.name + ':' + e.isDirectory + ':' + e.size + ':' +"
                 "(e.pathName === D + 'w/' + e.name)); seen.sort().join(' ')"),
              "f:false:5:true sub:true:" + std::to_string([&] {
                  struct stat st;
                  stat(dir.file("w/sub").c_str(), &st);
                  return static_cast<long long>(st.st_size);
              }()) + ":true");
    EXPECT_EQ(js("String(e.next()) + '|' + e.name + '|' + (e.pathName === D + 'w/')"), "false||true");
    EXPECT_EQ(js("e.reset(); var n = 0, inner = ''; while (e.next()) { n++; if (e.isDirectory) {"
                 "var s = e.enumDirectory(); s.next(); inner = s.name; } } n + ' ' + inner"),
              "2 inner");
}

} // namespace
