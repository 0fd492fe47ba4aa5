// Desktop links and application menu entries, written under a temporary home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_exception.h"
#include "support/temp_dir.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/tools/desktop_integration.h"

namespace {

std::string runningExecutable()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

std::string entryText(const std::string& name, const std::string& nameRu, const std::string& extra = "")
{
    return "[Desktop Entry]\n"
           "Version=1.0\n"
           "Type=Application\n"
           "Name=" + name + "\n"
           "Name[ru]=" + nameRu + "\n"
           "Exec=" + runningExecutable() + extra + "\n"
           "Categories=Office;\n"
           "Terminal=false\n";
}

const std::string clientName = "Vuro Client V6 Design Kit";
const std::string clientNameRu = "ВУРО-клиент (средства администрирования)";

class DesktopIntegration : public vuro_test::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The build folder holds no picture named after the client, so no
        // entry gets an Icon line.
        ASSERT_FALSE(runningExecutable().empty());
        ASSERT_EQ(runningExecutable().find(' '), std::string::npos);
    }
    std::string path(const std::string& name) const { return home() + "/" + name; }
    static bool exists(const std::string& p)
    {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0;
    }
    static mode_t modeOf(const std::string& p)
    {
        struct stat st{};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    }
};

TEST_F(DesktopIntegration, TheDesktopLinkIsWrittenPlainThenNumberedAndOverwrittenWhenAsked)
{
    EXPECT_FALSE(tools::isAppAlreadyAddedToDesktop());
    EXPECT_EQ(tools::createDesktopFiles(false, false), tools::DesktopLinkNoDesktopFolder);

    ASSERT_EQ(::mkdir(path("Desktop").c_str(), 0755), 0);
    EXPECT_FALSE(tools::isAppAlreadyAddedToDesktop());
    // Asking for a numbered entry while there is none gives the plain name.
    EXPECT_EQ(tools::createDesktopFiles(true, false), tools::DesktopLinkWritten);
    const std::string plain = path("Desktop/vuro-client.desktop");
    EXPECT_EQ(vuro_test::TempDir::read(plain), entryText(clientName, clientNameRu));
    EXPECT_EQ(modeOf(plain), 0754u);
    EXPECT_TRUE(tools::isAppAlreadyAddedToDesktop());

    EXPECT_EQ(tools::createDesktopFiles(true, false), 0);
    EXPECT_EQ(vuro_test::TempDir::read(path("Desktop/vuro-client (1).desktop")),
              entryText(clientName + " (1)", clientNameRu + " (1)"));
    EXPECT_EQ(tools::createDesktopFiles(true, false), 0);
    EXPECT_EQ(vuro_test::TempDir::read(path("Desktop/vuro-client (2).desktop")),
              entryText(clientName + " (2)", clientNameRu + " (2)"));

    // Overwriting cuts a longer file to the new text.
    const std::string longer(4000, 'x');
    {
        FILE* f = std::fopen(plain.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(longer.c_str(), f);
        std::fclose(f);
    }
    EXPECT_EQ(tools::createDesktopFiles(false, false), 0);
    EXPECT_EQ(vuro_test::TempDir::read(plain), entryText(clientName, clientNameRu));
    EXPECT_FALSE(exists(path("Desktop/vuro-client (3).desktop")));
}

TEST_F(DesktopIntegration, TheConsoleModeWritesItsOwnEntryWithItsArgument)
{
    core::agentManagerConsoleMode = true;
    ASSERT_EQ(::mkdir(path("Desktop").c_str(), 0755), 0);
    EXPECT_EQ(tools::createDesktopFiles(false, false), 0);
    EXPECT_EQ(vuro_test::TempDir::read(path("Desktop/davezadov.desktop")),
              entryText("Vuro Agent Manager Console", "ВУРО Консоль Менеджера Агентов", " --davezadov"));
    EXPECT_FALSE(exists(path("Desktop/vuro-client.desktop")));
}

TEST_F(DesktopIntegration, TheMenuEntryGoesUnderTheDataFolderMadeWhenMissing)
{
    EXPECT_FALSE(tools::isAppAlreadyAddedToStartMenu());
    EXPECT_EQ(tools::createStartMenuLink(false), 0);
    const std::string entry = path(".local/share/applications/vuro-client.desktop");
    EXPECT_EQ(vuro_test::TempDir::read(entry), entryText(clientName, clientNameRu));
    EXPECT_TRUE(tools::isAppAlreadyAddedToStartMenu());
    EXPECT_FALSE(tools::isAppAlreadyAddedToDesktop());

    // A data folder named by the environment, without a closing slash.
    ASSERT_EQ(::mkdir(path("data").c_str(), 0755), 0);
    setenv("XDG_DATA_HOME", path("data").c_str(), 1);
    EXPECT_FALSE(tools::isAppAlreadyAddedToStartMenu());
    EXPECT_EQ(tools::createStartMenuLink(true), 0);
    EXPECT_EQ(tools::createStartMenuLink(true), 0);
    EXPECT_TRUE(exists(path("data/applications/vuro-client.desktop")));
    EXPECT_EQ(vuro_test::TempDir::read(path("data/applications/vuro-client (1).desktop")),
              entryText(clientName + " (1)", clientNameRu + " (1)"));
    // A data folder that does not exist falls back to the home's.
    setenv("XDG_DATA_HOME", path("missing").c_str(), 1);
    EXPECT_TRUE(tools::isAppAlreadyAddedToStartMenu());
}

TEST_F(DesktopIntegration, AFreeNumberIsTheFirstNameNotTaken)
{
    const std::string folder = home() + "/";
    EXPECT_EQ(tools::findSuitableNumberForNewFile("a", ".txt", folder), 0u);
    struct Step {
        const char* create;
        size_t expected;
    } const steps[] = {
        {"a.txt", 1}, {"a (1).txt", 2}, {"a (3).txt", 2}, {"a (2).txt", 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.create);
        FILE* f = std::fopen((folder + s.create).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        EXPECT_EQ(tools::findSuitableNumberForNewFile("a", ".txt", folder), s.expected);
    }
    // Without an extension, and a folder in the way counts as taken.
    ASSERT_EQ(::mkdir((folder + "b").c_str(), 0755), 0);
    EXPECT_EQ(tools::findSuitableNumberForNewFile("b", "", folder), 1u);
}

} // namespace

namespace {

// A stand-in for update-desktop-database that writes the folder it was
// given beside itself.
class InstallTest : public DesktopIntegration {
protected:
    void SetUp() override
    {
        DesktopIntegration::SetUp();
        stub = tools.write("update-desktop-database", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.ran\"\n");
        ASSERT_EQ(::chmod(stub.c_str(), 0755), 0);
        tools::updateDesktopDatabaseProgram = stub.c_str();
    }
    void TearDown() override
    {
        tools::desktopIntegrationResetForTests();
        DesktopIntegration::TearDown();
    }
    // The stub runs in a process of its own that nobody waits for.
    std::string stubRanWith()
    {
        const std::string ran = stub + ".ran";
        for (int i = 0; i < 1000 && !exists(ran); ++i)
            ::usleep(10000);
        ::usleep(10000);
        return exists(ran) ? vuro_test::TempDir::read(ran) : std::string("(not run)");
    }

    vuro_test::TempDir tools;
    std::string stub;
};

TEST_F(InstallTest, TheClientClaimsTheVuroScheme)
{
    tools::installApplication(nullptr, nullptr, nullptr, nullptr);
    const std::string folder = path(".local/share/applications");
    EXPECT_EQ(vuro_test::TempDir::read(folder + "/vuro-client.desktop"),
              "[Desktop Entry]\n"
              "Version=1.0\n"
              "Type=Application\n"
              "Name=" + clientName + "\n"
              "Name[ru]=" + clientNameRu + "\n"
              "Exec=" + runningExecutable() + " %U\n"
              "MimeType=x-scheme-handler/vuro\n"
              "Categories=Office;\n"
              "Terminal=false\n");
    EXPECT_EQ(modeOf(folder + "/vuro-client.desktop"), 0754u);
    EXPECT_EQ(stubRanWith(), folder);
}

TEST_F(InstallTest, TheConsoleInstallsUnderItsOwnNameWithoutTheScheme)
{
    const std::string data = home() + "/xdg data";
    ASSERT_EQ(::setenv("XDG_DATA_HOME", data.c_str(), 1), 0);
    tools::installApplication("davezadov", "VURO DA Vezadov", "ВУРО Консоль Менеджера Агентов", "--davezadov");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(vuro_test::TempDir::read(data + "/applications/davezadov.desktop"),
              entryText("VURO DA Vezadov", "ВУРО Консоль Менеджера Агентов", " --davezadov"))
        << "the data folder is made when missing";
    EXPECT_EQ(stubRanWith(), data + "/applications");
}

TEST_F(InstallTest, AFileIsRewrittenFromTheStartAndCut)
{
    const std::string file = path("entry");
    tools::stringToFile(file, "a much longer text than the next");
    tools::stringToFile(file, "short");
    EXPECT_EQ(vuro_test::TempDir::read(file), "short");
    EXPECT_EQ(modeOf(file), 0644u);
    EXPECT_THROW(tools::stringToFile(path("missing/entry"), "x"), adt::Exception);
}

} // namespace
