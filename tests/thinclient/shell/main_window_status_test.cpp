// The main window's status bar against a session with the test application
// server, and its cursor, resizing and keys.
#include "thinclient/main_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "adt/adt_exception.h"
#include "screen_window_test.h"
#include "support/fake_clock.h"
#include "testserver_harness.h"
#include "thinclient/core/request.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/modal_action.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_layout.h"
#include "thinclient/gui/widgets/gui_navigator.h"
#include "thinclient/gui/widgets/gui_over_frame.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/main_loop.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/notify_window.h"
#include "thinclient/syswin/process_login.h"

namespace {

void noErrorDialog(const char*, const char*, bool) {}
const core::DialogServices silentDialogs{.errorDialog = noErrorDialog};

// The status widgets by their place in the order in which they give way.
enum StatusWidget {
    Version = 0,
    Requests = 1,
    FrameRate = 2,
    Traffic = 3,
    StatusButtons = 4,
    Product = 5,
    User = 6,
    ServerInfo = 7,
    Server = 8,
    Pid = 9,
    StatusText = 10,
};

class MainWindowTest : public gui_test::ScreenWindowTest {
protected:
    MainWindowTest() : ScreenWindowTest(640, 480, BuiltinFonts, "main-window") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        core::installDialogServices(&silentDialogs);
        // The test programs have no checksum list beside them.
        skipIntegrityCheck = true;
        showLoginDialog = true;
        mainWindow = std::make_unique<MainWindow>();
    }
    void TearDown() override
    {
        mainWindow.reset();
        core::installDialogServices(nullptr);
        ScreenWindowTest::TearDown();
    }

    static Fl_Widget* status(StatusWidget which) { return mainWindow->statusBar().fitOrder[which]; }
    static std::string text(StatusWidget which)
    {
        const char* label = status(which)->label();
        return label ? label : "";
    }
    // Frames until done, one millisecond of the test's clock each.
    bool frames(const std::function<bool()>& done, int limit = 3000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            clock.advance(1);
            main_loop();
        }
        return done();
    }
    gui::Window* modalDialog(int x, int y, int w, int h)
    {
        auto* d = new gui::Window("Диалог", gui::Window::CloseButton);
        d->resize(x, y, w, h);
        d->showModal(nullptr, nullptr, mainWindow.get());
        d->resize(x, y, w, h);
        return d;
    }

    vuro_test::FakeClock clock;
};

TEST_F(MainWindowTest, StatusBarShowsTheSessionAndItsRequests)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    serverName = address.c_str();
    agentName = "demo";
    userName = "admin";
    userPassword = "admin";
    showLoginDialog = false;
    gui::installLoginScreen();

    // Before any login: the client's own texts.
    EXPECT_EQ(text(Version), " v5.2.100r1");
    EXPECT_EQ(text(Product), "lin");
    EXPECT_EQ(text(Pid), "[" + std::to_string(::getpid()) + "]");
    EXPECT_EQ(text(User), "");

    ASSERT_TRUE(frames([] { return !text(User).empty(); }));
    ASSERT_EQ(serverConnection->getConnectionState(), CS_CONNECTED);
    EXPECT_EQ(text(User), "admin");
    // The demo server is version 5.2.3034 of channel "r" number 1.
    EXPECT_EQ(text(ServerInfo), "/5.2.3034r1  бд: \"demo\"");
    // Drawn as HTML, which needs a whole row of height.
    auto* serverInfo = static_cast<gui::Label*>(status(ServerInfo));
    const int W = mainWindow->w(), H = mainWindow->h();
    mainWindow->resize(0, 0, 2000, H);
    mainWindow->layout();
    ASSERT_TRUE(serverInfo->visible());
    EXPECT_GT(serverInfo->w(), 0);
    EXPECT_GE(serverInfo->h(), serverInfo->html.rowHeight);
    mainWindow->resize(0, 0, W, H);
    const std::string serverText = text(Server);
    const std::string prefix = " " + address + "[";
    ASSERT_EQ(serverText.rfind(prefix, 0), 0u) << serverText;
    ASSERT_EQ(serverText.back(), ']') << serverText;
    const std::string pid = serverText.substr(prefix.size(), serverText.size() - prefix.size() - 1);
    EXPECT_FALSE(pid.empty());
    EXPECT_EQ(pid.find_first_not_of("0123456789"), std::string::npos) << serverText;
    EXPECT_TRUE(status(Requests)->active());
    // The login asks for the user's metadata node (code 115) by itself, and
    // the initialisation after login asks for the start settings: once it
    // is over nothing waits.
    ASSERT_TRUE(frames([] { return mainWindow->firstTabsDone(); }, 500)) << text(Requests);
    mainWindow->refreshStatusBar();
    const std::string settled = text(Requests);
    const size_t slash = settled.find('/');
    ASSERT_NE(slash, std::string::npos) << settled;
    EXPECT_EQ(settled.substr(slash), "/0");
    const int done = std::stoi(settled.substr(0, slash));
    EXPECT_GE(done, 1);

    // A request queued, then answered.
    core::AutoRequest request;
    request.query.requestCode = 10;
    request.query.nodeId = 102;
    request.asyncSend();
    mainWindow->refreshStatusBar();
    EXPECT_EQ(text(Requests), std::to_string(done) + "/1");
    ASSERT_TRUE(frames([&] { return request.state == core::Request::COMPLETE_RESULT; }));
    mainWindow->refreshStatusBar();
    EXPECT_EQ(text(Requests), std::to_string(done + 1) + "/0");
    // Traffic went both ways and is shown in kilobytes.
    EXPECT_EQ(text(Traffic).rfind("|  0 Kb/", 0), 0u) << text(Traffic);
    EXPECT_NE(text(Traffic).find(" | mem: "), std::string::npos) << text(Traffic);
}

TEST_F(MainWindowTest, FrameRatesAreFourDigitsEach)
{
    framePaintRate = 7;
    frameRate = 12345;
    mainWindow->refreshStatusBar();
    EXPECT_EQ(text(FrameRate), "0007/12345 |");
    core::agentManagerConsoleMode = true;
    mainWindow->refreshStatusBar();
    EXPECT_EQ(text(FrameRate), "0007/12345 ");
}

TEST_F(MainWindowTest, TheWaitCursorComesForScopesAndForActionsThatTakeLong)
{
    mainWindow->cursor(FL_CURSOR_CROSS);
    EXPECT_EQ(mainWindow->shownCursor(), FL_CURSOR_CROSS);
    {
        MainWindow::TempWaitCursor wait;
        EXPECT_EQ(mainWindow->currentCursor(), FL_CURSOR_WAIT);
        EXPECT_EQ(mainWindow->shownCursor(), FL_CURSOR_WAIT);
        {
            MainWindow::TempWaitCursor inner;
            EXPECT_EQ(mainWindow->shownCursor(), FL_CURSOR_WAIT);
        }
        EXPECT_EQ(mainWindow->currentCursor(), FL_CURSOR_WAIT);
    }
    EXPECT_EQ(mainWindow->currentCursor(), FL_CURSOR_CROSS);
    EXPECT_EQ(mainWindow->shownCursor(), FL_CURSOR_CROSS);

    // An action started at t: the mobile loader after 200 ms, the wait
    // cursor only after 300.
    fl_mobile = true;
    core::ModalActionHolder holder;
    adt::SharedPtr<core::ModalAction> action(new core::ModalAction(&holder));
    action->start();
    const uint32_t t = action->started;
    const struct {
        uint32_t after;
        bool loader;
        Fl_Cursor cursor;
    } rows[] = {{200, false, FL_CURSOR_CROSS}, {250, true, FL_CURSOR_CROSS}, {300, true, FL_CURSOR_CROSS},
                {301, true, FL_CURSOR_WAIT}};
    for (const auto& row : rows) {
        core::frameTick = t + row.after;
        mainWindow->updateCursor();
        mainWindow->updateLoader();
        EXPECT_EQ(mainWindow->loaderShown(), row.loader) << row.after;
        EXPECT_EQ(mainWindow->shownCursor(), row.cursor) << row.after;
    }
    // A modal window stops the loader; the cursor still waits.
    gui::Window* dialog = modalDialog(100, 100, 200, 150);
    mainWindow->updateLoader();
    EXPECT_FALSE(mainWindow->loaderShown());
    dialog->modalResult(gui::ModalResult::Cancel);
    delete dialog;

    // An action that holds the user interface waits at once.
    core::frameTick = t;
    action->flags |= core::ModalAction::guiModal;
    mainWindow->updateCursor();
    EXPECT_EQ(mainWindow->shownCursor(), FL_CURSOR_WAIT);
    action->remove();
    mainWindow->updateCursor();
    EXPECT_EQ(mainWindow->shownCursor(), FL_CURSOR_CROSS);
}

class CountingListener : public gui::ViewportSizeListener {
public:
    void viewportSizeChanged() override { ++calls; }
    int calls = 0;
};

TEST_F(MainWindowTest, ShrinkingBringsLostDialogsBackAndTellsTheListeners)
{
    const int H = mainWindow->h();
    ASSERT_EQ(mainWindow->w(), 640);
    CountingListener listener;
    mainWindow->registerViewportSizeListener(&listener);
    mainWindow->registerViewportSizeListener(&listener);
    EXPECT_EQ(mainWindow->viewportSizeListenerCount(), 1);

    // Both edges of the outer dialog fall beyond the new width less 40; the
    // inner one keeps its left edge inside the band.
    gui::Window* kept = modalDialog(300, 100, 200, 100);
    gui::Window* lost = modalDialog(470, 120, 200, 100);
    ASSERT_EQ(lost->w(), 200);
    mainWindow->resize(0, 0, 500, H);
    EXPECT_EQ(lost->x(), 300);
    EXPECT_EQ(lost->y(), 120);
    EXPECT_EQ(lost->w(), 200);
    EXPECT_EQ(kept->x(), 300);
    EXPECT_EQ(listener.calls, 1);
    const int barH = mainWindow->statusBar().h();
    EXPECT_EQ(mainWindow->layer().h(), H - barH);
    EXPECT_EQ(mainWindow->layer().w(), 500);
    EXPECT_EQ(mainWindow->statusBar().y(), H - barH);

    // The same size again changes nothing.
    mainWindow->resize(0, 0, 500, H);
    EXPECT_EQ(listener.calls, 1);
    mainWindow->unregisterViewportSizeListener(&listener);
    mainWindow->resize(0, 0, 640, H);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(mainWindow->viewportSizeListenerCount(), 0);
    lost->modalResult(gui::ModalResult::Cancel);
    kept->modalResult(gui::ModalResult::Cancel);
    delete lost;
    delete kept;
}

TEST_F(MainWindowTest, ANarrowWindowKeepsTheVersionAndDropsTheStatusTextFirst)
{
    mainWindow->setStatusBarText("Подключение");
    mainWindow->refreshStatusBar();
    mainWindow->layout();
    // Every widget measured itself in that layout, shown or not.
    int all = 0;
    for (int i = Version; i <= StatusText; ++i)
        all += status(StatusWidget(i))->w();
    ASSERT_GT(status(StatusText)->w(), 0);
    const int H = mainWindow->h();
    const struct {
        int width;
        const char* shown; // in the order of StatusWidget
    } rows[] = {
        {all, "11111111111"},
        {all - 1, "11111111110"},
        {all - status(StatusText)->w() - status(Pid)->w(), "11111111100"},
        {30, "10000000000"},
        {all, "11111111111"},
    };
    for (const auto& row : rows) {
        mainWindow->resize(0, 0, row.width, H);
        mainWindow->layout();
        std::string shown;
        for (int i = Version; i <= StatusText; ++i)
            shown += status(StatusWidget(i))->visible() ? '1' : '0';
        EXPECT_EQ(shown, row.shown) << "width " << row.width;
    }
}

TEST_F(MainWindowTest, CtrlAltShiftITogglesTheLayoutLinesEvenUnderAModalWindow)
{
    gui::Window* dialog = modalDialog(100, 100, 200, 150);
    ASSERT_EQ(gui::modal_window(), dialog);
    Fl::e_keysym = 'i';
    Fl::e_state = FL_CTRL | FL_ALT | FL_SHIFT;
    EXPECT_EQ(mainWindow->handle(FL_KEYDOWN), 1);
    EXPECT_TRUE(gui::globalDrawLayoutLines);
    // Ctrl+Shift+I is no such key.
    Fl::e_state = FL_CTRL | FL_SHIFT;
    mainWindow->handle(FL_KEYDOWN);
    EXPECT_TRUE(gui::globalDrawLayoutLines);
    Fl::e_state = FL_CTRL | FL_ALT | FL_SHIFT;
    mainWindow->handle(FL_KEYDOWN);
    EXPECT_FALSE(gui::globalDrawLayoutLines);
    Fl::e_state = 0;
    dialog->modalResult(gui::ModalResult::Cancel);
    delete dialog;
}

TEST_F(MainWindowTest, HidingTheStatusBarGivesTheLayerTheWholeWindow)
{
    const int H = mainWindow->h();
    const int barH = mainWindow->statusBar().h();
    ASSERT_EQ(mainWindow->layer().h(), H - barH);
    mainWindow->showStatusBar(false);
    EXPECT_FALSE(mainWindow->statusBar().visible());
    EXPECT_EQ(mainWindow->layer().h(), H);
    mainWindow->showStatusBar(false);
    EXPECT_EQ(mainWindow->layer().h(), H);
    mainWindow->showStatusBar(true);
    EXPECT_EQ(mainWindow->layer().h(), H - barH);
    EXPECT_EQ(mainWindow->statusBar().y(), H - barH);
}

TEST_F(MainWindowTest, StatusButtonsAreReplacedAndLeftToTheirOwner)
{
    gui::NavigatorButton first, second, third;
    adt::Array<gui::NavigatorButton*, true> buttons;
    buttons.pushBack(&first);
    buttons.pushBack(&second);
    mainWindow->setStatusBarButtons(buttons);
    auto* bar = static_cast<gui::Navigator*>(status(StatusButtons));
    ASSERT_EQ(bar->children(), 2);
    EXPECT_EQ(bar->child(0), &first);
    EXPECT_EQ(bar->child(1), &second);
    buttons.clear();
    buttons.pushBack(&third);
    mainWindow->setStatusBarButtons(buttons);
    ASSERT_EQ(bar->children(), 1);
    EXPECT_EQ(bar->child(0), &third);
    EXPECT_EQ(first.parent(), nullptr);
    mainWindow->setStatusBarButtons({});
    EXPECT_EQ(bar->children(), 0);
}

class CountingButton : public gui::NavigatorButton {
public:
    int handle(int event) override
    {
        if (event != FL_PUSH)
            return 0;
        ++pushes;
        return 1;
    }
    int pushes = 0;
};

TEST_F(MainWindowTest, PushesOnTheStatusBarReachItBeforeAModalWindow)
{
    CountingButton button;
    button.caption("Кнопка");
    adt::Array<gui::NavigatorButton*, true> buttons;
    buttons.pushBack(&button);
    mainWindow->setStatusBarButtons(buttons);
    mainWindow->setStatusBarText("");
    mainWindow->refreshStatusBar();
    mainWindow->layout();
    ASSERT_TRUE(status(StatusButtons)->visible());
    ASSERT_GT(button.w(), 0);
    // A dialog over the whole window, the status bar included.
    gui::Window* dialog = modalDialog(0, 0, mainWindow->w(), mainWindow->h());
    ASSERT_EQ(gui::modal_window(), dialog);

    Fl::e_x = Fl::e_x_root = button.x() + button.w() / 2;
    Fl::e_y = Fl::e_y_root = button.y() + button.h() / 2;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_state = FL_BUTTON1;
    EXPECT_EQ(mainWindow->handle(FL_PUSH), 1);
    EXPECT_EQ(button.pushes, 1);
    // Above the bar the dialog has the push.
    Fl::e_y = Fl::e_y_root = mainWindow->statusBar().y() - 10;
    mainWindow->handle(FL_PUSH);
    EXPECT_EQ(button.pushes, 1);
    Fl::e_state = 0;

    mainWindow->setStatusBarButtons({});
    dialog->modalResult(gui::ModalResult::Cancel);
    delete dialog;
}

class CountingOverFrame : public gui::OverFrame {
public:
    void draw() override { ++draws; }
    int draws = 0;
};

TEST_F(MainWindowTest, OverlaysAreDrawnWithTheWindowUntilDisposed)
{
    adt::SharedPtr<CountingOverFrame> frame(new CountingOverFrame());
    MainWindow::registerOverFrame(frame);
    ASSERT_EQ(mainWindow->overFrameHost()->frameCount(), 1u);
    for (int i = 0; i < 3 && frame->draws == 0; ++i) {
        clock.advance(20);
        main_loop();
    }
    EXPECT_GT(frame->draws, 0);
    frame->dispose();
    EXPECT_EQ(mainWindow->overFrameHost()->frameCount(), 0u);
}

TEST_F(MainWindowTest, TheInstantMessageTimerTakesOneMessageEveryHalfSecondWhileTheWindowLives)
{
    serverConnectionHolder = new ServerConnection();
    for (int i = 0; i < 3; ++i)
        serverConnection->pushImMessage(new ImMessage());
    const auto waiting = [] {
        int n = 0;
        for (adt::LinkedList<ImMessage>::Iterator it(serverConnection->_imMessages); it.Item(); ++it)
            ++n;
        return n;
    };
    // Timeouts run on the frame tick; one armed now is taken up by the next
    // step and fires in the first step its delay after.
    const auto step = [](uint32_t ms) {
        core::frameTick += ms;
        GuiMainLoopProcessTimers();
    };
    const auto halfSecond = [&] {
        step(1);
        step(499);
    };
    core::frameTick = 1000;
    mainWindow->startImTimer();
    mainWindow->startImTimer();
    step(1);
    step(400);
    EXPECT_EQ(waiting(), 3);
    step(99);
    EXPECT_EQ(waiting(), 2) << "armed once, it takes one message";
    halfSecond();
    EXPECT_EQ(waiting(), 1) << "and arms itself again";
    mainWindow.reset();
    halfSecond();
    halfSecond();
    EXPECT_EQ(waiting(), 1) << "a main window that is gone takes none";
}

// A message whose notification block is cut inside a notification's id: the
// read throws to the main loop, and the message is deleted all the same (the
// leak check sees it otherwise).
TEST_F(MainWindowTest, AnInstantMessageThatDoesNotReadIsDeleted)
{
    static const uint8_t cut[] = {
        0x0D, 0x12,                                                 // notification block
        0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40, // topic 5
        0x05, 0x06, 0x01, 0x00,                                     // a notification starts
        0x02, 0x08, 'a', 'b',                                       // an id of 8 bytes, 2 there
    };
    serverConnectionHolder = new ServerConnection();
    auto* message = new ImMessage();
    message->data.Assign(cut, sizeof cut);
    serverConnection->pushImMessage(message);
    core::frameTick = 1000;
    mainWindow->startImTimer();
    core::frameTick += 1;
    GuiMainLoopProcessTimers();
    core::frameTick += 499;
    EXPECT_THROW(GuiMainLoopProcessTimers(), adt::Exception);
    EXPECT_EQ(serverConnection->getImMessage(), nullptr);
    EXPECT_EQ(notify::NotifyView::instance().topics().count(), 0u);
}

} // namespace
