// The initialisation after login against the test server over TCP: the
// start-up settings (116), the start script, the start node, the system
// settings kept with the server, and the new password a login demands (106).
#include "thinclient/main_window_init.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../net/net_test_support.h"
#include "common/session_data.h"
#include "support/temp_dir.h"
#include "thinclient/ask_new_password_dialog.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/configuration_storage.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/widgets/theme.h"

namespace {

using net_test::f64le;
using net_test::item;
using net_test::toHex;
using net_test::u32le;

using Process = MainWindow::InitializeProcess;

// A node record as the fixtures store it: items 1 id, 2 type, 3 parent, 4 name.
std::string record(double id, int32_t type, const std::string& name)
{
    return item(1, f64le(id)) + item(2, u32le(uint32_t(type))) + item(3, f64le(0)) + item(4, name);
}

std::string digest(const EVP_MD* md, const std::string& text)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), out, &length, md, nullptr);
    return std::string(reinterpret_cast<char*>(out), length);
}

std::vector<std::string> shownErrors;

void recordError(const char* text, const char*, bool)
{
    shownErrors.push_back(text ? text : "");
}

const core::DialogServices recordingDialogs{.errorDialog = recordError};

void fixedSalt(void* out, size_t length)
{
    std::memcpy(out, "0123456789ABCDEF", length);
}

class InitializeProcessTest : public net_test::ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        std::filesystem::copy(testserver_test::demoFixtures(), fixtures.path(),
                              std::filesystem::copy_options::recursive);
        std::string users = vuro_test::TempDir::read(fixtures.file("users.txt"));
        users += "\n[starter]\nid = 2001\nhash = sha256\npassword = starter\nstart_node = 9002\nstart_script = 9001\n"
                 "\n[reporter]\nid = 2003\nhash = md5\npassword = reporter\nstart_node = 9003\n"
                 "\n[newbie]\nid = 2002\nhash = sha256\npassword = old\nchange_password = yes\n";
        fixtures.write("users.txt", users);
        fixtures.write("nodes/9001.info", record(9001, 24, "start"));
        fixtures.write("nodes/9001.translated", "SysLog.writeLine('start script ran for ' + 'starter');");
        fixtures.write("nodes/9002.info", record(9002, 11, "form"));
        fixtures.write("nodes/9003.info", record(9003, 15, "report"));
        core::globalConfigurationStorage = std::make_unique<core::ServerConfigurationStorage>();
        theme::scrollLineCountScrolledByMouseWheel = 3;
        core::globalVerboseMode = true;
        shownErrors.clear();
        core::installDialogServices(&recordingDialogs);
    }

    void TearDown() override
    {
        ConnectionFixture::TearDown();
        core::installDialogServices(nullptr);
    }

    void start(const std::vector<std::string>& scenarios = {})
    {
        std::vector<std::string> args = {"--fixtures", fixtures.path()};
        for (const std::string& s : scenarios) {
            args.push_back("--scenario");
            args.push_back(s);
        }
        server = std::make_unique<testserver_test::ServerProcess>(args);
    }

    // Steps the process a frame at a time until it is finished.
    bool run(Process& process)
    {
        return frames([&] { return process.process() == 0; });
    }

    // Frames as the frame loop runs them: the content batch of the frame goes
    // out and the due toolkit timeouts run before the condition is looked at.
    bool frames(const std::function<bool()>& done)
    {
        return pump([&] {
            core::NodeContentCache::flush(0);
            GuiMainLoopProcessTimers();
            return done();
        });
    }

    std::vector<std::string> requestLines()
    {
        std::vector<std::string> out;
        for (const std::string& line : server->logLinesOf(1))
            if (line.rfind("1 request", 0) == 0 || line.rfind("3 body", 0) == 0 || line.rfind("event", 0) == 0)
                out.push_back(line);
        return out;
    }

    vuro_test::TempDir fixtures;
};

TEST_F(InitializeProcessTest, StartScriptRunsAndTheStartFormWaitsForActivation)
{
    start();
    logInTo(*server, "starter", "starter");
    Process process(0, Process::Init);
    ASSERT_TRUE(run(process)) << "stage " << process.stage();
    EXPECT_EQ(process.startScriptNodeId(), 9001);
    EXPECT_EQ(process.startNodeId(), 9002);
    EXPECT_EQ(nodeActivation.nodeId, 9002);
    EXPECT_TRUE(log.contains("start script ran for starter")) << log.text();
    // Every stage passed is named, even those passed within one frame.
    std::string stages;
    for (const auto& line : log.lines())
        if (line.text.rfind("[verbose]Application Initialize - ", 0) == 0)
            stages += line.text.substr(34) + ",";
    EXPECT_EQ(stages, "Init,InitFonts,ChangeUserPassword,InitStartScript,GetUserStartup,GetStartScriptNodeInfo,"
                      "GetStartScriptNodeContent,"
                      "LaunchStartScript,WaitStartScriptLaunched,InitMtdTree,LaunchStartNodeInfo,Halt,Ready,");

    const std::vector<std::string> lines = requestLines();
    EXPECT_TRUE(net_test::logHas(lines, "code=116 node=2001")) << testing::PrintToString(lines);
    EXPECT_TRUE(net_test::logHas(lines, "event user-startup user=2001"));
    // The stored wheel setting (none) differs from 3: it is written as item 1, u32 3.
    EXPECT_TRUE(net_test::logHas(lines, "code=137 node=2001"));
    EXPECT_TRUE(net_test::logHas(lines, "3 body 6 01 04 03 00 00 00")) << testing::PrintToString(lines);
}

TEST_F(InitializeProcessTest, StartNodesOtherThanFormsAndRunNodesAreNotOpened)
{
    start();
    logInTo(*server, "reporter", "reporter");
    Process process(0, Process::Init);
    ASSERT_TRUE(run(process));
    EXPECT_EQ(process.startNodeId(), 9003);
    EXPECT_EQ(process.startScriptNodeId(), 0);
    EXPECT_EQ(nodeActivation.nodeId, 0);
}

TEST_F(InitializeProcessTest, ACommandLineNodeWinsAndRepeatRunsLeaveTheStartNodeAlone)
{
    start();
    logInTo(*server, "starter", "starter");
    nodeActivation.nodeId = 77;
    Process first(0, Process::Init);
    ASSERT_TRUE(run(first));
    EXPECT_EQ(nodeActivation.nodeId, 77);

    nodeActivation.nodeId = 0;
    log.clear();
    Process repeat(1, Process::Init);
    ASSERT_TRUE(run(repeat));
    EXPECT_EQ(nodeActivation.nodeId, 0);
    EXPECT_TRUE(log.contains("start script ran for starter"));
    EXPECT_FALSE(log.contains("Application Initialize - ChangeUserPassword"));
    EXPECT_FALSE(log.contains("Application Initialize - Halt")) << "after a script the repeat run is over";
}

TEST_F(InitializeProcessTest, AFailedStartupRequestIsShownAndTheSettingsStillSynchronise)
{
    start({"fail=116"});
    logInTo(*server, "starter", "starter");
    theme::scrollLineCountScrolledByMouseWheel = 1;
    Process process(0, Process::Init);
    ASSERT_TRUE(run(process));
    EXPECT_EQ(process.startScriptNodeId(), 0);
    EXPECT_EQ(shownErrors, std::vector<std::string>{"Ошибка выполнения запроса"});
    const std::vector<std::string> lines = requestLines();
    EXPECT_TRUE(net_test::logHas(lines, "code=137 node=2001"));
    EXPECT_FALSE(net_test::logHas(lines, "code=138")) << "a missing setting equal to 1 is not written";
}

// The new password's body, byte for byte, for both hash forms.
TEST_F(InitializeProcessTest, ANewPasswordIsSentAsTheServerVersionAsks)
{
    struct Case {
        const char* version;
        const EVP_MD* md;
        const char* hashTag;
        const char* saltTag;
        size_t saltLength;
    };
    const Case cases[] = {
        {"server-version=5.2.2042", EVP_md5(), "1e", "1f", 8},
        {"server-version=5.2.2043", EVP_sha256(), "73", "74", 16},
    };
    AskNewPasswordDialog::setSaltSource(fixedSalt);
    for (const Case& c : cases) {
        start({c.version});
        logInTo(*server, "newbie", "old");
        ASSERT_TRUE(serverConnection->_mustChangePassword);
        Process process(0, Process::Init);
        ASSERT_TRUE(frames([&] { return process.process() == 1 && process.passwordDialog(); }));
        AskNewPasswordDialog& dialog = *process.passwordDialog();
        dialog.newPassword.value("Nw3#pass");
        dialog.confirmation.value("Nw3#pass");
        dialog.okButton.do_callback();
        ASSERT_TRUE(frames([&] { return process.process() == 0; })) << testing::PrintToString(shownErrors);

        EXPECT_FALSE(serverConnection->_mustChangePassword);
        // The server keeps the new hash: the new password logs in, and no
        // new one is demanded any more.
        logInTo(*server, "newbie", "Nw3#pass");
        EXPECT_FALSE(serverConnection->_mustChangePassword);

        const std::string salt = std::string("0123456789ABCDEF").substr(0, c.saltLength);
        const std::string h1 = digest(c.md, "newbie:" + salt + ":Nw3#pass");
        const std::vector<std::string> lines = requestLines();
        const std::string expected = "3 body " + std::to_string(8 + 2 + h1.size() + 2 + salt.size()) + " 21 06 " +
                                     toHex("newbie") + " " + c.hashTag + " " + toHex(std::string(1, char(h1.size()))) +
                                     " " + toHex(h1) + " " + c.saltTag + " " +
                                     toHex(std::string(1, char(salt.size()))) + " " + toHex(salt);
        EXPECT_TRUE(net_test::logHas(lines, "code=106 node=2002")) << testing::PrintToString(lines);
        EXPECT_TRUE(net_test::logHas(lines, expected)) << expected << "\n" << testing::PrintToString(lines);

        serverConnection->close();
        serverConnectionHolder.free();
        server.reset();
    }
}

TEST_F(InitializeProcessTest, AMismatchedConfirmationSendsNothing)
{
    start();
    logInTo(*server, "newbie", "old");
    AskNewPasswordDialog dialog(false);
    dialog.newPassword.value("Nw3#pass");
    dialog.confirmation.value("Nw3#pasS");
    dialog.changePassword();
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(shownErrors, std::vector<std::string>{"Вы неправильно подтвердили пароль"});
    EXPECT_FALSE(net_test::logHas(requestLines(), "code=106"));
    EXPECT_EQ(dialog.modalResult(), 0);
}

TEST_F(InitializeProcessTest, TheServerSaltTextIsPaddedWithSpaces)
{
    // The server properties (runtime node 2) carry the salt text "abc".
    fixtures.write("nodes/2.info", record(2, 0, "properties"));
    fixtures.write("nodes/2.content", item(9, "abc"));
    start();
    logInTo(*server, "newbie", "old");
    core::requestInspector.keepAllRequestParams(true);
    AskNewPasswordDialog dialog(false);
    dialog.newPassword.value("Nw3#pass");
    dialog.confirmation.value("Nw3#pass");
    dialog.changePassword();
    ASSERT_TRUE(frames([&] { return dialog.modalResult() != 0; }));
    EXPECT_EQ(dialog.modalResult(), 1);
    const std::string salt = "abc" + std::string(13, ' ');
    const std::string h1 = digest(EVP_sha256(), "newbie:" + salt + ":Nw3#pass");
    const std::vector<std::string> lines = requestLines();
    EXPECT_TRUE(net_test::logHas(lines, "73 20 " + toHex(h1) + " 74 10 " + toHex(salt)));

    // What the request inspector keeps of the body: its items, every value
    // replaced by stars, so neither the hash nor the salt is kept.
    std::string kept;
    for (adt::ListItem* i = core::requestInspector.ready.head; i; i = i->next) {
        auto* entry = static_cast<core::RequestInspectingItem*>(i);
        if (entry->stat.requestCode == 106)
            kept.assign(reinterpret_cast<const char*>(entry->params.Data()), entry->params.Size());
    }
    EXPECT_EQ(kept, "\x21\x03***"
                    "\x73\x03***"
                    "\x74\x03***");
}

} // namespace
