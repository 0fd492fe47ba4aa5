// The tools' file services: bytes written over an existing file, the file
// tests, and the folder beside the executable that counts only when it
// holds a file.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_exception.h"
#include "adt/adt_path.h"
#include "adt/adt_system.h"
#include "support/temp_dir.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/tools/file_utils.h"

namespace {

class FileUtils : public vuro_test::TempDirTest {};

TEST_F(FileUtils, DownloadFileReplacesTheFileWithTheBytes)
{
    const std::string path = _dir.write("download.bin", "a much longer old content");
    adt::MemoryBuffer bytes;
    bytes.Assign("new\0bytes", 9);
    tools::downloadFile(path.c_str(), "ignored", bytes);
    EXPECT_EQ(vuro_test::TempDir::read(path), std::string("new\0bytes", 9));

    bytes.Clear();
    tools::downloadFile(file("empty.bin").c_str(), "", bytes);
    EXPECT_EQ(vuro_test::TempDir::read(file("empty.bin")), "");

    EXPECT_THROW(tools::downloadFile(file("no/such/folder.bin").c_str(), "", bytes), adt::Exception);
}

TEST_F(FileUtils, FileTests)
{
    const std::string regular = _dir.write("f.txt", "x");
    ASSERT_EQ(symlink(regular.c_str(), file("link").c_str()), 0);
    ASSERT_EQ(mkdir(file("sub").c_str(), 0700), 0);
    struct Case {
        std::string path;
        bool onlyFile;
        bool directory;
    };
    const Case cases[] = {
        {regular, true, false},
        {file("link"), true, false},
        {file("sub"), false, true},
        {file("none"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tools::onlyFileExist(c.path.c_str()), c.onlyFile);
        EXPECT_EQ(tools::directoryExist(c.path.c_str()), c.directory);
    }
    adt::FilePath download("/kept");
    tools::getDefaultDownloadFolder(download);
    EXPECT_STREQ(download.c_str(), "/kept");
}

TEST(NonEmptyRootFolder, OnlyARegularFileOrALinkToOneCounts)
{
    adt::LongString exe;
    adt::getExeFileName(exe);
    std::string beside = exe.c_str();
    beside = beside.substr(0, beside.rfind('/'));
    const std::string name = "root-folder-test-" + std::to_string(getpid());
    const std::string folder = beside + "/" + name;
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);

    adt::LongString path;
    EXPECT_FALSE(tools::getNonEmptyRootFolder(name.c_str(), path)) << "empty";
    EXPECT_EQ(std::string(path.c_str()), folder);
    ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0700), 0);
    EXPECT_FALSE(tools::getNonEmptyRootFolder(name.c_str(), path)) << "a subfolder alone";
    ASSERT_EQ(symlink("/nonexistent", (folder + "/dangling").c_str()), 0);
    EXPECT_FALSE(tools::getNonEmptyRootFolder(name.c_str(), path)) << "a link to nothing";
    vuro_test::TempDir elsewhere;
    ASSERT_EQ(symlink(elsewhere.write("cert.pem", "x").c_str(), (folder + "/cert.pem").c_str()), 0);
    EXPECT_TRUE(tools::getNonEmptyRootFolder(name.c_str(), path)) << "a link to a file";
    EXPECT_FALSE(tools::getNonEmptyRootFolder((name + "-missing").c_str(), path));

    unlink((folder + "/cert.pem").c_str());
    unlink((folder + "/dangling").c_str());
    rmdir((folder + "/sub").c_str());
    rmdir(folder.c_str());
}

} // namespace
