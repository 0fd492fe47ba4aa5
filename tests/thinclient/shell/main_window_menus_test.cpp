// The main window's menus and the work behind them, on the screen window and
// against the test application server: the main and requests menus, request
// trace files with the server's trace, the about window and help topics.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "adt/adt_log.h"
#include "adt/adt_system.h"
#include "adt/adt_tagged_writer.h"
#include "common/product_descriptor.h"
#include "common/session_data.h"
#include "common/version_info.h"
#include "common/zip.h"
#include "frame_capture.h"
#include "net_test_support.h"
#include "screen_window_test.h"
#include "support/temp_dir.h"
#include "thinclient/about.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/file_dialog_services.h"
#include "thinclient/core/query.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Box.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/main_window.h"
#include "thinclient/js/script_context.h"
#include "thinclient/main_window_rql.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/docbrowser/document_tab.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"

namespace {

using net_test::f64le;
using net_test::u32le;

std::string bytesOf(const adt::MemoryBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

// The save dialog as the user answers it: cancel, or the path set here.
struct SaveDialogScript {
    int answer = 2;
    std::string path;
    int calls = 0;
    std::string folder;
    std::string name;
    std::string filterList;
    std::vector<std::string> captions;
} saveDialog;

int scriptedSaveDialog(const char* filterList, const char* defaultFolder, const char* defaultName,
                       const char* const* descriptions, int descriptionCount, adt::LongString& outPath, int& index)
{
    ++saveDialog.calls;
    saveDialog.folder = defaultFolder;
    saveDialog.name = defaultName;
    saveDialog.filterList = filterList;
    saveDialog.captions.assign(descriptions, descriptions + descriptionCount);
    index = 0;
    if (saveDialog.answer == 1)
        outPath = saveDialog.path.c_str();
    return saveDialog.answer;
}

const core::FileDialogServices scriptedDialogs{.saveDialog = scriptedSaveDialog};

// The screen window of the drawing tests, opened and closed by the fixture
// below, which is a connection test.
class Screen : public gui_test::ScreenWindowTest {
public:
    Screen() : ScreenWindowTest(1024, 768, BuiltinFonts, "main-window-menus") {}
    using ScreenWindowTest::windowH;
    using ScreenWindowTest::windowW;
    void open() { SetUp(); }
    void close() { TearDown(); }
    void TestBody() override {}
};

class MainWindowMenus : public net_test::ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        screen.open();
        if (HasFatalFailure())
            return;
        saveDialog = SaveDialogScript();
        // The test programs have no checksum list beside them.
        skipIntegrityCheck = true;
        core::installFileDialogServices(&scriptedDialogs);
        mainWindow = std::make_unique<MainWindow>();
    }
    void TearDown() override
    {
        core::installFileDialogServices(nullptr);
        mainWindow.reset();
        runTimers();
        ConnectionFixture::TearDown();
        screen.close();
    }

    // The toolkit's timeouts that are due now, as the frame loop runs them.
    void runTimers()
    {
        for (int i = 0; i < 2; ++i) {
            core::frameTick += 1;
            GuiMainLoopProcessTimers();
        }
    }

    int keyToMenu(int keysym, int state = 0)
    {
        // As in the frame loop: layout before the frame's events.
        for (int i = 0; i < 3 && mainWindow->layoutFlags; ++i)
            mainWindow->layout();
        for (int i = 0; i < mainWindow->children(); ++i)
            if (mainWindow->child(i)->layoutFlags)
                mainWindow->child(i)->layout();
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = state;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        return Fl::handle(FL_KEYBOARD, mainWindow.get());
    }

    static std::vector<std::string> captionsOf(const gui::MenuItem* items)
    {
        std::vector<std::string> captions;
        for (const gui::MenuItem* item = items; item && !item->is_end(); ++item)
            captions.push_back(item->caption);
        return captions;
    }

    // A set-password request of the session, as the inspector records it.
    static void recordSetPassword(int32_t id)
    {
        static const char body[] = "\x21\x05" "admin" "\x73\x04\x01\x02\x03\x04" "\x74\x02" "sa";
        core::PerformanceRequestStat stat;
        stat.id = id;
        stat.serialNo = id;
        stat.requestCode = core::SetPasswordRequestCode;
        adt::MemoryBuffer params;
        params.Assign(body, sizeof body - 1);
        core::requestInspector.requestCreated(stat);
        core::requestInspector.requestExecuted(0, stat, params, core::Query(), nullptr);
        core::requestInspector.requestReady(0, stat, params, nullptr, nullptr, nullptr);
    }

    static std::vector<std::string> entryNames(zip::ZipReader& archive)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < archive.entryCount(); ++i)
            names.push_back(archive.getEntry(int(i))->name.c_str());
        return names;
    }

    Screen screen;
    vuro_test::TempDir dir;
};

// --- Menus

TEST_F(MainWindowMenus, TheMainMenuHoldsTheAboutWindowIntegrationWheelLinesAndClosing)
{
    adt::Array<gui::MenuItem> items;
    mainWindow->getMainMenuItems(items);
    struct Row {
        int32_t id;
        std::string caption;
        int32_t image;
        uint8_t flags;
    } const expected[] = {
        {-2, "О программе", 9032, 0},
        {-3, "Интеграция с системой", 0, 0},
        {-3, "Изменить количество строк прокручиваемое колёсиком мыши", 0, 0},
        {-1, "", 0, gui::MENU_SEPARATOR},
        {-2, "Закрыть приложение", 9059, 0},
    };
    ASSERT_EQ(items.count(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].caption);
        EXPECT_EQ(items[i].id, expected[i].id);
        EXPECT_EQ(items[i].caption, expected[i].caption);
        EXPECT_EQ(items[i].image, expected[i].image);
        EXPECT_EQ(items[i].flags, expected[i].flags);
    }
    EXPECT_EQ(captionsOf(items[1].submenu),
              (std::vector<std::string>{"Добавить на рабочий стол", "Добавить в Start Menu"}));
    EXPECT_EQ(items[1].submenu[0].id, -3);
    EXPECT_EQ(items[1].submenu[1].id, -4);

    // "Закрыть приложение" asks the window to close: without a connection
    // the run ends at once.
    core::Signal signal;
    items[4].callback(signal);
    EXPECT_TRUE(mainWindow->quitRequested());
    EXPECT_FALSE(mainWindow->running());
}

TEST_F(MainWindowMenus, TheRequestsMenuShowsTheTraceItemsAndMoreWithShiftOrForAnAdministrator)
{
    const std::vector<std::string> traces = {"Сохранение rql/sql", "Сохранение rql", "Очистить историю rql"};
    const std::vector<std::string> shifted = {"Сохранение rql/sql",
                                              "Сохранение rql",
                                              "Очистить историю rql",
                                              "Состояние шрифтов",
                                              "Мониторинг назначенных заданий",
                                              "Выгрузка vex",
                                              "Выгрузка vex целиком",
                                              "Диагностика модели данных",
                                              "Диагностика"};
    std::vector<std::string> adminShifted = shifted;
    adminShifted.insert(adminShifted.begin(), "Инспектор запросов");
    std::vector<std::string> admin = traces;
    admin.insert(admin.begin(), "Инспектор запросов");
    struct Case {
        const char* name;
        int32_t userInterface;
        int state;
        std::vector<std::string> captions;
    } const cases[] = {
        {"user", 0, 0, traces},
        {"user with shift", 0, FL_SHIFT, shifted},
        {"administrator", 1, 0, admin},
        {"administrator with shift", 1, FL_SHIFT, adminShifted},
        {"user again", 0, 0, traces},
    };
    Fl_Box* button = new Fl_Box(900, 740, 60, 20);
    mainWindow->add(button);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::userUiSettings.userInterface = c.userInterface;
        Fl::e_state = c.state;
        MainWindow::requestsCallback(button, nullptr);
        ASSERT_NE(mainWindow->requestsMenu().window(), nullptr);
        EXPECT_EQ(captionsOf(mainWindow->requestsMenu().items()), c.captions);
    }
}

TEST_F(MainWindowMenus, ChoosingClearHistoryFromTheRequestsMenuForgetsTheFinishedRequests)
{
    recordSetPassword(41);
    ASSERT_EQ(core::requestInspector.readyCount, 1);
    Fl::e_state = 0;
    mainWindow->popupRequestsMenu(900, 740, 60, 20);
    ASSERT_NE(mainWindow->requestsMenu().window(), nullptr);
    for (int i = 0; i < 3; ++i)
        keyToMenu(FL_Down);
    EXPECT_EQ(mainWindow->requestsMenu().window()->group().getCurrentItem(), 2);
    keyToMenu(FL_Enter);
    EXPECT_EQ(core::requestInspector.readyCount, 0);
}

TEST_F(MainWindowMenus, DiagnosticsShowTheScriptEnginesReportInAMessage)
{
    Fl::e_state = FL_SHIFT;
    mainWindow->popupRequestsMenu(900, 740, 60, 20);
    const gui::MenuItem* items = mainWindow->requestsMenu().items();
    const gui::MenuItem* diagnostics = items;
    while (!diagnostics->is_end() && std::string(diagnostics->caption) != "Диагностика")
        ++diagnostics;
    ASSERT_FALSE(diagnostics->is_end());
    EXPECT_EQ(diagnostics->id, 999);
    core::Signal signal;
    diagnostics->callback(signal);
    adt::StringBuffer report;
    dukGetDiagnostics(report);
    auto* box = dynamic_cast<gui::MessageDialog*>(gui::modal_window());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->title().c_str(), "Сообщение");
    EXPECT_STREQ(box->text.c_str(), report.c_str());
    box->modalResult(2);
}

// --- Request trace files

TEST_F(MainWindowMenus, SavingBothTracesWritesTheServerTraceFirstAndTheMaskedClientTrace)
{
    loggedIn();
    core::requestInspector.clear();
    recordSetPassword(7001);
    core::requestInspector.traceLabel("login=admin", 0);
    saveDialog.answer = 1;
    saveDialog.path = dir.file("both.rql");

    core::Signal signal;
    MainWindow::saveRqlSrql(signal);
    ASSERT_TRUE(pump([] { return MainWindow::srqlCache != nullptr; })) << log.text();
    EXPECT_EQ(saveDialog.calls, 0) << "the file is saved once the server trace is in";
    runTimers();
    ASSERT_EQ(saveDialog.calls, 1);
    EXPECT_EQ(MainWindow::srqlCache, nullptr) << "writing the file consumes the server trace";
    EXPECT_EQ(saveDialog.filterList, "rql");
    EXPECT_EQ(saveDialog.captions, std::vector<std::string>{"Файл инспектора запросов (*.rql)"});

    zip::ZipReader archive(adt::LongString(saveDialog.path.c_str()));
    EXPECT_EQ(entryNames(archive), (std::vector<std::string>{".srql", ".data", ".readme.txt"}));
    EXPECT_FALSE(archive.getEntry(0)->compressed);
    adt::MemoryBuffer srql;
    archive.getContentEntryByName(".srql", srql);
    // The server's trace of the one request (labels are no requests) and
    // the session.
    const std::string expectedSrql = "\x01\x04" + u32le(7001) + "\x03\x08" + f64le(application::sessionId());
    EXPECT_EQ(bytesOf(srql), expectedSrql);

    adt::MemoryBuffer data;
    archive.getContentEntryByName(".data", data);
    const std::string trace = bytesOf(data);
    // Item 26, the parameters of the set-password request: its tags with
    // masked values only.
    EXPECT_NE(trace.find(std::string("\x1A\x0F" "\x21\x03***" "\x73\x03***" "\x74\x03***", 17)), std::string::npos);
    EXPECT_EQ(trace.find(std::string("\x01\x02\x03\x04", 4)), std::string::npos);
    EXPECT_NE(trace.find("\x1C\x09login=***"), std::string::npos);
    EXPECT_EQ(trace.find("admin"), std::string::npos);
    EXPECT_TRUE(net_test::logHas(net_test::receiveLog(*server), "request-monitor 7001"));
}

TEST_F(MainWindowMenus, ACancelledSaveDropsTheServerTraceItFetched)
{
    loggedIn();
    core::requestInspector.clear();
    recordSetPassword(7002);
    core::Signal signal;
    MainWindow::saveRqlSrql(signal);
    ASSERT_TRUE(pump([] { return MainWindow::srqlCache != nullptr; })) << log.text();
    runTimers();
    ASSERT_EQ(saveDialog.calls, 1);
    EXPECT_EQ(MainWindow::srqlCache, nullptr);

    saveDialog.answer = 1;
    saveDialog.path = dir.file("later.rql");
    MainWindow::saveRql(signal);
    ASSERT_EQ(saveDialog.calls, 2) << "the client trace alone is saved at once";
    zip::ZipReader archive(adt::LongString(saveDialog.path.c_str()));
    EXPECT_EQ(entryNames(archive), (std::vector<std::string>{".data", ".readme.txt"}));
}

TEST_F(MainWindowMenus, ATraceHandedOverIsSavedOnceWithTheNextFile)
{
    saveDialog.answer = 1;
    saveDialog.path = dir.file("replay.rql");
    adt::MemoryBuffer trace;
    trace.Assign("\x01\x04\x07\x00\x00\x00", 6);
    MainWindow::saveRqlSrqlCallback(&trace);
    EXPECT_EQ(saveDialog.calls, 0) << "the save waits for the next frame";
    runTimers();
    ASSERT_EQ(saveDialog.calls, 1);
    {
        zip::ZipReader archive(adt::LongString(saveDialog.path.c_str()));
        adt::MemoryBuffer srql;
        archive.getContentEntryByName(".srql", srql);
        EXPECT_EQ(bytesOf(srql), std::string("\x01\x04\x07\x00\x00\x00", 6));
    }
    // Without a trace the next save has none.
    MainWindow::saveRqlSrqlCallback(nullptr);
    runTimers();
    ASSERT_EQ(saveDialog.calls, 2);
    zip::ZipReader archive(adt::LongString(saveDialog.path.c_str()));
    EXPECT_EQ(entryNames(archive), (std::vector<std::string>{".data", ".readme.txt"}));
}

TEST_F(MainWindowMenus, AFileThatCannotBeOpenedIsLoggedAndNotWritten)
{
    saveDialog.answer = 1;
    saveDialog.path = dir.file("no such folder/trace.rql");
    core::Signal signal;
    MainWindow::saveRql(signal);
    ASSERT_EQ(saveDialog.calls, 1);
    EXPECT_TRUE(log.contains(adt::LogError, "Problem save file, path: " + saveDialog.path)) << log.text();
    EXPECT_EQ(::access(saveDialog.path.c_str(), F_OK), -1);
}

TEST_F(MainWindowMenus, WithoutRequestsNoServerTraceIsAskedForAndTheDialogOpensAtOnce)
{
    loggedIn();
    core::requestInspector.clear();
    core::requestInspector.traceLabel("только метка", 0);
    core::Signal signal;
    MainWindow::saveRqlSrql(signal);
    EXPECT_EQ(saveDialog.calls, 1);
    EXPECT_FALSE(net_test::logHas(net_test::receiveLog(*server), "request-monitor"));
}

TEST_F(MainWindowMenus, AFailedServerTraceStillSavesTheClientTrace)
{
    loggedIn({"fail=542"});
    core::requestInspector.clear();
    recordSetPassword(7003);
    saveDialog.answer = 1;
    saveDialog.path = dir.file("client.rql");
    core::Signal signal;
    MainWindow::saveRqlSrql(signal);
    ASSERT_TRUE(pump([&] {
        runTimers();
        return saveDialog.calls == 1;
    })) << log.text();
    zip::ZipReader archive(adt::LongString(saveDialog.path.c_str()));
    EXPECT_EQ(entryNames(archive), (std::vector<std::string>{".data", ".readme.txt"}));
}

TEST_F(MainWindowMenus, TheDefaultTraceFileIsNamedAfterDatabaseUserAndTime)
{
    clock.setLocal(2024, 3, 7, 9, 5, 3);
    serverAgentName = "demo";
    userName = "admin";
    requestInspectorFilePath = dir.path().c_str();
    char* real = ::realpath(dir.path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string folder = real;
    std::free(real);
    EXPECT_EQ(std::string(MainWindow::rqlDefaultPath().c_str()), folder + "/demo_admin-2024-03-07-090503.rql");

    requestInspectorFilePath = adt::LongString();
    EXPECT_EQ(std::string(MainWindow::rqlDefaultPath().c_str()),
              gui_test::programFolder() + "/demo_admin-2024-03-07-090503.rql");
}

// --- The about window

TEST(AboutVersion, TheMinorNumberShowsForMajorZeroOrWhenNotZero)
{
    struct Case {
        uint32_t major, minor, build;
        const char* suffix;
        uint32_t number;
        const char* text;
    } const cases[] = {
        {6, 0, 1108, "", 0, "6.1108"},
        {0, 0, 5, "", 0, "0.0.5"},
        {6, 2, 5, "r", 1, "6.2.5r1"},
        {5, 2, 3034, nullptr, 7, "5.2.3034"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(aboutVersionText(c.major, c.minor, c.build, c.suffix, c.number).c_str(), c.text);
}

TEST(AboutPlacement, TheWindowTakesMostOfTheViewportUpToItsLargestSize)
{
    struct Case {
        int vw, vh, maxW, maxH;
        int x, y, w, h;
    } const cases[] = {
        {500, 400, 640, 580, 12, 9, 475, 332},
        {1280, 1024, 640, 580, 320, 197, 640, 580},
        {500, 40, 640, 580, 12, 1, 475, 47},
    };
    for (const Case& c : cases) {
        int x = 0, y = 0, w = 0, h = 0;
        AboutWindow::placement(c.vw, c.vh, c.maxW, c.maxH, x, y, w, h);
        EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{c.x, c.y, c.w, c.h})) << c.vw << "x" << c.vh;
    }
}

TEST_F(MainWindowMenus, TheAboutWindowShowsClientServerDatabaseUserAndTheServersLines)
{
    loggedIn();
    adt::Array<gui::MenuItem> items;
    mainWindow->getMainMenuItems(items);
    core::Signal signal;
    items[0].callback(signal);
    ASSERT_NE(mainWindow->aboutWindow(), nullptr);
    ASSERT_TRUE(pump([] { return gui::modal_window() == mainWindow->aboutWindow(); })) << log.text();

    adt::LongString exe;
    adt::getExeFileName(exe);
    adt::StringBuffer logName;
    adt::GetSystemLogFullFileName(logName);
    const std::string expected =
        std::string("Клиент:  v ") + aboutVersionText(client_version[0], client_version[1], client_version[2],
                                                      productDescriptor.channel, client_version[3]).c_str() +
        " [" + core::VersionInfo::commit_date() + "]" +
        (useServerTimeZone ? std::string(" часовой пояс ") + clientTimeZone.c_str() : "") +
        "\nСервер: " + application::serverName().c_str() + " (v. 5.2.3034r1)" +
        (useServerTimeZone ? std::string(" часовой пояс ") + serverTimeZone.c_str() : "") +
        "\nБаза данных: demo\nПользователь: admin\n5.2.3034.1\ndemo\nlocalhost" +
        "\nИсполняемый файл: " + exe.c_str() + "\nЛог: " + logName.c_str() + ".log";
    EXPECT_EQ(std::string(mainWindow->aboutWindow()->informationText().c_str()), expected);
    EXPECT_EQ(std::string(mainWindow->aboutWindow()->shownText()), expected);
    EXPECT_STREQ(mainWindow->aboutWindow()->title().c_str(), "О программе");

    // Closed and asked for again: a new window that asks the server again.
    mainWindow->aboutWindow()->closeButtonWidget().do_callback();
    EXPECT_EQ(mainWindow->aboutWindow(), nullptr);
    runTimers();
    mainWindow->showAbout();
    ASSERT_TRUE(pump([] { return mainWindow->aboutWindow() && gui::modal_window() == mainWindow->aboutWindow(); }));
    EXPECT_EQ(net_test::countLines(net_test::receiveLog(*server), "server-info about"), 2);
}

TEST_F(MainWindowMenus, AFailedAboutRequestShowsTheWindowWithoutServerLines)
{
    loggedIn({"fail=78"});
    mainWindow->showAbout();
    ASSERT_TRUE(pump([] { return gui::modal_window() == mainWindow->aboutWindow(); })) << log.text();
    const std::string text = mainWindow->aboutWindow()->informationText().c_str();
    EXPECT_NE(text.find("\nПользователь: admin\n\nИсполняемый файл: "), std::string::npos) << text;
}

TEST_F(MainWindowMenus, TheServersHeadingComesFirstAndOnlyLineItemsAreKept)
{
    // Items 1 and 3 are lines, 10 the heading; 4 is skipped.
    const std::string reply =
        std::string("\x01\x03" "6.1" "\x04\x00" "\x0A\x04" "\xC4\xE5\xEC\xEE", 13) + "\x03\x04" "host";
    adt::MemoryBuffer buffer;
    buffer.Assign(reply.data(), reply.size());
    mainWindow->aboutInfoReceived(buffer);
    ASSERT_NE(mainWindow->aboutWindow(), nullptr);
    const std::string text = mainWindow->aboutWindow()->informationText().c_str();
    EXPECT_EQ(text.rfind("Демо\n\nКлиент:  v ", 0), 0u) << text;
    // Without a connection there are no server lines.
    EXPECT_EQ(text.find("6.1\nhost"), std::string::npos) << text;
    EXPECT_NE(text.find("\nИсполняемый файл: "), std::string::npos);
}

TEST_F(MainWindowMenus, TheChangeListHidesTheDiagnosticsButtonsAndTheDiagnosticsCanBeSaved)
{
    mainWindow->showAbout();
    AboutWindow& about = *mainWindow->aboutWindow();
    const std::string info = about.informationText().c_str();

    about.updatesButton().do_callback();
    EXPECT_EQ(std::string(about.shownText()), about_changelog_updates);
    EXPECT_STREQ(about.updatesButton().label(), "Легенда");
    EXPECT_TRUE(about.textView().wrap());
    EXPECT_FALSE(about.diagnosticsButton().visible());
    EXPECT_FALSE(about.exportButton().visible());
    // Both do nothing while the change list shows.
    AboutWindow::collectDiagnosticsCallback(nullptr, &about);
    AboutWindow::exportDiagnosticsCallback(nullptr, &about);
    EXPECT_EQ(std::string(about.shownText()), about_changelog_updates);
    EXPECT_EQ(saveDialog.calls, 0);

    about.updatesButton().do_callback();
    EXPECT_EQ(std::string(about.shownText()), info);
    EXPECT_STREQ(about.updatesButton().label(), "Изменения");
    EXPECT_TRUE(about.diagnosticsButton().visible());

    about.diagnosticsButton().do_callback();
    const std::string diagnostics = about.diagnosticsText().c_str();
    EXPECT_EQ(diagnostics.rfind(info + "\n\nПлатформа: ", 0), 0u) << diagnostics;
    EXPECT_EQ(std::string(about.shownText()), diagnostics);
    EXPECT_FALSE(about.diagnosticsButton().visible());
    EXPECT_TRUE(about.exportButton().visible());

    saveDialog.answer = 1;
    saveDialog.path = dir.file("diagnostics.txt");
    about.exportButton().do_callback();
    ASSERT_EQ(saveDialog.calls, 1);
    EXPECT_NE(saveDialog.name.find("_diagnostics.txt"), std::string::npos) << saveDialog.name;
    EXPECT_EQ(net_test::readFile(saveDialog.path), diagnostics);
    EXPECT_TRUE(about.diagnosticsButton().visible());
    EXPECT_FALSE(about.exportButton().visible());
    EXPECT_EQ(std::string(about.shownText()), diagnostics);

    // The change list and back shows the information again.
    about.updatesButton().do_callback();
    about.updatesButton().do_callback();
    EXPECT_EQ(std::string(about.shownText()), info);
}

// Lays the widget and its children out as the frame loop does.
void settle(Fl_Widget& widget)
{
    for (int pass = 0; pass < 4; ++pass) {
        if (widget.layoutFlags)
            widget.layout();
        if (Fl_Group* group = widget.as_group())
            for (int i = 0; i < group->children(); ++i)
                settle(*group->child(i));
        if (!widget.layoutFlags)
            return;
    }
}

// Pixels of the rectangle whose colour passes the check.
int countPixels(const fltk_test::Frame& f, int x0, int y0, int w, int h, bool (*check)(int r, int g, int b))
{
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(f.h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(f.w, x0 + w); ++x) {
            const uint32_t p = f.at(x, y) >> 8;
            n += check(int(p >> 16), int(p >> 8 & 0xFF), int(p & 0xFF));
        }
    return n;
}

bool isDark(int r, int g, int b)
{
    return r < 128 && g < 128 && b < 128;
}

// The picture's blue frame and orange line.
bool isPictureBlue(int r, int g, int b)
{
    return r < 80 && g > 80 && g < 140 && b > 160;
}

bool isPictureOrange(int r, int g, int b)
{
    return r > 220 && g > 110 && g < 170 && b < 80;
}

TEST_F(MainWindowMenus, TheAboutWindowOnTheScreen)
{
    fl_global_alpha = 255;
    paint::draw = &backEnd_Painter;
    mainWindow->showAbout();
    AboutWindow& about = *mainWindow->aboutWindow();
    ASSERT_EQ(gui::modal_window(), &about);
    settle(about);
    // Sized for the viewport of 1024 x 768, no larger than its largest size,
    // and centred when first shown.
    int x = 0, y = 0, w = 0, h = 0;
    AboutWindow::placement(1024, 768, about.maxW(), about.maxH(), x, y, w, h);
    EXPECT_EQ((std::vector<int>{about.x(), about.w(), about.h()}), (std::vector<int>{x, w, h}));
    mainWindow->draw();
    about.draw();
    const fltk_test::Frame f = fltk_test::readDrawnFrame(0, 0, screen.windowW, screen.windowH);

    gui::Memo& text = about.textView();
    EXPECT_GT(countPixels(f, text.x(), text.y(), text.w(), text.h(), isDark), 200) << "the information text";
    for (gui::Button* b : {&about.diagnosticsButton(), &about.updatesButton(), &about.closeButtonWidget()}) {
        EXPECT_TRUE(b->visible_r()) << b->label();
        EXPECT_GT(countPixels(f, b->x(), b->y(), b->w(), b->h(), isDark), 5) << b->label();
        EXPECT_GT(b->y(), text.y() + text.h()) << b->label() << " below the text";
    }
    EXPECT_LT(about.diagnosticsButton().x(), about.updatesButton().x());
    EXPECT_LT(about.updatesButton().x(), about.closeButtonWidget().x());
    // The picture at the top left, above the text.
    const int picture[4] = {about.x(), about.y(), text.x() + 120 - about.x(), text.y() - about.y()};
    EXPECT_GT(countPixels(f, picture[0], picture[1], picture[2], picture[3], isPictureBlue), 1000);
    EXPECT_GT(countPixels(f, picture[0], picture[1], picture[2], picture[3], isPictureOrange), 100);
    // The product's names right of it.
    EXPECT_GT(countPixels(f, text.x() + 120, about.y() + about.client_dy(), 300, text.y() - about.y() - about.client_dy(),
                          isDark),
              100);

    // The window's own close button ends it as "Закрыть" does.
    about.modalResult(2);
    EXPECT_EQ(mainWindow->aboutWindow(), nullptr);
    EXPECT_EQ(gui::modal_window(), nullptr);
}

// --- Help topics

// A tagged document: the mark, the item list with one text item.
std::string documentBytes(const std::string& text)
{
    const std::string record = std::string("\x01\x00", 2) + "\xCA" + char(2 + text.size()) + "\x01" +
                               char(text.size()) + text;
    return std::string("\x96\x00\x01\x00", 4) + "\xCA" + char(record.size()) + record;
}

std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries)
{
    adt::MemoryBuffer archive;
    {
        zip::ZipWriter zip(archive, true);
        for (const auto& [name, bytes] : entries) {
            zip.nextEntry(adt::LongString(name.c_str()), adt::DefaultCompression, adt::DateTime(-1.0));
            zip.Write(bytes.data(), unsigned(bytes.size()));
        }
        zip.finish();
    }
    return bytesOf(archive);
}

std::vector<std::string> topicsOf(const gui::DocumentBrowserTab& tab)
{
    std::vector<std::string> topics;
    for (const auto& document : tab.helpDocuments())
        topics.push_back(document.topic.c_str());
    return topics;
}

TEST_F(MainWindowMenus, HelpShowsTheContentsAndTheIndexOnceAndReusesTabAndCache)
{
    MainWindow::helpFolderPath = dir.path().c_str();
    const std::string contents = documentBytes("Содержание");
    const std::string archive = dir.write("schemes.vhelp", zipOf({{"table_of_contents.vurodoc", contents},
                                                                  {"search_index.vurodoc", "index"},
                                                                  {"page.vurodoc", documentBytes("page")}}));
    // A document that only bears the help tab's caption is not the help tab.
    adt::MemoryBuffer document;
    mainWindow->createDocumentTabContent(document, 0, "Справка", false);
    Fl_Widget* documentTab = mainWindow->activeTab();
    ASSERT_NE(dynamic_cast<gui::DocumentBrowserTab*>(documentTab), nullptr);
    EXPECT_EQ(mainWindow->findHelpTab(), nullptr);
    mainWindow->showHelp("schemes", "");
    gui::DocumentBrowserTab* tab = mainWindow->findHelpTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_NE(tab, documentTab) << "the help opened a tab of its own";
    EXPECT_STREQ(tab->caption().c_str(), "Справка");
    EXPECT_GE(mainWindow->tabs()->tab_index(tab), 0) << "the help tab is on the tab line";
    EXPECT_EQ(topicsOf(*tab), (std::vector<std::string>{"table_of_contents", "search_index"}));
    EXPECT_EQ(bytesOf(tab->helpDocuments()[0].content), contents);
    EXPECT_EQ(mainWindow->helpItems().Count(), 2);

    // The second request reads nothing from the disk.
    ASSERT_EQ(std::remove(archive.c_str()), 0);
    mainWindow->showHelp("schemes", "");
    EXPECT_EQ(mainWindow->findHelpTab(), tab);
    EXPECT_EQ(topicsOf(*tab),
              (std::vector<std::string>{"table_of_contents", "search_index", "table_of_contents", "search_index"}));
    EXPECT_EQ(gui::modal_window(), nullptr);
}

TEST_F(MainWindowMenus, AnEmptyFolderMeansTheFolderShownLast)
{
    MainWindow::helpFolderPath = dir.path().c_str();
    dir.write("dsl.vhelp", zipOf({{"link.vurodoc", documentBytes("link")}}));
    mainWindow->showHelp("", "link");
    EXPECT_EQ(mainWindow->findHelpTab(), nullptr) << "no folder shown yet";
    EXPECT_EQ(gui::modal_window(), nullptr);

    dir.write("dsl.vhelp", zipOf({{"link.vurodoc", documentBytes("link")},
                                  {"table_of_contents.vurodoc", documentBytes("toc")},
                                  {"search_index.vurodoc", "index"}}));
    mainWindow->showHelp("dsl", "");
    mainWindow->showHelp("", "link");
    ASSERT_NE(mainWindow->findHelpTab(), nullptr);
    EXPECT_EQ(topicsOf(*mainWindow->findHelpTab()),
              (std::vector<std::string>{"table_of_contents", "search_index", "link"}));
    EXPECT_STREQ(mainWindow->findHelpTab()->currentTopic().c_str(), "link");
}

TEST_F(MainWindowMenus, AMissingArchiveGivesOneWarningAndNoTab)
{
    MainWindow::helpFolderPath = dir.path().c_str();
    mainWindow->showHelp("davezadov", "");
    EXPECT_EQ(mainWindow->findHelpTab(), nullptr);
    gui::Window* box = gui::modal_window();
    ASSERT_NE(box, nullptr);
    adt::Array<gui::Window*> modals;
    box->getModals(modals);
    EXPECT_EQ(modals.count(), 1u);
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_TRUE(log.contains(adt::LogWarning, "davezadov.vhelp")) << log.text();
    EXPECT_EQ(mainWindow->helpItems().Count(), 0);
}

TEST_F(MainWindowMenus, ATopicThatIsNoDocumentIsNeitherShownNorCachedAndIsReadAgain)
{
    MainWindow::helpFolderPath = dir.path().c_str();
    dir.write("schemes.vhelp", zipOf({{"shape.vurodoc", "plain text, not a document"}}));
    mainWindow->showHelp("schemes", "shape");
    EXPECT_EQ(mainWindow->findHelpTab(), nullptr);
    EXPECT_EQ(mainWindow->helpItems().Count(), 0);
    EXPECT_EQ(gui::modal_window(), nullptr) << "no message for it";

    dir.write("schemes.vhelp", zipOf({{"shape.vurodoc", documentBytes("shape")}}));
    mainWindow->showHelp("schemes", "shape");
    ASSERT_NE(mainWindow->findHelpTab(), nullptr);
    EXPECT_EQ(topicsOf(*mainWindow->findHelpTab()), std::vector<std::string>{"shape"});
    EXPECT_EQ(mainWindow->helpItems().Count(), 1);
}

} // namespace
