// A menu chain on screen with the real renderer and font table: the root
// window with the current row highlighted and the submenu beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <SDL.h>

#include "adt/adt_system.h"
#include "frame_capture.h"
#include "screen_window_test.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/menus/menus_reset.h"
#include "thinclient/gui/widgets/widgets_reset.h"

namespace {

constexpr int WindowW = 400;
constexpr int WindowH = 300;

uint32_t rgb(uint32_t p)
{
    return p >> 8;
}

// Pixels of exactly this colour inside the rectangle.
int count(const fltk_test::Frame& f, int x0, int y0, int w, int h, uint32_t colour)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (rgb(f.at(x, y)) == colour)
                ++n;
    return n;
}

// Light blue pixels: the selection background shades from white to blue.
int bluish(const fltk_test::Frame& f, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t p = rgb(f.at(x, y));
            if ((p & 0xFF) > 200 && (p >> 16) + 15 < (p & 0xFF))
                ++n;
        }
    return n;
}

using fltk_test::dark;

class MenusScreenTest : public gui_test::ScreenWindowTest {
protected:
    MenusScreenTest() : ScreenWindowTest(WindowW, WindowH, BuiltinFonts, "menus") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        fl_global_alpha = 255;
        paint::draw = &backEnd_Painter;
    }

    static fltk_test::Frame frame() { return fltk_test::readDrawnFrame(0, 0, WindowW, WindowH); }
    static void layoutAll(Fl_Widget* w)
    {
        for (int i = 0; i < 4 && w->layoutFlags; ++i)
            w->layout();
    }
};

gui::MenuItem item(int id, const char* caption, gui::MenuItem* submenu = nullptr)
{
    gui::MenuItem m{};
    m.id = id;
    m.caption = caption;
    m.submenu = submenu;
    return m;
}

TEST_F(MenusScreenTest, MenuWithAnOpenSubmenu)
{
    gui::MenuItem sub[] = {item(11, "Первый"), item(12, "Второй"), gui::MenuItem{}};
    gui::MenuItem items[] = {item(1, "Открыть"), item(2, "Экспорт", sub), gui::MenuItem::separator(),
                             item(3, "Закрыть"), gui::MenuItem{}};
    items[0].shortcut = FL_CTRL + 'o';
    gui::PopupMenu popup;
    popup.popupAt(20, 20, items);
    gui::MenuWindow* w = popup.window();
    ASSERT_NE(w, nullptr);
    layoutAll(w);
    w->group().setCurrentItem(1);
    w->expand();
    ASSERT_NE(w->next(), nullptr);
    layoutAll(w->next());
    w->draw();

    const fltk_test::Frame f = frame();
    gui::MenuGroup& g = w->group();
    int x, y, rw, rh;
    g.itemRect(1, x, y, rw, rh);
    EXPECT_GT(bluish(f, x + 2, y + 2, rw - 4, rh - 4), rw * rh / 3) << "the current row's highlight";
    g.itemRect(0, x, y, rw, rh);
    EXPECT_EQ(bluish(f, x, y, rw, rh), 0) << "other rows stay white";
    EXPECT_GT(dark(f, x + g.imageW(), y, g.getTitleW(), rh), 20) << "the first caption";
    EXPECT_GT(dark(f, x + rw - g.arrowW() - g.getStateW(), y, g.getStateW(), rh), 10) << "the shortcut text";
    g.itemRect(2, x, y, rw, rh);
    EXPECT_GT(count(f, x, y + g.getItemH() / 4, rw, 1, 0x999999), rw / 2) << "the separator line";

    gui::MenuWindow* s = w->next();
    gui::MenuGroup& sg = s->group();
    EXPECT_GE(s->x(), w->x() + w->w() - 20) << "beside the root";
    sg.itemRect(1, x, y, rw, rh);
    EXPECT_GT(count(f, x, y, rw, rh, 0xFFFFFF), rw * rh / 2) << "the submenu's white rows";
    EXPECT_GT(dark(f, x + sg.imageW(), y, sg.getTitleW(), rh), 20) << "the submenu caption";
}

} // namespace
