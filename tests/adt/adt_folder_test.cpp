#include "adt/adt_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <utility>

#include "adt/adt_exception.h"
#include "support/temp_dir.h"

namespace {

using adt::DirectoryIterator;

const char kNoSuchFile[] = "Нет такого файла или каталога";

class Umask {
public:
    explicit Umask(mode_t m) : _old(umask(m)) {}
    ~Umask() { umask(_old); }

private:
    mode_t _old;
};

mode_t folderMode(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    return st.st_mode & 07777;
}

template <typename F>
std::string lastErrorText(F f)
{
    try {
        f();
    } catch (const adt::LastError& e) {
        return e.what();
    }
    ADD_FAILURE() << "no LastError";
    return {};
}

std::map<std::string, int> listing(DirectoryIterator& it)
{
    std::map<std::string, int> entries;
    for (; it.hasEntry; it.Next()) {
        EXPECT_EQ(entries.count(it.name.c_str()), 0u) << it.name.c_str();
        entries[it.name.c_str()] = it.attributes;
    }
    EXPECT_TRUE(it.name.IsEmpty());
    return entries;
}

class FolderTest : public vuro_test::TempDirTest {};

TEST_F(FolderTest, TryMakeDirectory)
{
    Umask mask(0);
    const std::string d = file("d");
    EXPECT_TRUE(adt::TryMakeDirectory(d.c_str()));
    EXPECT_EQ(folderMode(d), 0755u);
    EXPECT_TRUE(adt::TryMakeDirectory(d.c_str()));
    EXPECT_FALSE(adt::TryMakeDirectory(file("missing/d").c_str()));

    const std::string secret = file("secret");
    EXPECT_TRUE(adt::TryMakeDirectory(secret.c_str(), true));
    EXPECT_EQ(folderMode(secret), 0700u);
}

TEST_F(FolderTest, MakeAndDeleteDirectory)
{
    Umask mask(0);
    const std::string d = file("d");
    adt::MakeDirectory(d.c_str());
    EXPECT_EQ(folderMode(d), 0755u);
    adt::MakeDirectory(d.c_str());

    const std::string deep = file("missing/d");
    EXPECT_EQ(lastErrorText([&] { adt::MakeDirectory(deep.c_str()); }), "mkdir(" + deep + ") => " + kNoSuchFile);

    const std::string secret = file("secret");
    adt::MakeDirectory(secret.c_str(), true);
    EXPECT_EQ(folderMode(secret), 0700u);

    _dir.write("d/x", "x");
    EXPECT_THAT(lastErrorText([&] { adt::DeleteDirectory(d.c_str()); }), ::testing::StartsWith("rmdir(" + d + ") => "));
    ASSERT_EQ(unlink(file("d/x").c_str()), 0);
    adt::DeleteDirectory(d.c_str());
    EXPECT_EQ(folderMode(d), 0u);
    EXPECT_EQ(lastErrorText([&] { adt::DeleteDirectory(d.c_str()); }), "rmdir(" + d + ") => " + kNoSuchFile);
}

TEST_F(FolderTest, MakeRecursiveDirectory)
{
    Umask mask(0);
    EXPECT_TRUE(adt::MakeRecursiveDirectory((dir() + "/a/b/c/").c_str()));
    EXPECT_EQ(folderMode(file("a")), 0755u);
    EXPECT_EQ(folderMode(file("a/b")), 0755u);
    EXPECT_EQ(folderMode(file("a/b/c")), 0755u);
    EXPECT_TRUE(adt::MakeRecursiveDirectory((dir() + "/a/b/c").c_str()));

    EXPECT_TRUE(adt::MakeRecursiveDirectory((dir() + "\\a\\x\\y").c_str()));
    EXPECT_EQ(folderMode(file("a/x/y")), 0755u);

    EXPECT_TRUE(adt::MakeRecursiveDirectory((dir() + "/private/cache").c_str(), true));
    EXPECT_EQ(folderMode(file("private")), 0700u);
    EXPECT_EQ(folderMode(file("private/cache")), 0700u);

    _dir.write("plain", "a file in the way");
    EXPECT_FALSE(adt::MakeRecursiveDirectory((dir() + "/plain/sub/deeper").c_str()));
    EXPECT_EQ(folderMode(file("plain/sub")), 0u);
}

TEST_F(FolderTest, ListingReportsKindsAndSkipsDotsAndBrokenLinks)
{
    _dir.write("file.txt", "x");
    _dir.write("sub/inner", "x");
    ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("file.txt", file("to-file").c_str()), 0);
    ASSERT_EQ(symlink("sub", file("to-folder").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", file("to-device").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", file("broken").c_str()), 0);

    DirectoryIterator it(dir().c_str());
    EXPECT_STREQ(it.folder.c_str(), dir().c_str());
    const std::map<std::string, int> expected = {
        {"file.txt", 0x04}, {"sub", 0x02}, {"fifo", 0x04},
        {"to-file", 0x84}, {"to-folder", 0x82}, {"to-device", 0x81},
    };
    EXPECT_EQ(listing(it), expected);
}

TEST_F(FolderTest, EmptyAndMissingFolders)
{
    DirectoryIterator fresh;
    EXPECT_FALSE(fresh.hasEntry);
    EXPECT_EQ(fresh.attributes, 0x01);
    EXPECT_EQ(fresh.handle, nullptr);
    fresh.Next();
    EXPECT_FALSE(fresh.hasEntry);

    ASSERT_EQ(mkdir(file("empty").c_str(), 0755), 0);
    DirectoryIterator empty(file("empty").c_str());
    EXPECT_FALSE(empty.hasEntry);
    EXPECT_TRUE(empty.name.IsEmpty());

    DirectoryIterator missing(file("missing").c_str());
    EXPECT_FALSE(missing.hasEntry);
    EXPECT_EQ(missing.attributes, 0x01);
    EXPECT_EQ(missing.handle, nullptr);
}

TEST_F(FolderTest, OpenRestartsOnAnotherFolder)
{
    _dir.write("one/a", "x");
    _dir.write("one/b", "x");
    _dir.write("two/c", "x");
    DirectoryIterator it(file("one").c_str());
    ASSERT_TRUE(it.hasEntry);
    it.Open(file("two").c_str());
    EXPECT_EQ(listing(it), (std::map<std::string, int>{{"c", 0x04}}));
}

TEST_F(FolderTest, MovingHandsTheListingOver)
{
    _dir.write("f/a", "x");
    _dir.write("f/b", "x");
    _dir.write("f/c", "x");
    DirectoryIterator source(file("f").c_str());
    ASSERT_TRUE(source.hasEntry);
    const std::string first = source.name.c_str();

    DirectoryIterator moved(std::move(source));
    EXPECT_FALSE(source.hasEntry);
    EXPECT_EQ(source.handle, nullptr);
    EXPECT_TRUE(source.name.IsEmpty());
    EXPECT_TRUE(source.folder.IsEmpty());
    ASSERT_TRUE(moved.hasEntry);
    EXPECT_EQ(moved.name.c_str(), first);

    DirectoryIterator assigned;
    assigned = std::move(moved);
    EXPECT_FALSE(moved.hasEntry);
    std::map<std::string, int> all = listing(assigned);
    EXPECT_EQ(all, (std::map<std::string, int>{{"a", 4}, {"b", 4}, {"c", 4}}));
}

} // namespace
