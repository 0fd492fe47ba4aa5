// What the two tab sets' headless tests share: an 800 x 600 root window
// holding the tab set under test, captions measured 6 pixels a byte and 16
// high through a style without paddings, the layout settled as the frame
// loop does, and mouse and key events built by hand.
#pragma once

#include <memory>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/menus/menus_reset.h"
#include "widgets_test_support.h"

namespace single_tabs_test {

template <class TabSet>
class TabSetTest : public widgets_test::WidgetsTest {
protected:
    // The root and the tab set in it; returns a copy of base whose captions
    // measure as said above, for the tab set to take.
    adt::SharedPtr<gui::PagesStyle> openTabSet(const gui::PagesStyle& base)
    {
        WidgetsTest::SetUp();
        _saved[0] = fl_viewport_w;
        _saved[1] = fl_viewport_h;
        _saved[2] = fl_pixel_width;
        fl_viewport_w = 800;
        fl_viewport_h = 600;
        fl_pixel_width = 1;
        core::frameTick = 1000;
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        tabs = new TabSet(root.get(), gui::ws320x240);
        adt::SharedPtr<gui::PagesStyle> s(new gui::PagesStyle(base));
        s->font = 0;
        s->fontSize = 14;
        s->paddingLeft = s->paddingRight = s->paddingTop = s->paddingBottom = 0;
        s->topMarginHeader = 0;
        s->flags = uint8_t(s->flags & ~(gui::PagesStyle::AllCaps | gui::PagesStyle::BoldActive));
        return s;
    }
    // The tab set at 400 x 200 in the shown root.
    void showTabSet()
    {
        tabs->resize(0, 0, 400, 200);
        root->end();
        root->show();
    }
    // Everything openTabSet set up, undone; the derived TearDown then calls
    // WidgetsTest::TearDown().
    void closeTabSet()
    {
        gui::menusResetForTests();
        root.reset();
        gui::modal_window(nullptr);
        fonts.reset();
        fl_viewport_w = _saved[0];
        fl_viewport_h = _saved[1];
        fl_pixel_width = _saved[2];
    }

    // As the frame loop does before drawing.
    void settle()
    {
        for (int i = 0; i < 4 && root->layoutFlags; ++i)
            root->layout();
    }
    // The tab set at a new width, laid out with its line's size work.
    void layoutAt(int w, int h = 200)
    {
        tabs->resize(0, 0, w, h);
        for (int pass = 0; pass < 2; ++pass) {
            tabs->relayout();
            settle();
        }
    }
    int mouse(int event, int x, int y)
    {
        settle();
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        Fl::e_state = event == FL_RELEASE || event == FL_MOVE ? 0 : FL_BUTTON1;
        Fl::e_clicks = 0;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        ++core::globalFrameNo;
        return Fl::handle(event, root.get());
    }
    int key(int keysym, int state = 0)
    {
        settle();
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = state;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        ++core::globalFrameNo;
        return Fl::handle(FL_KEYBOARD, root.get());
    }

    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    TabSet* tabs = nullptr;

private:
    int _saved[3] = {};
};

} // namespace single_tabs_test
