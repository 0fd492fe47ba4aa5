// Cursors as the X server shows them: the pointer is moved into the window
// and the cursor image under it is read back.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cursor_probe.h"
#include "frame_capture.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/x.H"
#include "thinclient/gui/fltk/fl_cursor.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/paint_services.h"

namespace {

using fltk_test::ShownCursor;

struct ImageCall {
    int id;
    int sizeClass;
    int hotX;
    int hotY;
};

std::vector<ImageCall>* imageCalls = nullptr;

// Any image of the asked id will do: a square of 32 pixels times the pixel
// width in a colour that tells the ids apart.
uint32_t imageColour(int id)
{
    return 0xFF000000u | (uint32_t(id) * 2654435761u >> 8);
}

SDL_Cursor* makeImageCursor(int id, int sizeClass, int hotX, int hotY)
{
    imageCalls->push_back({id, sizeClass, hotX, hotY});
    const int size = 32 * fl_pixel_width;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return nullptr;
    SDL_FillRect(s, nullptr, imageColour(id));
    SDL_Cursor* c = SDL_CreateColorCursor(s, hotX, hotY);
    SDL_FreeSurface(s);
    return c;
}

SDL_Cursor* noImage(int id, int sizeClass, int hotX, int hotY)
{
    imageCalls->push_back({id, sizeClass, hotX, hotY});
    return nullptr;
}

class CursorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        tools::MainWindowStartup& s = tools::mainWindowStartup;
        s.x = 40;
        s.y = 30;
        s.width = 300;
        s.height = 200;
        s.state = 1;
        imageCalls = &_calls;
        _services = paint::toolkitPaintServices();
        _services.createCursor = makeImageCursor;
        _previous = paint::installToolkitPaintServices(&_services);
        ASSERT_TRUE(fltk_test::startGuiSystem("Cursors")) << SDL_GetError();
        SDL_RaiseWindow(fl_window);
        ASSERT_TRUE(fltk_test::pointerIntoWindow(100, 80));
        _root = std::make_unique<Fl_Window>(300, 200);
        _root->end();
        _root->show();
    }
    void TearDown() override
    {
        _root.reset();
        if (fl_window)
            CloseGuiSystem();
        paint::installToolkitPaintServices(_previous);
        imageCalls = nullptr;
    }

    static ShownCursor shown() { return fltk_test::shownCursor(); }

    // What SDL's own system cursor of that kind looks like on this display.
    static ShownCursor reference(SDL_SystemCursor id)
    {
        SDL_Cursor* previous = SDL_GetCursor();
        SDL_Cursor* own = SDL_CreateSystemCursor(id);
        SDL_SetCursor(own);
        ShownCursor c = shown();
        SDL_SetCursor(previous);
        SDL_FreeCursor(own);
        return c;
    }

    std::vector<ImageCall> _calls;
    paint::ToolkitPaintServices _services{};
    const paint::ToolkitPaintServices* _previous = nullptr;
    std::unique_ptr<Fl_Window> _root;
};

TEST_F(CursorWindowTest, CursorValuesShowTheirSystemCursors)
{
    struct Case {
        int value;
        SDL_SystemCursor expected;
    };
    const Case cases[] = {
        {7, SDL_SYSTEM_CURSOR_SIZENESW},  {69, SDL_SYSTEM_CURSOR_SIZENESW}, {81, SDL_SYSTEM_CURSOR_SIZENESW},
        {8, SDL_SYSTEM_CURSOR_SIZENWSE},  {68, SDL_SYSTEM_CURSOR_SIZENWSE}, {80, SDL_SYSTEM_CURSOR_SIZENWSE},
        {9, SDL_SYSTEM_CURSOR_SIZENS},    {70, SDL_SYSTEM_CURSOR_SIZENS},   {78, SDL_SYSTEM_CURSOR_SIZENS},
        {36, SDL_SYSTEM_CURSOR_SIZEWE},   {49, SDL_SYSTEM_CURSOR_SIZEWE},   {79, SDL_SYSTEM_CURSOR_SIZEWE},
        {31, SDL_SYSTEM_CURSOR_HAND},     {66, SDL_SYSTEM_CURSOR_CROSSHAIR}, {76, SDL_SYSTEM_CURSOR_WAIT},
        {77, SDL_SYSTEM_CURSOR_IBEAM},    {254, SDL_SYSTEM_CURSOR_NO},      {35, SDL_SYSTEM_CURSOR_ARROW},
        {47, SDL_SYSTEM_CURSOR_ARROW},    {255, SDL_SYSTEM_CURSOR_ARROW},   {0, SDL_SYSTEM_CURSOR_ARROW},
        {99, SDL_SYSTEM_CURSOR_ARROW},    {126, SDL_SYSTEM_CURSOR_ARROW},   {1, SDL_SYSTEM_CURSOR_ARROW},
    };
    const SDL_SystemCursor kinds[] = {
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_WAIT,
        SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_HAND,    SDL_SYSTEM_CURSOR_NO,
        SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZEWE,
    };
    ShownCursor refs[SDL_NUM_SYSTEM_CURSORS];
    for (SDL_SystemCursor k : kinds) {
        refs[k] = reference(k);
        ASSERT_GT(refs[k].w, 0) << "no cursor image for system cursor " << k;
    }
    // Otherwise the comparisons below could not tell the cursors apart.
    for (SDL_SystemCursor a : kinds) {
        for (SDL_SystemCursor b : kinds) {
            if (a < b) {
                ASSERT_FALSE(refs[a] == refs[b]) << a << " and " << b << " look the same";
            }
        }
    }

    for (const Case& c : cases) {
        SCOPED_TRACE("cursor value " + std::to_string(c.value));
        // Something else first, so that each case has to change the cursor.
        Fl_X::set_cursor(c.expected == SDL_SYSTEM_CURSOR_WAIT ? FL_CURSOR_HAND : FL_CURSOR_WAIT);
        EXPECT_EQ(Fl_X::set_cursor(Fl_Cursor(c.value)), 1);
        const ShownCursor now = shown();
        EXPECT_TRUE(now == refs[c.expected]) << "shows " << now.describe() << ", expected system cursor "
                                             << c.expected << " " << refs[c.expected].describe();
        EXPECT_EQ(Fl_X::cursor_hint_shift, c.value == 77 ? 28 : 30);
    }
}

TEST_F(CursorWindowTest, WindowsChooseTheCursorOfTheTopLevelWindow)
{
    const ShownCursor arrow = reference(SDL_SYSTEM_CURSOR_ARROW);
    const ShownCursor wait = reference(SDL_SYSTEM_CURSOR_WAIT);
    const ShownCursor hand = reference(SDL_SYSTEM_CURSOR_HAND);
    const ShownCursor ibeam = reference(SDL_SYSTEM_CURSOR_IBEAM);

    _root->begin();
    Fl_Window* sub = new Fl_Window(10, 10, 100, 100);
    sub->end();
    _root->end();
    sub->cursor(FL_CURSOR_HAND);
    EXPECT_TRUE(shown() == hand);

    _root->default_cursor(FL_CURSOR_WAIT);
    EXPECT_EQ(_root->defaultCursor(), FL_CURSOR_WAIT);
    EXPECT_TRUE(shown() == wait);
    _root->cursor(FL_CURSOR_ARROW);
    EXPECT_TRUE(shown() == arrow);
    fl_cursor(FL_CURSOR_DEFAULT);
    EXPECT_TRUE(shown() == wait);
    sub->cursor(FL_CURSOR_DEFAULT, FL_BLACK, FL_WHITE);
    EXPECT_TRUE(shown() == wait);

    // Image cursors from toolkit images are refused: the default shows.
    _root->default_cursor(FL_CURSOR_INSERT, FL_RED, FL_BLUE);
    fl_cursor(FL_CURSOR_HAND, FL_BLACK, FL_WHITE);
    EXPECT_TRUE(shown() == hand);
    sub->cursor(static_cast<const Fl_RGB_Image*>(nullptr), 3, 3);
    EXPECT_TRUE(shown() == ibeam);
    EXPECT_EQ(Fl_X::cursor_hint_shift, 28);
}

TEST_F(CursorWindowTest, DiagramCursorsAreImageCursorsWithTheirHotSpots)
{
    struct Case {
        int value;
        SDL_Cursor* (*get)(SDL_Cursor**);
        SDL_Cursor** slot;
        int image;
        int hotX;
        int hotY;
    };
    using namespace schemes;
    const Case cases[] = {
        {100, get_move_sdl_cursor, &move_crs, 4282, 0, 0},
        {101, get_glue_sdl_cursor, &glue_crs, 4280, 11, 12},
        {102, get_rotatept_sdl_cursor, &rotatept_crs, 4301, 15, 15},
        {103, get_movept_sdl_cursor, &movept_crs, 4287, 0, 0},
        {104, get_view_sdl_cursor, &view_crs, 4308, 10, 11},
        {105, get_rect_sdl_cursor, &rect_crs, 4297, 10, 11},
        {106, get_ellipse_sdl_cursor, &ellipse_crs, 4277, 12, 12},
        {107, get_pie_sdl_cursor, &pie_crs, 4291, 10, 12},
        {108, get_text_sdl_cursor, &text_crs, 4306, 8, 9},
        {109, get_image_sdl_cursor, &image_crs, 4281, 8, 9},
        {110, get_poly_sdl_cursor, &poly_crs, 4293, 8, 8},
        {111, get_polygon_sdl_cursor, &polygon_crs, 4294, 8, 8},
        {112, get_spline_sdl_cursor, &spline_crs, 4302, 8, 8},
        {113, get_region_sdl_cursor, &region_crs, 4298, 8, 8},
        {114, get_movedelpt_sdl_cursor, &movedelpt_crs, 4284, 15, 15},
        {115, get_movearrows_sdl_cursor, &movearrows_crs, 4283, 14, 15},
        {116, get_inspt_sdl_cursor, &inspt_crs, 4272, 0, 0},
        {117, get_add_sdl_cursor, &add_crs, 4271, 0, 0},
        {118, get_for_draging_sdl_cursor, &for_draging_crs, 4295, 7, 2},
        {119, get_for_drag_sdl_cursor, &for_drag_crs, 4295, 7, 0},
        {120, get_for_move_sdl_cursor, &for_move_crs, 4273, 0, 0},
        {121, get_split_sdl_cursor, &split_crs, 4303, 6, 15},
        {122, get_split_polygon_sdl_cursor, &split_polygon_crs, 4305, 8, 8},
        {123, get_eye_dropper_sdl_cursor, &eye_dropper_crs, 4278, 7, 24},
        {124, get_rotate_sdl_cursor, &rotate_crs, 4300, 8, 10},
        {125, get_free_form_sdl_cursor, &free_form_crs, 4279, 22, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cursor value " + std::to_string(c.value));
        ASSERT_EQ(*c.slot, nullptr);
        _calls.clear();
        EXPECT_EQ(Fl_X::set_cursor(Fl_Cursor(c.value)), 1);
        ASSERT_EQ(_calls.size(), 1u);
        EXPECT_EQ(_calls[0].id, c.image);
        EXPECT_EQ(_calls[0].sizeClass, 2);
        EXPECT_EQ(_calls[0].hotX, c.hotX);
        EXPECT_EQ(_calls[0].hotY, c.hotY);
        ASSERT_NE(*c.slot, nullptr);
        const ShownCursor now = shown();
        EXPECT_EQ(now.w, 32);
        EXPECT_EQ(now.xhot, c.hotX);
        EXPECT_EQ(now.yhot, c.hotY);
        ASSERT_FALSE(now.pixels.empty());
        EXPECT_EQ(uint32_t(now.pixels[0]), imageColour(c.image));

        // The value and the function share one cursor, built once.
        Fl_X::set_cursor(FL_CURSOR_WAIT);
        SDL_Cursor* built = *c.slot;
        EXPECT_EQ(c.get(c.slot), built);
        EXPECT_EQ(SDL_GetCursor(), built);
        EXPECT_EQ(_calls.size(), 1u);
    }
}

TEST_F(CursorWindowTest, APixelWidthChangeRebuildsTheDiagramCursorsOnly)
{
    Fl_X::set_cursor(FL_CURSOR_MOVE);
    ASSERT_EQ(_calls.size(), 1u);
    EXPECT_EQ(_calls[0].id, 4273);
    EXPECT_EQ(shown().w, 32);
    SDL_Cursor* rect = schemes::get_rect_sdl_cursor(&schemes::rect_crs);
    ASSERT_NE(rect, nullptr);
    ASSERT_EQ(_calls.size(), 2u);

    // 288 DPI gives pixel width 3; hot spots grow at most twice.
    gui::applyDisplayDpi(UpdateMainWindowFrame, 288, 288, 288, 0);
    ASSERT_EQ(fl_pixel_width, 3);
    EXPECT_EQ(schemes::rect_crs, nullptr);
    _calls.clear();
    SDL_Cursor* bigger = schemes::get_rect_sdl_cursor(&schemes::rect_crs);
    ASSERT_NE(bigger, nullptr);
    ASSERT_EQ(_calls.size(), 1u);
    EXPECT_EQ(_calls[0].id, 4297);
    EXPECT_EQ(_calls[0].hotX, 20);
    EXPECT_EQ(_calls[0].hotY, 22);
    const ShownCursor now = shown();
    EXPECT_EQ(now.w, 96);
    EXPECT_EQ(now.xhot, 20);
    EXPECT_EQ(now.yhot, 22);

    // The move cursor is kept for the life of the process.
    _calls.clear();
    Fl_X::set_cursor(FL_CURSOR_MOVE);
    EXPECT_TRUE(_calls.empty());
    EXPECT_EQ(shown().w, 32);

    gui::drop_schemes_cursors();
    EXPECT_EQ(schemes::rect_crs, nullptr);
    Fl_X::set_cursor(Fl_Cursor(105));
    EXPECT_EQ(_calls.size(), 1u);
}

TEST_F(CursorWindowTest, WithoutAnImageTheArrowShows)
{
    const ShownCursor arrow = reference(SDL_SYSTEM_CURSOR_ARROW);
    _services.createCursor = noImage;
    Fl_X::set_cursor(FL_CURSOR_WAIT);
    EXPECT_EQ(schemes::get_glue_sdl_cursor(&schemes::glue_crs), nullptr);
    EXPECT_TRUE(shown() == arrow);
    Fl_X::set_cursor(FL_CURSOR_WAIT);
    Fl_X::set_cursor(FL_CURSOR_MOVE);
    EXPECT_TRUE(shown() == arrow);
    // Nothing is kept, so a later image is still tried.
    EXPECT_EQ(_calls.size(), 2u);
    _services.createCursor = makeImageCursor;
    EXPECT_NE(schemes::get_glue_sdl_cursor(&schemes::glue_crs), nullptr);
    EXPECT_EQ(shown().xhot, 11);
}

} // namespace
