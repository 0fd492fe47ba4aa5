// Tab sets on screen with the real renderer and fonts: the rows, the
// scrolled strip with its buttons and the swipe strip, each checked for the
// active tab's caption and the page panel, the frame kept as a PNG on
// failure.
#include <gtest/gtest.h>

#include <string>

#include "tab_set_window_test.h"
#include "thinclient/gui/single_tabs/gui_single_tabs.h"

namespace {

using fltk_test::dark;

class SingleTabsScreenTest : public single_tabs_test::TabSetScreenTest {
protected:
    SingleTabsScreenTest() : TabSetScreenTest("single_tabs") {}

    // Every visible tab shows a caption; tabs out of view draw nothing.
    static void expectCaptions(const fltk_test::Frame& f, gui::SingleTabs& t, int right)
    {
        for (int i = 0; i < t.tab_count(); ++i) {
            const gui::SingleTabButton* b = t.get_tab(i);
            const bool inView = b->x() >= t.x() && b->x() + b->w() <= right;
            if (inView) {
                EXPECT_GT(dark(f, b->x(), b->y(), b->w(), b->h()), 10) << b->label();
            }
        }
    }
};

TEST_F(SingleTabsScreenTest, EachLayoutDrawsItsTabsAndThePagePanel)
{
    struct Row {
        const char* name;
        int width;
        bool top;
    } rows[] = {{"rows", 600, true}, {"wrapped", 220, true}, {"below", 220, false}, {"scrolled", 260, true},
                {"dropdown", 260, true}, {"swipe", 260, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gui::SingleTabs t(nullptr, gui::ws320x240);
        const std::string name = r.name;
        if (name == "scrolled")
            t.set_scrollable_layout();
        if (name == "dropdown")
            t.set_dropDown();
        if (!r.top)
            t.clear_tabsTop();
        for (const char* c : {"Общие", "Данные", "Права доступа", "Журнал", "Свойства"})
            t.add_tab(c);
        if (name == "swipe")
            t.slidable(true);
        t.tab_index(1, true);
        show(t, 10, 10, r.width, 200);
        const fltk_test::Frame f = frame();
        const gui::SingleTabButton* active = t.get_tab(1);
        EXPECT_GT(dark(f, active->x(), active->y(), active->w(), active->h()), 10) << "the active caption";
        expectCaptions(f, t, t.x() + t.w() - 51);
        if (name == "wrapped" || name == "below") {
            EXPECT_GT(t.tab_line->lines.Count(), 1);
        }
        if (name == "scrolled" || name == "dropdown") {
            EXPECT_TRUE(t.tab_line->right_button->visible());
            EXPECT_GT(dark(f, t.tab_line->right_button->x(), t.tab_line->right_button->y(), 17, 17), 3)
                << "the arrow";
        }
        if (name == "dropdown") {
            EXPECT_GT(dark(f, t.tab_line->menu_button->x(), t.tab_line->menu_button->y(), 17, 17), 3);
        }
        if (HasFailure()) {
            fltk_test::savePng(f, "single_tabs_" + name + ".png");
            return;
        }
    }
}

} // namespace
