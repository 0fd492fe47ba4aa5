// Selecting schemes: names, the environment, the box table entries and
// margins each scheme puts in place, first-come installation of the hover
// types, and what windows get.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"
#include "thinclient/gui/fltk/fl_round_box.h"
#include "thinclient/gui/fltk/fl_vuro_theme.h"
#include "widget_test_support.h"

namespace {

// Each test starts as a fresh process would: no scheme, the initial table,
// no FLTK_SCHEME.
class SchemeTest : public fltk_test::WidgetTest {
protected:
    static std::string environment()
    {
        const char* v = std::getenv("FLTK_SCHEME");
        return v ? v : "<unset>";
    }

    struct Entry {
        Fl_Box_Draw_F* f;
        int dx, dy, dw, dh;
        bool operator==(const Entry&) const = default;
    };
    static Entry entry(Fl_Boxtype t)
    {
        return {Fl::get_boxtype(t), Fl::box_dx(t), Fl::box_dy(t), Fl::box_dw(t), Fl::box_dh(t)};
    }
};

TEST_F(SchemeTest, NamesAreMatchedExactly)
{
    struct Case {
        const char* given;
        const char* selected;
    };
    const Case cases[] = {
        {"vuro_theme", "vuro_theme"}, {"Vuro_Theme", nullptr}, {"gtk+", "gtk+"}, {"GTK+", nullptr},
        {"plastic", "plastic"},       {"gleam", "gleam"},      {"none", nullptr}, {"base", nullptr},
        {"", nullptr},                {"motif", nullptr},      {"vuro_theme ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.given + "\"");
        // Something else first, so that the call has to change it.
        Fl::scheme(c.selected ? "none" : "gleam");
        EXPECT_EQ(Fl::scheme(c.given), 1);
        if (c.selected) {
            ASSERT_NE(Fl::scheme(), nullptr);
            EXPECT_STREQ(Fl::scheme(), c.selected);
            // A copy of its own, not the caller's text.
            EXPECT_NE(Fl::scheme(), c.given);
            EXPECT_TRUE(Fl::is_scheme(c.selected));
            EXPECT_EQ(environment(), c.selected);
        } else {
            EXPECT_EQ(Fl::scheme(), nullptr);
            EXPECT_FALSE(Fl::is_scheme(c.given));
            EXPECT_EQ(environment(), "");
        }
    }
    Fl::scheme("vuro_theme");
    EXPECT_FALSE(Fl::is_scheme("VURO_THEME"));
    EXPECT_FALSE(Fl::is_scheme(nullptr));
}

TEST_F(SchemeTest, ANullNameTakesTheEnvironment)
{
    Fl::scheme("gtk+");
    unsetenv("FLTK_SCHEME");
    Fl::scheme(nullptr);
    EXPECT_EQ(Fl::scheme(), nullptr);
    EXPECT_EQ(environment(), "");
    EXPECT_EQ(Fl::scrollbar_size(), 16);

    setenv("FLTK_SCHEME", "gleam", 1);
    Fl::scheme(nullptr);
    EXPECT_STREQ(Fl::scheme(), "gleam");
    EXPECT_EQ(environment(), "gleam");
}

TEST_F(SchemeTest, EachSchemeCopiesItsEntriesIntoTheCommonTypes)
{
    const Fl_Boxtype targets[10] = {FL_UP_FRAME, FL_DOWN_FRAME, FL_THIN_UP_FRAME, FL_THIN_DOWN_FRAME,
                                    FL_UP_BOX,   FL_DOWN_BOX,   FL_THIN_UP_BOX,   FL_THIN_DOWN_BOX,
                                    _FL_ROUND_UP_BOX, _FL_ROUND_DOWN_BOX};
    struct Case {
        const char* name;
        int sources[10];
        int scrollbar;
    };
    const Case cases[] = {
        {"plastic", {36, 37, 36, 37, 34, 35, 38, 39, 40, 41}, 16},
        {"gtk+", {44, 45, 48, 49, 42, 43, 46, 47, 50, 51}, 15},
        {"vuro_theme", {62, 63, 66, 67, 60, 61, 64, 65, 68, 69}, 15},
        {"gleam", {54, 55, 54, 55, 52, 53, 56, 57, 58, 59}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fl::scheme(c.name);
        EXPECT_EQ(Fl::scrollbar_size(), c.scrollbar);
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE("target " + std::to_string(targets[i]));
            const Entry source = entry(Fl_Boxtype(c.sources[i]));
            EXPECT_EQ(entry(targets[i]), source);
            // The scheme's own drawing, not a placeholder.
            EXPECT_NE(source.f, fl_up_box);
            EXPECT_NE(source.f, fl_down_box);
            EXPECT_NE(source.f, fl_up_frame);
            EXPECT_NE(source.f, fl_down_frame);
        }
    }

    // The plain look puts back the standard drawings and margins.
    Fl::scheme("none");
    struct Plain {
        Fl_Boxtype type;
        Entry expected;
    };
    const Plain plain[] = {
        {FL_UP_FRAME, {fl_up_frame, 2, 2, 4, 4}},
        {FL_DOWN_FRAME, {fl_down_frame, 2, 2, 4, 4}},
        {FL_THIN_UP_FRAME, {fl_thin_up_frame, 1, 1, 2, 2}},
        {FL_THIN_DOWN_FRAME, {fl_thin_down_frame, 1, 1, 2, 2}},
        {FL_UP_BOX, {fl_up_box, 2, 2, 4, 4}},
        {FL_DOWN_BOX, {fl_down_box, 2, 2, 4, 4}},
        {FL_THIN_UP_BOX, {fl_thin_up_box, 1, 1, 2, 2}},
        {FL_THIN_DOWN_BOX, {fl_thin_down_box, 1, 1, 2, 2}},
        {_FL_ROUND_UP_BOX, {fl_round_up_box, 3, 3, 6, 6}},
        {_FL_ROUND_DOWN_BOX, {fl_round_down_box, 3, 3, 6, 6}},
    };
    for (const Plain& p : plain) {
        SCOPED_TRACE("plain " + std::to_string(p.type));
        EXPECT_EQ(entry(p.type), p.expected);
    }
    EXPECT_EQ(Fl::scrollbar_size(), 16);
}

TEST_F(SchemeTest, TheOwnSchemeAndBackKeepsItsHoverTypes)
{
    Fl::scheme("vuro_theme");
    EXPECT_EQ(Fl::box_dx(FL_UP_BOX), 1);
    EXPECT_EQ(Fl::box_dh(FL_UP_BOX), 2);
    EXPECT_EQ(Fl::box_dx(FL_ROUND_UP_BOX), 2);
    EXPECT_EQ(Fl::scrollbar_size(), 15);
    EXPECT_EQ(Fl::get_boxtype(FL_UP_BOX), vuro_up_box);
    EXPECT_EQ(Fl::get_boxtype(FL_ROUND_DOWN_BOX), vuro_round_down_box);

    Fl::scheme("none");
    EXPECT_EQ(entry(FL_UP_BOX), (Entry{fl_up_box, 2, 2, 4, 4}));
    EXPECT_EQ(Fl::scrollbar_size(), 16);
    const Entry hover[] = {
        {vuro_hover_box, 1, 1, 2, 2},
        {vuro_hover_frame, 1, 1, 2, 2},
        {vuro_round_hover_box, 2, 2, 4, 4},
        {vuro_round_hover_frame, 2, 2, 4, 4},
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(entry(Fl_Boxtype(FL_HOVER_BOX + i)), hover[i]) << FL_HOVER_BOX + i;
    // The own types keep their margins from the initial table.
    EXPECT_EQ(entry(FL_VURO_BORDER_BOX), (Entry{vuro_border_box, 1, 1, 2, 2}));
    EXPECT_EQ(entry(FL_VURO_HOVER_BORDER_BOX), (Entry{vuro_hover_border_box, 1, 1, 2, 2}));
    EXPECT_EQ(entry(FL_VURO_THIN_DOWN_FRAME), (Entry{vuro_thin_down_frame, 1, 1, 2, 2}));
}

TEST_F(SchemeTest, TheFirstSchemeDefinedOwnsTheHoverTypes)
{
    Fl::scheme("plastic");
    Fl::scheme("vuro_theme");
    EXPECT_EQ(Fl::get_boxtype(FL_HOVER_BOX), Fl::get_boxtype(Fl_Boxtype(34)));
    EXPECT_EQ(Fl::get_boxtype(FL_HOVER_FRAME), Fl::get_boxtype(Fl_Boxtype(34)));
    EXPECT_EQ(Fl::get_boxtype(FL_ROUND_HOVER_BOX), Fl::get_boxtype(Fl_Boxtype(40)));
    EXPECT_NE(Fl::get_boxtype(FL_HOVER_BOX), vuro_hover_box);
    // The own scheme's other types are its own all the same.
    EXPECT_EQ(Fl::get_boxtype(FL_UP_BOX), vuro_up_box);
    EXPECT_EQ(Fl::get_boxtype(FL_VURO_BORDER_BOX), vuro_border_box);
}

TEST_F(SchemeTest, DefinitionFunctionsReturnTheirFirstCodeAndInstallOnce)
{
    struct Case {
        Fl_Boxtype (*define)();
        int first;
        int installed[4];
    };
    const Case cases[] = {
        {fl_define_FL_ROUND_UP_BOX, 22, {22, 23, -1, -1}},
        {fl_define_FL_ROUNDED_BOX, 18, {18, 20, -1, -1}},
        {fl_define_FL_RFLAT_BOX, 21, {21, -1, -1, -1}},
        {fl_define_FL_RSHADOW_BOX, 19, {19, -1, -1, -1}},
        {fl_define_FL_PLASTIC_UP_BOX, 34, {34, 39, 41, 30}},
        {fl_define_FL_GTK_UP_BOX, 42, {42, 47, 51, 33}},
        {fl_define_FL_GLEAM_UP_BOX, 52, {52, 55, 59, 31}},
        {fl_define_FL_VURO_UP_BOX, 60, {60, 69, 70, 71}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("first code " + std::to_string(c.first));
        fl_reset_boxtypes();
        Entry before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = c.installed[i] < 0 ? Entry{} : entry(Fl_Boxtype(c.installed[i]));
        EXPECT_EQ(c.define(), c.first);
        for (int i = 0; i < 4; ++i) {
            if (c.installed[i] < 0)
                continue;
            const Entry now = entry(Fl_Boxtype(c.installed[i]));
            EXPECT_NE(now.f, before[i].f) << c.installed[i];
            EXPECT_EQ(now.dx, before[i].dx) << "margins stay " << c.installed[i];
            EXPECT_EQ(now.dh, before[i].dh) << "margins stay " << c.installed[i];
        }
    }
    // Only entries not yet set: a drawing set before stays.
    fl_reset_boxtypes();
    Fl::set_boxtype(_FL_ROUND_UP_BOX, fl_flat_box, 3, 3, 6, 6);
    EXPECT_EQ(FL_ROUND_UP_BOX, _FL_ROUND_UP_BOX);
    EXPECT_EQ(Fl::get_boxtype(_FL_ROUND_UP_BOX), fl_flat_box);
    EXPECT_EQ(Fl::get_boxtype(_FL_ROUND_DOWN_BOX), fl_round_down_box);
}

TEST_F(SchemeTest, WindowsAreRedrawnWithoutABackgroundImage)
{
    fltk_test::RecWindow first(0, 0, 100, 100, "first");
    first.end();
    fltk_test::RecWindow second(0, 0, 50, 50, "second");
    second.end();
    fltk_test::RecWindow hidden(0, 0, 50, 50, "hidden");
    hidden.end();
    first.show();
    second.show();
    for (Fl_Window* w : {static_cast<Fl_Window*>(&first), static_cast<Fl_Window*>(&second),
                         static_cast<Fl_Window*>(&hidden)}) {
        w->align(FL_ALIGN_LEFT);
        w->labeltype(FL_NORMAL_LABEL);
        w->clear_damage();
    }
    Fl::scheme("vuro_theme");
    // Showing a window makes its record the whole list: only the window
    // shown last is in it.
    EXPECT_EQ(second.align(), Fl_Align(80));
    EXPECT_EQ(second.labeltype(), FL_NO_LABEL);
    EXPECT_EQ(second.image(), nullptr);
    EXPECT_EQ(second.damage(), FL_DAMAGE_ALL);
    EXPECT_EQ(Fl::scheme_bg_, nullptr);
    for (Fl_Window* w : {static_cast<Fl_Window*>(&first), static_cast<Fl_Window*>(&hidden)}) {
        EXPECT_EQ(w->align(), FL_ALIGN_LEFT);
        EXPECT_EQ(w->labeltype(), FL_NORMAL_LABEL);
        EXPECT_EQ(w->damage(), 0);
    }
    first.hide();
    second.hide();
}

// The rounded box's corner radius, read from the first point of its outline.
TEST_F(SchemeTest, RoundedCornersFollowTheSmallerSide)
{
    struct Case {
        int w, h, radius;
    };
    const Case cases[] = {
        {100, 10, 4}, {100, 20, 8}, {100, 50, 15}, {100, 12, 4},
        {100, 13, 4}, {100, 18, 8}, {30, 100, 12}, {100, 17, 6},
    };
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope(&painter);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        painter.lastPoints.clear();
        fl_draw_box(FL_ROUNDED_FRAME, 10, 20, c.w, c.h, FL_RED);
        ASSERT_FALSE(painter.lastPoints.empty());
        EXPECT_EQ(painter.lastPoints[0].x, 10 + c.radius);
        EXPECT_EQ(painter.lastPoints[0].y, 20);
        // The corner ends on the left edge one radius down.
        bool reachesLeft = false;
        for (const SDL_Point& p : painter.lastPoints)
            reachesLeft = reachesLeft || (p.x == 10 && p.y == 20 + c.radius);
        EXPECT_TRUE(reachesLeft);
    }
}

} // namespace
