// Boxes and labels on screen with the real renderer and font table: the
// rounded box's fill, edges and cut corners, alpha over the background, and
// a label's frame, background and text inside its client area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <SDL.h>

#include "adt/adt_system.h"
#include "frame_capture.h"
#include "screen_window_test.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl_Box.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/draw_box.h"
#include "thinclient/gui/widgets/fl_tooltip_box.h"
#include "thinclient/gui/widgets/fl_vuro_slider.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/gui/widgets/gui_input_group.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_memo.h"
#include "thinclient/gui/widgets/gui_rulers.h"
#include "thinclient/gui/widgets/gui_scrollable_group.h"
#include "thinclient/gui/widgets/gui_slider.h"
#include "thinclient/gui/widgets/gui_spell_memo.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/gui/widgets/widgets_reset.h"

namespace {

constexpr int WindowW = 320;
constexpr int WindowH = 200;

int red(uint32_t p)
{
    return int(p >> 24);
}
int green(uint32_t p)
{
    return int(p >> 16 & 0xFF);
}
int blue(uint32_t p)
{
    return int(p >> 8 & 0xFF);
}

// The pixel's colour within two steps per channel, as "RRGGBB" on failure.
::testing::AssertionResult near(const fltk_test::Frame& f, int x, int y, uint32_t rgb)
{
    const uint32_t p = f.at(x, y);
    const int want[3] = {int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
    const int got[3] = {red(p), green(p), blue(p)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(want[i] - got[i]) > 2) {
            char text[64];
            std::snprintf(text, sizeof text, "(%d, %d) is %02X%02X%02X, not %06X", x, y, got[0], got[1], got[2],
                          rgb);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

class WidgetsScreenTest : public gui_test::ScreenWindowTest {
protected:
    WidgetsScreenTest() : ScreenWindowTest(WindowW, WindowH, BuiltinFonts, "widgets") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        fl_global_alpha = 255;
        paint::draw = &backEnd_Painter;
    }

    static fltk_test::Frame frame() { return fltk_test::readDrawnFrame(0, 0, WindowW, WindowH); }
};

TEST_F(WidgetsScreenTest, RoundedBoxShowsFillEdgesAndCutCorners)
{
    gui::drawBox(SDL_Rect{20, 20, 80, 40}, gui::BorderRadius{false, 10, 10}, 0xFF000000u, 0x0000FF00u,
                 gui::DrawCorners::All, gui::DrawEdges::All, 255, false);
    const fltk_test::Frame f = frame();
    EXPECT_TRUE(near(f, 60, 40, 0xFF0000));
    EXPECT_TRUE(near(f, 21, 40, 0xFF0000));
    EXPECT_TRUE(near(f, 60, 20, 0x0000FF)) << "top edge";
    EXPECT_TRUE(near(f, 20, 40, 0x0000FF)) << "left edge";
    EXPECT_TRUE(near(f, 100, 40, 0x0000FF)) << "right edge";
    EXPECT_TRUE(near(f, 60, 60, 0x0000FF)) << "bottom edge";
    for (auto [x, y] : {std::pair{20, 20}, {99, 20}, {20, 59}, {99, 59}})
        EXPECT_TRUE(near(f, x, y, 0xFFFFFF)) << "the corner is cut";
    EXPECT_TRUE(near(f, 25, 25, 0xFF0000)) << "inside the rounding";
    EXPECT_TRUE(near(f, 60, 19, 0xFFFFFF));
}

TEST_F(WidgetsScreenTest, AlphaBlendsTheBoxOverTheBackground)
{
    gui::drawBox(SDL_Rect{120, 20, 60, 40}, gui::BorderRadius{false, 8, 8}, 0xFF000000u, gui::Colors::clNone,
                 gui::DrawCorners::All, gui::DrawEdges::All, 128, false);
    const fltk_test::Frame f = frame();
    EXPECT_TRUE(near(f, 150, 40, 0xFF7F7F));
    EXPECT_TRUE(near(f, 120, 20, 0xFFFFFF));
}

TEST_F(WidgetsScreenTest, LabelShowsFrameBackgroundAndTextInItsClientArea)
{
    gui::Label label("Label", gui::ws120x20);
    adt::SharedPtr<gui::LabelStyle> style(new gui::LabelStyle(gui::LabelStyle::defaultStyleRef()));
    style->setEdgeColor(0xFF000000u);
    style->setColor(0xE0E0E000u);
    style->paddingLeft = 6;
    label.style(std::move(style));
    label.align(Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT));
    label.resize(30, 100, 120, 24);
    label.draw();
    const fltk_test::Frame f = frame();
    EXPECT_TRUE(near(f, 30, 100, 0xFF0000));
    EXPECT_TRUE(near(f, 149, 123, 0xFF0000));
    EXPECT_TRUE(near(f, 31, 101, 0xE0E0E0));
    EXPECT_TRUE(near(f, 148, 122, 0xE0E0E0));
    int textPixels = 0;
    int outside = 0;
    int left = WindowW;
    for (int y = 0; y < WindowH; ++y)
        for (int x = 0; x < WindowW; ++x) {
            const uint32_t p = f.at(x, y);
            if (red(p) > 100 || green(p) > 100 || blue(p) > 100)
                continue;
            if (x > 30 && x < 149 && y > 100 && y < 123) {
                ++textPixels;
                left = std::min(left, x);
            } else {
                ++outside;
            }
        }
    EXPECT_GT(textPixels, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_GE(left, 36) << "the text starts after the left padding";
}

TEST_F(WidgetsScreenTest, LinkLabelIsBlueAndUnderlined)
{
    gui::LinkLabel link("Ссылка", gui::ws120x20);
    EXPECT_NE(gui::get_font_style(link.labelfont()) & 4, 0);
    link.align(Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT));
    link.resize(30, 150, 120, 24);
    link.draw();
    const fltk_test::Frame f = frame();
    int longestRun = 0;
    for (int y = 150; y < 174; ++y) {
        int run = 0;
        for (int x = 30; x < 150; ++x) {
            const uint32_t p = f.at(x, y);
            const bool isBlue = blue(p) > 200 && red(p) < 60 && green(p) < 60;
            run = isBlue ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
    }
    EXPECT_GE(longestRun, 20) << "the underline is one blue row under the whole text";
}

// The width of the dark pixels in the rows of the box.
int inkWidth(const fltk_test::Frame& f, int x0, int y0, int w, int h)
{
    int left = x0 + w;
    int right = x0 - 1;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t p = f.at(x, y);
            if (red(p) < 100 && green(p) < 100 && blue(p) < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return right < left ? 0 : right - left + 1;
}

TEST_F(WidgetsScreenTest, HtmlFormattingOffDrawsTheTagsAsText)
{
    gui::Label label("<b>ab</b>", gui::ws120x20);
    label.resize(30, 20, 200, 24);
    label.htmlFormatted(true);
    ASSERT_TRUE(label.html.parsed);
    label.draw();
    const int html = inkWidth(frame(), 30, 20, 200, 24);
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    label.htmlFormatted(false);
    label.draw();
    const int plain = inkWidth(frame(), 30, 20, 200, 24);
    EXPECT_GT(html, 5);
    EXPECT_GT(plain, 2 * html) << "the tags show as characters";
}

// A label of one background colour, docked by the group.
gui::Label* dockedLabel(gui::Group& g, const char* text, unsigned align, Fl_Color background)
{
    auto* label = new gui::Label(text, gui::ws100x26);
    adt::SharedPtr<gui::LabelStyle> style(new gui::LabelStyle(gui::LabelStyle::defaultStyleRef()));
    style->setColor(background);
    label->style(std::move(style));
    label->widgetAlign(align);
    g << label;
    return label;
}

TEST_F(WidgetsScreenTest, DockedGroupOfLabelsFillsItsAreaWithoutOverlap)
{
    gui::Group g(nullptr, gui::ws0x0);
    g.resize(10, 10, 300, 180);
    dockedLabel(g, "Заголовок", gui::waTop, 0xC0C0FF00u);
    dockedLabel(g, "Лево", gui::waLeft, 0xC0FFC000u);
    dockedLabel(g, "Итог", gui::waBottom, 0xFFC0C000u);
    dockedLabel(g, "Содержимое", gui::waClient, 0xFFFFC000u);
    g.layout();
    g.draw();
    const fltk_test::Frame f = frame();
    // Top strip 26 high, bottom strip 26 high, the left column 100 wide
    // between them, and the client part takes what is left.
    EXPECT_TRUE(near(f, 300, 12, 0xC0C0FF)) << "top, right end";
    EXPECT_TRUE(near(f, 12, 34, 0xC0C0FF)) << "top, bottom row";
    EXPECT_TRUE(near(f, 12, 37, 0xC0FFC0)) << "left, first row under the top";
    EXPECT_TRUE(near(f, 108, 160, 0xC0FFC0)) << "left, last column";
    EXPECT_TRUE(near(f, 111, 100, 0xFFFFC0)) << "client, first column";
    EXPECT_TRUE(near(f, 308, 162, 0xFFFFC0)) << "client, bottom right";
    EXPECT_TRUE(near(f, 12, 165, 0xFFC0C0)) << "bottom, first row";
    EXPECT_TRUE(near(f, 308, 188, 0xFFC0C0)) << "bottom, last pixel";
    EXPECT_TRUE(near(f, 311, 100, 0xFFFFFF)) << "nothing right of the group";
    EXPECT_TRUE(near(f, 100, 191, 0xFFFFFF)) << "nothing under the group";
    // Each label's text stays inside its own strip: the top row of the
    // client part and the left column carry dark text pixels.
    EXPECT_GT(inkWidth(f, 111, 36, 198, 128), 10);
    EXPECT_GT(inkWidth(f, 10, 36, 100, 128), 10);
}

// The window's frame and caption buttons: a 280 x 160 window at 20, 20 with
// border 10 and caption 30 puts its 28-pixel close button at 262, 30 and the
// maximise button 29 pixels to its left.
std::string bounds(const Fl_Widget* w)
{
    return std::to_string(w->x()) + "," + std::to_string(w->y()) + " " + std::to_string(w->w()) + "x" +
           std::to_string(w->h());
}

std::unique_ptr<gui::Window> captionWindow()
{
    auto w = std::make_unique<gui::Window>(adt::LongString("Окно"),
                                           gui::Window::CloseButton | gui::Window::MaximizeButton);
    w->resize(20, 20, 280, 160);
    w->set_visible();
    w->layoutFlags = Fl_Widget::LAYOUT_SELF;
    w->layout();
    return w;
}

using fltk_test::dark;

TEST_F(WidgetsScreenTest, FrameCaptionAndButtons)
{
    auto w = captionWindow();
    ASSERT_EQ(bounds(w->closeButton()), "262,30 28x28");
    ASSERT_EQ(bounds(w->maximizeButton()), "233,30 28x28");
    w->draw();
    const fltk_test::Frame f = frame();
    EXPECT_TRUE(near(f, 160, 120, 0xFFFFFF)) << "the body";
    EXPECT_TRUE(near(f, 160, 29, 0xC7CCD0)) << "the caption's top edge";
    EXPECT_TRUE(near(f, 29, 120, 0xC7CCD0)) << "the body's left edge";
    EXPECT_GT(dark(f, 262, 30, 28, 28), 10) << "the close cross";
    EXPECT_GT(dark(f, 233, 30, 28, 28), 10) << "the maximise square";
    EXPECT_GT(dark(f, 40, 30, 80, 28), 20) << "the caption text";
    EXPECT_EQ(dark(f, 40, 70, 200, 90), 0) << "nothing in the empty body";
}

TEST_F(WidgetsScreenTest, HoveredCloseButtonIsRedWithAWhiteCross)
{
    // The program's scheme gives the highlight boxes their fill.
    Fl::scheme("vuro_theme");
    auto w = captionWindow();
    w->closeButton()->hover = 1;
    w->draw();
    Fl::scheme("none");
    const fltk_test::Frame f = frame();
    int red_ = 0, white = 0;
    for (int y = 31; y < 57; ++y)
        for (int x = 263; x < 289; ++x) {
            const uint32_t p = f.at(x, y);
            if (red(p) > 180 && green(p) < 90 && blue(p) < 90)
                ++red_;
            else if (red(p) > 230 && green(p) > 230 && blue(p) > 230)
                ++white;
        }
    EXPECT_GT(red_, 400) << "the highlight fills the button";
    EXPECT_GT(white, 10) << "the cross";
}

TEST_F(WidgetsScreenTest, BarButtonRendersOnlyWhenItsLookChanges)
{
    gui::BarButton b(gui::BarButton::Maximize, gui::BarButton::Rect);
    b.resize(40, 40, 24, 24);
    b.draw();
    b.draw();
    EXPECT_EQ(b.renderCount(), 1) << "the second draw copies the image";
    b.hover = 1;
    b.draw();
    EXPECT_EQ(b.renderCount(), 2);
    b.style = gui::BarButton::Restore;
    b.draw();
    EXPECT_EQ(b.renderCount(), 3) << "a new symbol from code shows at once";
    const int saved = fl_pixel_width;
    fl_pixel_width = 2;
    b.draw();
    fl_pixel_width = saved;
    EXPECT_EQ(b.renderCount(), 4) << "a new pixel width renders again";
    gui::BarButton round(gui::BarButton::Close, gui::BarButton::Round);
    round.resize(80, 40, 16, 16);
    round.draw();
    EXPECT_EQ(round.renderCount(), 0) << "the round close icon is drawn directly";
    EXPECT_EQ(b.handle(FL_FOCUS), 0);
    EXPECT_FALSE(b.visible_focus());
}

TEST_F(WidgetsScreenTest, FloatingWindowsHaveTheirOwnFrameAndFont)
{
    gui::Window tool(adt::LongString("Инструменты"), gui::Window::Floating);
    EXPECT_EQ(tool._border, 5);
    EXPECT_EQ(tool._captionHeight, 26);
    EXPECT_NE(gui::get_font_style(tool.labelfont()) & 1, 0);
}

// A 150 x 100 scrollable group at 20, 20 with content four times its height,
// its bar drawn in colours one can tell apart.
struct ScrollScene {
    ScrollScene()
    {
        group.resize(20, 20, 150, 100);
        auto* content = new gui::Group(nullptr, gui::ws0x0);
        content->resize(0, 0, 100, 400);
        content->widgetAlign(gui::waTop);
        group.add(content);
        adt::SharedPtr<gui::ScrollBarStyle> style(new gui::ScrollBarStyle(gui::ScrollBarStyle::defaultStyleRef()));
        style->width = 18;
        style->buttonWidth = 0;
        style->sliderRound = 0;
        style->color = 0xC0C0C000u;
        style->navButtonColor = 0x80808000u;
        style->sliderColor = 0x40404000u;
        style->sliderColorWhenScrollHovered = 0x0000FF00u;
        group._barStyle = style;
        group._styleLookedUp = true;
        group.relayout(Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H);
        group.layout();
    }
    ~ScrollScene() { Fl::belowmouse(nullptr); }
    void pointerAt(int x, int y)
    {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
        Fl::belowmouse(&group);
    }

    gui::ScrollableGroup group;
};

TEST_F(WidgetsScreenTest, AwayFromThePointerTheBarIsAThinStrip)
{
    ScrollScene scene;
    gui::ScrollableGroup& group = scene.group;
    ASSERT_TRUE(group.hasVertBar());
    scene.pointerAt(60, 60);
    group.draw();
    const fltk_test::Frame f = frame();
    EXPECT_TRUE(near(f, 166, 25, 0x404040)) << "slider";
    EXPECT_TRUE(near(f, 163, 100, 0xC0C0C0)) << "strip beside the slider";
    EXPECT_TRUE(near(f, 169, 100, 0xC0C0C0)) << "strip at the edge";
    EXPECT_TRUE(near(f, 160, 100, 0xFFFFFF)) << "the rest of the bar's room";
    EXPECT_TRUE(near(f, 155, 22, 0xFFFFFF)) << "no buttons";
}

TEST_F(WidgetsScreenTest, UnderThePointerTheBarIsFullWithButtonsAndAHotSlider)
{
    ScrollScene scene;
    gui::ScrollableGroup& group = scene.group;
    scene.pointerAt(160, 100);
    group.draw();
    const fltk_test::Frame f = frame();
    EXPECT_TRUE(near(f, 153, 100, 0xC0C0C0)) << "full-width track";
    EXPECT_TRUE(near(f, 155, 22, 0x808080)) << "top button";
    EXPECT_TRUE(near(f, 155, 106, 0x808080)) << "bottom button";
    EXPECT_TRUE(near(f, 160, 45, 0x0000FF)) << "slider of a hovered bar";
    EXPECT_TRUE(near(f, 151, 100, 0xFFFFFF)) << "left of the bar";
}

TEST_F(WidgetsScreenTest, ThinStyleKeepsTheBarNarrowEvenUnderThePointer)
{
    ScrollScene scene;
    gui::ScrollableGroup& group = scene.group;
    group._barStyle->visibilityMode = 2;
    scene.pointerAt(166, 100);
    group.draw();
    const fltk_test::Frame f = frame();
    EXPECT_TRUE(near(f, 163, 100, 0xC0C0C0));
    EXPECT_TRUE(near(f, 160, 100, 0xFFFFFF)) << "8 pixels only";
    EXPECT_TRUE(near(f, 166, 22, 0x0000FF)) << "no buttons: the slider reaches the top";
}

// Pixels darker than mid-grey in the rectangle.
int darkPixels(const fltk_test::Frame& f, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = f.at(x, y);
            n += red(p) < 100 && green(p) < 100 && blue(p) < 100;
        }
    return n;
}

TEST_F(WidgetsScreenTest, TooltipBoxShowsItsFillEdgeAndText)
{
    Fl_TooltipBox box;
    box.label("Tooltip text");
    box.set_calc_size();
    box.resize(20, 30, box.w(), box.h());
    ASSERT_GT(box.w(), 40);
    box.draw();
    const fltk_test::Frame f = frame();
    EXPECT_TRUE(near(f, 20, 30, 0xC7CCD0));
    EXPECT_TRUE(near(f, 20 + box.w() - 1, 30 + box.h() - 1, 0xC7CCD0));
    EXPECT_TRUE(near(f, 21, 31, 0xFEFEFE));
    EXPECT_GT(darkPixels(f, 23, 33, 20 + box.w() - 3, 30 + box.h() - 3), 20);
    EXPECT_EQ(darkPixels(f, 0, 0, 20, WindowH), 0);
}

TEST_F(WidgetsScreenTest, EachHtmlTooltipShowsItsOwnText)
{
    gui::installTooltips();
    Fl::option(Fl::OPTION_SHOW_TOOLTIPS, true);
    gui::Label a("a", gui::ws120x20);
    gui::Label b("b", gui::ws120x20);
    a.tooltipHtml = 1;
    b.tooltipHtml = 1;
    a.tooltip("<b>first tooltip</b>");
    b.tooltip("<i>second</i>");
    auto wait = [](int ms) {
        for (int t = 0; t < ms; t += 10) {
            core::frameTick += 10;
            GuiMainLoopProcessTimers();
        }
    };
    Fl_Tooltip::enter(&a);
    wait(710);
    Fl_TooltipBox* box = gui::tooltips::window();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->htmlTip);
    const int firstW = box->w();
    Fl_Tooltip::enter(nullptr);
    Fl_Tooltip::enter(&b);
    wait(210);
    EXPECT_STREQ(box->html.source.c_str(), "<i>second</i>");
    EXPECT_LT(box->w(), firstW) << "measured for its own, shorter text";
    box->resize(10, 10, box->w(), box->h());
    box->draw();
    EXPECT_GT(darkPixels(frame(), 10, 10, 10 + box->w(), 10 + box->h()), 10);
    Fl_Tooltip::reset_hooks();
}

TEST_F(WidgetsScreenTest, RulersShowBandsTicksAndThePointerMark)
{
    gui::Rulers rulers;
    rulers.resize(10, 10, 300, 180);
    Fl::e_x = 150;
    Fl::e_y = 120;
    rulers.drawRulers();
    const fltk_test::Frame f = frame();
    const int t = rulers.thickness;
    ASSERT_GT(t, 4);
    // The separators, the pointer marks on both bands, and grey ticks.
    EXPECT_TRUE(near(f, 200, 10 + t, 0xD3D3D3));
    EXPECT_TRUE(near(f, 10 + t, 100, 0xD3D3D3));
    EXPECT_TRUE(near(f, 150, 10 + t / 2, 0x3399FF));
    EXPECT_TRUE(near(f, 10 + t / 2, 120, 0x3399FF));
    int grey = 0;
    for (int x = 10 + t; x < 300; ++x) {
        const uint32_t p = f.at(x, 10 + t / 2);
        grey += red(p) < 0xC0 && red(p) == green(p) && green(p) == blue(p);
    }
    EXPECT_GT(grey, 5) << "ticks along the top band";
}

TEST_F(WidgetsScreenTest, StyledSliderShowsItsTrackAndThumb)
{
    FL_Vuro_Slider slider(20, 150, 200, 20);
    slider.color(0xFFFFFF00u);
    slider.bounds(0, 100);
    slider.value(50);
    slider.slider_size(0.1);
    slider.damage(FL_DAMAGE_ALL);
    slider.draw();
    const fltk_test::Frame f = frame();
    // A 20-pixel thumb at 90; the part before it in the track colour, the
    // thin part after it too; white above the track.
    EXPECT_TRUE(near(f, 20 + 100, 152, 0x808080));
    EXPECT_TRUE(near(f, 30, 160, 0x808080));
    EXPECT_TRUE(near(f, 200, 160, 0x808080));
    EXPECT_TRUE(near(f, 30, 152, 0xFFFFFF));
    slider.handle(FL_ENTER);
    slider.draw();
    EXPECT_TRUE(near(frame(), 20 + 100, 152, 0x367EB0));
}

TEST_F(WidgetsScreenTest, UndecodableContentShowsUnknownFormatCentred)
{
    gui::Image unknown;
    unknown.content.Assign("not a picture", 13);
    unknown.resize(0, 20, WindowW, 40);
    unknown.draw();
    // A spreadsheet shows its icon (from the server's icon set, absent
    // here), never the text.
    gui::Image sheet;
    sheet.content.Assign("PK\x03\x04", 4);
    sheet.fileFormat = tools::FileFormat::XLSX;
    sheet.resize(20, 100, 64, 64);
    sheet.draw();
    const fltk_test::Frame f = frame();
    EXPECT_GT(darkPixels(f, 0, 20, WindowW, 60), 30) << "the unknown-format text";
    EXPECT_EQ(darkPixels(f, 0, 20, 60, 60), 0) << "centred, not at the left";
    EXPECT_EQ(darkPixels(f, WindowW - 60, 20, WindowW, 60), 0);
    EXPECT_EQ(darkPixels(f, 20, 100, 84, 164), 0);
}

class GlowPages : public gui::Slides {
public:
    GlowPages() : page(0, 0, 200, 150, nullptr) {}
    Fl_Widget* slidePrev() override { return nullptr; }
    Fl_Widget* slideCurrent() override { return &page; }
    Fl_Widget* slideNext() override { return nullptr; }
    void slideCurrent(Fl_Widget*) override {}
    void slideRect(int& x, int& y, int& w, int& h) override
    {
        x = 40, y = 20, w = 200, h = 150;
    }
    void slideDrawSlide(Fl_Widget&) override {}

    Fl_Box page;
};

TEST_F(WidgetsScreenTest, EdgeGlowGrowsAtTheFirstPage)
{
    GlowPages pages;
    gui::Slider slider;
    slider.slideAttach(&pages);
    Fl::e_y = 50;
    for (int x = 100; x <= 106; ++x) {
        Fl::e_x = x;
        slider.slideHandle(FL_DRAG);
    }
    ASSERT_EQ(slider.kind, gui::Slider::GlowLeft);
    ASSERT_EQ(slider.glowSteps, 6);
    slider.slideDraw();
    const fltk_test::Frame f = frame();
    // An 18-pixel glow whose right half shows from the page's left edge.
    const uint32_t inside = f.at(42, 95);
    EXPECT_LT(red(inside), 250);
    EXPECT_GT(blue(inside), red(inside)) << "light blue";
    EXPECT_TRUE(near(f, 60, 95, 0xFFFFFF)) << "nothing beyond half the glow";
    slider.slideStop();
}

// Pixels that differ from white inside the rectangle, and whether one of
// them is close to the colour.
struct Ink {
    int count = 0;
    bool hasColour = false;
};
Ink inkIn(const fltk_test::Frame& f, int x0, int y0, int w, int h, uint32_t rgb)
{
    Ink ink;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t p = f.at(x, y);
            if (red(p) > 250 && green(p) > 250 && blue(p) > 250)
                continue;
            ++ink.count;
            if (near(f, x, y, rgb))
                ink.hasColour = true;
        }
    return ink;
}

uint32_t paletteRgb(Fl_Color c)
{
    return Fl::get_color(c) >> 8;
}

TEST_F(WidgetsScreenTest, FocusedFieldShowsFocusEdgeAndSelection)
{
    gui::Input in;
    in.resize(20, 20, 200, 24);
    in.value("Выделено и нет");
    Fl::focus(&in);
    in.position(0, 8);
    in.damage(FL_DAMAGE_ALL);
    in.draw();
    const fltk_test::Frame f = frame();
    EXPECT_TRUE(near(f, 120, 20, 0x3484C4)) << "focus edge";
    EXPECT_TRUE(inkIn(f, 22, 24, 40, 16, paletteRgb(in.selection_color())).hasColour) << "selection fill";
    Fl::focus(nullptr);
}

TEST_F(WidgetsScreenTest, EmptyFieldShowsItsPlaceholderInTheHintColour)
{
    gui::Input in;
    in.resize(20, 60, 200, 24);
    in.showPlaceholder = true;
    in.placeholderText = const_cast<char*>("Поиск");
    in.damage(FL_DAMAGE_ALL);
    in.draw();
    in.placeholderText = nullptr;
    const fltk_test::Frame f = frame();
    const Ink hint = inkIn(f, 22, 62, 100, 20, paletteRgb(45));
    EXPECT_GT(hint.count, 10);
    EXPECT_TRUE(hint.hasColour);
    EXPECT_TRUE(near(f, 120, 60, 0xCBCBCB)) << "plain edge";
}

TEST_F(WidgetsScreenTest, EditControlDrawsSpinButtonsAtItsRightEnd)
{
    gui::InputGroup g;
    g.resize(20, 100, 200, 24);
    g.uiType(3, 0);
    g.input.value("42");
    g.layout();
    g.damage(FL_DAMAGE_ALL);
    g.draw();
    const fltk_test::Frame f = frame();
    // Buttons fill 196..220: grey faces, the field white before them.
    EXPECT_TRUE(near(f, 200, 104, 0xEDEDED)) << "upper spin button";
    EXPECT_TRUE(near(f, 200, 119, 0xEDEDED)) << "lower spin button";
    EXPECT_TRUE(near(f, 150, 112, 0xFFFFFF)) << "field";
    EXPECT_GT(inkIn(f, 22, 102, 40, 20, 0x000000).count, 5) << "the value";
}

TEST_F(WidgetsScreenTest, MemoShowsAppendedLines)
{
    gui::Memo memo;
    memo.resize(20, 130, 200, 60);
    for (int i = 0; i < 3; ++i)
        memo.addTextBuf("строка журнала", true);
    memo.damage(FL_DAMAGE_ALL);
    memo.draw();
    const fltk_test::Frame f = frame();
    // The view follows the cursor to the end: the last line is in full view.
    EXPECT_GT(inkIn(f, 24, 145, 150, 16, 0x000000).count, 50) << "last line";
    EXPECT_EQ(memo.lineCount, 4);
    EXPECT_TRUE(memo.hasVertBar());
    gui::InputGroup g;
    EXPECT_GT(memo.textFontName().Length(), 0);
    EXPECT_STREQ(g.textFont().c_str(), memo.textFontName().c_str());
}

TEST_F(WidgetsScreenTest, SpellMemoMarksWordsOfTheOtherAlphabet)
{
    gui::SpellMemo memo;
    memo.resize(20, 130, 280, 40);
    memo.highlighter.checkSpelling = false;
    memo.highlighter.letterHighlight = spell::sclhLatin;
    memo.value("слово word слово");
    memo.damage(FL_DAMAGE_ALL);
    memo.draw();
    const fltk_test::Frame f = frame();
    // Only the Latin word is drawn in the mark colour.
    const Ink all = inkIn(f, 22, 132, 270, 20, 0xA000A0);
    EXPECT_TRUE(all.hasColour);
    EXPECT_FALSE(inkIn(f, 22, 132, 40, 20, 0xA000A0).hasColour) << "the first word stays plain";
    EXPECT_GT(inkIn(f, 22, 132, 40, 20, 0x000000).count, 10);
}

} // namespace
