// The tab set on screen with the real renderer and font table: the line with
// its active tab joined to the page, a page holding a docked panel, and the
// notification button blinking on the frame clock. The frames are saved as
// PNG files when a check fails.
#include <gtest/gtest.h>

#include <string>

#include "frame_capture.h"
#include "screen_window_test.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/gui/widgets/gui_dock_window.h"
#include "thinclient/syswin/notify_window.h"

namespace {

constexpr int WindowW = 640;
constexpr int WindowH = 320;

uint32_t rgb(uint32_t p)
{
    return p >> 8;
}

int count(const fltk_test::Frame& f, int x0, int y0, int w, int h, uint32_t colour)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (rgb(f.at(x, y)) == colour)
                ++n;
    return n;
}

// Pixels that differ between two frames inside the rectangle.
int changed(const fltk_test::Frame& a, const fltk_test::Frame& b, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (rgb(a.at(x, y)) != rgb(b.at(x, y)))
                ++n;
    return n;
}

// A page with a right dock for its panel.
struct PanelPage : gui::Group, gui::DockHost {
    PanelPage() : gui::Group(nullptr, gui::ws320x240) { box(FL_FLAT_BOX); }
    void registerFloatingWindow(gui::Dockable*) override {}
    void unregisterFloatingWindow(gui::Dockable*) override {}
    gui::Dock* dockSite(gui::Docking side) override
    {
        if (side != gui::DockRight)
            return nullptr;
        if (!right) {
            right = new gui::Dock(gui::waRight, 100);
            Fl_Group::add(*right);
        }
        return right;
    }
    gui::Dock* right = nullptr;
};

class TabsScreenTest : public gui_test::ScreenWindowTest {
protected:
    TabsScreenTest() : ScreenWindowTest(WindowW, WindowH, BuiltinFonts, "tabs") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        fl_global_alpha = 255;
        paint::draw = &backEnd_Painter;
    }

    static fltk_test::Frame draw(Fl_Widget* w)
    {
        for (int i = 0; i < 4 && w->layoutFlags; ++i)
            w->layout();
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        w->damage(FL_DAMAGE_ALL);
        w->draw();
        return fltk_test::readDrawnFrame(0, 0, WindowW, WindowH);
    }
    void keep(const fltk_test::Frame& f, const std::string& name)
    {
        if (HasFailure())
            fltk_test::savePng(f, fltk_test::failedFramePath(name));
    }
    static void advance(int ms)
    {
        core::frameTick += uint32_t(ms);
        GuiMainLoopProcessTimers();
        core::frameTick += 1;
        GuiMainLoopProcessTimers();
    }
};

TEST_F(TabsScreenTest, TabsWithADockedPanelAndABlinkingButton)
{
    gui::ChromeTabs tabs(nullptr, gui::ws640x480);
    tabs.resize(0, 0, WindowW, WindowH);
    auto* tree = new gui::MtdTreeGroup();
    tabs.add_tab(tree, "Агент", nullptr, 0);
    tabs.tab_index(0);
    auto* page = new PanelPage();
    tabs.add_tab(page, "Накладная", [](Fl_Widget*, void*) {}, 0);
    tabs.tab_index(1);
    tabs.add_tab(new gui::Group(nullptr, gui::ws320x240), "Счёт", [](Fl_Widget*, void*) {}, 0);
    tabs.add_tab(new gui::Group(nullptr, gui::ws320x240), "Справочник", [](Fl_Widget*, void*) {}, 0);
    tabs.tab_index(1);
    gui::DockWindow panel(page, "Свойства", gui::DockRight, gui::Window::Resizable);
    panel.resize(0, 0, 160, 200);
    panel.dockTo(gui::DockRight);
    ASSERT_EQ(panel.parent(), page->right);

    notify::NotifyView::instance().setState(true, true, 0);
    adt::Array<int> images;
    images.pushBack(2154);
    images.pushBack(3496);
    gui::ChromeNotifyButton* bell = tabs.tab_line()->notify_button();
    bell->setNewNotifications(std::move(images), "Новое");
    ASSERT_TRUE(bell->blink_phase);
    tabs.relayout();

    const fltk_test::Frame on = draw(&tabs);
    gui::ChromeTabLine* line = tabs.tab_line();
    const auto* active = static_cast<gui::ChromeTabButton*>(line->active_button());
    ASSERT_NE(active, nullptr);
    const unsigned background = gui::ChromeTabs::lineBackgroundColor() >> 8;
    const unsigned body = Fl::get_color(active->color()) >> 8;
    EXPECT_GT(count(on, 0, line->y(), WindowW, line->h(), background), WindowW * line->h() / 3)
        << "the line's background";
    const int inner = active->h() / 3;
    EXPECT_GT(count(on, active->x() + inner, active->y() + 2, active->w() - 2 * inner, active->h() - 4, body),
              (active->w() - 2 * inner) * (active->h() - 4) / 2)
        << "the active tab in the page's colour";
    EXPECT_GT(count(on, active->x() + 4, line->y() + line->h() - 2, active->w() - 8, 2, body), active->w() - 8)
        << "joined to the page below";
    EXPECT_TRUE(bell->visible()) << "shown by the blinking centre";
    gui::Dock* dock = page->right;
    EXPECT_GT(dock->x(), WindowW / 2) << "the dock on the page's right";
    EXPECT_GE(panel.x(), dock->x());
    keep(on, "tabs_blink_on");

    advance(500);
    EXPECT_FALSE(bell->blink_phase) << "the 0.5 s timer turned the image off";
    const fltk_test::Frame off = draw(&tabs);
    const int ix = bell->x() + bell->w() / 2 - 8;
    const int iy = bell->y() + bell->h() / 2 - 8;
    EXPECT_GT(changed(on, off, ix, iy, 16, 16), 20) << "the image blinks";
    EXPECT_EQ(count(off, ix, iy, 16, 16, rgb(off.at(ix, iy))), 256) << "nothing drawn in the off phase";
    EXPECT_EQ(changed(on, off, 0, line->y() + line->h(), WindowW, WindowH - line->h()), 0)
        << "only the button changes";
    keep(off, "tabs_blink_off");
    panel.dockTo(gui::DockFloating);
    if (panel.parent())
        panel.parent()->remove(panel);
}

} // namespace
