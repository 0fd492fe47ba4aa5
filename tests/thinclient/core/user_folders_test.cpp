// The per-user folders of every kind under a temporary home, the profile's
// folder, the run-long memory of made folders and the temporary folder's
// stand-in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_path.h"
#include "support/assert_text.h"
#include "support/temp_dir.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/core/user_folders.h"

namespace {

class UserFolders : public vuro_test::TempHomeTest {};

struct KindCase {
    tools::FolderHint kind;
    const char* underHome;
};

const KindCase kindCases[] = {
    {tools::ReportFolder, "/.cache/vuro-client/report"},
    {tools::BlobsFolder, "/.cache/vuro-client/blobs"},
    {tools::ConfigurationsFolder, "/.config/vuro-client/configurations"},
    {tools::NodeContentFolder, "/.cache/vuro-client/node-content"},
    {tools::EmailTempFolder, "/.cache/vuro-client/email-temp"},
    {tools::ConsoleConfigurationsFolder, "/.config/davezadov/configurations"},
    {tools::SchemesFolder, "/.cache/vuro-client/schemes"},
    {tools::LocalConfigurationFolder, "/.config/vuro-client/local-conf/default"},
};

bool isFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST_F(UserFolders, EveryKindUnderTheHomeFolder)
{
    for (const KindCase& c : kindCases) {
        SCOPED_TRACE(c.underHome);
        adt::FilePath path;
        bool exists = false;
        tools::getFolder(c.kind, path, exists);
        EXPECT_TRUE(exists);
        EXPECT_EQ(std::string(path.c_str()), home() + c.underHome);
        EXPECT_TRUE(isFolder(path.c_str()));
    }
}

TEST_F(UserFolders, TheLocalConfigurationIsPerProfile)
{
    core::clientProfile = "work";
    adt::FilePath path;
    bool exists = false;
    tools::getFolder(tools::LocalConfigurationFolder, path, exists);
    EXPECT_EQ(std::string(path.c_str()), home() + "/.config/vuro-client/local-conf/work");
    EXPECT_TRUE(exists);
}

TEST_F(UserFolders, AMadeFolderIsRememberedForTheRun)
{
    adt::FilePath first;
    bool exists = false;
    tools::getFolder(tools::BlobsFolder, first, exists);
    vuro_test::TempDir otherHome;
    setenv("HOME", otherHome.path().c_str(), 1);
    adt::FilePath again;
    tools::getFolder(tools::BlobsFolder, again, exists);
    EXPECT_STREQ(again.c_str(), first.c_str());
    EXPECT_TRUE(exists);
    // Another kind is built under the home of now.
    tools::getFolder(tools::ReportFolder, again, exists);
    EXPECT_EQ(std::string(again.c_str()), otherHome.path() + "/.cache/vuro-client/report");
}

TEST_F(UserFolders, AFolderThatCannotBeMadeIsTriedAgain)
{
    // A file where the base folder should be.
    vuro_test::TempDir blocked;
    blocked.write(".cache", "not a folder");
    vuro_test::TempDir tmp;
    setenv("HOME", blocked.path().c_str(), 1);
    const char* oldTmp = getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);

    adt::FilePath path;
    bool exists = false;
    tools::getFolder(tools::SchemesFolder, path, exists);
    const std::string temp = tmp.path() + "/vuro-client-" + std::to_string(geteuid());
    EXPECT_EQ(std::string(path.c_str()), temp + "/vuro-client/schemes") << "the temporary folder stands in";
    EXPECT_TRUE(exists);

    adt::FilePath tempPath;
    EXPECT_TRUE(tools::getTempFolder(tools::ConsoleConfigurationsFolder, tempPath));
    EXPECT_EQ(std::string(tempPath.c_str()), temp + "/davezadov/configurations");

    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(UserFolders, AKindOutsideTheTableIsABrokenInvariant)
{
    adt::FilePath path;
    bool exists = false;
    EXPECT_EQ(vuro_test::assertText([&] { tools::getFolder(tools::FolderHint(8), path, exists); }),
              "ASSERT: int(hint) >= 0 && int(hint) < kindCount");
    EXPECT_EQ(vuro_test::assertText([&] { tools::getFolder(tools::FolderHint(-1), path, exists); }),
              "ASSERT: int(hint) >= 0 && int(hint) < kindCount");
}

} // namespace
