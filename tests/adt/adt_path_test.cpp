#include "adt/adt_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "support/temp_dir.h"

namespace {

using adt::FilePath;

std::string edited(const char* start, void (*edit)(FilePath&))
{
    FilePath p(start);
    edit(p);
    return p.c_str();
}

// Puts an environment variable back as it was when the test ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : _name(name)
    {
        const char* v = getenv(name);
        _had = v != nullptr;
        if (_had)
            _value = v;
    }
    ~EnvGuard()
    {
        if (_had)
            setenv(_name, _value.c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    bool _had = false;
    std::string _value;
};

TEST(FilePath, AssignAndAppendCutAt4096Characters)
{
    const std::string longText(5000, 'a');
    FilePath p(longText.c_str());
    EXPECT_EQ(p.Length(), 4096);
    EXPECT_EQ(std::string(p.c_str()), longText.substr(0, 4096));

    FilePath q(std::string(4090, 'b').c_str());
    q.Append("0123456789");
    EXPECT_EQ(q.Length(), 4096);
    EXPECT_EQ(std::string(q.c_str()).substr(4088), "bb012345");

    FilePath r(std::string(4095, 'c').c_str());
    r.AppendName("name");
    EXPECT_EQ(r.Length(), 4096);
    EXPECT_EQ(r.c_str()[4095], '/');

    FilePath view(adt::StringView("abcdef", 3));
    EXPECT_STREQ(view.c_str(), "abc");
    FilePath empty(static_cast<const char*>(nullptr));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(FilePath, AssignFromItsOwnNamePart)
{
    FilePath p("dir/sub/name.txt");
    p.Assign(FilePath::GetNamePtr(p.c_str()));
    EXPECT_STREQ(p.c_str(), "name.txt");
}

TEST(FilePath, IsRelative)
{
    struct Case { const char* path; bool relative; };
    const Case cases[] = {
        {"", true}, {"/", true}, {"a", true}, {"ab", true}, {"dir/x", true}, {"./x", true},
        {"/usr", false}, {"C:x", false}, {"c:\\dir", false}, {"//server", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilePath::IsRelative(c.path), c.relative) << c.path;
}

TEST(FilePath, IsRelativeOfNullIsABrokenInvariant)
{
    try {
        FilePath::IsRelative(nullptr);
        FAIL() << "no exception";
    } catch (const adt::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ASSERT: path", 0), 0u) << e.what();
    }
}

TEST(FilePath, SeparatorEditing)
{
    struct Case { const char* start; void (*edit)(FilePath&); const char* expected; };
    const Case cases[] = {
        {"a\\b\\c", [](FilePath& p) { p.Normalize(); }, "a/b/c"},
        {"\\\\srv\\x/y", [](FilePath& p) { p.NormalizeUnix(); }, "//srv/x/y"},
        {"//a///b", [](FilePath& p) { p.RemovesExtraSlash(true); }, "/a/b"},
        {"a//b//", [](FilePath& p) { p.RemovesExtraSlash(false); }, "a/b/"},
        {"abc", [](FilePath& p) { p.RemovesExtraSlash(); }, "abc"},
        {"", [](FilePath& p) { p.AppendSlash(); }, ""},
        {"a", [](FilePath& p) { p.AppendSlash(); }, "a/"},
        {"a/", [](FilePath& p) { p.AppendSlash(); }, "a/"},
        {"a//", [](FilePath& p) { p.DeleteSlash(); }, "a/"},
        {"a", [](FilePath& p) { p.DeleteSlash(); }, "a"},
        {"", [](FilePath& p) { p.DeleteSlash(); }, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edited(c.start, c.edit), c.expected) << c.start;
}

TEST(FilePath, AppendNameAddsOneSlashOnlyWhenNeeded)
{
    struct Case { const char* start; const char* expected; };
    const Case cases[] = {{"", "x"}, {"a/", "a/x"}, {"a", "a/x"}, {"/", "/x"}};
    for (const Case& c : cases) {
        FilePath p(c.start);
        p.AppendName("x");
        EXPECT_STREQ(p.c_str(), c.expected) << c.start;
    }

    FilePath p("base");
    p.AppendName(adt::LongString("long"));
    p.AppendName(adt::StringView("viewed", 4));
    adt::StringBuffer built;
    built.Append("built");
    p.AppendName(built);
    EXPECT_STREQ(p.c_str(), "base/long/view/built");
}

TEST(FilePath, ExtractPathAndName)
{
    struct Case { const char* start; const char* path; const char* name; };
    const Case cases[] = {
        {"/a", "", "a"},
        {"a", "", "a"},
        {"a/b/c.txt", "a/b", "c.txt"},
        {"x\\y", "x", "y"},
        {"/a/b/", "/a/b", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edited(c.start, [](FilePath& p) { p.ExtractPath(); }), c.path) << c.start;
        EXPECT_EQ(edited(c.start, [](FilePath& p) { p.ExtractName(); }), c.name) << c.start;
    }
}

TEST(FilePath, GetNamePtrPointsIntoTheGivenText)
{
    const char* plain = "abc";
    EXPECT_EQ(FilePath::GetNamePtr(plain), plain);
    const char* nested = "dir/sub/file.txt";
    EXPECT_EQ(FilePath::GetNamePtr(nested), nested + 8);
    const char* windows = "x\\y";
    EXPECT_EQ(FilePath::GetNamePtr(windows), windows + 2);
    const char* folder = "dir/";
    EXPECT_STREQ(FilePath::GetNamePtr(folder), "");
}

TEST(FilePath, ReplaceExtension)
{
    struct Case { const char* start; const char* ext; const char* expected; };
    const Case cases[] = {
        {"a/b.txt", "log", "a/b.log"},
        {"a/b.txt", ".log", "a/b.log"},
        {"a/b.txt", "", "a/b"},
        {"a/b.txt", nullptr, "a/b"},
        {"a.d/b", "log", "a.d/b.log"},
        {"a.d/b", ".log", "a.d/b.log"},
        {"a.d/b", "", "a.d/b"},
        {"a.d/b", nullptr, "a.d/b"},
        {"b.tar.gz", "zip", "b.tar.zip"},
        {"a.d\\b", "log", "a.d/b.log"},
        {"name.", "txt", "name.txt"},
    };
    for (const Case& c : cases) {
        FilePath p(c.start);
        p.ReplaceExtension(c.ext);
        EXPECT_STREQ(p.c_str(), c.expected) << c.start << " + " << (c.ext ? c.ext : "(null)");
    }
}

class FilePathFiles : public vuro_test::TempDirTest {};

TEST_F(FilePathFiles, FullPathResolvesLinksAndKeepsWhatCannotBeResolved)
{
    _dir.write("real/file.txt", "x");
    ASSERT_EQ(symlink((dir() + "/real").c_str(), (dir() + "/link").c_str()), 0);
    char canonical[4096];
    ASSERT_NE(realpath(dir().c_str(), canonical), nullptr);

    FilePath p((dir() + "/link/../real/./file.txt").c_str());
    p.FullPath();
    EXPECT_EQ(std::string(p.c_str()), std::string(canonical) + "/real/file.txt");

    const std::string missing = dir() + "/missing/../x";
    FilePath q(missing.c_str());
    q.FullPath();
    EXPECT_EQ(std::string(q.c_str()), missing);
}

TEST(FilePathTemp, TempDirectoryComesFromTmpdirWhenUsable)
{
    EnvGuard guard("TMPDIR");
    FilePath p;
    setenv("TMPDIR", "/var/tmp/x", 1);
    p.GetTempDirectory();
    EXPECT_STREQ(p.c_str(), "/var/tmp/x");

    unsetenv("TMPDIR");
    p.GetTempDirectory();
    EXPECT_STREQ(p.c_str(), "/tmp");

    setenv("TMPDIR", "", 1);
    p.GetTempDirectory();
    EXPECT_STREQ(p.c_str(), "/tmp");

    setenv("TMPDIR", ("/" + std::string(4095, 't')).c_str(), 1);
    p.GetTempDirectory();
    EXPECT_STREQ(p.c_str(), "/tmp");

    setenv("TMPDIR", ("/" + std::string(4094, 't')).c_str(), 1);
    p.GetTempDirectory();
    EXPECT_EQ(p.Length(), 4095);
}

class FilePathHome : public vuro_test::TempHomeTest {};

TEST_F(FilePathHome, LocalDirectoryIsHome)
{
    adt::LongString s;
    EXPECT_TRUE(FilePath::GetLocalDirectory(s));
    EXPECT_EQ(std::string(s.c_str()), home());
    FilePath p;
    EXPECT_TRUE(FilePath::GetLocalDirectory(p));
    EXPECT_EQ(std::string(p.c_str()), home());
}

TEST_F(FilePathHome, AppdataDirectoryFallsBackToHomeCacheAndMakesIt)
{
    const std::string expected = home() + "/.cache";
    struct stat st;
    ASSERT_NE(stat(expected.c_str(), &st), 0);

    adt::LongString s;
    EXPECT_TRUE(FilePath::GetAppdataDirectory(s));
    EXPECT_EQ(std::string(s.c_str()), expected);
    ASSERT_EQ(stat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    // A relative XDG_CACHE_HOME is not trusted.
    setenv("XDG_CACHE_HOME", "relative/cache", 1);
    FilePath p;
    EXPECT_TRUE(FilePath::GetAppdataDirectory(p));
    EXPECT_EQ(std::string(p.c_str()), expected);

    setenv("XDG_CACHE_HOME", "", 1);
    EXPECT_TRUE(FilePath::GetAppdataDirectory(p));
    EXPECT_EQ(std::string(p.c_str()), expected);
}

TEST_F(FilePathHome, AppdataDirectoryFromAbsoluteXdgCacheHome)
{
    const std::string cache = home() + "/xdg-cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    FilePath p;
    EXPECT_TRUE(FilePath::GetAppdataDirectory(p));
    EXPECT_EQ(std::string(p.c_str()), cache);
    struct stat st;
    EXPECT_EQ(stat(cache.c_str(), &st), 0);
}

TEST_F(FilePathHome, NoAppdataDirectoryWithoutHome)
{
    setenv("HOME", "", 1);
    adt::LongString s("previous");
    EXPECT_FALSE(FilePath::GetAppdataDirectory(s));
    EXPECT_EQ(s.Length(), 0);
}

} // namespace
