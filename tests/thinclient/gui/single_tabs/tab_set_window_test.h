// What the two tab sets' screen tests share: a 640 x 480 window drawn
// through the real painter, and a tab set laid out as the frame loop does
// and drawn alone on a white frame.
#pragma once

#include "frame_capture.h"
#include "screen_window_test.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/fltk/paint_services.h"

namespace single_tabs_test {

constexpr int WindowW = 640;
constexpr int WindowH = 480;

class TabSetScreenTest : public gui_test::ScreenWindowTest {
protected:
    explicit TabSetScreenTest(const char* label) : ScreenWindowTest(WindowW, WindowH, BuiltinFonts, label) {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        fl_global_alpha = 255;
        paint::draw = &backEnd_Painter;
    }
    static fltk_test::Frame frame() { return fltk_test::readDrawnFrame(0, 0, WindowW, WindowH); }
    template <class TabSet>
    static void show(TabSet& t, int x, int y, int w, int h)
    {
        t.resize(x, y, w, h);
        for (int pass = 0; pass < 2; ++pass) {
            t.relayout();
            for (int i = 0; i < 4 && t.layoutFlags; ++i)
                t.layout();
        }
        fl_color(255);
        fl_rectf(0, 0, WindowW, WindowH);
        t.damage(FL_DAMAGE_ALL);
        t.draw();
    }
};

} // namespace single_tabs_test
