// The search history per node and the find dialog in a headless application
// window: its layout, its keys, and the signals its owner gets.
#include "thinclient/syswin/find_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "widgets_test_support.h"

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

TEST(SearchHistoryTest, KeepsTheTenMostRecentPerNodeWithoutDuplicates)
{
    for (int i = 1; i <= 11; ++i)
        gui::searchHistory->addRecordToHistory(7, adt::LongString(("s" + std::to_string(i)).c_str()));
    EXPECT_EQ(history(7), (std::vector<std::string>{"s11", "s10", "s9", "s8", "s7", "s6", "s5", "s4", "s3", "s2"}));
    gui::searchHistory->addRecordToHistory(7, "s5");
    EXPECT_EQ(history(7), (std::vector<std::string>{"s5", "s11", "s10", "s9", "s8", "s7", "s6", "s4", "s3", "s2"}));
    EXPECT_TRUE(history(7.5).empty()) << "ids are compared exactly";
}

TEST(SearchHistoryTest, NodesStaySortedAndSeparate)
{
    for (double node : {5.0, -1.0, 12.0, 3.0, -1.0})
        gui::searchHistory->addRecordToHistory(node, adt::LongString(std::to_string(int(node)).c_str()));
    gui::searchHistory->addRecordToHistory(12, "again");
    ASSERT_EQ(gui::searchHistory->nodes.count(), 4u);
    EXPECT_EQ(gui::searchHistory->nodes[0].nodeId, -1);
    EXPECT_EQ(gui::searchHistory->nodes[1].nodeId, 3);
    EXPECT_EQ(gui::searchHistory->nodes[2].nodeId, 5);
    EXPECT_EQ(gui::searchHistory->nodes[3].nodeId, 12);
    EXPECT_EQ(history(-1), (std::vector<std::string>{"-1"})) << "all dialogs without a node share one list";
    EXPECT_EQ(history(12), (std::vector<std::string>{"again", "12"}));
}

// Records which signal reached it and the text it read from the dialog.
struct Owner : core::CallbackReceiver {
    static void next(core::Signal& s) { record(s, "next"); }
    static void fromBeginning(core::Signal& s) { record(s, "begin"); }
    static void closed(core::Signal& s) { static_cast<Owner*>(s.receiver)->log.push_back("closed " + std::to_string(s.intData)); }
    static void record(core::Signal& s, const char* what)
    {
        auto* d = dynamic_cast<gui::FindDialog*>(s.sender);
        static_cast<Owner*>(s.receiver)->log.push_back(std::string(what) + " " + (d ? d->searchText() : "?"));
    }
    std::vector<std::string> log;
};

class FindDialogTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        _saved[0] = fl_viewport_w;
        _saved[1] = fl_viewport_h;
        _saved[2] = fl_pixel_width;
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        fl_viewport_w = 800;
        fl_viewport_h = 600;
        fl_pixel_width = 1;
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        root->end();
        root->show();
        dialog = std::make_unique<gui::FindDialog>("Поиск");
        dialog->initSearchText("узел");
        dialog->nextSignal.attach(&owner, &Owner::next);
        dialog->fromBeginningSignal.attach(&owner, &Owner::fromBeginning);
        dialog->showModal(&owner, &Owner::closed);
        settle();
    }
    void TearDown() override
    {
        dialog.reset();
        root.reset();
        gui::modal_window(nullptr);
        fonts.reset();
        fl_viewport_w = _saved[0];
        fl_viewport_h = _saved[1];
        fl_pixel_width = _saved[2];
        WidgetsTest::TearDown();
    }
    void settle()
    {
        for (int i = 0; i < 4 && dialog->layoutFlags; ++i)
            dialog->layout();
    }
    int key(int keysym, int state = 0)
    {
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = state;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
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
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<gui::FindDialog> dialog;
    Owner owner;

private:
    int _saved[3] = {};
};

TEST_F(FindDialogTest, ButtonsStandRightInOrderUnderTheSearchRow)
{
    gui::FindDialog& d = *dialog;
    EXPECT_EQ(d.w(), 448);
    EXPECT_EQ(d.h(), 132);
    EXPECT_EQ(Fl::focus(), &d.searchInput);
    EXPECT_EQ(d.fromBeginningButton.x() + 120 + 6, d.nextButton.x());
    EXPECT_EQ(d.nextButton.x() + 120 + 6, d.closeButton.x());
    EXPECT_EQ(d.closeButton.w(), 120);
    EXPECT_EQ(d.buttonRow.h(), 30);
    EXPECT_LT(d.searchInput.y(), d.buttonRow.y());
    EXPECT_EQ(d.searchLabel.x(), d.inputRow.x()) << "the label stands left of the field";
    EXPECT_EQ(d.searchInput.x(), d.searchLabel.x() + d.searchLabel.w());
    EXPECT_STREQ(d.searchText(), "узел");
}

TEST_F(FindDialogTest, EnterInTheFieldFindsNextButNotWithModifiers)
{
    EXPECT_EQ(key(0xff0d), 1);
    key(0xff0d, FL_SHIFT);
    key(0xff0d, FL_CTRL);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"next узел"}));
    click(dialog->fromBeginningButton);
    click(dialog->nextButton);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"next узел", "begin узел", "next узел"}));
    EXPECT_EQ(gui::modal_window(), dialog.get()) << "searching leaves the dialog open";
}

TEST_F(FindDialogTest, EscapeAndCloseEndWithTwo)
{
    key(0xff1b);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"closed 2"}));
    dialog->showModal(&owner, &Owner::closed);
    settle();
    click(dialog->closeButton);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"closed 2", "closed 2"}));
}

} // namespace
} // namespace syswin_test

