// The check of the installed files that runs after the first login: a list
// written for real files passes, a changed file fails with the fixed text,
// the culprit in the detail and one error line in the log.
#include "thinclient/main_window_integrity.h"

#include <gtest/gtest.h>

#include <string>

#include "common/vuro_crc_file.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/shell_settings.h"

namespace {

const char* const FAILURE_TEXT = "Нарушение целостности приложения. Обновите клиент!";

class IntegrityCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write("vuro-client", "program bytes");
        dir.write("settings/font.ini", "[default]\n");
        dir.write("installed.txt", "settings/font.ini\n");
        VuroCrcFile list(exe().c_str(), "x64");
        list.addFiles(dir.file("installed.txt").c_str());
        list.store();
    }
    std::string exe() const { return dir.file("vuro-client"); }

    vuro_test::TempDir dir;
    vuro_test::LogCapture log;
};

TEST_F(IntegrityCheckTest, InstalledFilesAsListedPass)
{
    integrity::runIntegrityCheck(exe().c_str());
    EXPECT_EQ(integrity::integrityState(), integrity::Passed);
    EXPECT_EQ(integrity::integrityErrorText().Length(), 0);
    EXPECT_FALSE(log.contains(adt::LogError, FAILURE_TEXT));
}

TEST_F(IntegrityCheckTest, AChangedFileFailsWithItsName)
{
    dir.write("settings/font.ini", "[defaulT]\n");
    integrity::runIntegrityCheck(exe().c_str());
    EXPECT_EQ(integrity::integrityState(), integrity::Failed);
    EXPECT_STREQ(integrity::integrityErrorText().c_str(), FAILURE_TEXT);
    const std::string detail = integrity::integrityErrorDetail().c_str();
    // The exception's own text (the reason, then the culprit), then the stack.
    EXPECT_EQ(detail.rfind("Invalid crc\n", 0), 0u) << detail;
    EXPECT_NE(detail.find("\nsettings/font.ini\nCallstack:\n"), std::string::npos) << detail;
    EXPECT_TRUE(log.contains(adt::LogError, std::string(FAILURE_TEXT) + "\n" + detail)) << log.text();
}

TEST_F(IntegrityCheckTest, AMissingListNamesItsPath)
{
    std::remove(dir.file("vuro-client.x64").c_str());
    integrity::runIntegrityCheck(exe().c_str());
    EXPECT_EQ(integrity::integrityState(), integrity::Failed);
    const std::string detail = integrity::integrityErrorDetail().c_str();
    EXPECT_NE(detail.find("\n" + dir.file("vuro-client.x64") + "\nCallstack:"), std::string::npos) << detail;
}

TEST_F(IntegrityCheckTest, SwitchedOffNothingIsChecked)
{
    skipIntegrityCheck = true;
    dir.write("settings/font.ini", "changed");
    integrity::runIntegrityCheck(exe().c_str());
    EXPECT_EQ(integrity::integrityState(), integrity::NotStarted);
    EXPECT_EQ(log.count(), 0u);
}

} // namespace
