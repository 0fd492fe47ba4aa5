// The FileSystem package: path texts, tests and queries on paths, whole
// files, copying, renaming and deleting, on real files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/js/pkg_filesystem.h"

namespace {

class PkgFileSystemTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        initPkgFileSystem(ctx);
        duk_push_string(ctx, (dir.path() + "/").c_str());
        duk_put_global_string(ctx, "D");
    }
    // Runs the code with the folder path as D (ending with a slash).
    std::string js(const std::string& code) { return run(code.c_str()); }

    vuro_test::TempDir dir;
};

TEST_F(PkgFileSystemTest, PathTextsAreTakenApartWithoutTouchingFiles)
{
    struct Row {
        const char* code;
        const char* value;
    } rows[] = {
        {"FileSystem.extensionEquals('txt', 'report.TXT')", "Да"},
        {"FileSystem.extensionEquals('.txt', 'a.txt')", "Да"},
        {"FileSystem.extensionEquals('', '')", "Нет"},
        {"FileSystem.extensionEquals('a.b/c', 'c')", "Нет"},
        {"FileSystem.extensionEquals('f.ДОК', 'g.док')", "Да"},
        {"FileSystem.extensionEquals('a.txt', 'b.txT1')", "Нет"},
        {"FileSystem.extractFileExtention('/x.d/file')", ".d/file"},
        {"FileSystem.extractFileExtention('file')", ""},
        {"FileSystem.extractFilePath('/a/b.txt')", "/a/"},
        {"FileSystem.extractFilePath('b.txt')", ""},
        {"FileSystem.extractFileName('/a/')", ""},
        {"FileSystem.extractFileName('/a/b.txt')", "b.txt"},
        {"FileSystem.extractFileName('b.txt')", "b.txt"},
        {"FileSystem.readRegistry('x')", ""},
        {"typeof FileSystem.readRegistry('x')", "undefined"},
        {"typeof FileSystem.makeDirectoryPath()", "undefined"},
        {"typeof FileSystem.renameFile('a')", "undefined"},
        {"Object.keys(FileSystem).indexOf('tempDirectoryPath')", "-1"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(run(r.code), r.value) << r.code;
}

TEST_F(PkgFileSystemTest, TestsAndQueriesOnPaths)
{
    dir.write("f.txt", "hello");
    mkdir(dir.file("d").c_str(), 0755);
    ASSERT_EQ(symlink(dir.file("f.txt").c_str(), dir.file("link").c_str()), 0);
    struct Row {
        std::string code;
        const char* value;
    } rows[] = {
        {"FileSystem.isFileExists(D + 'f.txt')", "Да"},
        {"FileSystem.IsFileExists(D + 'link')", "Да"},
        {"FileSystem.isFileExists(D + 'd')", "Нет"},
        {"FileSystem.isFileExists(D + 'none')", "Нет"},
        {"FileSystem.isDirectoryExists(D + 'd')", "Да"},
        {"FileSystem.IsDirectoryExists(D.replace(/\\//g, '\\\\') + 'd')", "Да"},
        {"FileSystem.isDirectoryExists(D + 'f.txt')", "Нет"},
        {"FileSystem.getFileSize(D + 'link')", "5"},
        {"FileSystem.getFileSize(D + 'none')", "0"},
        {"FileSystem.getModificationTime(D + 'none').getTime() === new Date(1899, 11, 30).getTime()", "Да"},
        {"Math.abs(FileSystem.getModificationTime(D + 'f.txt') - new Date()) < 120000", "Да"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(js(r.code), r.value) << r.code;
}

TEST_F(PkgFileSystemTest, ReadDirectoryListsNamesWithSlashesForFolders)
{
    dir.write("f", "1");
    mkdir(dir.file("d").c_str(), 0755);
    dir.write(".hidden", "");
    ASSERT_EQ(symlink("/nonexistent/target", dir.file("broken").c_str()), 0);
    EXPECT_EQ(js("FileSystem.readDirectory(D).sort().join('|')"), ".hidden|d/|f");
    EXPECT_EQ(js("typeof FileSystem.readDirectory(D + 'f')"), "undefined");
    EXPECT_EQ(js("typeof FileSystem.readDirectory(D + 'none')"), "undefined");
}

TEST_F(PkgFileSystemTest, MakeDirectoryPathMakesEveryLevel)
{
    EXPECT_EQ(js("FileSystem.makeDirectoryPath(D + 'x\\\\y/z/')"), "Да");
    struct stat st;
    EXPECT_EQ(stat(dir.file("x/y/z").c_str(), &st), 0);
    EXPECT_EQ(js("FileSystem.makeDirectoryPath(D + 'x/y/z')"), "Да");
    dir.write("file", "");
    EXPECT_EQ(js("typeof FileSystem.makeDirectoryPath(D + 'file/sub')"), "undefined");
}

TEST_F(PkgFileSystemTest, WholeFileReads)
{
    dir.write("t.txt", std::string("abc\0def", 7));
    EXPECT_EQ(js("FileSystem.readTextFileAsString(D + 't.txt')"), "abc");
    EXPECT_EQ(js("FileSystem.readTextFileAsString(D + 't.txt', 'UTF-8')"), "abc");
    EXPECT_EQ(js("FileSystem.readTextFileAsString(D + 't.txt', 'KOI8-R')"),
              "error: readTextFileAsString: Кодировка не поддерживается KOI8-R");
    EXPECT_EQ(js("var c = FileSystem.getFileContent(D + 't.txt'); c.size + ' ' + c.pos"), "7 0");
    EXPECT_EQ(js("FileSystem.getFileContent(D + 'none')").rfind("error: \"" + dir.path() + "/none\" => ", 0), 0u);
}

TEST_F(PkgFileSystemTest, CopyRefusesAnExistingTargetUnlessAskedAndNeverItself)
{
    dir.write("a", "source");
    dir.write("b", "old");
    chmod(dir.file("a").c_str(), 0640);
    const std::string copyError = "error: Невозможно скопировать файл " + dir.path() + "/a в " + dir.path() + "/b : ";
    EXPECT_EQ(js("FileSystem.copyFile(D + 'a', D + 'b')").rfind(copyError, 0), 0u);
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("b")), "old");
    EXPECT_EQ(js("FileSystem.copyFile(D + 'a', D + 'b', true)"), "");
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("b")), "source");
    EXPECT_EQ(js("FileSystem.copyFile(D + 'a', D + 'c')"), "");
    struct stat st;
    ASSERT_EQ(stat(dir.file("c").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u & ~0022u & 0777u);
    // The same file through another name: refused, and the file stays whole.
    EXPECT_EQ(js("FileSystem.copyFile(D + 'a', D + './a', true)").rfind(
                  "error: Невозможно скопировать файл " + dir.path() + "/a в " + dir.path() + "/./a : ", 0),
              0u);
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("a")), "source");
}

TEST_F(PkgFileSystemTest, RenameDeleteAndRemoveReportFailuresTheirOwnWay)
{
    dir.write("a", "1");
    dir.write("b", "2");
    EXPECT_EQ(js("FileSystem.renameFile(D + 'a', D + 'b')"), "");
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("b")), "1");
    EXPECT_EQ(js("FileSystem.renameFile(D + 'none', D + 'x')").rfind("error: Невозможно выполнить переименование: ", 0),
              0u);

    vuro_test::LogCapture log;
    EXPECT_EQ(js("FileSystem.deleteFile(D + 'b')"), "Да");
    EXPECT_EQ(js("FileSystem.deleteFile(D + 'b')"), "Нет");
    EXPECT_TRUE(log.contains("JS deleteFile " + dir.path() + "/b"));
    EXPECT_TRUE(log.contains("deleteFile error: "));
    mkdir(dir.file("d").c_str(), 0755);
    dir.write("d/f", "");
    EXPECT_EQ(js("FileSystem.removeDirectory(D + 'd')"), "Нет");
    EXPECT_TRUE(log.contains("removeDirectory error: "));
    unlink(dir.file("d/f").c_str());
    EXPECT_EQ(js("FileSystem.removeDirectory(D + 'd')"), "Да");
    EXPECT_TRUE(log.contains("JS removeDirectory " + dir.path() + "/d"));
    EXPECT_EQ(js("FileSystem.readRegistry('a', 'b')"), "");
    EXPECT_TRUE(log.contains(" NOT IMPLEMENTED YET : FileSystem readRegistry - deprecated"));
}

TEST_F(PkgFileSystemTest, TempDirectoryPathFollowsTmpdirWithATrailingSlash)
{
    const char* old = getenv("TMPDIR");
    const std::string saved = old ? old : "";
    unsetenv("TMPDIR");
    EXPECT_EQ(run("FileSystem.tempDirectoryPath"), "/tmp/");
    setenv("TMPDIR", "/var/tmp/x", 1);
    EXPECT_EQ(run("FileSystem.tempDirectoryPath"), "/var/tmp/x/");
    EXPECT_EQ(run("FileSystem.tempDirectoryPath = 'y'; FileSystem.tempDirectoryPath"), "/var/tmp/x/");
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(PkgFileSystemTest, NoContextFailsTheAssertion)
{
    EXPECT_EQ(vuro_test::assertText([] { initPkgFileSystem(nullptr); }), "ASSERT: ctx != nullptr");
}

} // namespace
