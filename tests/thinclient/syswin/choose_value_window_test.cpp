// The value chooser in a headless application window: the cursor and marks
// after filling, the ids read back, typing to search with F3 for the next
// hit, ticking by mouse and Space, and the window's results and size.
#include "thinclient/syswin/choose_value_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/syswin/alerts.h"
#include "widgets_test_support.h"

namespace syswin_test {
namespace {

using gui::ChooseValue;

adt::Array<ChooseValue, false> valuesOf(std::initializer_list<const char*> captions, std::vector<int> ticked = {})
{
    adt::Array<ChooseValue, false> out;
    int i = 0;
    for (const char* c : captions) {
        ChooseValue v;
        v.caption = c;
        v.id = 100 + i;
        v.ticked = std::find(ticked.begin(), ticked.end(), i) != ticked.end();
        out.pushBack(v);
        ++i;
    }
    return out;
}

std::vector<double> selected(gui::ChooseValueGrid& g, bool currentIfNone)
{
    adt::HashTable<core::DoubleTraits, 4> ids;
    g.getSelected(ids, currentIfNone);
    std::vector<double> out;
    for (int id = 90; id < 120; ++id)
        if (ids.ContainsItem(double(id)))
            out.push_back(id);
    EXPECT_EQ(size_t(ids.Count()), out.size());
    return out;
}

std::vector<int> ticks(const gui::ChooseValueGrid& g)
{
    std::vector<int> out;
    for (size_t i = 0; i < g.values.count(); ++i)
        if (g.values[i].ticked)
            out.push_back(int(i));
    return out;
}

TEST(ChooseValueGridTest, FillingPutsTheCursorOnTheFirstTickedValue)
{
    gui::ChooseValueGrid g;
    g.setValues(valuesOf({"a", "b", "c", "d", "e", "f"}, {2, 5}), true);
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(ticks(g), (std::vector<int>{2, 5}));
    g.setValues(valuesOf({"a", "b", "c", "d", "e", "f"}, {4}), true);
    EXPECT_EQ(g.row(), 4);
    EXPECT_TRUE(ticks(g).empty()) << "a single tick becomes the cursor";
    EXPECT_EQ(selected(g, true), (std::vector<double>{104}));
    EXPECT_TRUE(selected(g, false).empty());
    g.setValues(valuesOf({"a", "b"}, {1}), false);
    EXPECT_EQ(g.row(), 0);
    EXPECT_EQ(ticks(g), (std::vector<int>{1}));
}

TEST(ChooseValueGridTest, DuplicateIdsAreReadOnce)
{
    gui::ChooseValueGrid g;
    adt::Array<ChooseValue, false> v = valuesOf({"a", "b", "c"}, {0, 1, 2});
    v[1].id = 100;
    g.setValues(v, false);
    EXPECT_EQ(selected(g, false), (std::vector<double>{100, 102}));
}

class ChooseValueWindowTest : public widgets_test::WidgetsTest {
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
        window = std::make_unique<gui::ChooseValueWindow>("Слои", 300, 600, 0);
        grid().setValues(valuesOf({"Пол", "Стены", "Двери", "ОКНА", "Мебель"}), false);
        window->showModal(&results, &Results::closed);
        settle();
    }
    void TearDown() override
    {
        window.reset();
        root.reset();
        gui::modal_window(nullptr);
        fonts.reset();
        fl_viewport_w = _saved[0];
        fl_viewport_h = _saved[1];
        fl_pixel_width = _saved[2];
        WidgetsTest::TearDown();
    }
    gui::ChooseValueGrid& grid() { return window->panel.grid; }
    void settle()
    {
        for (int i = 0; i < 4 && window->layoutFlags; ++i)
            window->layout();
        for (int i = 0; i < 4 && window->panel.layoutFlags; ++i)
            window->panel.layout();
    }
    int type(const char* text, int keysym = 0, int state = 0)
    {
        settle();
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = state;
        Fl::e_text = const_cast<char*>(text);
        Fl::e_length = int(strlen(text));
        return Fl::handle(FL_KEYBOARD, root.get());
    }
    void press(int x, int y, int clicks = 0)
    {
        settle();
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        Fl::e_state = FL_BUTTON1;
        Fl::e_clicks = clicks;
        Fl::handle(FL_PUSH, root.get());
        Fl::e_state = 0;
        Fl::handle(FL_RELEASE, root.get());
        Fl::e_clicks = 0;
    }
    // The check box and the caption of a row.
    void cellAt(int row, int& x, int& y, int& w, int& h) { ASSERT_TRUE(grid().cellRect(0, row, x, y, w, h)); }

    struct Results : core::CallbackReceiver {
        static void closed(core::Signal& s) { static_cast<Results*>(s.receiver)->log.push_back(s.intData); }
        std::vector<int> log;
    } results;
    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<gui::ChooseValueWindow> window;

private:
    int _saved[3] = {};
};

TEST_F(ChooseValueWindowTest, TypingSearchesCaptionsAndF3FindsTheNext)
{
    ASSERT_EQ(Fl::focus(), &grid());
    type("н");
    EXPECT_EQ(grid().row(), 1) << "Стены";
    type("ы");
    EXPECT_EQ(grid().row(), 1);
    EXPECT_STREQ(grid().searchString.c_str(), "ны");
    type("щ");
    EXPECT_STREQ(grid().searchString.c_str(), "ны") << "a character that matches nothing is dropped";
    grid().searchString = "о";
    grid().searchRow = grid().row();
    type("", 0xffc0);
    EXPECT_EQ(grid().row(), 3) << "ОКНА, in any letter case";
    type("", 0xffc0);
    EXPECT_EQ(grid().row(), 3) << "nothing further: the cursor stays";
    type("", FL_Up);
    type("д");
    EXPECT_EQ(grid().row(), 2) << "after moving, a new search text starts";
    EXPECT_STREQ(grid().searchString.c_str(), "д");
}

TEST_F(ChooseValueWindowTest, ACaptionWithALineBreakIsFoundAcrossIt)
{
    grid().setValues(valuesOf({"x", "a\nb"}), false);
    type("a");
    type("b");
    EXPECT_EQ(grid().row(), 1);
}

TEST_F(ChooseValueWindowTest, CheckBoxClicksAndSpaceTickCaptionClicksOnlyMove)
{
    int x, y, w, h;
    cellAt(2, x, y, w, h);
    press(x + 8, y + 10);
    EXPECT_EQ(ticks(grid()), (std::vector<int>{2}));
    EXPECT_EQ(grid().row(), 2);
    cellAt(4, x, y, w, h);
    press(x + 60, y + 10);
    EXPECT_EQ(ticks(grid()), (std::vector<int>{2})) << "the caption moves the cursor only";
    EXPECT_EQ(grid().row(), 4);
    type(" ");
    EXPECT_EQ(ticks(grid()), (std::vector<int>{2, 4}));
    press(window->panel.clearAllButton.x() + 5, window->panel.clearAllButton.y() + 5);
    EXPECT_TRUE(ticks(grid()).empty());
    press(window->panel.checkAllButton.x() + 5, window->panel.checkAllButton.y() + 5);
    EXPECT_EQ(ticks(grid()).size(), 5u);
    press(window->panel.okButton.x() + 5, window->panel.okButton.y() + 5);
    EXPECT_EQ(results.log, (std::vector<int>{1}));
}

TEST_F(ChooseValueWindowTest, DoubleClickChoosesOneValueAndEscapeCancels)
{
    grid().checkAll(true);
    int x, y, w, h;
    cellAt(3, x, y, w, h);
    press(x + 60, y + 10);
    press(x + 60, y + 10, 1);
    EXPECT_EQ(ticks(grid()), (std::vector<int>{3}));
    EXPECT_EQ(results.log, (std::vector<int>{1}));
    window->showModal(&results, &Results::closed);
    settle();
    type("", 0xff1b);
    EXPECT_EQ(results.log, (std::vector<int>{1, 2}));
}

TEST_F(ChooseValueWindowTest, HeightIsClampedAndFixedWidthOnlyGrows)
{
    EXPECT_EQ(window->h(), 435);
    EXPECT_EQ(window->minH, 435);
    EXPECT_EQ(window->maxH, 435);
    EXPECT_EQ(window->minW, 300);
    EXPECT_EQ(window->maxW, 0);
    const gui::ChooseValuePanel& p = window->panel;
    EXPECT_EQ(p.cancelButton.x() - p.okButton.x(), 90);
    EXPECT_EQ(p.okButton.w(), 80);
    EXPECT_LT(p.grid.y() + p.grid.h(), p.okButton.y());
}

TEST_F(ChooseValueWindowTest, TheCoreMakesFillsAndReadsChoosersOnceTheDialogsAreInstalled)
{
    EXPECT_EQ(gui::newChooseValueWindow("Типы", 250, 400, 56), nullptr) << "no chooser before installing";
    gui::installSyswinServices();
    gui::ChooseValueWindow* made = gui::newChooseValueWindow("Типы", 250, 400, 56);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->h(), 400);
    EXPECT_EQ(made->minW, 250);
    gui::chooseValueSetValues(made, valuesOf({"a", "b", "c"}, {1}), true);
    EXPECT_EQ(made->panel.grid.row(), 1);
    adt::HashTable<core::DoubleTraits, 4> ids;
    gui::chooseValueGetSelected(made, ids, true);
    EXPECT_EQ(ids.Count(), 1);
    EXPECT_TRUE(ids.ContainsItem(101.0)) << "the single mark became the cursor, read back when none is ticked";
    gui::deleteChooseValueWindow(made);
}

} // namespace
} // namespace syswin_test
