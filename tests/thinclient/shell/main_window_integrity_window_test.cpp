// A failed check of the installed files as the logged-in main window shows
// it: the error box with the fixed text and the culprit, the frames going on
// behind it, and the end of the run once the user closed it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/vuro_crc_file.h"
#include "screen_window_test.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "testserver_harness.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/connection_params.h"
#include "thinclient/core/main_loop_iteration.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/main_window.h"
#include "thinclient/main_window_integrity.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/alerts.h"

namespace {

class IntegrityDialogTest : public gui_test::ScreenWindowTest {
protected:
    IntegrityDialogTest() : ScreenWindowTest(640, 480, BuiltinFonts, "integrity-dialog") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The program installs the dialogs at start-up; the error box comes from them.
        gui::installSyswinServices();
        mainWindow = std::make_unique<MainWindow>();
        server = std::make_unique<testserver_test::ServerProcess>(
            std::vector<std::string>{"--fixtures", testserver_test::demoFixtures()});
        core::ConnectionParams params;
        const std::string address = "127.0.0.1:" + std::to_string(server->port());
        params.server = address.c_str();
        params.database = "demo";
        params.user = "admin";
        params.password = "admin";
        params.clientVersion[0] = 5;
        params.clientVersion[1] = 2;
        params.clientVersion[2] = 100;
        serverConnectionHolder = new ServerConnection;
        serverConnection->start();
        serverConnection->connect(&params);
        for (int i = 0; i < 1500 && serverConnection->getConnectionState() != CS_CONNECTED; ++i) {
            step();
            serverConnection->_stream.WaitForRead(20);
        }
        ASSERT_EQ(serverConnection->getConnectionState(), CS_CONNECTED);
    }

    // The connection's part of a frame, as the frame loop runs it.
    void step()
    {
        clock.advance(20);
        core::frameTick = static_cast<uint32_t>(adt::Clock());
        if (serverConnection->state == MainLoopIteration::Initializing ||
            serverConnection->state == MainLoopIteration::Running)
            serverConnection->iterate();
        core::globalATQ.idle();
    }

    void frame()
    {
        step();
        mainWindow->mainLoop();
    }
    void TearDown() override
    {
        mainWindow.reset();
        if (serverConnection)
            serverConnection->close();
        serverConnectionHolder.free();
        server.reset();
        ScreenWindowTest::TearDown();
    }

    vuro_test::FakeClock clock;
    std::unique_ptr<testserver_test::ServerProcess> server;
};

TEST_F(IntegrityDialogTest, ClosingTheErrorBoxEndsTheRunAtOnce)
{
    vuro_test::TempDir dir;
    dir.write("prog", "program");
    VuroCrcFile((dir.file("prog")).c_str(), "x64").store();
    dir.write("prog", "progran");
    integrity::runIntegrityCheck(dir.file("prog").c_str());
    ASSERT_EQ(integrity::integrityState(), integrity::Failed);

    frame();
    auto* box = dynamic_cast<gui::ErrorMessageBox*>(gui::modal_window());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->textMemo.value(), "Нарушение целостности приложения. Обновите клиент!");
    EXPECT_NE(std::string(box->details.c_str()).find("Invalid crc\n"), std::string::npos) << box->details.c_str();
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_TRUE(mainWindow->running()) << "the box does not end the run by itself";

    box->modalResult(1);
    frame();
    EXPECT_FALSE(mainWindow->running());
    EXPECT_EQ(gui::modal_window(), nullptr);
}

} // namespace
