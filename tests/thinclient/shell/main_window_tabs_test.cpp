// The main window's tab line against the test application server: the tree
// tab titled with the database after login, nodes opened by id and by
// activation link in tabs that are found again instead of opened twice, the
// close protocol of top forms (commit, rollback, refusal, failures), and the
// caches of document, scheme, library and designer tabs across close and
// restore.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "client-v6/dk/datamodel_inspector_window.h"
#include "client-v6/dk/designer_tabs.h"
#include "client-v6/dk/tab_stub_info.h"
#include "common/session_data.h"
#include "main_window_server_test.h"
#include "thinclient/core/component_configurations.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/modal_action.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/forms/form.h"
#include "thinclient/forms/form_dialog.h"
#include "thinclient/forms/form_tab.h"
#include "thinclient/datamodel/transaction_process.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Box.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/main_window_services.h"
#include "thinclient/gui/widgets/gui_drop_files.h"
#include "adt/adt_exception.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/gui/tabs/chrome_tabs_services.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/main_window.h"
#include "thinclient/navigator_panel_services.h"
#include "thinclient/schemes/scheme_editor_tab.h"
#include "thinclient/schemes/scheme_tab.h"
#include "thinclient/syswin/debug_form.h"
#include "thinclient/syswin/mtd_tree.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/tools/object_launcher_task.h"

namespace {

std::vector<std::string> shownErrors;

void recordError(const char* text, const char* detail, bool)
{
    shownErrors.push_back(std::string(text ? text : "") + "|" + (detail ? detail : ""));
}

const core::DialogServices recordingDialogs{.errorDialog = recordError};

constexpr double FormNode = 101;
constexpr double OtherFormNode = 302;
constexpr double DocumentNode = 106;
constexpr double SchemeNode = 107;
constexpr double LibraryNode = 108;

class MainWindowTabsTest : public shell_test::MainWindowServerTest {
protected:
    MainWindowTabsTest() : MainWindowServerTest("main-window-tabs", &recordingDialogs) {}

    void SetUp() override
    {
        shownErrors.clear();
        MainWindowServerTest::SetUp();
    }

    int requests(int code, double node)
    {
        return net_test::countLines(net_test::receiveLog(*server),
                                    " code=" + std::to_string(code) + " node=" + std::to_string(static_cast<long long>(node)) + " ");
    }
    gui::ChromeTabs& tabs() { return *mainWindow->tabs(); }
    std::string title(Fl_Widget* page) { return tabs().get_title(page).c_str(); }

    TopForm* openForm(double node)
    {
        const size_t before = mainWindow->formCache().count();
        mainWindow->executeNode(node, 0);
        EXPECT_TRUE(steps([&] { return mainWindow->formCache().count() > before; })) << log.text();
        return mainWindow->formCache().count() > before ? mainWindow->formCache().at(before) : nullptr;
    }
    gui::TabWindow* openCached(double node, int mode = 0)
    {
        const size_t before = mainWindow->tabCache().count();
        mainWindow->executeNode(node, mode);
        EXPECT_TRUE(steps([&] { return mainWindow->tabCache().count() > before; })) << log.text();
        return dynamic_cast<gui::TabWindow*>(mainWindow->tabCache().get(node));
    }
};

TEST_F(MainWindowTabsTest, AfterLoginTheTreeTabIsTheOnlyTabTitledWithTheDatabase)
{
    ASSERT_EQ(tabs().page_count(), 1);
    Fl_Widget* tree = mainWindow->navigator();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tabs().visible());
    EXPECT_EQ(mainWindow->activeTab(), tree);
    EXPECT_EQ(title(tree), "demo");
    EXPECT_TRUE(tabs().button_of(tree)->tree_tab);
    EXPECT_FALSE(tabs().button_of(tree)->is_close_button()) << "the tree tab has no close button";

    step();
    EXPECT_EQ(tabs().page_count(), 1) << "the first tabs open once";
}

TEST_F(MainWindowTabsTest, AFormOpensInATabAndOpeningItAgainActivatesThatTab)
{
    TopForm* form = openForm(FormNode);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(steps([&] { return tabs().tab_index(form) >= 0; }));
    EXPECT_EQ(mainWindow->activeTab(), form);
    EXPECT_EQ(title(form), "Клиенты") << "the title of the form's description";
    EXPECT_EQ(form->nodeId(), FormNode);
    EXPECT_EQ(form->holderNodeId(), 0);
    EXPECT_EQ(requests(1, FormNode), 1);
    EXPECT_EQ(requests(575, FormNode), 1);

    mainWindow->showTab(mainWindow->navigator());
    mainWindow->executeNode(FormNode, 0);
    EXPECT_EQ(mainWindow->activeTab(), form) << "reused at once";
    idleFrames();
    EXPECT_EQ(mainWindow->formCache().count(), 1u);
    EXPECT_EQ(tabs().page_count(), 2);
    EXPECT_EQ(requests(1, FormNode), 1) << "nothing asked of the server again";

    mainWindow->executeNode(0, 0);
    EXPECT_EQ(mainWindow->activeTab(), form) << "node 0 opens nothing";

    // The tab line's "duplicate" opens the form once more with its parameters.
    EXPECT_TRUE(gui::chromeTabsServices().isTopForm(form));
    EXPECT_EQ(gui::chromeTabsServices().pageNodeId(form), FormNode);
    gui::chromeTabsServices().cloneForm(form);
    ASSERT_TRUE(steps([&] { return mainWindow->formCache().count() == 2; })) << log.text();
    EXPECT_EQ(requests(1, FormNode), 2);
    EXPECT_EQ(mainWindow->activeTab(), mainWindow->formCache().at(1));
}

TEST_F(MainWindowTabsTest, ShowNodeActivatesTheTreeAndSelectsTheNode)
{
    TopForm* form = openForm(FormNode);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(mainWindow->activeTab(), form);
    mainWindow->showNode(FormNode);
    EXPECT_EQ(mainWindow->activeTab(), mainWindow->navigator());
    auto* tree = static_cast<gui::MtdTreeGroup*>(mainWindow->navigator())->tree();
    ASSERT_TRUE(steps([&] {
        tree->relayout();
        tree->layout();
        core::MetadataNode* n = tree->getCurrentNode();
        return n && n->id == FormNode;
    })) << log.text();
}

TEST_F(MainWindowTabsTest, AnActivationLinkOpensAFormAndReusesItWithItsActivationEvent)
{
    NodeActivation link;
    link.nodeId = FormNode;
    link.windowKey.Assign("clients");
    link.activateFunction.Assign("onLink");
    link.params.pushBack({adt::LongString("inn"), adt::LongString("7701")});
    mainWindow->activateNodeByUrl(std::move(link));
    EXPECT_EQ(link.nodeId, 0) << "the request was taken over";
    EXPECT_EQ(link.params.count(), 0u);
    ASSERT_TRUE(steps([&] { return mainWindow->formCache().count() == 1; })) << log.text();
    TopForm* form = mainWindow->formCache().at(0);
    EXPECT_STREQ(form->windowKey().c_str(), "clients");
    EXPECT_STREQ(form->params().activateFunction.c_str(), "onLink");
    ASSERT_EQ(form->params().params.count(), 1u);
    EXPECT_STREQ(form->params().params[0].second.c_str(), "7701");
    ASSERT_TRUE(steps([&] {
        return net_test::countLines(net_test::receiveLog(*server), "audit-open") == 1;
    }));
    EXPECT_TRUE(net_test::logHas(net_test::receiveLog(*server), "node=101 class=4"))
        << "an activation is audited with its own class";

    // The open form with an activation event gets the next link itself.
    form->activationEvent = true;
    mainWindow->showTab(mainWindow->navigator());
    NodeActivation again;
    again.nodeId = FormNode;
    again.windowKey.Assign("clients");
    again.activateFunction.Assign("onLinkAgain");
    mainWindow->activateNodeByUrl(std::move(again));
    EXPECT_EQ(mainWindow->activeTab(), form);
    EXPECT_EQ(form->activationEvents, 1);
    EXPECT_STREQ(form->lastActivationFunction.c_str(), "onLinkAgain");
    ASSERT_TRUE(steps([&] {
        return net_test::countLines(net_test::receiveLog(*server), "audit-open") == 2;
    }));
    EXPECT_EQ(requests(1, FormNode), 1) << "no launch for the reused form";

    // Another window key, or a new instance, launches another form.
    NodeActivation otherKey;
    otherKey.nodeId = FormNode;
    otherKey.windowKey.Assign("suppliers");
    mainWindow->activateNodeByUrl(std::move(otherKey));
    NodeActivation fresh;
    fresh.nodeId = FormNode;
    fresh.newInstance = true;
    fresh.windowKey.Assign("clients");
    mainWindow->activateNodeByUrl(std::move(fresh));
    ASSERT_TRUE(steps([&] { return mainWindow->formCache().count() == 3; })) << log.text();
    EXPECT_EQ(form->activationEvents, 1);
    EXPECT_EQ(requests(1, FormNode), 3);
}

TEST_F(MainWindowTabsTest, ClientActivationFindsFormsByWindowKey)
{
    mainWindow->executeClientActivateNode(FormNode, false, "orders");
    ASSERT_TRUE(steps([&] { return mainWindow->formCache().count() == 1; })) << log.text();
    TopForm* form = mainWindow->formCache().at(0);
    ASSERT_TRUE(steps([&] { return tabs().tab_index(form) >= 0; }));
    EXPECT_TRUE(form->params().useBuiltinParams);
    EXPECT_EQ(mainWindow->formWithWindowKey("orders", 0), form);
    EXPECT_EQ(mainWindow->formWithWindowKey("", 0), nullptr);

    mainWindow->showTab(mainWindow->navigator());
    mainWindow->executeClientActivateNode(OtherFormNode, false, "orders");
    EXPECT_EQ(mainWindow->activeTab(), form) << "the key finds the open form, whatever its node";
    idleFrames();
    EXPECT_EQ(mainWindow->formCache().count(), 1u);
    EXPECT_EQ(requests(1, OtherFormNode), 0);
}

// How a form answers its close question, and how the close ends.
struct CloseCase {
    const char* name;
    int32_t answer;
    int32_t undecided;
    const char* transactionError;
    bool closes;
    const char* shownError;
};

const CloseCase CloseCases[] = {
    {"commit", forms::Form::CloseKeepChanges, 0, "", true, ""},
    {"agreeLater", forms::Form::CloseKeepChanges, 3, "", true, ""},
    {"rollback", forms::Form::CloseDiscardChanges, 0, "", true, ""},
    {"refused", forms::Form::CloseRefused, 0, "", false, ""},
    {"refusedByScript", forms::Form::CloseRefusedByScript, 0, "", false, ""},
    {"commitFails", forms::Form::CloseKeepChanges, 0, "Нарушена уникальность", false, "Нарушена уникальность|"},
    {"rollbackFails", forms::Form::CloseDiscardChanges, 0, "Соединение потеряно", false, "Соединение потеряно|"},
};

TEST_F(MainWindowTabsTest, ClosingATopFormAsksItAndFinishesItsTransaction)
{
    for (const CloseCase& c : CloseCases) {
        SCOPED_TRACE(c.name);
        shownErrors.clear();
        TopForm* form = openForm(FormNode);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(steps([&] { return tabs().tab_index(form) >= 0; }));
        forms::Form& f = *form->form();
        f.closeAnswer = c.answer;
        f.undecidedCloseQueries = c.undecided;
        f.transactionError.Assign(c.transactionError);
        f.transactionRunningPolls = 2;

        MainWindow::callbackCloseForm(nullptr, form);
        steps([&] { return mainWindow->formCache().count() == 0; }, 40);
        if (c.closes) {
            EXPECT_EQ(mainWindow->formCache().count(), 0u);
            EXPECT_EQ(tabs().page_count(), 1) << "the form's tab went with it";
            EXPECT_TRUE(shownErrors.empty());
            continue;
        }
        ASSERT_EQ(mainWindow->formCache().count(), 1u) << "the form stays open";
        EXPECT_EQ(tabs().tab_index(form), 1);
        EXPECT_EQ(f.closeQueries, c.undecided + 1);
        if (*c.shownError) {
            EXPECT_EQ(shownErrors, std::vector<std::string>{c.shownError});
            EXPECT_EQ(form->closeState(), TopForm::CloseByTab) << "a new close starts over";
            // Once the transaction goes through, the next close ends it.
            f.transactionError.Clear();
            MainWindow::callbackCloseForm(nullptr, form);
        } else {
            EXPECT_TRUE(shownErrors.empty());
            EXPECT_EQ(form->closeState(), TopForm::CloseIdle);
            f.closeAnswer = forms::Form::CloseKeepChanges;
            MainWindow::callbackCloseForm(nullptr, form);
        }
        EXPECT_TRUE(steps([&] { return mainWindow->formCache().count() == 0; }, 40));
    }
}

TEST_F(MainWindowTabsTest, ARefusalWhileTheApplicationClosesHoldsUntilTheNextQuery)
{
    TopForm* form = openForm(FormNode);
    ASSERT_NE(form, nullptr);
    form->form()->closeAnswer = forms::Form::CloseRefused;
    form->waitCloseQuery();
    EXPECT_EQ(form->closeState(), TopForm::CloseRefused);
    EXPECT_FALSE(form->isTabClosing());
    form->waitCloseQuery();
    EXPECT_EQ(form->closeState(), TopForm::CloseIdle);
    EXPECT_EQ(form->form()->closeQueries, 1) << "the second query only resets the refusal";
}

TEST_F(MainWindowTabsTest, AFormWaitingToBeDestroyedStaysWhileItsEventsRun)
{
    TopForm* form = openForm(FormNode);
    ASSERT_NE(form, nullptr);
    form->form()->eventExecutorBusy = true;
    form->waitDestroy();
    idleFrames();
    ASSERT_EQ(mainWindow->formCache().count(), 1u);
    form->form()->eventExecutorBusy = false;
    EXPECT_TRUE(steps([&] { return mainWindow->formCache().count() == 0; }, 40));
    EXPECT_EQ(tabs().page_count(), 1);
}

TEST_F(MainWindowTabsTest, DocumentSchemeAndLibraryTabsAreFoundAgainUntilClosed)
{
    struct Kind {
        double node;
        const char* title;
        int icon;
    };
    for (const Kind& k : {Kind{DocumentNode, "Инструкция", 31}, Kind{SchemeNode, "Схема склада", 26},
                          Kind{LibraryNode, "Примитивы", 4100}}) {
        SCOPED_TRACE(k.title);
        gui::TabWindow* tab = openCached(k.node);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(mainWindow->activeTab(), tab);
        EXPECT_EQ(title(tab), k.title);
        EXPECT_EQ(tabs().button_of(tab)->icon, k.icon);

        mainWindow->showTab(mainWindow->navigator());
        mainWindow->executeNode(k.node, 0);
        EXPECT_EQ(mainWindow->activeTab(), tab);
        EXPECT_TRUE(mainWindow->activateRuntimeTab(k.node, 0, 0));
        idleFrames();
        EXPECT_EQ(requests(1, k.node), 1);

        const int pages = tabs().page_count();
        MainWindow::callbackCloseTab(nullptr, tab);
        ASSERT_TRUE(steps([&] { return mainWindow->tabCache().get(k.node) == nullptr; }, 40));
        EXPECT_EQ(tabs().page_count(), pages - 1);
        EXPECT_FALSE(mainWindow->activateRuntimeTab(k.node, 0, 0));

        gui::TabWindow* reopened = openCached(k.node);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(requests(1, k.node), 2) << "a closed tab is opened anew";
        EXPECT_EQ(mainWindow->activeTab(), reopened);
    }
}

TEST_F(MainWindowTabsTest, ASchemeOpenAsViewerIsActivatedWhenAnEditorIsAsked)
{
    gui::TabWindow* viewer = openCached(SchemeNode);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(mainWindow->findSchemeTab(SchemeNode, false));
    EXPECT_FALSE(mainWindow->findSchemeTab(SchemeNode, true));
    mainWindow->showTab(mainWindow->navigator());
    mainWindow->createSchemeTab(SchemeNode, schemes::SchemeControlProps(), "Схема склада", 26, true, true, 0);
    EXPECT_EQ(mainWindow->activeTab(), viewer);
    EXPECT_FALSE(mainWindow->findSchemeTab(SchemeNode, true));
}

TEST_F(MainWindowTabsTest, ASubTabTakesThePlaceOfItsTabAndPopsBackToIt)
{
    gui::TabWindow* document = openCached(DocumentNode);
    ASSERT_NE(document, nullptr);
    const int place = tabs().tab_index(document);
    mainWindow->createSchemeSubTab(SchemeNode, schemes::SchemeControlProps(), "Схема склада", 26, false, false, 0,
                                   document);
    auto* scheme = dynamic_cast<gui::TabWindow*>(mainWindow->tabCache().get(SchemeNode));
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(tabs().tab_index(scheme), place);
    EXPECT_EQ(tabs().tab_index(document), -1);
    EXPECT_EQ(mainWindow->activeTab(), scheme);
    EXPECT_TRUE(mainWindow->canPopTab(scheme));
    EXPECT_FALSE(mainWindow->canPopTab(document));

    mainWindow->popTab(scheme);
    EXPECT_EQ(tabs().tab_index(document), place);
    EXPECT_EQ(mainWindow->activeTab(), document);
    EXPECT_EQ(mainWindow->tabCache().get(DocumentNode), document) << "the restored tab is found again";
    delete scheme;
    EXPECT_EQ(mainWindow->tabCache().get(SchemeNode), nullptr);
}

TEST_F(MainWindowTabsTest, TheLastSchemeEditorToCloseWritesTheSharedEditorSettings)
{
    mainWindow->createSchemeTab(1, schemes::SchemeControlProps(), "A", 26, true, true, 0);
    mainWindow->createSchemeTab(2, schemes::SchemeControlProps(), "B", 26, true, true, 0);
    const int flushes = schemes::GlobalConfigurator::instance().flushes;
    delete mainWindow->tabCache().get(1);
    EXPECT_EQ(schemes::GlobalConfigurator::instance().flushes, flushes);
    delete mainWindow->tabCache().get(2);
    EXPECT_EQ(schemes::GlobalConfigurator::instance().flushes, flushes + 1);
}

TEST_F(MainWindowTabsTest, ADesignerReplacesItsStubTabInPlace)
{
    dk::TabStubInfo info;
    info.nodeId = 500;
    info.caption.Assign("Заглушка");
    auto* stub = new dk::DesignerStubTab(info, 7);
    mainWindow->designerTabCache().add(stub);
    tabs().add_tab(stub, "Заглушка", MainWindow::callbackCloseDesignerTab, 7);
    const int place = tabs().tab_index(stub);
    EXPECT_FALSE(mainWindow->activateDesignerTab(500)) << "a stub is not the designer";

    mainWindow->closeDesignerStubTab(500);
    idleFrames();
    EXPECT_EQ(tabs().tab_index(stub), place) << "only the active stub closes";

    auto* designer = new dk::GenericDesigner(500, "Конструктор", 9);
    mainWindow->createDesignerTab(designer);
    EXPECT_EQ(tabs().tab_index(designer), place);
    EXPECT_EQ(title(designer), "Конструктор");
    EXPECT_EQ(mainWindow->designerTabCache().get(500), designer);
    EXPECT_EQ(mainWindow->activeTab(), designer);

    // Only the same tab twice is refused: a second designer of the node gets
    // a page of its own, and the node still finds the first one.
    EXPECT_THROW(mainWindow->designerTabCache().add(designer), adt::Exception);
    auto* second = new dk::GenericDesigner(500, "Второй", 9);
    mainWindow->createDesignerTab(second);
    EXPECT_EQ(tabs().page_count(), 3);
    EXPECT_EQ(mainWindow->designerTabCache().get(500), designer);
    delete second;
    EXPECT_EQ(tabs().page_count(), 2);
    EXPECT_EQ(mainWindow->designerTabCache().count(), 1u);

    mainWindow->showTab(mainWindow->navigator());
    EXPECT_TRUE(mainWindow->activateDesignerTab(500));
    EXPECT_EQ(mainWindow->activeTab(), designer);
    MainWindow::callbackCloseDesignerTab(nullptr, designer);
    ASSERT_TRUE(steps([&] { return mainWindow->designerTabCache().get(500) == nullptr; }, 40));
    EXPECT_EQ(tabs().page_count(), 1);
}

TEST_F(MainWindowTabsTest, TheTreeTabLeavesWhenTheTreeBrowserIsSwitchedOffAndComesBackAsDefault)
{
    Fl_Widget* tree = mainWindow->navigator();
    TopForm* form = openForm(FormNode);
    ASSERT_NE(form, nullptr);
    mainWindow->setTreeBrowserEnabled(false);
    EXPECT_EQ(tabs().tab_index(tree), -1);
    EXPECT_EQ(mainWindow->navigator(), tree) << "the tree is kept";
    mainWindow->activateDefaultTab();
    EXPECT_EQ(tabs().tab_index(tree), 0);
    EXPECT_EQ(mainWindow->activeTab(), tree);
}

TEST_F(MainWindowTabsTest, AnActivatorOpensTheFormOnceAndThenRunsItsActivation)
{
    core::NodeInfo node;
    node.id = FormNode;
    node.type = 11;
    node.name.Assign("Клиенты");
    const adt::LongString text("inn=7701");
    EXPECT_EQ(mainWindow->executeWithActivatorNode(node, "onRow", nullptr, &text, false, ""), 0);
    ASSERT_TRUE(steps([&] { return mainWindow->formCache().count() == 1; })) << log.text();
    TopForm* form = mainWindow->formCache().at(0);
    EXPECT_STREQ(form->params().activateFunction.c_str(), "onRow");
    EXPECT_STREQ(form->params().textParams.c_str(), "inn=7701");
    EXPECT_EQ(form->form()->activations, 0);

    // Busy forms turn the activation away; the caller tries again later.
    form->form()->workingProcesses = true;
    EXPECT_EQ(mainWindow->executeWithActivatorNode(node, "onRow", nullptr, &text, false, ""), 1);
    EXPECT_EQ(form->form()->activations, 0);
    form->form()->workingProcesses = false;

    mainWindow->showTab(mainWindow->navigator());
    adt::MemoryBuffer bytes;
    bytes.Assign("\x01\x02", 2);
    EXPECT_EQ(mainWindow->executeWithActivatorNode(node, "onBytes", &bytes, &text, false, ""), 0);
    EXPECT_EQ(mainWindow->activeTab(), form);
    EXPECT_EQ(form->form()->activations, 1);
    EXPECT_STREQ(form->form()->lastActivateFunction.c_str(), "onBytes");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(form->form()->lastActivateParams.Data()),
                          form->form()->lastActivateParams.Size()),
              std::string("\x01\x02", 2))
        << "the buffer wins over the text";
    idleFrames();
    EXPECT_EQ(requests(575, FormNode), 1);

    EXPECT_EQ(mainWindow->executeWithActivatorNode(node, "onRow", nullptr, nullptr, true, ""), 0);
    ASSERT_TRUE(steps([&] { return mainWindow->formCache().count() == 2; })) << "a new instance is launched";
    EXPECT_EQ(form->form()->activations, 1);
}

// What the main window was asked to run as a script module.
struct ModuleRun {
    double nodeId = 0;
    size_t contentSize = 0;
    std::string function;
    std::string text;
    int runs = 0;
};
ModuleRun moduleRun;

TEST_F(MainWindowTabsTest, AnActivatorRunsAScriptModuleWithItsTranslatedContent)
{
    moduleRun = ModuleRun();
    tools::LauncherServices recording = tools::launcherServices();
    recording.executeScriptModule = [](const core::NodeInfo& node, const adt::MemoryBuffer& content, int64_t,
                                       const tools::LaunchParams& launch) {
        moduleRun.nodeId = node.id;
        moduleRun.contentSize = content.Size();
        moduleRun.function = launch.activateFunction.c_str();
        moduleRun.text = launch.textParams.c_str();
        ++moduleRun.runs;
    };
    const tools::LauncherServices* previous = tools::installLauncherServices(&recording);
    core::NodeInfo node;
    node.id = FormNode;
    node.type = 24;
    const adt::LongString text("a=1");
    EXPECT_EQ(mainWindow->executeWithActivatorNode(node, "onRun", nullptr, &text, false, ""), 0);
    EXPECT_TRUE(steps([] { return moduleRun.runs == 1; })) << log.text();
    tools::installLauncherServices(previous);
    EXPECT_EQ(requests(13, FormNode), 1) << "the module's translated content";
    EXPECT_EQ(moduleRun.nodeId, FormNode);
    EXPECT_GT(moduleRun.contentSize, 0u);
    EXPECT_EQ(moduleRun.function, "onRun");
    EXPECT_EQ(moduleRun.text, "a=1");
    EXPECT_EQ(mainWindow->formCache().count(), 0u) << "no form for a module";

    // Other node types start nothing.
    node.type = 26;
    EXPECT_EQ(mainWindow->executeWithActivatorNode(node, "onRun", nullptr, &text, false, ""), 0);
    idleFrames();
    EXPECT_EQ(requests(13, FormNode), 1);
}

// A form that counts how often it became the active tab.
struct NoticingForm : TopForm {
    explicit NoticingForm(FormCache* cache) : TopForm(OtherFormNode, 0, cache) {}
    void notifyTabActivated() override { ++activations; }
    int activations = 0;
};

TEST_F(MainWindowTabsTest, ScriptsOfTheFrontTabMakeTheClientBusyAndANewActiveTabIsTold)
{
    TopForm* form = openForm(FormNode);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(steps([&] { return mainWindow->activeTab() == form; }));
    step();
    EXPECT_FALSE(mainWindow->scriptBusy());
    EXPECT_EQ(mainWindow->statusTextColor(), 37u);
    form->form()->uiEventExecutorBusy = true;
    step();
    EXPECT_TRUE(mainWindow->scriptBusy());
    EXPECT_EQ(mainWindow->statusTextColor(), 0x80000000u);
    // Only the tab in front counts.
    mainWindow->showTab(mainWindow->navigator());
    step();
    EXPECT_FALSE(mainWindow->scriptBusy());
    form->form()->uiEventExecutorBusy = false;

    auto* noticing = new NoticingForm(&mainWindow->formCache());
    tabs().add_tab(noticing, "Заметки", MainWindow::callbackCloseForm, -1);
    mainWindow->showTab(noticing);
    step();
    step();
    EXPECT_EQ(noticing->activations, 1) << "told once when it became active";
    mainWindow->showTab(form);
    step();
    mainWindow->showTab(noticing);
    step();
    EXPECT_EQ(noticing->activations, 2);
}

TEST_F(MainWindowTabsTest, AttachedFilesOpenOneAtATimeSteppedEachFrame)
{
    mainWindow->executeExternFile(FormNode);
    forms::ExecuteExternFileProcess* process = mainWindow->externFileProcess();
    ASSERT_NE(process, nullptr);
    adt::SharedPtr<forms::ExecuteExternFileProcess> held(process);
    EXPECT_EQ(process->steps, 1) << "stepped at once";
    mainWindow->executeExternFile(OtherFormNode);
    EXPECT_EQ(mainWindow->externFileProcess(), process) << "a second file waits for none";
    idleFrames();
    EXPECT_GT(process->steps, 10) << "stepped every frame while the node loads";
    EXPECT_EQ(mainWindow->externFileProcess(), process);
    process->nodeLoaded = true;
    process->finishRetries = 2;
    EXPECT_TRUE(steps([&] { return mainWindow->externFileProcess() == nullptr; }, 20));
    EXPECT_EQ(held->opened, 1);
    EXPECT_EQ(held->nodeId, FormNode);

    // The launcher opens attached-file nodes through the main window.
    tools::launcherServices().executeExternFile(OtherFormNode);
    ASSERT_NE(mainWindow->externFileProcess(), nullptr);
    EXPECT_EQ(mainWindow->externFileProcess()->nodeId, OtherFormNode);
}

TEST_F(MainWindowTabsTest, ADebugFormOpensInItsOwnTabAndClosesByItsOwnHandler)
{
    core::NodeInfo node;
    node.id = FormNode;
    node.type = 11;
    node.name.Assign("Клиенты");
    struct Case {
        const char* name;
        std::string description;
        const char* caption;
    } cases[] = {
        // Item 4, then the properties block (item 202, 9 bytes) holding
        // item 15: the caption, "Отладка" in the wire's code page 1251.
        {"titled", std::string("\x04\x00\xca\x09\x0f\x07\xce\xf2\xeb\xe0\xe4\xea\xe0", 13), "Отладка"},
        {"untitled", std::string(), "Клиенты"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adt::TaggedBufferReader reader(c.description.data(), c.description.size());
        const int pages = tabs().page_count();
        mainWindow->createDebugForm(node, reader);
        ASSERT_EQ(tabs().page_count(), pages + 1);
        auto* page = dynamic_cast<gui::DebugForm*>(mainWindow->activeTab());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(title(page), c.caption);
        EXPECT_EQ(page->nodeInfo().id, FormNode);
        EXPECT_EQ(mainWindow->formCache().count(), 0u) << "not a running form";
        gui::DebugForm::callbackCloseForm(nullptr, page);
        EXPECT_EQ(tabs().page_count(), pages);
    }
}

// The stored placeholder list: item 1 of node 0, one nested tag 1 per entry.
const std::string storedStubs = std::string(
    // Entry: tag 1 with 23 bytes nested.
    "\x01\x17"
    // Node id 5.0, image id 7, caption "Ab", the lock flag.
    "\x01\x08\x00\x00\x00\x00\x00\x00\x14\x40"
    "\x02\x04\x07\x00\x00\x00"
    "\x03\x02" "Ab"
    "\x04\x01\x01"
    // Entry: tag 1 with 25 bytes: node id 6.0, image id 0, a tag 9 to skip,
    // caption "C", no flag.
    "\x01\x19"
    "\x01\x08\x00\x00\x00\x00\x00\x00\x18\x40"
    "\x02\x04\x00\x00\x00\x00"
    "\x09\x01\x05"
    "\x03\x01" "C"
    "\x04\x01\x00",
    2 + 23 + 2 + 25);

std::string storedItem(core::ComponentConfigurations& conf)
{
    core::ComponentConfItem* item = conf.items.FindKey(core::ComponentConfItemKey{1, 0});
    return item ? std::string(reinterpret_cast<const char*>(item->content.Data()), item->content.Size()) : "(none)";
}

TEST(TabStubInfoConfiguration, StoresAndLoadsThePlaceholderList)
{
    core::ComponentConfigurations conf;
    dk::TabStubInfoConfiguration missing(conf);
    missing.load();
    EXPECT_EQ(missing.count(), 0u);
    missing.store();
    EXPECT_EQ(storedItem(conf), "") << "an empty list stores an empty stream";

    auto* item = conf.items.FindKey(core::ComponentConfItemKey{1, 0});
    item->content.Assign(storedStubs.data(), storedStubs.size());
    dk::TabStubInfoConfiguration stubs(conf);
    stubs.load();
    ASSERT_EQ(stubs.count(), 2u);
    EXPECT_EQ(stubs[0].nodeId, 5);
    EXPECT_EQ(stubs[0].imageId, 7);
    EXPECT_STREQ(stubs[0].caption.c_str(), "Ab");
    EXPECT_EQ(stubs[0].flag, 1);
    EXPECT_EQ(stubs[1].nodeId, 6);
    EXPECT_STREQ(stubs[1].caption.c_str(), "C");
    EXPECT_EQ(stubs[1].flag, 0);

    // Written back in the order the entries are written, without the tag 9.
    std::string expected = storedStubs;
    expected.erase(2 + 23 + 2 + 16, 3);
    expected[2 + 23 + 1] = '\x16';
    stubs.store();
    EXPECT_EQ(storedItem(conf), expected);
}

TEST_F(MainWindowTabsTest, PlaceholdersOfTheLastDesignersComeBackOnceAfterLogin)
{
    core::ComponentConfigurations conf;
    dk::TabStubInfoConfiguration(conf).store();
    conf.items.FindKey(core::ComponentConfItemKey{1, 0})->content.Assign(storedStubs.data(), storedStubs.size());
    const int pages = tabs().page_count();
    mainWindow->restoreDesignerStubTabs(conf);
    mainWindow->restoreDesignerStubTabs(conf);
    ASSERT_EQ(tabs().page_count(), pages + 2) << "once";
    auto* stub = dynamic_cast<dk::DesignerStubTab*>(mainWindow->designerTabCache().get(5));
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(stub->getTabImageId(), 7);
    EXPECT_EQ(title(stub), "Ab");
    auto* second = dynamic_cast<dk::DesignerStubTab*>(mainWindow->designerTabCache().get(6));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(title(second), "C");
    EXPECT_GE(tabs().tab_index(second), 0);
    EXPECT_FALSE(mainWindow->activateDesignerTab(5)) << "a placeholder is no designer";

    // Closing stores the placeholders again, in tab order, into the main
    // window's configuration.
    ASSERT_NE(mainWindowConfiguration, nullptr);
    mainWindow->storeTabLayout();
    dk::TabStubInfoConfiguration stored(*mainWindowConfiguration);
    stored.load();
    ASSERT_EQ(stored.count(), 2u);
    const bool stubFirst = tabs().tab_index(stub) < tabs().tab_index(second);
    const dk::TabStubInfo& ab = stored[stubFirst ? 0 : 1];
    const dk::TabStubInfo& c = stored[stubFirst ? 1 : 0];
    EXPECT_EQ(ab.nodeId, 5);
    EXPECT_STREQ(ab.caption.c_str(), "Ab");
    EXPECT_EQ(ab.imageId, 7);
    EXPECT_EQ(c.nodeId, 6);
    EXPECT_STREQ(c.caption.c_str(), "C");
}

TEST_F(MainWindowTabsTest, AFormDialogIsAModalWindowWhoseScriptsMakeTheClientBusy)
{
    auto* tab = new TopForm(OtherFormNode, 0, nullptr);
    auto* dialog = new forms::FormDialog(tab, forms::FormDialog::FlagSelfOwning);
    EXPECT_EQ(tab->parent(), dialog);
    Fl_Widget_Tracker alive(dialog);
    dialog->launch();
    EXPECT_EQ(gui::modal_window(), dialog);
    step();
    EXPECT_FALSE(mainWindow->scriptBusy());
    tab->form()->uiEventExecutorBusy = true;
    step();
    EXPECT_TRUE(mainWindow->scriptBusy()) << "the modal window's script";

    dialog->scriptModalBegin();
    dialog->scriptModalBegin();
    EXPECT_TRUE(tab->output());
    dialog->scriptModalEnd();
    EXPECT_TRUE(tab->output());
    dialog->scriptModalEnd();
    EXPECT_FALSE(tab->output());

    tab->form()->uiEventExecutorBusy = false;
    dialog->close();
    EXPECT_TRUE(alive.deleted()) << "a self-owning dialog goes when closed";
    EXPECT_NE(gui::modal_window(), dialog);
    step();
    EXPECT_FALSE(mainWindow->scriptBusy());
}

// A page widget that takes dropped files and records them.
struct DropTarget : gui::Group, gui::IDropFiles {
    explicit DropTarget(bool many) : gui::Group(nullptr, gui::ws320x240), many(many) { end(); }
    bool canDrop(int32_t x, int32_t y) override { return x >= this->x() && y >= this->y(); }
    bool multi() override { return many; }
    void dropFiles(uint64_t index, adt::LongString path, bool last) override
    {
        drops.push_back(std::to_string(index) + ":" + path.c_str() + (last ? ":last" : ""));
    }
    void dropFiles(void*, uint64_t, uint64_t, adt::LongString, bool) override {}
    bool many;
    std::vector<std::string> drops;
};

TEST_F(MainWindowTabsTest, DroppedFilesReachTheWidgetUnderThePointLineByLine)
{
    struct Case {
        const char* name;
        bool multi;
        const char* text;
        int x, y;
        bool pending;
        std::vector<std::string> drops;
    };
    const Case cases[] = {
        {"all", true, "/a/один.txt\n/b\n/c", 100, 200, true, {"0:/a/один.txt", "1:/b", "2:/c:last"}},
        {"lastOnly", false, "/a\n/b\n/c", 100, 200, true, {"2:/c:last"}},
        {"trailingLineFeed", true, "/a\n", 100, 200, true, {"0:/a", "1::last"}},
        {"negative", true, "/a", -1, 200, true, {}},
        {"noDrop", true, "/a", 100, 200, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* target = new DropTarget(c.multi);
        tabs().add_tab(target, "Файлы", nullptr, 0);
        mainWindow->showTab(target);
        tabs().layout();
        std::string text = c.text;
        Fl::e_text = text.data();
        Fl::e_length = int(text.size());
        Fl::has_sdl_drop_ev = c.pending;
        gui::sharedMainWindowDropFiles(c.x, c.y, 1, nullptr, 1, nullptr, 0);
        Fl::has_sdl_drop_ev = false;
        Fl::e_text = nullptr;
        Fl::e_length = 0;
        EXPECT_EQ(target->drops, c.drops);
        tabs().remove_tab(target);
        delete target;
    }
}

// Scripts hold the form modal in nested pairs: the focus the user had when
// the first began comes back only after the last ends.
TEST_F(MainWindowTabsTest, ScriptModalStatesHoldTheFormAndGiveTheFocusBack)
{
    TopForm* form = openForm(FormNode);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(steps([&] { return tabs().tab_index(form) >= 0; }));
    forms::Form& f = *form->form();
    auto* first = new Fl_Box(0, 0, 10, 10);
    auto* second = new Fl_Box(0, 20, 10, 10);
    f.add(first);
    f.add(second);
    Fl::focus(first);

    form->scriptModalBegin();
    Fl::focus(second);
    form->scriptModalBegin();
    EXPECT_TRUE(f.output());
    EXPECT_EQ(form->scriptModalCount(), 2);
    form->scriptModalEnd();
    EXPECT_TRUE(f.output()) << "one state still holds the form";
    EXPECT_EQ(Fl::focus(), second);
    form->scriptModalEnd();
    EXPECT_FALSE(f.output());
    EXPECT_EQ(Fl::focus(), first) << "the widget focused at the first begin";

    // A remembered widget deleted meanwhile is not focused; focus outside
    // the form is not remembered.
    form->scriptModalBegin();
    f.remove(first);
    delete first;
    Fl::focus(nullptr);
    form->scriptModalEnd();
    EXPECT_EQ(Fl::focus(), nullptr);
    Fl::focus(tabs().child(0));
    form->scriptModalBegin();
    Fl::focus(second);
    form->scriptModalEnd();
    EXPECT_EQ(Fl::focus(), second);
    EXPECT_EQ(form->scriptModalCount(), 0);
}

// A form's data model holds the form until it is idle: busy, with changes
// waiting, or with events running, as long as it can be read at all. The
// close finishes the form's modal action; the destroy step marks it ready.
TEST_F(MainWindowTabsTest, AClosingFormWaitsForItsDataModel)
{
    struct Case {
        const char* name;
        bool readable;
        bool busy;
        int32_t pending;
        bool eventsRun;
        bool holds;
    } cases[] = {
        {"idle", true, false, 0, false, false},
        {"busy", true, true, 0, false, true},
        {"pending", true, false, 3, false, true},
        {"events", true, false, 0, true, true},
        {"unreadable", false, true, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TopForm* form = openForm(FormNode);
        ASSERT_NE(form, nullptr);
        adt::SharedPtr<core::ModalAction> action(form->modalAction());
        dm::Datamodel& model = *form->datamodel();
        model.readable = c.readable;
        model.busy = c.busy;
        model.pending = c.pending;
        form->form()->eventExecutorBusy = c.eventsRun;
        EXPECT_EQ(form->destroyReady(), !c.holds);
        form->waitDestroy();
        idleFrames();
        if (c.holds) {
            ASSERT_EQ(mainWindow->formCache().count(), 1u);
            EXPECT_NE(action->state, core::ModalAction::Ready);
            model.busy = false;
            model.pending = 0;
            form->form()->eventExecutorBusy = false;
        }
        EXPECT_TRUE(steps([&] { return mainWindow->formCache().count() == 0; }, 40));
        EXPECT_EQ(action->state, core::ModalAction::Ready);
    }

    TopForm* form = openForm(FormNode);
    ASSERT_NE(form, nullptr);
    adt::SharedPtr<core::ModalAction> action(form->modalAction());
    form->form()->transactionRunningPolls = 3;
    form->queryCloseTab();
    EXPECT_EQ(action->state, core::ModalAction::Finished) << "the form keeps its changes";
    EXPECT_TRUE(steps([&] { return mainWindow->formCache().count() == 0; }, 40));
}

// A floating window of the form that keeps settings of its own.
class NotesWindow : public gui::DockWindow, public core::CustomConfiguration {
public:
    NotesWindow(gui::DockHost* host, const char* text) : gui::DockWindow(host, "Заметки", gui::DockFloating, 0), _text(text) {}
    int32_t configurationId() const override { return 12; }
    void storeConfiguration(adt::TaggedWriter& writer) const override
    {
        if (*_text)
            writer.PutAnsiChars(3, _text);
    }

private:
    const char* _text;
};

TEST_F(MainWindowTabsTest, KeepingTheChangesStoresTheSettingsOfTheFloatingWindows)
{
    TopForm* form = openForm(FormNode);
    ASSERT_NE(form, nullptr);
    // The windows float in the application window; they go before the form.
    auto drop = [](gui::DockWindow* window) {
        if (window->parent())
            window->parent()->remove(window);
        delete window;
    };
    auto* notes = new NotesWindow(form, "ab");
    auto* plain = new gui::DockWindow(form, "Без настроек", gui::DockFloating, 0);
    ASSERT_EQ(form->floatingWindows().count(), 2u);
    form->form()->transactionRunningPolls = 3;
    form->waitFinalizeRollback();
    EXPECT_EQ(form->getConfigurationHolder()->findConfiguration(12), nullptr) << "discarding keeps no settings";

    form->waitFinalizeCommit();
    const adt::MemoryBuffer* stored = form->getConfigurationHolder()->findConfiguration(12);
    ASSERT_NE(stored, nullptr);
    // Tag 3, two bytes, "ab".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored->Data()), stored->Size()), std::string("\x03\x02" "ab", 4));
    // A window that writes nothing removes its item.
    drop(notes);
    notes = new NotesWindow(form, "");
    form->waitFinalizeCommit();
    EXPECT_EQ(form->getConfigurationHolder()->findConfiguration(12), nullptr);
    drop(notes);
    drop(plain);
    EXPECT_EQ(form->floatingWindows().count(), 0u);
    EXPECT_TRUE(steps([&] { return mainWindow->formCache().count() == 0; }, 40));
}

TEST_F(MainWindowTabsTest, TheDataModelInspectorFloatsOverItsFormOnceAndShowsTheActiveDatasource)
{
    TopForm* form = openForm(FormNode);
    ASSERT_NE(form, nullptr);
    adt::SharedPtr<dm::Datasource> clients(new dm::Datasource());
    form->form()->setActiveDatasource(clients.get());
    form->showDatamodelInspector();
    dk::DatamodelInspectorWindow* inspector = form->datamodelInspector();
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->datamodel(), form->datamodel());
    EXPECT_EQ(inspector->selected(), clients.get());
    EXPECT_TRUE(inspector->visible());
    EXPECT_EQ(inspector->dockState(), gui::DockFloating);
    form->form()->setActiveDatasource(nullptr);
    form->showDatamodelInspector();
    EXPECT_EQ(form->datamodelInspector(), inspector) << "made once";
    EXPECT_EQ(inspector->selected(), nullptr);
    EXPECT_EQ(form->floatingWindows().count(), 1u);
    form->queryCloseTab();
    EXPECT_TRUE(steps([&] { return mainWindow->formCache().count() == 0; }, 40));
}

TEST(TopForm, StatusBarDebugTextNamesTheCurrentProcess)
{
    struct Case {
        dm::TransactionProcess::Kind kind;
        int32_t state;
        const char* text;
    } cases[] = {
        {dm::TransactionProcess::Commit, dm::ScriptedDatasourceProcess::Process, "[Commit:Process]"},
        {dm::TransactionProcess::Commit, 0, "[Commit:Init]"},
        {dm::TransactionProcess::Commit, 10, "[Commit:Ready]"},
        {dm::TransactionProcess::Commit, 11, "[Commit:]"},
        {dm::TransactionProcess::Commit, -1, "[Commit:]"},
        // No name for the rollback's kind.
        {dm::TransactionProcess::Rollback, 7, "[:WaitProcess]"},
    };
    TopForm form(5, 0, nullptr);
    EXPECT_STREQ(form.statusBarDebugText().c_str(), "");
    for (const Case& c : cases) {
        auto process = std::make_shared<dm::TransactionProcess>(c.kind, 0, nullptr);
        process->state = c.state;
        form.currentProcess = process;
        EXPECT_STREQ(form.statusBarDebugText().c_str(), c.text);
    }
}

TEST(FormCache, FindsFormsByIdKeyHolderAndInstanceAndLetsThemOutliveIt)
{
    auto cache = std::make_unique<FormCache>();
    EXPECT_EQ(cache->get(5), nullptr);
    auto a = std::make_unique<TopForm>(5, 0, cache.get());
    auto b = std::make_unique<TopForm>(5, 9, cache.get());
    b->setWindowKey("k");
    EXPECT_EQ(cache->get(5), a.get());
    EXPECT_EQ(cache->find(b.get()), b.get());
    EXPECT_EQ(cache->find(5, "k"), b.get());
    EXPECT_EQ(cache->find(5, ""), a.get());
    EXPECT_EQ(cache->find(5, 9.0), b.get());
    EXPECT_EQ(cache->find(6, 0.0), nullptr);
    EXPECT_EQ(cache->findFormByInstanceId(b->form()->instanceId()), b->form());
    try {
        cache->findFormByInstanceId(77);
        ADD_FAILURE() << "no form has the id";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ(e.what(), "could not find form with specified instance id of 77");
    }
    a.reset();
    EXPECT_EQ(cache->get(5), b.get()) << "a deleted form leaves the cache";
    cache.reset();
    EXPECT_EQ(b->cache(), nullptr);
}

} // namespace
