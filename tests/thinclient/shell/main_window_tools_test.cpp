// The tool commands of the main window's menus: desktop links with their
// questions and messages, the mouse-wheel lines, the developer tabs and
// windows and the exchange wizard, on the screen window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "common/session_data.h"
#include "net_test_support.h"
#include "screen_window_test.h"
#include "support/temp_dir.h"
#include "client-v6/tools/exchange/exchange_wnd.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/core/configuration_storage.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/datamodel/datamodel_inspector_holder.h"
#include "thinclient/forms/form.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Box.H"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/jobs_monitor_tab.h"
#include "thinclient/gui/tabs/gui_node_tab_window.h"
#include "thinclient/main_window.h"
#include "thinclient/rq_inspector_tab.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/syswin/line_count_window.h"
#include "thinclient/syswin/navigator_services.h"

namespace {

class Screen : public gui_test::ScreenWindowTest {
public:
    Screen() : ScreenWindowTest(1024, 768, BuiltinFonts, "main-window-tools") {}
    void open() { SetUp(); }
    void close() { TearDown(); }
    void TestBody() override {}
};

// Keeps what is stored, by type and owner.
class RecordingStorage : public core::ConfigurationStorage {
public:
    struct Stored {
        int32_t type;
        double owner;
        std::string bytes;
    };
    void requestConfiguration(core::ConfigurationType, double, core::Configurable*) override {}
    void requestConfiguration(core::ConfigurationType, const adt::LongString&, core::Configurable*) override {}
    void storeConfiguration(core::ConfigurationType type, double nodeId, adt::MemoryBuffer&& content) override
    {
        stored.push_back({int32_t(type), nodeId,
                          std::string(reinterpret_cast<const char*>(content.Data()), content.Size())});
    }
    void storeConfiguration(core::ConfigurationType, const adt::LongString&, adt::MemoryBuffer&&) override {}
    void detach(core::Configurable*) override {}
    std::vector<Stored> stored;
};

// A top form whose data model can be inspected.
// A form whose data model inspector is counted, not shown.
class InspectableForm : public TopForm {
public:
    explicit InspectableForm(FormCache* cache) : TopForm(501, 0, cache) {}
    void showDatamodelInspector() override { ++inspections; }
    int inspections = 0;
};

class MainWindowTools : public net_test::ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        screen.open();
        if (HasFatalFailure())
            return;
        for (Env& e : env) {
            const char* v = std::getenv(e.name);
            e.had = v != nullptr;
            e.value = v ? v : "";
            unsetenv(e.name);
        }
        setenv("HOME", dir.path().c_str(), 1);
        core::commonConfigFolderPath = dir.file("config").c_str();
        ASSERT_EQ(::mkdir(dir.file("config").c_str(), 0755), 0);
        mainWindow = std::make_unique<MainWindow>();
    }
    void TearDown() override
    {
        while (gui::Window* w = gui::modal_window())
            w->modalResult(gui::ModalResult::Cancel);
        // Boxes that closed go before the window they were shown in.
        Fl::do_widget_deletion();
        mainWindow.reset();
        runTimers();
        for (const Env& e : env) {
            if (e.had)
                setenv(e.name, e.value.c_str(), 1);
            else
                unsetenv(e.name);
        }
        core::commonConfigFolderPath = adt::LongString();
        ConnectionFixture::TearDown();
        screen.close();
    }

    void runTimers()
    {
        for (int i = 0; i < 2; ++i) {
            core::frameTick += 1;
            GuiMainLoopProcessTimers();
        }
    }

    // The item of the main menu (or of its integration submenu) by caption.
    static void chooseMainMenuItem(const std::string& caption)
    {
        adt::Array<gui::MenuItem> items;
        mainWindow->getMainMenuItems(items);
        for (const gui::MenuItem& item : items) {
            const gui::MenuItem* found = nullptr;
            if (caption == item.caption)
                found = &item;
            for (const gui::MenuItem* sub = item.submenu; sub && !sub->is_end(); ++sub)
                if (caption == sub->caption)
                    found = sub;
            if (found) {
                ASSERT_NE(found->callback, nullptr) << caption;
                core::Signal signal;
                found->callback(signal);
                return;
            }
        }
        FAIL() << "no item " << caption;
    }

    // The item of the requests menu, shown with Shift held, by caption.
    static void chooseRequestsItem(const std::string& caption)
    {
        Fl::e_state = FL_SHIFT;
        mainWindow->popupRequestsMenu(900, 740, 60, 20);
        Fl::e_state = 0;
        for (const gui::MenuItem* item = mainWindow->requestsMenu().items(); !item->is_end(); ++item)
            if (caption == item->caption) {
                ASSERT_NE(item->callback, nullptr) << caption;
                core::Signal signal;
                item->callback(signal);
                return;
            }
        FAIL() << "no item " << caption;
    }

    static std::vector<std::string> requestsCaptions()
    {
        mainWindow->popupRequestsMenu(900, 740, 60, 20);
        std::vector<std::string> captions;
        for (const gui::MenuItem* item = mainWindow->requestsMenu().items(); !item->is_end(); ++item)
            captions.push_back(item->caption);
        return captions;
    }

    static gui::ConfirmDialog* modalBox()
    {
        return dynamic_cast<gui::ConfirmDialog*>(gui::modal_window());
    }

    std::string home(const std::string& name) const { return dir.file(name); }
    static bool exists(const std::string& path)
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    }

    int countTabs(double tabId) const
    {
        int n = 0;
        for (size_t i = 0; i < mainWindow->formCache().count(); ++i)
            if (mainWindow->formCache().at(i)->checkTabId(tabId))
                ++n;
        return n;
    }

    struct Env {
        const char* name;
        bool had = false;
        std::string value;
    };
    Env env[4] = {{"HOME", false, {}}, {"XDG_CONFIG_HOME", false, {}}, {"XDG_DATA_HOME", false, {}},
                  {"XDG_CACHE_HOME", false, {}}};
    Screen screen;
    vuro_test::TempDir dir;
};

// --- Desktop integration

TEST_F(MainWindowTools, ALinkIsWrittenAtOnceOrAfterTheQuestionAndTheOutcomeIsShown)
{
    struct Place {
        const char* item;
        std::string folder;
        const char* question;
        const char* written;
    } const places[] = {
        {"Добавить на рабочий стол", home("Desktop/"), "Ярлык на рабочем столе уже существует.\nЧто сделать?",
         "Создание ярлыка приложения на рабочем столе успешно"},
        {"Добавить в Start Menu", home(".local/share/applications/"), "Ярлык в Start Menu уже существует.\nЧто сделать?",
         "Создание ярлыка приложения в Start Menu успешно"},
    };
    ASSERT_EQ(::mkdir(home("Desktop").c_str(), 0755), 0);
    for (const Place& p : places) {
        SCOPED_TRACE(p.item);
        const std::string plain = p.folder + "vuro-client.desktop";

        // No link yet: written at once, then the information box.
        chooseMainMenuItem(p.item);
        EXPECT_TRUE(exists(plain));
        gui::ConfirmDialog* box = modalBox();
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->title().c_str(), "Уведомление");
        EXPECT_STREQ(box->text.c_str(), p.written);
        EXPECT_EQ(box->icon.type, core::Information);
        box->okButton.do_callback();
        EXPECT_EQ(gui::modal_window(), nullptr);

        // A link there: the question; its first button adds a numbered link.
        chooseMainMenuItem(p.item);
        gui::ConfirmDialog* question = modalBox();
        ASSERT_NE(question, nullptr);
        EXPECT_STREQ(question->title().c_str(), "Подтверждение");
        EXPECT_STREQ(question->text.c_str(), p.question);
        EXPECT_STREQ(question->okButton.label(), "Создать новый ярлык");
        EXPECT_STREQ(question->noButton.label(), "Перезаписать существующий");
        EXPECT_EQ(question->icon.type, core::Question);
        question->okButton.do_callback();
        EXPECT_TRUE(exists(p.folder + "vuro-client (1).desktop"));
        ASSERT_NE(modalBox(), nullptr);
        EXPECT_STREQ(modalBox()->text.c_str(), p.written);
        modalBox()->okButton.do_callback();

        // The second button writes over the plain link; no new file.
        ::truncate(plain.c_str(), 0);
        chooseMainMenuItem(p.item);
        ASSERT_NE(modalBox(), nullptr);
        modalBox()->noButton.do_callback();
        EXPECT_GT(vuro_test::TempDir::read(plain).size(), 0u);
        EXPECT_FALSE(exists(p.folder + "vuro-client (2).desktop"));
        ASSERT_NE(modalBox(), nullptr);
        EXPECT_STREQ(modalBox()->text.c_str(), p.written);
        modalBox()->okButton.do_callback();

        // Closing the question otherwise writes nothing and shows nothing.
        ::truncate(plain.c_str(), 0);
        chooseMainMenuItem(p.item);
        ASSERT_NE(modalBox(), nullptr);
        modalBox()->modalResult(gui::ModalResult::Cancel);
        EXPECT_EQ(gui::modal_window(), nullptr);
        EXPECT_EQ(vuro_test::TempDir::read(plain), "");
        EXPECT_FALSE(exists(p.folder + "vuro-client (2).desktop"));
    }
    runTimers();
}

TEST_F(MainWindowTools, ALinkThatCannotBeWrittenIsLoggedAndShownAsAWarning)
{
    // No desktop folder; a file where the data folder would be made.
    dir.write(".local", "not a folder");
    struct Case {
        const char* item;
        const char* text;
        const char* line;
    } const cases[] = {
        {"Добавить на рабочий стол", "Не удалось создать ярлык приложения на рабочем столе",
         "Не удалось создать ярлык приложения на рабочем столе: -8"},
        {"Добавить в Start Menu", "Не удалось создать ярлык приложения в Start Menu",
         "Не удалось создать ярлык приложения в Start Menu: -32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        log.clear();
        chooseMainMenuItem(c.item);
        EXPECT_TRUE(log.contains(adt::LogWarning, c.line)) << log.text();
        gui::ConfirmDialog* box = modalBox();
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->title().c_str(), "Внимание");
        EXPECT_STREQ(box->text.c_str(), c.text);
        EXPECT_EQ(box->icon.type, core::Warning);
        box->okButton.do_callback();
    }
    runTimers();
}

// --- Mouse-wheel lines

TEST_F(MainWindowTools, TheWheelLinesAreKeptForTheUserOnlyWhenSavedAndChanged)
{
    auto* storage = new RecordingStorage;
    core::globalConfigurationStorage.reset(storage);
    currentConnectedUserID = 77;
    theme::scrollLineCountScrolledByMouseWheel = 3;
    const std::string launchFile = dir.file("config/launch/default");
    struct Case {
        const char* name;
        const char* text;
        int result;
        bool console;
        int lines;
        size_t stores;
    } const cases[] = {
        {"saved", "5", 1, false, 5, 1},
        {"the same again", "5", 1, false, 5, 1},
        {"closed", "9", 2, false, 5, 1},
        {"nothing entered counts as one", "", 1, false, 1, 2},
        {"the console keeps it only in its file", "4", 1, true, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::agentManagerConsoleMode = c.console;
        chooseMainMenuItem("Изменить количество строк прокручиваемое колёсиком мыши");
        auto* dialog = dynamic_cast<gui::LineCountScrollByMouseWheelSettingWindow*>(gui::modal_window());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog, mainWindow->lineCountDialog());
        dialog->panel.input.input.value(c.text);
        if (c.result == 1)
            dialog->panel.saveButton.do_callback();
        else
            dialog->modalResult(c.result);
        EXPECT_EQ(mainWindow->lineCountDialog(), nullptr);
        EXPECT_EQ(gui::modal_window(), nullptr);
        EXPECT_EQ(theme::scrollLineCountScrolledByMouseWheel, c.lines);
        EXPECT_EQ(storage->stored.size(), c.stores);
        // One line is the built-in count: the file then leaves it out.
        const char launchBytes[] = {0x03, 0x04, char(c.lines), 0, 0, 0};
        EXPECT_EQ(vuro_test::TempDir::read(launchFile), c.lines > 1 ? std::string(launchBytes, 6) : "");
    }
    ASSERT_EQ(storage->stored.size(), 2u);
    EXPECT_EQ(storage->stored[0].type, 109);
    EXPECT_EQ(storage->stored[0].owner, 77);
    EXPECT_EQ(storage->stored[0].bytes, std::string("\x01\x04\x05\x00\x00\x00", 6));
    EXPECT_EQ(storage->stored[1].bytes, std::string("\x01\x04\x01\x00\x00\x00", 6));
    core::agentManagerConsoleMode = false;
}

// --- Developer tabs and windows

TEST_F(MainWindowTools, EveryInspectorOpensItsOwnTabAndTheJobsMonitorOnlyOnce)
{
    core::userUiSettings.userInterface = 1;
    gui::ChromeTabs& tabs = *mainWindow->tabs();
    chooseRequestsItem("Инспектор запросов");
    chooseRequestsItem("Инспектор запросов");
    ASSERT_EQ(countTabs(core::RqInspectorTab::TabId), 2);
    for (size_t i = 0; i < mainWindow->formCache().count(); ++i) {
        TopForm* tab = mainWindow->formCache().at(i);
        EXPECT_STREQ(tabs.get_title(tab).c_str(), "Инспектор запросов");
        EXPECT_EQ(tabs.button_of(tab)->get_icon(), 281);
    }
    Fl_Widget* secondInspector = mainWindow->formCache().at(1);
    EXPECT_EQ(tabs.active_tab(), secondInspector);

    chooseRequestsItem("Мониторинг назначенных заданий");
    ASSERT_EQ(countTabs(gui::JobsMonitorTab::TabId), 1);
    TopForm* jobs = mainWindow->formCache().at(2);
    EXPECT_STREQ(tabs.get_title(jobs).c_str(), "Мониторинг назначенных заданий");
    EXPECT_EQ(tabs.button_of(jobs)->get_icon(), 3561);
    EXPECT_EQ(tabs.active_tab(), jobs);
    mainWindow->showTab(secondInspector);
    chooseRequestsItem("Мониторинг назначенных заданий");
    EXPECT_EQ(countTabs(gui::JobsMonitorTab::TabId), 1);
    EXPECT_EQ(tabs.active_tab(), jobs);

    // A tab's close button ends that tab alone.
    MainWindow::callbackCloseForm(nullptr, secondInspector);
    runTimers();
    EXPECT_EQ(countTabs(core::RqInspectorTab::TabId), 1);
    EXPECT_EQ(tabs.tab_index(secondInspector), -1);
}

// The navigator's own commands reach the same tabs and windows as the menus.
TEST_F(MainWindowTools, TheNavigatorOpensTheJobsMonitorAndTheImportOfTheMainWindow)
{
    loggedIn();
    installMainWindowTables(true);
    gui::mainWindow_monitorJobs();
    gui::mainWindow_monitorJobs();
    ASSERT_EQ(countTabs(gui::JobsMonitorTab::TabId), 1);
    EXPECT_EQ(mainWindow->tabs()->active_tab(), mainWindow->formCache().at(0));

    gui::mainWindow_importZir();
    ASSERT_TRUE(pump([&] {
        runTimers();
        return mainWindow->exchangeWnd() != nullptr;
    })) << log.text();
    EXPECT_EQ(mainWindow->exchangeWnd()->exchangeMode(), exchange::emImport);
    EXPECT_EQ(log.text().find("No main window"), std::string::npos) << log.text();
}

TEST_F(MainWindowTools, TheDataModelInspectorIsForAnAdministratorOnATabWithADataModel)
{
    auto* form = new InspectableForm(&mainWindow->formCache());
    mainWindow->tabs()->add_tab(form, "form", MainWindow::callbackCloseForm, 0);
    // A page without a data model: a plain cached tab.
    auto* other = new gui::NodeTabWindow(&mainWindow->tabCache(), "other", 0);
    mainWindow->tabs()->add_tab(other, "other", MainWindow::callbackCloseTab, 0);
    const std::vector<std::string> user = {"Сохранение rql/sql", "Сохранение rql", "Очистить историю rql"};
    std::vector<std::string> admin = user;
    admin.insert(admin.begin(), "Инспектор запросов");
    std::vector<std::string> adminOnModel = admin;
    adminOnModel.push_back("Инспектор модели данных");
    struct Case {
        const char* name;
        int32_t userInterface;
        bool onForm;
        std::vector<std::string> captions;
        int inspections;
    } const cases[] = {
        {"administrator elsewhere", 1, false, admin, 0},
        {"administrator on the form", 1, true, adminOnModel, 1},
        {"user on the form", 0, true, user, 1},
    };
    Fl::e_state = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::userUiSettings.userInterface = c.userInterface;
        mainWindow->showTab(c.onForm ? static_cast<Fl_Widget*>(form) : static_cast<Fl_Widget*>(other));
        EXPECT_EQ(requestsCaptions(), c.captions);
        core::Signal signal;
        MainWindow::showDatamodelInspector(signal);
        EXPECT_EQ(form->inspections, c.inspections);
        // Ctrl+F12 on the window does the same for an administrator.
        const int before = form->inspections;
        Fl::e_state = FL_CTRL;
        Fl::e_keysym = FL_F + 12;
        mainWindow->handle(FL_KEYDOWN);
        Fl::e_state = 0;
        EXPECT_EQ(form->inspections - before, c.userInterface == 1 && c.onForm ? 1 : 0);
        form->inspections = before;
    }
}

TEST_F(MainWindowTools, TheFontMonitorIsMadeAnewAndTheDiagnosticsGoToTheLog)
{
    chooseRequestsItem("Состояние шрифтов");
    gui::Window* first = mainWindow->fontMonitor();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->title().c_str(), "Состояние шрифтов");
    EXPECT_EQ(gui::modal_window(), first);
    first->modalResult(gui::ModalResult::Cancel);
    chooseRequestsItem("Состояние шрифтов");
    ASSERT_NE(mainWindow->fontMonitor(), nullptr);
    EXPECT_EQ(gui::modal_window(), mainWindow->fontMonitor());
    mainWindow->fontMonitor()->modalResult(gui::ModalResult::Cancel);

    log.clear();
    chooseRequestsItem("Диагностика модели данных");
    EXPECT_TRUE(log.contains(adt::LogInfo, "Datamodels diagnostics")) << log.text();
}

// --- Exchange packages

TEST_F(MainWindowTools, TheExchangeWizardWaitsForItsNodeAndShowsHalfASecondLater)
{
    loggedIn();
    struct Case {
        const char* name;
        void (*command)(core::Signal&);
        exchange::ExchangeMode mode;
        bool flag;
        int height;
    } const cases[] = {
        {"export of the whole tree", MainWindow::exportVexWhole, exchange::emExport, true, 420},
        {"export without a tree", MainWindow::exportVex, exchange::emExport, false, 420},
        {"import", MainWindow::importVex, exchange::emImport, true, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Signal signal;
        c.command(signal);
        ASSERT_TRUE(pump([&] {
            runTimers();
            return mainWindow->exchangeWnd() != nullptr;
        })) << log.text();
        gui::ExchangeWnd* wizard = mainWindow->exchangeWnd();
        EXPECT_EQ(wizard->exchangeMode(), c.mode);
        EXPECT_EQ(wizard->flag(), c.flag);
        ASSERT_EQ(wizard->nodesInfo().count(), 1u);
        EXPECT_EQ(wizard->nodesInfo()[0].id, 0);
        EXPECT_EQ(wizard->minWidth(), 400);
        EXPECT_EQ(wizard->minHeight(), c.height);
        EXPECT_EQ(gui::modal_window(), nullptr) << "shown only after half a second";
        ASSERT_TRUE(pump([&] {
            runTimers();
            return gui::modal_window() != nullptr;
        }));
        EXPECT_EQ(gui::modal_window(), wizard);
        wizard->modalResult(gui::ModalResult::Cancel);
    }

    // A new command replaces the wizard whose half second has not passed.
    core::Signal signal;
    MainWindow::exportVexWhole(signal);
    MainWindow::importVex(signal);
    ASSERT_NE(mainWindow->exchangeWnd(), nullptr);
    EXPECT_EQ(mainWindow->exchangeWnd()->exchangeMode(), exchange::emImport);
    ASSERT_TRUE(pump([&] {
        runTimers();
        return gui::modal_window() != nullptr;
    }));
    EXPECT_EQ(gui::modal_window(), mainWindow->exchangeWnd());
    runTimers();
    EXPECT_EQ(gui::modal_window(), mainWindow->exchangeWnd()) << "shown once";
}

} // namespace
