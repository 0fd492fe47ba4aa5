// The find-and-replace dialog with the real font table (its floating frame
// takes the bold caption font): typing into its real search field, Enter
// and the buttons reaching the owner, the history kept per node, the
// options and the history drop-down.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "main_window_host.h"
#include "screen_window_test.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/syswin/find_dialog.h"

namespace syswin_test {
namespace {

std::vector<std::string> history(double node)
{
    std::vector<std::string> out;
    adt::Array<adt::LongString> records = gui::searchHistory->getNodeSearchHistory(node);
    for (size_t i = 0; i < records.count(); ++i)
        out.push_back(records[i].c_str());
    return out;
}

struct Owner : core::CallbackReceiver {
    static void closed(core::Signal& s) { static_cast<Owner*>(s.receiver)->log.push_back("closed " + std::to_string(s.intData)); }
    std::vector<std::string> log;
};

} // namespace
} // namespace syswin_test

namespace syswin_test {
namespace {

// Counts the owner's callbacks and the search field's own callback.
struct Calls {
    std::vector<std::string> log;
    static void next(Fl_Widget*, void* self) { static_cast<Calls*>(self)->log.push_back("next"); }
    static void begin(Fl_Widget*, void* self) { static_cast<Calls*>(self)->log.push_back("begin"); }
    static void replace(Fl_Widget*, void* self) { static_cast<Calls*>(self)->log.push_back("replace"); }
    static void replaceAll(Fl_Widget*, void* self) { static_cast<Calls*>(self)->log.push_back("replace all"); }
    static void field(Fl_Widget*, void* self) { static_cast<Calls*>(self)->log.push_back("field"); }
};

class FindTextDialogTest : public gui_test::ScreenWindowTest {
protected:
    FindTextDialogTest() : ScreenWindowTest(800, 600, BuiltinFonts, "find_dialog") {}
    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        root->end();
        root->show();
    }
    void TearDown() override
    {
        dialog.reset();
        root.reset();
        gui::modal_window(nullptr);
        ScreenWindowTest::TearDown();
    }
    gui::FindTextDialog& open(gui::FindTextDialog::Mode mode, double node, const char* text = nullptr)
    {
        dialog = std::make_unique<gui::FindTextDialog>("Поиск", mode, node);
        if (text)
            dialog->searchValue(text);
        dialog->fromBeginningCallback(&Calls::begin, &calls);
        dialog->nextCallback(&Calls::next, &calls);
        dialog->replaceCallback(&Calls::replace, &calls);
        dialog->replaceAllCallback(&Calls::replaceAll, &calls);
        dialog->showModal(&owner, &Owner::closed);
        settle();
        return *dialog;
    }
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            if (gui::Window* m = gui::modal_window())
                if (m->layoutFlags)
                    m->layout();
            if (dialog && dialog->layoutFlags)
                dialog->layout();
        }
    }
    int key(int keysym, const char* text = "")
    {
        settle();
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = 0;
        Fl::e_text = const_cast<char*>(text);
        Fl::e_length = int(strlen(text));
        return Fl::handle(FL_KEYBOARD, root.get());
    }
    void click(Fl_Widget& w)
    {
        settle();
        Fl::e_x = Fl::e_x_root = w.x() + w.w() / 2;
        Fl::e_y = Fl::e_y_root = w.y() + w.h() / 2;
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        Fl::e_state = FL_BUTTON1;
        Fl::handle(FL_PUSH, root.get());
        Fl::e_state = 0;
        Fl::handle(FL_RELEASE, root.get());
    }

    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<gui::FindTextDialog> dialog;
    Owner owner;
    Calls calls;
};

TEST_F(FindTextDialogTest, FindModeRecordsSearchesPerNodeAndReplaceModeDoesNot)
{
    gui::FindTextDialog& d = open(gui::FindTextDialog::Find, 42);
    EXPECT_STREQ(d.actionButton1.label(), "Найти с начала");
    EXPECT_EQ(d.replaceInput.parent(), nullptr) << "no replace field in the find dialog";
    EXPECT_EQ(d.scopeButton.parent(), nullptr) << "no selection scope option";
    EXPECT_EQ(Fl::focus(), &d.searchGroup.input);
    for (const char* c : {"a", "b"})
        key(0, c);
    EXPECT_STREQ(d.searchValue(), "ab");
    key(0xff0d);
    click(d.actionButton1);
    d.searchValue("");
    click(d.actionButton2);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"next", "begin", "next"})) << "an empty text still reaches the owner";
    EXPECT_EQ(history(42), (std::vector<std::string>{"ab"}));
    EXPECT_TRUE(history(43).empty());

    calls.log.clear();
    gui::FindTextDialog& r = open(gui::FindTextDialog::Replace, 42);
    EXPECT_STREQ(r.actionButton1.label(), "Заменить");
    EXPECT_EQ(r.replaceInput.parent(), &r.mainGroup);
    EXPECT_STREQ(r.searchValue(), "") << "the field starts empty";
    r.searchValue("cd");
    r.replaceValue("ef");
    key(0xff0d);
    click(r.actionButton2);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"replace", "replace all"}));
    EXPECT_STREQ(r.replaceValue(), "ef");
    EXPECT_EQ(history(42), (std::vector<std::string>{"ab"})) << "replacing records nothing";
}

TEST_F(FindTextDialogTest, SettingTheSameSearchTextRunsNoCallback)
{
    gui::FindTextDialog& d = open(gui::FindTextDialog::Find, 1);
    d.searchGroup.callback(&Calls::field, &calls);
    d.searchValue("x");
    d.searchValue("x");
    d.searchValue("y");
    EXPECT_EQ(calls.log, (std::vector<std::string>{"field", "field"}));
}

TEST_F(FindTextDialogTest, OptionsToggleTheirImageAndHiddenScopeKeepsItsState)
{
    gui::FindTextDialog& d = open(gui::FindTextDialog::Find, 1);
    EXPECT_FALSE(d.caseSensitive());
    click(d.caseButton);
    EXPECT_TRUE(d.caseSensitive());
    EXPECT_TRUE(d.caseButton.checkboxChecked());
    EXPECT_EQ(d.caseButton.image(), gui::FindTextDialog::optionOnImage);
    click(d.caseButton);
    EXPECT_FALSE(d.caseSensitive());
    EXPECT_EQ(d.caseButton.image(), gui::FindTextDialog::optionOffImage);
    d.exactMatch(true);
    EXPECT_TRUE(d.exactMatch());
    d.selectionScope(true);
    EXPECT_TRUE(d.selectionScope());
    EXPECT_EQ(d.scopeButton.image(), gui::FindTextDialog::optionOnImage);
}

TEST_F(FindTextDialogTest, TheHistoryDropDownFillsTheSearchField)
{
    gui::searchHistory->addRecordToHistory(-1, "first");
    gui::searchHistory->addRecordToHistory(-1, "second");
    gui::FindTextDialog& d = open(gui::FindTextDialog::Find, -1, "second one");
    EXPECT_EQ(d.historyList->getRowCount(), 2);
    EXPECT_EQ(d.searchGroup.input.position(), 0) << "showing selects the length of the newest record";
    EXPECT_EQ(d.searchGroup.input.mark(), 6);
    d.searchGroup.callback(&Calls::field, &calls);
    d.openSearchHistoryPopup();
    settle();
    ASSERT_NE(d.historyPopup.get(), nullptr);
    EXPECT_EQ(gui::modal_window(), d.historyPopup.get());
    // The user moves down to the older record and takes it.
    for (int k : {0xff54, 0xff0d}) {
        Fl::e_keysym = Fl::e_original_keysym = k;
        d.historyPopup->handle(FL_KEYBOARD);
    }
    EXPECT_STREQ(d.searchValue(), "first");
    EXPECT_EQ(calls.log, (std::vector<std::string>{"field"}));
    EXPECT_EQ(Fl::focus(), &d.searchGroup.input);
}

} // namespace
} // namespace syswin_test
