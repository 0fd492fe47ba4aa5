// The general tab set on screen with the real renderer and fonts, in its
// three looks: default tabs with the header bottom line broken under the
// active tab, flat buttons with the active one filled and framed, and the
// slide look with its indicator under the active tab; the scrolling line
// shows its arrows. The frame is kept as a PNG on failure.
#include <gtest/gtest.h>

#include <string>

#include "tab_set_window_test.h"
#include "thinclient/gui/single_tabs/gui_tabs.h"

namespace {

using fltk_test::dark;

uint32_t rgb(const fltk_test::Frame& f, int x, int y)
{
    return f.at(x, y) >> 8;
}

class TabsScreenTest : public single_tabs_test::TabSetScreenTest {
protected:
    TabsScreenTest() : TabSetScreenTest("tabs") {}

    static void addPages(gui::Tabs& t)
    {
        for (const char* c : {"Общие", "Данные", "Права доступа", "Журнал", "Свойства"}) {
            auto* sheet = new gui::TabSheet();
            sheet->copy_label(c);
            t.add_tab(sheet, nullptr);
        }
    }
    // Every tab fully in view shows a caption.
    static void expectCaptions(const fltk_test::Frame& f, gui::Tabs& t, int right)
    {
        for (int i = 0; i < t.tab_count(); ++i) {
            const gui::TabButton* b = t.tab_button(i);
            if (b->visible() && b->x() >= t.x() && b->x() + b->w() <= right) {
                EXPECT_GT(dark(f, b->x(), b->y(), b->w(), b->h()), 10) << b->fullCaption.c_str();
            }
        }
    }
    void keep(const fltk_test::Frame& f, const std::string& name)
    {
        if (HasFailure())
            fltk_test::savePng(f, "tabs_" + name + ".png");
    }
};

TEST_F(TabsScreenTest, DefaultTabsBreakTheHeaderLineUnderTheActiveTab)
{
    gui::Tabs t(nullptr, gui::ws320x240);
    addPages(t);
    t.tab_index(1);
    t.tabLine.bottomLineWidth = 2;
    show(t, 10, 10, 600, 200);
    const fltk_test::Frame f = frame();
    expectCaptions(f, t, t.x() + t.w());
    ASSERT_EQ(t.tabLine.lines.size(), 1u);
    const gui::TabButton* active = t.tab_button(1);
    const gui::TabButton* other = t.tab_button(3);
    const int y0 = t.tabLine.y() + t.tabLine.h() - 1;
    EXPECT_NE(rgb(f, other->x() + other->w() / 2, y0), rgb(f, active->x() + active->w() / 2, y0))
        << "the line runs under an inactive tab, not under the active one";
    keep(f, "default");
}

TEST_F(TabsScreenTest, FlatButtonsFillAndFrameTheActiveOne)
{
    gui::Tabs t(nullptr, gui::ws320x240);
    addPages(t);
    for (int i = 0; i < t.tab_count(); ++i)
        t.tab_button(i)->set_flat_button();
    t.tab_index(2);
    show(t, 10, 10, 600, 200);
    const fltk_test::Frame f = frame();
    expectCaptions(f, t, t.x() + t.w());
    const gui::TabButton* active = t.tab_button(2);
    const gui::TabButton* other = t.tab_button(0);
    EXPECT_EQ(rgb(f, active->x(), active->y() + 3), 0x7F9DB9u) << "the frame";
    const uint32_t fill = rgb(f, active->x() + 3, active->y() + 3);
    EXPECT_GT(fill & 0xFF, (fill >> 16) & 0xFF) << "a bluish fill";
    EXPECT_NE(rgb(f, other->x() + 3, other->y() + 3), fill) << "an inactive flat button has no fill";
    keep(f, "flat");
}

TEST_F(TabsScreenTest, TheSlideLookMarksTheActiveTab)
{
    gui::Tabs t(nullptr, gui::ws320x240);
    adt::SharedPtr<gui::PagesStyle> s(new gui::PagesStyle(gui::PagesStyle::defaultPagesStyleRef()));
    s->lineColor = gui::PagesStyle::defaultTabsStyleRef().lineColor;
    t.style = s;
    addPages(t);
    t.set_slide_layout();
    for (int i = 0; i < t.tab_count(); ++i)
        t.tab_button(i)->set_slide_button();
    t.tab_index(1);
    t.tab_button(3)->lookFlags |= gui::TabButton::Hovered;
    show(t, 10, 10, 600, 200);
    const fltk_test::Frame f = frame();
    expectCaptions(f, t, t.x() + t.w());
    const gui::TabButton* active = t.tab_button(1);
    const gui::TabButton* other = t.tab_button(3);
    EXPECT_NE(rgb(f, other->x(), other->y() + 5), 0xFFFFFFu) << "the hovered tab's outline";
    EXPECT_EQ(rgb(f, t.tab_button(2)->x(), t.tab_button(2)->y() + 5), 0xFFFFFFu) << "none on the others";
    const int y = t.tabLine.y() + t.tabLine.h() - 2;
    EXPECT_EQ(rgb(f, active->x() + active->w() / 2, y), 0xC1DCFCu) << "the indicator";
    EXPECT_NE(rgb(f, other->x() + other->w() / 2, y), 0xC1DCFCu);
    keep(f, "slide");
}

TEST_F(TabsScreenTest, TheScrollingLineShowsItsArrowsAndTheMenuButton)
{
    gui::Tabs t(nullptr, gui::ws320x240);
    t.set_dropDown();
    addPages(t);
    t.tab_index(1);
    show(t, 10, 10, 260, 200);
    const fltk_test::Frame f = frame();
    gui::TabLine& line = t.tabLine;
    ASSERT_TRUE(line.backButton->visible());
    expectCaptions(f, t, line.backButton->x());
    for (const gui::NaviButton* b : {line.backButton, line.forwardButton, line.dropDownButton}) {
        EXPECT_GT(dark(f, b->x(), b->y(), b->w(), b->h()), 3) << "the arrow of " << b->direction;
    }
    keep(f, "scrolling");
}

} // namespace
