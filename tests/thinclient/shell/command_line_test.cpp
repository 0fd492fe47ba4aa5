#include "thinclient/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/session_data.h"
#include "support/library_resets.h"
#include "support/temp_dir.h"
#include "thinclient/core/configuration_storage.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/main_window.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/login_screen_services.h"

namespace {

// argv as the process gets it: writable strings, the program path first.
class Args {
public:
    explicit Args(std::vector<std::string> args)
    {
        args.insert(args.begin(), "/opt/vuro/vuro-client");
        for (const std::string& a : args)
            _storage.emplace_back(a.begin(), a.end()), _storage.back().push_back(0);
        for (auto& s : _storage)
            _argv.push_back(s.data());
    }
    int argc() const { return int(_argv.size()); }
    char** argv() { return _argv.data(); }

private:
    std::vector<std::vector<char>> _storage;
    std::vector<char*> _argv;
};

bool parse(std::vector<std::string> args)
{
    Args a(std::move(args));
    return shell::parseCommandLine(a.argc(), a.argv());
}

std::string s(const adt::LongString& text)
{
    return text.c_str();
}

struct OptionCase {
    std::vector<std::string> args;
    std::function<std::string()> observed;
    std::string expected;
};

TEST(CommandLine, OptionsSetTheirSettings)
{
    const auto& startup = tools::mainWindowStartup;
    const OptionCase cases[] = {
        {{"-sserver.local"}, [] { return s(serverName); }, "server.local"},
        {{"-s"}, [] { return s(serverName); }, ""},
        {{"-ndemo"}, [] { return s(serverAgentName) + "|" + s(agentName); }, "demo|demo"},
        {{"-uadmin"}, [] { return s(userName); }, "admin"},
        {{"-xsecret"}, [] { return s(userPassword) + "|" + std::to_string(showLoginDialog); }, "secret|0"},
        {{"-x"}, [] { return s(userPassword) + "|" + std::to_string(showLoginDialog); }, "|0"},
        {{"-p6000"}, [] { return std::to_string(core::defaultServerPort); }, "6000"},
        {{"-p0"}, [] { return std::to_string(core::defaultServerPort); }, "5001"},
        {{"-pabc"}, [] { return std::to_string(core::defaultServerPort); }, "5001"},
        {{"-w90", "-h90"}, [&] { return std::to_string(startup.width) + "x" + std::to_string(startup.height); },
         "1024x720"},
        {{"-w91", "-h100"},
         [&] {
             return std::to_string(startup.width) + "x" + std::to_string(startup.height) + " prev " +
                    std::to_string(startup.previousWidth) + "x" + std::to_string(startup.previousHeight) +
                    " mode " + std::to_string(startup.state);
         },
         "91x100 prev 91x100 mode 0"},
        {{"-d1"}, [&] { return std::to_string(startup.displayIndex) + " " + std::to_string(startup.state); }, "1 2"},
        {{"-dx"}, [&] { return std::to_string(startup.displayIndex) + " " + std::to_string(startup.state); }, "0 0"},
        {{"-l1"}, [] { return std::to_string(serverActiveDirectoryLogin) + "|" + s(httpSessionId); }, "1|"},
        {{"-labcdef"}, [] { return std::to_string(serverActiveDirectoryLogin) + "|" + s(httpSessionId); }, "0|abcdef"},
        {{"--net-activity=0"}, [] { return std::to_string(core::netActivityCmdOption); }, "0"},
        {{"--net-activity=1x"}, [] { return std::to_string(core::netActivityCmdOption); }, "2"},
        {{"--net-activity="}, [] { return std::to_string(core::netActivityCmdOption); }, "2"},
        {{"--reply-timeout=5"}, [] { return std::to_string(replyTimeoutMs); }, "5000"},
        {{"--reply-timeout=0"}, [] { return std::to_string(replyTimeoutMs); }, "60000"},
        {{"--reply-timeout=x"}, [] { return std::to_string(replyTimeoutMs); }, "60000"},
        {{"--test-record=5"}, [] { return std::to_string(test::testRecord) + " " + std::to_string(test::testRecordMode); },
         "1 0"},
        {{"--test-record3"}, [] { return std::to_string(test::testRecord) + " " + std::to_string(test::testRecordMode); },
         "1 3"},
        {{"--RunNodeId=42.5"}, [] { return std::to_string(nodeActivation.nodeId) + " " + std::to_string(nodeActivation.newInstance); },
         "42.500000 0"},
        {{"--RUNNEWNODEID=7"}, [] { return std::to_string(nodeActivation.nodeId) + " " + std::to_string(nodeActivation.newInstance); },
         "7.000000 1"},
        {{"--runnodeid=0"}, [] { return std::to_string(nodeActivation.nodeId); }, "0.000000"},
        {{"--runnodeid=-3"}, [] { return std::to_string(nodeActivation.nodeId); }, "0.000000"},
        {{"--runactivatefunc=onOpen"}, [] { return s(nodeActivation.activateFunction); }, "onOpen"},
        {{"--runarg=a=1", "b=2"},
         [] {
             std::string out;
             for (const auto& p : nodeActivation.params)
                 out += s(p.first) + "=" + s(p.second) + ";";
             return out;
         },
         "a=1;b=2;"},
        {{"--web-root=app"}, [] { return s(webRoot) + " " + s(core::webSocketPath); }, "/app /app/ws"},
        {{"--web-root=/app/"}, [] { return s(webRoot) + " " + s(core::webSocketPath); }, "/app/ /app/ws"},
        {{"--ws-path=/sock", "--web-root=app"}, [] { return s(webRoot) + " " + s(core::webSocketPath); }, "/app /sock"},
        {{"--welcome=a\\tb\\nc\\rd\\qe"}, [] { return s(loginWelcome); }, "a\tb\ncdqe"},
        {{"--test=suite.js:run"}, [] { return s(test::testFile) + "|" + s(test::testFunction) + "|" + std::to_string(test::needRunTest) + std::to_string(core::clientConfigurable); },
         "suite.js|run|10"},
        {{"--test=suite.js"}, [] { return s(test::testFile) + "|" + s(test::testFunction); }, "suite.js|"},
        {{"--test-work-dir=/tmp/w"}, [] { return s(test::testWorkDirectory); }, "/tmp/w/"},
        {{"--goto-node=12.5"}, [] { return std::to_string(cmdParamGotoNodeId); }, "12.500000"},
        {{"--goto-node=x"}, [] { return std::to_string(cmdParamGotoNodeId); }, "0.000000"},
        {{"--pixel-width=3"}, [] { return std::to_string(fl_pixel_width) + std::to_string(fl_pixel_width_assigned); }, "31"},
        {{"--pixel-width=9"}, [] { return std::to_string(fl_pixel_width_assigned); }, "0"},
        {{"--http-port=8080"}, [] { return std::to_string(httpServerPort) + " " + std::to_string(configHttpServerPort) + " " + std::to_string(showLoginDialog); },
         "8080 8080 0"},
        {{"--trace-append=1,x;2.5"},
         [] {
             std::string out;
             for (double v : globalTraceAppendTables)
                 out += std::to_string(v) + ";";
             return out;
         },
         "1.000000;2.500000;"},
        {{"--assembly-paths=a;b,c"}, [] { return std::to_string(globalAssemblyPaths.count()) + s(globalAssemblyPaths[2]); }, "3c"},
        {{"--old-launch-panel"}, [] { return std::to_string(launchPanelOnMainWindow); }, "0"},
        {{"--old-launch-panel=false"}, [] { return std::to_string(launchPanelOnMainWindow); }, "1"},
        {{"--mobile", "--html-input"}, [] { return std::to_string(fl_mobile) + std::to_string(virtualKeyboardEnabled) + std::to_string(htmlInputAllowed); }, "110"},
        {{"--html-input", "--virtual-keyboard"}, [] { return std::to_string(htmlInputAllowed) + std::to_string(virtualKeyboardEnabled); }, "01"},
        {{"--mobile-type=Android,ipad"}, [] { return std::to_string(fl_mobile_types); }, "18"},
        {{"--davezadov"}, [] { return std::to_string(core::agentManagerConsoleMode) + std::to_string(fileConfigurationMode); }, "11"},
        {{"--jwt=tok"}, [] { return s(JWT) + std::to_string(showLoginDialog); }, "tok0"},
        {{"--hsession=h1"}, [] { return s(httpSessionIdV2); }, "h1"},
        {{"--trace"}, [] { return std::to_string(MainWindow::runRQLmode); }, "1"},
        {{"--tracex"}, [] { return std::to_string(MainWindow::runRQLmode); }, "0"},
        {{"--batch", "--verbose", "--no-time-zone", "--tls", "--nagle-off", "--packtraffic"},
         [] {
             return std::to_string(core::batchMode) + std::to_string(core::globalVerboseMode) + std::to_string(useTimeZone) +
                    std::to_string(packTrafficCmdOption) + std::to_string(core::nagleOffCmdOption);
         },
         "11011"},
        {{"--profile=work"}, [] { return s(serverName); }, ""},
        {{"--unknown-option", "-q"}, [] { return s(serverName) + s(userName); }, ""},
    };
    for (const OptionCase& c : cases) {
        showLoginDialog = true;
        EXPECT_TRUE(parse(c.args));
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        EXPECT_EQ(c.observed(), c.expected) << joined;
        for (vuro_test::LibraryReset reset : vuro_test::libraryResets())
            reset();
    }
}

TEST(CommandLine, EveryArgumentIsKeptForARelaunch)
{
    ASSERT_TRUE(parse({"-sa", "x=1", "--batch"}));
    ASSERT_EQ(clientParams.count(), 4u);
    EXPECT_STREQ(clientParams[0].c_str(), "/opt/vuro/vuro-client");
    EXPECT_STREQ(clientParams[2].c_str(), "x=1");
    EXPECT_STREQ(clientParams[3].c_str(), "--batch");
}

TEST(CommandLine, HelpEndsTheParseAndIgnoresLaterOptions)
{
    testing::internal::CaptureStdout();
    EXPECT_FALSE(parse({"-?", "-sserver"}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Синтаксис: \nvuro-client  [option1 [option2 [...]]]\nгде optionN одно из\n\t-?\t", 0), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
    EXPECT_STREQ(serverName.c_str(), "");
}

TEST(CommandLine, HelpOfThemeIniPrintsOnlyTheThemeHelp)
{
    testing::internal::CaptureStdout();
    EXPECT_FALSE(parse({"-?", "theme.ini"}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Синтаксис"), std::string::npos);
    EXPECT_NE(out.size(), 0u);
}

TEST(CommandLine, SecretValuesAreMaskedInTheLogLine)
{
    Args a({"-sserver", "-xpa ss", "-l1", "--jwt=abc.def", "--hsession=s1", "-x", "--jwt="});
    EXPECT_EQ(shell::maskedArguments(a.argc(), a.argv()),
              " /opt/vuro/vuro-client -sserver -x*** -l*** --jwt=*** --hsession=*** -x --jwt=");
}

TEST(CommandLine, PasswordLeavesTheArgumentMemoryButNotTheSettings)
{
    Args a({"-uadmin", "-xtopsecret"});
    ASSERT_TRUE(shell::parseCommandLine(a.argc(), a.argv()));
    shell::hidePasswordArguments(a.argc(), a.argv());
    EXPECT_STREQ(userPassword.c_str(), "topsecret");
    // The argument's bytes, as the process list reads them, no longer hold it.
    EXPECT_EQ(std::string(a.argv()[2], 11), std::string("-x\0\0\0\0\0\0\0\0\0", 11));
    EXPECT_STREQ(a.argv()[1], "-uadmin");
}

TEST(CommandLine, EverySecretValueLeavesTheArgumentMemory)
{
    // Each argument's bytes as /proc/PID/cmdline reads them after hiding.
    struct Row {
        const char* arg;
        std::string after;
    };
    const Row rows[] = {
        {"-xpa ss", std::string("-x\0\0\0\0\0", 7)},
        {"-lsession-1", std::string("-l\0\0\0\0\0\0\0\0\0", 11)},
        {"-l1", std::string("-l\0", 3)},
        {"--jwt=abc.def", std::string("--jwt=\0\0\0\0\0\0\0", 13)},
        {"--hsession=s1", std::string("--hsession=\0\0", 13)},
        {"-x", std::string("-x", 2)},
        {"--jwt=", std::string("--jwt=", 6)},
        {"-uadmin", "-uadmin"},
        {"-sserver", "-sserver"},
        {"--profile=work", "--profile=work"},
        {"--jwtx", "--jwtx"},
    };
    std::vector<std::string> args;
    for (const Row& row : rows)
        args.push_back(row.arg);
    Args a(args);
    shell::hidePasswordArguments(a.argc(), a.argv());
    EXPECT_STREQ(a.argv()[0], "/opt/vuro/vuro-client");
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].arg);
        EXPECT_EQ(std::string(a.argv()[i + 1], rows[i].after.size()), rows[i].after);
    }
}

TEST(CommandLine, ProfileIsTakenBeforeTheMainParse)
{
    Args a({"--profile=", "--profile=work", "--profile=other"});
    shell::parseProfileArgs(a.argc(), a.argv());
    EXPECT_STREQ(core::clientProfile.c_str(), "default");
    Args b({"-sx", "--profile=work", "--profile=other"});
    shell::parseProfileArgs(b.argc(), b.argv());
    EXPECT_STREQ(core::clientProfile.c_str(), "work");
}

TEST(CommandLine, ConsoleExecutableNames)
{
    EXPECT_TRUE(shell::isDAVezadovExeName("/opt/vuro/davezadov"));
    EXPECT_TRUE(shell::isDAVezadovExeName("davezadov-5.2"));
    EXPECT_FALSE(shell::isDAVezadovExeName("/opt/davezadov/vuro-client"));
}

TEST(SystemIniFile, ReadsServerAndDatabaseSections)
{
    vuro_test::TempDir dir;
    dir.write("vuro-client.ini", "[server]\nname=host.example\ndefault_port=7000\n[database]\nname=demo\nuser=admin\n");
    shell::parsSystemIniFile((dir.path() + "/vuro-client.bin").c_str());
    EXPECT_STREQ(serverName.c_str(), "host.example");
    EXPECT_EQ(core::defaultServerPort, 7000);
    EXPECT_STREQ(serverAgentName.c_str(), "demo");
    EXPECT_STREQ(agentName.c_str(), "demo");
    EXPECT_STREQ(userName.c_str(), "admin");
}

TEST(SystemIniFile, PortOutOfRangeAndMissingFileChangeNothing)
{
    vuro_test::TempDir dir;
    dir.write("client.ini", "[server]\ndefault_port=65535\n");
    shell::parsSystemIniFile((dir.path() + "/client").c_str());
    EXPECT_EQ(core::defaultServerPort, 5001);
    shell::parsSystemIniFile((dir.path() + "/absent").c_str());
    EXPECT_STREQ(serverName.c_str(), "");
}

} // namespace

namespace {

// A launching client passes its secrets in the environment: they become the
// options, and the variables are gone before anything else is started.
TEST(CommandLine, SecretsFromTheEnvironmentAreTakenAsOptionsAndRemoved)
{
    ::setenv(core::ENV_PASSWORD, "pa55", 1);
    ::setenv(core::ENV_JWT, "token", 1);
    ::setenv(core::ENV_HSESSION, "hs", 1);
    std::vector<std::string> options = shell::takeSecretEnvironment();
    EXPECT_EQ(options, (std::vector<std::string>{"-xpa55", "--jwt=token", "--hsession=hs"}));
    EXPECT_EQ(std::getenv(core::ENV_PASSWORD), nullptr);
    EXPECT_EQ(std::getenv(core::ENV_JWT), nullptr);
    EXPECT_EQ(std::getenv(core::ENV_HSESSION), nullptr);
    options.insert(options.begin(), "-uadmin");
    showLoginDialog = true;
    ASSERT_TRUE(parse(options));
    EXPECT_STREQ(userPassword.c_str(), "pa55");
    EXPECT_STREQ(JWT.c_str(), "token");
    EXPECT_STREQ(httpSessionIdV2.c_str(), "hs");
    EXPECT_FALSE(showLoginDialog);

    // An empty password still says that no login dialog is wanted, as "-x"
    // does; nothing set gives nothing.
    ::setenv(core::ENV_PASSWORD, "", 1);
    EXPECT_EQ(shell::takeSecretEnvironment(), std::vector<std::string>{"-x"});
    EXPECT_TRUE(shell::takeSecretEnvironment().empty());
}

// The start-up hands a link to the activation and reads nothing after it;
// other text stays form parameters. (No session bus here: the link is
// carried out by this process.)
TEST(CommandLine, ALinkEndsTheArgumentsAndPlainTextStaysAParameter)
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved = bus ? bus : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vuro-test-bus", 1);
    EXPECT_TRUE(parse({"name=value", "-ubefore", "vuro://srv/runnode/5", "-safter", "other=1"}));
    if (bus)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_EQ(nodeActivation.params.count(), 0u);
    EXPECT_EQ(nodeActivation.nodeId, 5);
    EXPECT_STREQ(serverName.c_str(), "srv");
    EXPECT_STREQ(userName.c_str(), "before");
}

TEST(CommandLineDeathTest, ALinkWithoutAServerEndsTheStartWithOne)
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved = bus ? bus : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vuro-test-bus", 1);
    EXPECT_EXIT(parse({"vuro:///runnode/1"}), ::testing::ExitedWithCode(1), "");
    if (bus)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
