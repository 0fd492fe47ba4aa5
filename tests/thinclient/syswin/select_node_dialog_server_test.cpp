// The node picker against the test application server: its tree asks for
// the children of the chosen types only, a folder of the wrong type is
// opened instead of chosen and keeps "Выбрать" off, a node of the right type
// is chosen once its content has loaded, a content that fails to load
// leaves the dialog open behind an error box, and the keys close it.
#include "thinclient/syswin/select_node_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "net_test_support.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/syswin/alerts.h"

namespace net_test {
namespace {

class SelectNodeDialogServerTest : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        results.log.clear();
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        root->end();
        root->show();
    }
    void TearDown() override
    {
        dialog.reset();
        while (gui::Window* m = gui::modal_window())
            m->modalResult(2);
        root.reset();
        gui::modal_window(nullptr);
        fonts.reset();
        ConnectionFixture::TearDown();
    }
    void open(std::vector<int> types, unsigned char flags, double startNodeId = 0)
    {
        gui::SelectNodeDialog::CreateParams params;
        params.flags = flags;
        params.startNodeId = startNodeId;
        open(std::move(types), params);
    }
    void open(std::vector<int> types, gui::SelectNodeDialog::CreateParams params)
    {
        params.caption = "Выбор формы";
        for (int t : types)
            params.nodeTypes.pushBack(t);
        dialog.reset();
        dialog = std::make_unique<gui::SelectNodeDialog>(serverConnection, params);
        results.log.clear();
        results.chosen = -1;
        dialog->execute(&Results::closed);
    }
    gui::MtdTreeBase& tree() { return *dialog->tree(); }
    // Frames with a layout pass and the toolkit's timers each.
    bool settle(const std::function<bool()>& done, int maxFrames = 1500)
    {
        const auto frame = [&] {
            for (int i = 0; i < 4 && dialog->layoutFlags; ++i)
                dialog->layout();
            tree().relayout();
            tree().layout();
            GuiMainLoopProcessTimers();
            core::NodeContentCache::flush(0);
            return done();
        };
        return pump(frame, maxFrames);
    }
    std::vector<std::string> captions()
    {
        std::vector<std::string> out;
        for (core::MetadataNode* n : tree().rows)
            out.push_back(std::string(n->level, ' ') + n->caption());
        return out;
    }
    int rowOf(const char* caption)
    {
        for (int r = 0; r < tree().rowCount(); ++r)
            if (std::string(tree().rows[size_t(r)]->caption()) == caption)
                return r;
        return -1;
    }
    int key(int keysym)
    {
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = 0;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        return Fl::handle(FL_KEYBOARD, root.get());
    }
    // A key the focused widget left to the window.
    int windowKey(int keysym)
    {
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = 0;
        return dialog->handle(FL_KEYDOWN);
    }
    int requests(int code)
    {
        int count = 0;
        for (const std::string& line : receiveLog(*server))
            count += line.find(" 1 request ") != std::string::npos &&
                     line.find(" code=" + std::to_string(code) + " ") != std::string::npos;
        return count;
    }

    struct Results : core::CallbackReceiver {
        static void closed(core::Signal& s)
        {
            // The dialog is the receiver as well: the results go to the
            // running test's record.
            auto* d = dynamic_cast<gui::SelectNodeDialog*>(s.sender);
            current.log.push_back(s.intData);
            current.chosen = d && d->selectedNode ? d->selectedNode->id : -1;
        }
        std::vector<int> log;
        double chosen = -1;
        static Results current;
    };
    Results& results = Results::current;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<gui::SelectNodeDialog> dialog;
};

SelectNodeDialogServerTest::Results SelectNodeDialogServerTest::Results::current;

TEST_F(SelectNodeDialogServerTest, OnlyFoldersAndTheChosenTypesAreListedAndAFormIsChosenOnceLoaded)
{
    loggedIn();
    open({11}, gui::SelectNodeDialog::loadBeforeAccept);
    EXPECT_EQ(gui::modal_window(), dialog.get());
    EXPECT_EQ(dialog->windowKind(), 3);
    EXPECT_STREQ(dialog->okButton.label(), "Выбрать");
    EXPECT_STREQ(dialog->cancelButton.label(), "Отмена");
    ASSERT_TRUE(settle([&] { return tree().rowCount() > 1 && tree().ready; })) << log.text();
    EXPECT_EQ(captions(), (std::vector<std::string>{"Демо", " Пользователи", " Пустая папка", " Справочники",
                                                    " Филиалы"}))
        << "the script and the report are not asked for";
    EXPECT_TRUE(logHas(receiveLog(*server), "code=5 ")) << "children asked with the type list";
    EXPECT_FALSE(dialog->okButton.active()) << "the root folder is not a form";

    tree().selectNode(rowOf("Справочники"), true);
    tree().take_focus();
    key(FL_Enter);
    ASSERT_TRUE(settle([&] { return rowOf("Клиенты") > 0; })) << log.text();
    EXPECT_EQ(captions().size(), 6u) << "Enter on a folder opens it: only the form below it";
    EXPECT_TRUE(results.log.empty());
    EXPECT_FALSE(dialog->okButton.active());

    tree().selectNode(rowOf("Клиенты"), true);
    dialog->updateButtons();
    EXPECT_TRUE(dialog->okButton.active());
    EXPECT_TRUE(dialog->checkCurrentFilter());
    dialog->okButton.do_callback();
    EXPECT_FALSE(dialog->okButton.active()) << "waiting for the content";
    EXPECT_FALSE(dialog->treeGroup()->active());
    EXPECT_TRUE(results.log.empty());
    ASSERT_TRUE(settle([&] { return !results.log.empty(); })) << log.text();
    EXPECT_EQ(results.log, std::vector<int>{1});
    EXPECT_EQ(results.chosen, 101);
    EXPECT_TRUE(dialog->okButton.active());
}

TEST_F(SelectNodeDialogServerTest, ContentThatFailsToLoadLeavesTheDialogOpenBehindAnErrorBox)
{
    loggedIn({"fail=554", "fail=574", "fail=10"});
    open({}, gui::SelectNodeDialog::loadBeforeAccept, 105);
    ASSERT_TRUE(settle([&] {
        core::MetadataNode* n = tree().getCurrentNode();
        return n && n->id == 105;
    })) << log.text();
    EXPECT_TRUE(dialog->okButton.active()) << "no type list: anything may be chosen";
    dialog->okButton.do_callback();
    ASSERT_TRUE(settle([&] { return gui::modal_window() != dialog.get(); })) << log.text();
    auto* box = dynamic_cast<gui::ErrorMessageBox*>(gui::modal_window());
    ASSERT_NE(box, nullptr);
    const std::string text = box->copiedText().c_str();
    EXPECT_NE(text.find("Ошибка загрузки"), std::string::npos) << text;
    EXPECT_NE(text.find("Произошла ошибка при загрузке узла \"Счет\" [105]"), std::string::npos) << text;
    EXPECT_TRUE(results.log.empty());
    EXPECT_TRUE(dialog->okButton.active());
    EXPECT_TRUE(dialog->treeGroup()->active());
    box->modalResult(2);
    EXPECT_EQ(gui::modal_window(), dialog.get());
    key(FL_Escape);
    EXPECT_EQ(results.log, std::vector<int>{2});
}

TEST_F(SelectNodeDialogServerTest, EnterLeftToTheWindowChoosesWithoutLoadingOnOkAndCancelsElsewhere)
{
    loggedIn();
    open({0}, gui::SelectNodeDialog::loadBeforeAccept, 104);
    ASSERT_TRUE(settle([&] {
        core::MetadataNode* n = tree().getCurrentNode();
        return n && n->id == 104;
    })) << log.text();
    EXPECT_TRUE(dialog->okButton.active()) << "a folder, since type 0 is listed";
    const int contents = requests(554) + requests(574) + requests(10);
    dialog->okButton.take_focus();
    EXPECT_EQ(windowKey(FL_Enter), 1);
    EXPECT_EQ(results.log, std::vector<int>{1});
    EXPECT_EQ(results.chosen, 104);
    settle([] { return true; });
    EXPECT_EQ(requests(554) + requests(574) + requests(10), contents);

    dialog->execute(&Results::closed);
    dialog->toolbar.take_focus();
    EXPECT_EQ(windowKey(FL_Enter), 1);
    EXPECT_EQ(results.log, (std::vector<int>{1, 2}));
}

TEST_F(SelectNodeDialogServerTest, AChosenRootLimitsTheTreeAndTheToolbarOffersTheFavouritesAndHome)
{
    loggedIn();
    gui::SelectNodeDialog::CreateParams params;
    params.rootNodeId = 100;
    params.homeNodeId = 102;
    params.startNodeId = 1001;
    open({}, params);
    ASSERT_TRUE(settle([&] { return tree().rowCount() == 3 && tree().ready; })) << log.text();
    settle([] { return false; }, 30);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Справочники", " Клиенты", " Продажи"}));
    EXPECT_EQ(tree().currentRow, 0) << "a start node outside the root is not reached";

    ASSERT_NE(dialog->quickAccessButton, nullptr);
    ASSERT_NE(dialog->homeButton, nullptr);
    EXPECT_STREQ(dialog->quickAccessButton->tooltip(), "Быстрый доступ к узлам");
    EXPECT_STREQ(dialog->homeButton->tooltip(), "Перейти к ближайшему узлу");
    gui::SmartTreeGrid& favourites = dialog->treeGroup()->quickAccess();
    EXPECT_FALSE(favourites.visible());
    EXPECT_TRUE(favourites.configRequested());
    dialog->quickAccessButton->doClick(false);
    EXPECT_TRUE(favourites.visible());
    EXPECT_TRUE(dialog->quickAccessButton->down());
    dialog->quickAccessButton->doClick(false);
    EXPECT_FALSE(favourites.visible());
    EXPECT_FALSE(dialog->quickAccessButton->down());

    dialog->homeButton->doClick(false);
    ASSERT_TRUE(settle([&] {
        core::MetadataNode* n = tree().getCurrentNode();
        return n && n->id == 102;
    })) << log.text();
    EXPECT_TRUE(dialog->okButton.active());

    gui::SelectNodeDialog::CreateParams plain;
    plain.quickAccess = false;
    open({}, plain);
    EXPECT_EQ(dialog->quickAccessButton, nullptr);
    EXPECT_EQ(dialog->homeButton, nullptr);
    EXPECT_TRUE(dialog->treeGroup()->quickAccess().configRequested()) << "the panel still loads, hidden";
    EXPECT_FALSE(dialog->treeGroup()->quickAccess().visible());
}

} // namespace
} // namespace net_test
