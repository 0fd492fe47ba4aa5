#include "thinclient/core/startup_vars.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "support/hex_bytes.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/core/main_window_startup.h"

namespace {

std::string home()
{
    return std::getenv("HOME");
}

std::string startupPath(const char* profile = "")
{
    return home() + "/.config/vuro-client/.startup" + profile;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Display 1, x 10, y 20, width 800, height 600, state 2: six int32 items.
const char* const SAVED =
    "01 04 01 00 00 00"
    "02 04 0A 00 00 00"
    "03 04 14 00 00 00"
    "04 04 20 03 00 00"
    "05 04 58 02 00 00"
    "06 04 02 00 00 00";

TEST(StartupVars, FoldersAndKeyFolderAreMade)
{
    core::initStartupVars();
    EXPECT_EQ(std::string(core::commonConfigFolderPath.c_str()), home() + "/.config/vuro-client");
    EXPECT_EQ(std::string(authorizedKeyFolder.c_str()), home() + "/.config/vuro-client/keys");
    struct stat st;
    ASSERT_EQ(::stat(authorizedKeyFolder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(StartupVars, SavedGeometryIsReadAndWrittenBack)
{
    core::initStartupVars();
    core::clientProfile.Assign("work");
    writeBytes(startupPath("work"), vuro_test::hexBytes(SAVED));
    core::initStartupVars();
    const tools::MainWindowStartup& s = tools::mainWindowStartup;
    EXPECT_EQ(s.displayIndex, 1);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 20);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.previousWidth, 800);
    EXPECT_EQ(s.state, 2);

    tools::mainWindowStartup.width = 1000;
    core::storeStartupVars();
    std::vector<uint8_t> expected = vuro_test::hexBytes(SAVED);
    expected[20] = 0xE8;  // width 1000 = E8 03
    expected[21] = 0x03;
    EXPECT_EQ(readBytes(startupPath("work")), expected);
}

TEST(StartupVars, DamagedFileLeavesTheDefaultGeometry)
{
    core::initStartupVars();
    for (const char* bytes : {"01 04 01 00 00 00 04 02 20 03", "04 04 20 03"}) {
        tools::resetMainWindowStartup();
        writeBytes(startupPath(), vuro_test::hexBytes(bytes));
        core::initStartupVars();
        EXPECT_EQ(tools::mainWindowStartup.width, 1024) << bytes;
        EXPECT_EQ(tools::mainWindowStartup.displayIndex, 0) << bytes;
    }
}

} // namespace
