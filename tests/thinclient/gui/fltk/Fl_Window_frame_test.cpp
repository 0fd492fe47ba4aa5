// The widget tree drawn by the frame step into a real window: layout before
// drawing, the root window sized to the viewport, boxes where the widgets are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "frame_capture.h"
#include "support/fake_clock.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"

namespace {

constexpr Fl_Color BACK = 0x20406000;
constexpr Fl_Color RED = 0xFF000000;
constexpr Fl_Color GREEN = 0x00FF0000;
constexpr Fl_Color BLUE = 0x0000FF00;

uint32_t rgba(Fl_Color c)
{
    return c | 0xFF;
}

class Box : public Fl_Widget {
public:
    Box(int x, int y, int w, int h, Fl_Color c) : Fl_Widget(x, y, w, h)
    {
        box(FL_FLAT_BOX);
        color(c);
    }
    void draw() override { draw_box(); }
};

// Reads what was drawn so far: placed last, it sees every sibling.
class Probe : public Fl_Widget {
public:
    Probe() : Fl_Widget(0, 0, 1, 1) {}
    void draw() override
    {
        ++draws;
        frame = fltk_test::readDrawnFrame(0, 0, fl_viewport_w, fl_viewport_h);
    }
    int draws = 0;
    fltk_test::Frame frame;
};

class WidgetFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        tools::MainWindowStartup& s = tools::mainWindowStartup;
        s.x = 30;
        s.y = 20;
        s.width = 320;
        s.height = 240;
        s.state = 1;
        core::frameTick = uint32_t(adt::Clock());
        ASSERT_TRUE(fltk_test::startGuiSystem("Widgets")) << SDL_GetError();
    }
    void TearDown() override
    {
        _root.reset();
        if (fl_window)
            CloseGuiSystem();
    }

    bool frame()
    {
        _clock.advance(1);
        core::frameTick = uint32_t(adt::Clock());
        GuiMainLoopProcessEvents();
        GuiMainLoopProcessTimers();
        bool painted = false, handled = false;
        EXPECT_TRUE(GuiMainLoop(painted, handled));
        return painted;
    }

    // Checks one pixel of the frame, saving the frame on a mismatch.
    static std::string pixelIs(const fltk_test::Frame& f, int x, int y, uint32_t expected, const char* label)
    {
        if (f.pixels.empty())
            return std::string(label) + ": no frame";
        if (f.at(x, y) == expected)
            return std::string();
        const std::string path = fltk_test::failedFramePath(label);
        fltk_test::savePng(f, path);
        char text[200];
        snprintf(text, sizeof text, "%s: pixel (%d, %d) is %08X, expected %08X; frame saved as %s", label, x, y,
                 f.at(x, y), expected, path.c_str());
        return text;
    }

    vuro_test::FakeClock _clock;
    std::unique_ptr<Fl_Window> _root;
};

TEST_F(WidgetFrameTest, TheFrameStepLaysOutAndDrawsTheWindowTree)
{
    _root = std::make_unique<Fl_Window>(100, 80);
    _root->color(BACK);
    Box* red = new Box(10, 20, 30, 40, RED);
    Box* hidden = new Box(50, 20, 30, 40, GREEN);
    Fl_Group* group = new Fl_Group(100, 100, 80, 60);
    Box* blue = new Box(100, 100, 20, 20, BLUE);
    group->end();
    Probe* probe = new Probe;
    _root->end();
    hidden->hide();
    _root->show();
    (void)red;
    (void)blue;

    // Moved before the frame: drawn at the new place.
    group->resize(110, 100, 80, 60);
    ASSERT_TRUE(frame());
    ASSERT_EQ(probe->draws, 1);
    // The root window follows the viewport.
    EXPECT_EQ(_root->w(), gui::viewport_w());
    EXPECT_EQ(_root->h(), gui::viewport_h());
    EXPECT_EQ(_root->layoutFlags, 0);

    const fltk_test::Frame& f = probe->frame;
    ASSERT_EQ(f.w, 320);
    struct Expect {
        int x, y;
        Fl_Color c;
    };
    const Expect expects[] = {
        {5, 5, BACK},   {10, 20, RED},   {39, 59, RED},    {40, 20, BACK},   {9, 20, BACK},
        {55, 25, BACK}, {110, 100, BLUE}, {129, 119, BLUE}, {105, 105, BACK}, {250, 200, BACK},
    };
    for (const Expect& e : expects) {
        const std::string failure = pixelIs(f, e.x, e.y, rgba(e.c), "tree");
        EXPECT_TRUE(failure.empty()) << failure;
    }

    // Shown again: the hidden box appears in the next paint.
    hidden->show();
    gui::damage_viewport();
    ASSERT_TRUE(frame());
    const std::string failure = pixelIs(probe->frame, 55, 25, rgba(GREEN), "shown");
    EXPECT_TRUE(failure.empty()) << failure;
}

TEST_F(WidgetFrameTest, LayoutLeftAfterAPaintAsksForOneMore)
{
    _root = std::make_unique<Fl_Window>(100, 80);
    Probe* probe = new Probe;
    _root->end();
    _root->show();
    ASSERT_TRUE(frame());
    // Settle whatever the window system sent at opening.
    for (int i = 0; i < 20 && frame(); ++i) {
    }
    const int before = probe->draws;
    // A widget that moves itself while drawn leaves layout work behind.
    struct Mover : public Fl_Widget {
        Mover() : Fl_Widget(0, 0, 5, 5) {}
        void draw() override
        {
            if (moves-- > 0)
                resize(x() + 1, y(), w(), h());
        }
        int moves = 1;
    };
    _root->begin();
    Mover* mover = new Mover;
    _root->end();
    gui::damage_viewport();
    ASSERT_TRUE(frame());
    EXPECT_EQ(mover->x(), 1);
    // The paint after it runs on its own, without new damage.
    EXPECT_TRUE(frame());
    EXPECT_EQ(probe->draws, before + 2);
}

} // namespace
