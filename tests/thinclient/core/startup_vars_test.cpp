#include "thinclient/core/startup_vars.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "adt/adt_log.h"
#include "adt/adt_system.h"
#include "common/session_data.h"
#include "support/hex_bytes.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"

namespace {

std::string home()
{
    return std::getenv("HOME");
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

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The log file lives in a folder of the test's own: the startup file goes
// beside it.
class StartupFile : public ::testing::Test {
protected:
    void SetUp() override { adt::SetSystemLogFileName((logs.path() + "/vuro-client.log").c_str()); }
    std::string startupPath(const char* name = ".startup-default") const { return logs.path() + "/" + name; }

    vuro_test::TempDir logs;
};

// The built-in record as six items: display 0, x 0, y 0, width 1024 (00 04),
// height 720 (D0 02), placement 0.
const char* const DEFAULTS =
    "01 04 00 00 00 00"
    "02 04 00 00 00 00"
    "03 04 00 00 00 00"
    "04 04 00 04 00 00"
    "05 04 D0 02 00 00"
    "06 04 00 00 00 00";

// Display 1, x 10, y 20, width 800, height 600, placement 2.
const char* const SAVED =
    "01 04 01 00 00 00"
    "02 04 0A 00 00 00"
    "03 04 14 00 00 00"
    "04 04 20 03 00 00"
    "05 04 58 02 00 00"
    "06 04 02 00 00 00";

TEST_F(StartupFile, TheBuiltInRecordIsWrittenAsItsThirtySixBytes)
{
    core::storeStartupVars();
    EXPECT_EQ(readBytes(startupPath()), vuro_test::hexBytes(DEFAULTS));
    struct stat st {};
    ASSERT_EQ(::stat(startupPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(StartupFile, PathIsTheLogFolderWithTheProfile)
{
    core::clientProfile.Assign("work");
    EXPECT_EQ(std::string(core::startupVarsFilePath().c_str()), startupPath(".startup-work"));
    // Kept for the run: a later profile does not move it.
    core::clientProfile.Assign("other");
    EXPECT_EQ(std::string(core::startupVarsFilePath().c_str()), startupPath(".startup-work"));
    core::resetStartupVars();
    core::clientProfile.Clear();
    EXPECT_EQ(std::string(core::startupVarsFilePath().c_str()), startupPath(".startup"));
}

TEST_F(StartupFile, TagsAreReadAndWrittenBack)
{
    writeBytes(startupPath(), vuro_test::hexBytes(SAVED));
    core::initStartupVars();
    const tools::MainWindowStartup& s = tools::mainWindowStartup;
    EXPECT_EQ(s.displayIndex, 1);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 20);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.state, 2);
    // Maximised at the start: the size to give back is the stored one.
    EXPECT_EQ(s.previousWidth, 800);
    EXPECT_EQ(s.previousHeight, 600);

    tools::mainWindowStartup.width = 1000;
    core::storeStartupVars();
    std::vector<uint8_t> expected = vuro_test::hexBytes(SAVED);
    expected[20] = 0xE8; // width 1000 = E8 03
    expected[21] = 0x03;
    EXPECT_EQ(readBytes(startupPath()), expected);
}

TEST_F(StartupFile, PlacementOutsideZeroToTwoIsZeroAndOtherTagsAreSkipped)
{
    struct Row {
        const char* bytes;
        int32_t placement;
        int32_t width;
    } rows[] = {
        {"06 04 07 00 00 00", 0, 1024},
        {"06 04 FF FF FF FF", 0, 1024}, // -1 counts as large
        {"06 04 01 00 00 00", 1, 1024},
        {"06 04 02 00 00 00", 2, 1024},
        // An unknown tag of another size is skipped; the width after it
        // counts; a missing tag keeps its field.
        {"09 02 AA BB 04 04 20 03 00 00", 1, 800},
        {"", 1, 1024},
    };
    for (const Row& row : rows) {
        tools::resetMainWindowStartup();
        tools::mainWindowStartup.state = 1;
        writeBytes(startupPath(), vuro_test::hexBytes(row.bytes));
        core::initStartupVars();
        EXPECT_EQ(tools::mainWindowStartup.state, row.placement) << row.bytes;
        EXPECT_EQ(tools::mainWindowStartup.width, row.width) << row.bytes;
    }
}

TEST_F(StartupFile, DamagedFileLeavesTheDefaultsAndIsLogged)
{
    for (const char* bytes : {"01 04 01 00 00 00 04 02 20 03", "04 04 20 03", "06 08 01 00 00 00 00 00 00 00"}) {
        tools::resetMainWindowStartup();
        writeBytes(startupPath(), vuro_test::hexBytes(bytes));
        vuro_test::LogCapture log;
        core::initStartupVars();
        EXPECT_EQ(tools::mainWindowStartup.width, 1024) << bytes;
        EXPECT_EQ(tools::mainWindowStartup.displayIndex, 0) << bytes;
        EXPECT_TRUE(log.contains(adt::LogError, "startup file ignored")) << bytes;
    }
}

TEST_F(StartupFile, AFileThatCannotBeWrittenIsLeftAloneQuietly)
{
    ::mkdir(startupPath(".startup-default.tmp").c_str(), 0700);
    vuro_test::LogCapture log;
    core::storeStartupVars();
    EXPECT_EQ(log.count(), 0u) << log.text();
    struct stat st {};
    EXPECT_NE(::stat(startupPath().c_str(), &st), 0);
}

TEST(StartupVars, FoldersNamesAndUpdateFiles)
{
    core::initStartupVars();
    EXPECT_EQ(std::string(core::userHomeFolder.c_str()), home() + "/.config");
    EXPECT_EQ(std::string(core::configFolderPath.c_str()), home() + "/.config/vuro-client");
    EXPECT_EQ(std::string(core::commonConfigFolderPath.c_str()), home() + "/.config/vuro-client");
    EXPECT_EQ(std::string(authorizedKeyFolder.c_str()), home() + "/.config/vuro-client/keys");
    EXPECT_STREQ(core::crcName.c_str(), "vuro-client.x64");
    EXPECT_STREQ(core::clientUpdateFiles[0], "vuro-client");
    EXPECT_STREQ(core::clientUpdateFiles[1], "vuro-client.x64");
    EXPECT_EQ(core::clientUpdateFiles[2], nullptr);
    struct stat st;
    ASSERT_EQ(::stat(authorizedKeyFolder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    client_app_name = "davezadov";
    core::initStartupVars();
    EXPECT_EQ(std::string(core::configFolderPath.c_str()), home() + "/.config/davezadov");
    EXPECT_TRUE(S_ISDIR((::stat(core::configFolderPath.c_str(), &st), st.st_mode)));
    EXPECT_STREQ(core::crcName.c_str(), "davezadov.x64");
    EXPECT_STREQ(core::clientUpdateFiles[0], "davezadov");
}

TEST(StartupVars, PlatformAnswers)
{
    adt::LongString error;
    uint16_t port = 7;
    EXPECT_FALSE(core::serverPort_Http2Socket(1, "http://x", 80, port, error));
    EXPECT_STREQ(error.c_str(), "Определение порта по http-ссылке не поддерживается");
    EXPECT_FALSE(core::isDefaultRE());
    EXPECT_FALSE(core::canLaunchKrv());

    adt::LongString name;
    ASSERT_TRUE(core::getSystemCurrentUser(name, false));
    EXPECT_EQ(std::string(name.c_str()).find('@'), std::string::npos);
    // With Shift held the caller is asked to skip the operating-system login.
    core::ShellServices shift;
    shift.isShiftKey = [] { return true; };
    core::installShellServices(&shift);
    adt::LongString untouched("kept");
    EXPECT_FALSE(core::getSystemCurrentUser(untouched, true));
    EXPECT_STREQ(untouched.c_str(), "kept");
    EXPECT_TRUE(core::getSystemCurrentUser(untouched, false));
}

// The arguments after the program as one text, each in brackets.
std::string joined(const adt::Array<const char*>& argv, size_t from = 0)
{
    std::string out;
    for (size_t i = from; i < argv.count(); ++i)
        out += std::string("[") + argv[i] + "]";
    return out;
}

std::string joined(const adt::Array<adt::LongString>& items)
{
    std::string out;
    for (size_t i = 0; i < items.count(); ++i)
        out += std::string("[") + items[i].c_str() + "]";
    return out;
}

TEST(StartupVars, AddArgJoinsNameAndValue)
{
    adt::Array<const char*> argv;
    adt::Array<adt::LongString> strings;
    core::addArg("-s", "srv", argv, strings);
    core::addArg("", "", argv, strings);
    core::addArg("--updated", nullptr, argv, strings);
    EXPECT_EQ(joined(argv), "[-ssrv][][--updated]");
    EXPECT_EQ(strings.count(), 3u);
}

void setConnection(const char* server, const char* database, const char* user, const char* password)
{
    serverName.Assign(server);
    serverAgentName.Assign(database);
    userName.Assign(user);
    userPassword.Assign(password);
}

TEST(StartupVars, RelaunchCommandLineKeepsSecretsOffIt)
{
    vuro_test::TempDir folder;
    const std::string exe = folder.path() + "/vuro-client";
    std::ofstream(exe) << "#!/bin/sh\n";
    ::chmod(exe.c_str(), 0640);
    for (const char* arg : {"/opt/vuro-client", "-sother", "--goto-node=5", "-w800", "plain", "-xold", "-l1",
                            "--jwt=TOKEN", "--hsession=HS"})
        clientParams.pushBack(adt::LongString(arg));
    setConnection("srv:6001", "db", "u", "pa55");

    adt::Array<const char*> argv;
    adt::Array<adt::LongString> strings, secrets;
    adt::LongString exePath;
    core::makeCmdLine(folder.path().c_str(), exePath, argv, strings, secrets);
    EXPECT_EQ(std::string(exePath.c_str()), exe);
    EXPECT_EQ(joined(argv), "[--goto-node=5][-w800][-ssrv][-p6001][-ndb][-uu][--updated]");
    EXPECT_EQ(joined(secrets), "[VURO_JWT=TOKEN][VURO_HSESSION=HS][VURO_PASSWORD=pa55]");
    struct stat st {};
    ASSERT_EQ(::stat(exe.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0751u);

    struct Row {
        const char* server;
        const char* database;
        bool adLogin;
        bool directoryLogin;
        const char* key;
        const char* expected;
        const char* secrets;
    } rows[] = {
        {"srv", "", false, false, "", "[-ssrv][-uu][--updated]", "[VURO_PASSWORD=pa55]"},
        {"srv", "", true, false, "", "[-ssrv][-c][--updated]", ""},
        {"srv", "db", false, true, "k1", "[-ssrv][-ndb][-uu][-l1][--authorized-key=k1][--updated]",
         "[VURO_PASSWORD=pa55]"},
    };
    for (const Row& row : rows) {
        clientParams.clear();
        setConnection(row.server, row.database, "u", "pa55");
        currentADLogin = row.adLogin;
        serverActiveDirectoryLogin = row.directoryLogin;
        core::explicitAuthorizedKey.Assign(row.key);
        adt::Array<const char*> a;
        adt::Array<adt::LongString> s, sec;
        core::makeCmdLine(folder.path().c_str(), exePath, a, s, sec);
        EXPECT_EQ(joined(a), row.expected);
        EXPECT_EQ(joined(sec), row.secrets);
    }
}

TEST(StartupVars, CustomCommandLineOfAnotherInstance)
{
    char self[4096] = {};
    adt::GetExeFileName(self, sizeof self);
    std::string folder = self;
    folder.resize(folder.rfind('/'));
    setConnection("session:5001", "sdb", "su", "spass");
    struct Row {
        const char* server;
        const char* database;
        bool session;
        bool dialog;
        bool runNode;
        double node;
        const char* expected;
        const char* secrets;
    } rows[] = {
        {"srv:6001", "db", false, false, true, 12.5, "[-ssrv:6001][-p6001][-ndb][-uuser][--runnodeid=12.5]",
         "[VURO_PASSWORD=pw]"},
        {"srv", "", true, true, false, 12, "[--login-dialog][-ssrv][-usu]", "[VURO_PASSWORD=spass]"},
        {"", "", false, false, true, 0, "[-uuser]", "[VURO_PASSWORD=pw]"},
    };
    for (const Row& row : rows) {
        adt::Array<const char*> argv;
        adt::Array<adt::LongString> strings, secrets;
        adt::LongString exePath;
        core::makeCustomCmdLine(exePath, argv, strings, secrets, row.server, row.database, row.session, "user", "pw",
                                row.dialog, row.runNode, row.node);
        EXPECT_EQ(std::string(exePath.c_str()), folder + "/vuro-client");
        ASSERT_GE(argv.count(), 1u);
        EXPECT_STREQ(argv[0], exePath.c_str());
        EXPECT_EQ(joined(argv, 1), row.expected);
        EXPECT_EQ(joined(secrets), row.secrets);
    }
}

TEST(StartupVars, ProgramArgumentsAreCutAtDashes)
{
    struct Row {
        const char* text;
        const char* expected;
    } rows[] = {
        {"-shost -ndb", "[-shost][-ndb]"},
        {"-s host", "[-s host]"},
        {"-a \"x y\" -b", "[-a x y][-b]"},
        {"  plain  -k", "[plain][-k]"},
        {"a-b -c ", "[a-b][-c ]"},
        {"", ""},
    };
    for (const Row& row : rows) {
        adt::Array<adt::LongString> out;
        core::splitProgramArguments(row.text, out);
        EXPECT_EQ(joined(out), row.expected) << row.text;
    }
}

// A program that writes its arguments, one a line, then its environment
// into the file named by its first line of output.
class FakeProgram {
public:
    explicit FakeProgram(const std::string& path) : _path(path), _record(path + ".record")
    {
        std::ofstream(path) << "#!/bin/sh\n"
                               "{ for a in \"$@\"; do echo \"arg:$a\"; done; env | sed 's/^/env:/'; } > '"
                            << _record << ".part'\nmv '" << _record << ".part' '" << _record << "'\n";
        ::chmod(path.c_str(), 0700);
    }
    ~FakeProgram()
    {
        std::remove(_path.c_str());
        std::remove(_record.c_str());
    }

    // Waits for the child to end and answers what it recorded.
    std::string record() const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        struct stat st;
        while (::stat(_record.c_str(), &st) != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        return readText(_record);
    }

private:
    std::string _path;
    std::string _record;
};

bool holdsLine(const std::string& text, const std::string& line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(StartupVars, LaunchThinStartsAnotherClientWithItsSecretsInTheEnvironment)
{
    char self[4096] = {};
    adt::GetExeFileName(self, sizeof self);
    std::string folder = self;
    folder.resize(folder.rfind('/'));
    const std::string name = "fake-client-" + std::to_string(::getpid());
    client_app_name = name.c_str();
    FakeProgram fake(folder + "/" + name);
    // A secret left in this process's environment must not reach the child.
    ::setenv(core::ENV_JWT, "stale", 1);
    core::launchThin(forms::ExternalThinClient, "", "", "srv:6001", "db", false, "user", "pw", true, true, 77);
    ::unsetenv(core::ENV_JWT);
    const std::string record = fake.record();
    EXPECT_EQ(record.substr(0, record.find("env:")),
              "arg:--login-dialog\narg:-ssrv:6001\narg:-p6001\narg:-ndb\narg:-uuser\narg:--runnodeid=77\n");
    EXPECT_TRUE(holdsLine(record, "env:VURO_PASSWORD=pw")) << record;
    EXPECT_TRUE(holdsLine(record, "env:HOME=" + home())) << record;
    EXPECT_EQ(record.find("VURO_JWT"), std::string::npos) << record;
}

TEST(StartupVars, LaunchThinStartsAnOutsideProgramAndIgnoresOtherKinds)
{
    vuro_test::TempDir folder;
    FakeProgram fake(folder.path() + "/tool");
    const std::string program = folder.path() + "/tool";
    core::launchThin(forms::ExternalProgram, program.c_str(), "-a \"x y\" -b", "srv", "db", false, "user", "pw", false,
                     false, 0);
    const std::string record = fake.record();
    EXPECT_EQ(record.substr(0, record.find("env:")), "arg:-a x y\narg:-b\n");
    EXPECT_EQ(record.find("VURO_PASSWORD"), std::string::npos);

    FakeProgram never(folder.path() + "/never");
    core::launchThin(forms::ExternalAppType(2), (folder.path() + "/never").c_str(), "", "", "", false, "", "", false,
                     false, 0);
    // Kind 0 with a missing program: the child ends at once with 127.
    core::launchThin(forms::ExternalProgram, (folder.path() + "/missing").c_str(), "", "", "", false, "", "", false,
                     false, 0);
    int status = 0;
    const pid_t child = ::waitpid(-1, &status, 0);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 127);
    struct stat st;
    EXPECT_NE(::stat((folder.path() + "/never.record").c_str(), &st), 0);
}

} // namespace
