// Drawn control glyphs without a window: the image each drawer keeps, read
// from its surface, against the shapes drawn with the coordinates worked out
// by hand; one image per key and pixel width; where and how often the
// current painter is asked to paint it.
#include "thinclient/gui/gui_control_glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "adt/adt_exception.h"
#include "net_test_support.h"
#include "recording_painter.h"
#include "support/temp_dir.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/gui_paint_offscreen.h"
#include "thinclient/gui/gui_theme_colors.h"
#include "thinclient/net/server_connection.h"
#include "tools/testserver/testserver_harness.h"

namespace {

struct Px {
    uint8_t r, g, b, a;
    bool operator==(const Px&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Px& p)
{
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

constexpr Px Cleared{255, 255, 255, 0};

Px at(SDL_Surface* s, int x, int y)
{
    const uint32_t v = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
    return Px{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
}

Px opaque(Fl_Color c)
{
    uint8_t r, g, b;
    Fl::get_color(c, r, g, b);
    return Px{r, g, b, 255};
}

size_t drawnCount()
{
    size_t n = 0;
    for (adt::ListItem* i = gui::standardImageCache.drawnImages.head; i != nullptr; i = i->next)
        ++n;
    return n;
}

gui::CachedDrawItemEx& lastDrawn()
{
    return *static_cast<gui::CachedDrawItemEx*>(gui::standardImageCache.drawnImages.tail);
}

SDL_Surface* pixelsOf(gui::CachedDrawItemEx& item)
{
    return item.image.image.surface() ? item.image.image.surface()->surface() : nullptr;
}

// What the recording painter writes for a paint of the item's image at (x, y).
std::string imageCall(gui::CachedDrawItemEx& item, int x, int y)
{
    std::ostringstream out;
    out << "image " << item.image.image.surface().get() << " " << x << " " << y << " @0";
    return out.str();
}

// The shape drawn with the hand-worked coordinates, on a cleared off-screen
// of the glyph's size.
std::unique_ptr<paint::OffScreen> expected(int w, int h, const std::function<void(paint::OffScreen&)>& draw)
{
    auto os = std::make_unique<paint::OffScreen>(0, 0, w, h);
    os->clear();
    draw(*os);
    return os;
}

void expectSamePixels(SDL_Surface* actual, SDL_Surface* ref)
{
    ASSERT_NE(actual, nullptr);
    ASSERT_NE(ref, nullptr);
    ASSERT_EQ(actual->w, ref->w);
    ASSERT_EQ(actual->h, ref->h);
    int differences = 0;
    for (int y = 0; y < ref->h; ++y)
        for (int x = 0; x < ref->w; ++x)
            if (at(actual, x, y) != at(ref, x, y) && ++differences <= 6)
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << at(actual, x, y) << ", expected "
                              << at(ref, x, y);
    EXPECT_EQ(differences, 0);
}

void expectSamePixels(SDL_Surface* actual, const paint::OffScreen& reference)
{
    expectSamePixels(actual, reference.surface->surface());
}

// Every pixel of a glyph built of whole-pixel rectangles.
void expectPixels(SDL_Surface* s, const std::function<Px(int, int)>& map)
{
    ASSERT_NE(s, nullptr);
    int differences = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (at(s, x, y) != map(x, y) && ++differences <= 6)
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << at(s, x, y) << ", expected " << map(x, y);
    EXPECT_EQ(differences, 0);
}

class GlyphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fl_pixel_width = 1;
        fl_pixel_size = 1.0;
        fl_global_alpha = 255;
    }
    void TearDown() override
    {
        fl_pixel_width = 1;
        fl_pixel_size = 1.0;
    }

    fltk_test::RecordingPainter recorder;
    fltk_test::PainterScope scope{&recorder};
};

// The square check box with whole-pixel parts: background, mark square,
// outline.
Px squareBox(int x, int y, int s, int state, Px bg, Px third, Px border)
{
    if (x == 0 || y == 0 || x == s - 1 || y == s - 1)
        return border;
    if (state == 2 && x >= 3 && x < s - 3 && y >= 3 && y < s - 3)
        return third;
    return bg;
}

// --- The cache ---

TEST(CachedDrawItemIndexTest, FindsTheFirstItemOfTheSameKeyAndPixelWidth)
{
    auto make = [](std::vector<int> key, int pw) {
        auto item = std::make_unique<gui::CachedDrawItemEx>(1, 1, 0);
        item->parameters = adt::Array<int>(key.data(), key.size());
        item->pixelWidth = pw;
        return item;
    };
    std::vector<std::unique_ptr<gui::CachedDrawItemEx>> owned;
    owned.push_back(make({1, 2, 3}, 1));
    owned.push_back(make({1, 2}, 2));
    owned.push_back(make({1, 2, 3}, 2));
    owned.push_back(make({1, 2, 3}, 2));
    adt::Array<gui::CachedDrawItemEx*> items;
    for (auto& i : owned)
        items.pushBack(i.get());

    struct Case {
        std::vector<int> key;
        int pw;
        int index;
    } cases[] = {
        {{1, 2, 3}, 1, 0}, {{1, 2, 3}, 2, 2}, {{1, 2}, 2, 1},     {{1, 2}, 1, -1},
        {{1, 2, 4}, 1, -1}, {{1}, 2, -1},     {{1, 2, 3, 0}, 2, -1}, {{}, 1, -1},
    };
    for (const Case& c : cases) {
        adt::Array<int> props(c.key.data(), c.key.size());
        EXPECT_EQ(gui::cachedDrawItemIndex(items, props, c.pw), c.index) << c.key.size() << " " << c.pw;
    }
    adt::Array<gui::CachedDrawItemEx*> none;
    adt::Array<int> props;
    EXPECT_EQ(gui::cachedDrawItemIndex(none, props, 1), -1);
}

TEST(ArcAnglesTest, EachCornerIsItsQuarter)
{
    const struct {
        gui::Corner corner;
        double start;
    } cases[] = {{gui::TopLeft, 90}, {gui::TopRight, 0}, {gui::BottomLeft, 180}, {gui::BottomRight, 270}};
    for (const auto& c : cases) {
        const gui::ArcAngles a = gui::arcAnglesForCorner(c.corner);
        EXPECT_EQ(a.start, c.start);
        EXPECT_EQ(a.sweep, 90);
    }
    EXPECT_THROW(gui::arcAnglesForCorner(gui::Corner(4)), adt::DetailedException);
}

TEST_F(GlyphTest, SameArgumentsRasteriseOncePaintTwiceAndActiveMakesASecondImage)
{
    const size_t before = drawnCount();
    gui::draw_check_box_icon(10, 20, 14, 1, true, 0xF0F0F000, 0x10203000, 0x40506000, 0x70809000, 0);
    ASSERT_EQ(drawnCount(), before + 1);
    gui::CachedDrawItemEx& first = lastDrawn();
    EXPECT_EQ(offscreenSize, 14);
    EXPECT_EQ(offscreenSize2, 14);
    EXPECT_EQ(first.pixelWidth, 1);
    const std::vector<int> key{14, 1, 1, int(0xF0F0F000), 0x10203000, 0x40506000, 0x70809000, 0};
    ASSERT_EQ(first.parameters.count(), key.size());
    for (size_t i = 0; i < key.size(); ++i)
        EXPECT_EQ(first.parameters[i], key[i]) << i;

    gui::draw_check_box_icon(30, 40, 14, 1, true, 0xF0F0F000, 0x10203000, 0x40506000, 0x70809000, 0);
    EXPECT_EQ(drawnCount(), before + 1);
    // Both paints show the one image, at the places asked for.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{imageCall(first, 10, 20), imageCall(first, 30, 40)}));

    gui::draw_check_box_icon(10, 20, 14, 1, false, 0xF0F0F000, 0x10203000, 0x40506000, 0x70809000, 0);
    ASSERT_EQ(drawnCount(), before + 2);
    EXPECT_NE(&lastDrawn(), &first);
    // Inactive parts are greyed.
    EXPECT_EQ(at(pixelsOf(lastDrawn()), 0, 5), opaque(fl_inactive(0x70809000)));
    EXPECT_EQ(at(pixelsOf(lastDrawn()), 1, 12), opaque(fl_inactive(0xF0F0F000)));
    EXPECT_EQ(at(pixelsOf(first), 0, 5), (Px{0x70, 0x80, 0x90, 255}));
}

TEST_F(GlyphTest, APixelWidthChangeRasterisesAgainAtTwiceTheSizeAndKeepsTheOldImage)
{
    const size_t before = drawnCount();
    gui::draw_close_icon(0, 0, 17, 2);
    gui::CachedDrawItemEx* one = &lastDrawn();
    ASSERT_EQ(drawnCount(), before + 1);
    ASSERT_NE(pixelsOf(*one), nullptr);
    EXPECT_EQ(pixelsOf(*one)->w, 17);

    fl_pixel_width = 2;
    fl_pixel_size = 2.0;
    gui::draw_close_icon(0, 0, 17, 2);
    ASSERT_EQ(drawnCount(), before + 2);
    gui::CachedDrawItemEx& two = lastDrawn();
    EXPECT_EQ(two.pixelWidth, 2);
    EXPECT_EQ(two.image.width, 34);
    EXPECT_EQ(two.image.height, 34);
    ASSERT_NE(pixelsOf(two), nullptr);
    EXPECT_EQ(pixelsOf(two)->w, 34);
    EXPECT_EQ(pixelsOf(two)->h, 38);

    fl_pixel_width = 1;
    fl_pixel_size = 1.0;
    gui::draw_close_icon(0, 0, 17, 2);
    EXPECT_EQ(drawnCount(), before + 2);
}

// --- Check boxes ---

TEST_F(GlyphTest, CheckMarkStrokesOfASixteenPixelBox)
{
    gui::draw_check_box_icon(0, 0, 16, 1, true, 0xFFFFFF00, 0x00008000, 0x00FF0000, 0x80000000, 0);
    const auto reference = expected(16, 16, [](paint::OffScreen& os) {
        os.lineWidth = 1;
        fl_color(0xFFFFFF00);
        os.fillRect(SDL_Rect{0, 0, 16, 16});
        fl_color(0x00008000);
        const int strokes[3][6] = {{3, 6, 6, 9, 12, 3}, {3, 7, 6, 10, 12, 4}, {3, 8, 6, 11, 12, 5}};
        for (const auto& s : strokes) {
            os.line(s[0], s[1], s[2], s[3]);
            os.line(s[2], s[3], s[4], s[5]);
        }
        fl_color(0x80000000);
        os.rect(SDL_Rect{0, 0, 16, 16});
    });
    expectSamePixels(pixelsOf(lastDrawn()), *reference);
}

TEST_F(GlyphTest, SquareBoxStatesAreBackgroundOutlineAndTheThirdStateSquare)
{
    const Px bg{0xE0, 0xE1, 0xE2, 255}, third{0x30, 0x31, 0x32, 255}, border{0x90, 0x91, 0x92, 255};
    for (int state : {0, 2, 3}) {
        SCOPED_TRACE(state);
        gui::draw_check_box_icon(0, 0, 12, state, true, 0xE0E1E200, 0x11111100, 0x30313200, 0x90919200, 0);
        expectPixels(pixelsOf(lastDrawn()), [&](int x, int y) { return squareBox(x, y, 12, state, bg, third, border); });
    }
}

TEST_F(GlyphTest, RoundedBoxRadiusIsCappedAtHalfTheSizeAndANegativeOneIsASquare)
{
    gui::draw_check_box_icon(0, 0, 16, 0, true, 0xE0E1E200, 0x11111100, 0x30313200, 0x90919200, 100);
    SDL_Surface* capped = pixelsOf(lastDrawn());
    gui::draw_check_box_icon(0, 0, 16, 0, true, 0xE0E1E200, 0x11111100, 0x30313200, 0x90919200, 8);
    expectSamePixels(capped, pixelsOf(lastDrawn()));
    // A fully rounded box leaves its corner pixel empty.
    EXPECT_EQ(at(capped, 0, 0), Cleared);

    const Px bg{0xE0, 0xE1, 0xE2, 255}, border{0x90, 0x91, 0x92, 255};
    gui::draw_check_box_icon(0, 0, 16, 0, true, 0xE0E1E200, 0x11111100, 0x30313200, 0x90919200, -3);
    expectPixels(pixelsOf(lastDrawn()), [&](int x, int y) { return squareBox(x, y, 16, 0, bg, bg, border); });
}

TEST_F(GlyphTest, EmptyCheckBoxIsTheMarkAlone)
{
    gui::draw_empty_check_box_icon(0, 0, 12, 2, true, 0x11111100, 0x30313200);
    expectPixels(pixelsOf(lastDrawn()), [](int x, int y) {
        return x >= 3 && x < 9 && y >= 3 && y < 9 ? Px{0x30, 0x31, 0x32, 255} : Cleared;
    });
    gui::draw_empty_check_box_icon(0, 0, 12, 0, true, 0x11111100, 0x30313200);
    expectPixels(pixelsOf(lastDrawn()), [](int, int) { return Cleared; });
    gui::draw_empty_check_box_icon(0, 0, 12, 2, false, 0x11111100, 0x30313200);
    EXPECT_EQ(at(pixelsOf(lastDrawn()), 5, 5), opaque(fl_inactive(0x30313200)));
}

// --- Radio buttons, chevrons ---

TEST_F(GlyphTest, RadioButtonDiscsAndDots)
{
    struct Case {
        int size;
        int dotAt;
        int dotSize;
    } cases[] = {{13, 4, 6}, {16, 4, 9}};
    for (const Case& c : cases) {
        for (bool checked : {false, true}) {
            SCOPED_TRACE(c.size * 10 + checked);
            gui::draw_radio_button_icon(0, 0, c.size, checked, true, 0xFFFFFF00, 0x20202000, 0x60606000);
            const int s = c.size + 1;
            expectSamePixels(pixelsOf(lastDrawn()), *expected(s, s, [&](paint::OffScreen& os) {
                os.lineWidth = 1;
                fl_color(0x60606000);
                os.arc(0, 0, s, s, 0, 360, true);
                fl_color(0xFFFFFF00);
                os.arc(1, 1, s - 2, s - 2, 0, 360, true);
                if (checked) {
                    fl_color(0x20202000);
                    os.arc(c.dotAt, c.dotAt, c.dotSize, c.dotSize, 0, 360, true);
                }
            }));
        }
    }
}

TEST_F(GlyphTest, ChevronsPointDownOrRightInTheirColours)
{
    for (bool expanded : {true, false}) {
        gui::draw_expanded_icon(0, 0, expanded, 0x12345600);
        expectSamePixels(pixelsOf(lastDrawn()), *expected(11, 11, [&](paint::OffScreen& os) {
            os.lineWidth = 2;
            fl_color(0x12345600);
            const SDL_Point down[] = {{1, 5}, {5, 9}, {9, 5}}, right[] = {{5, 1}, {9, 5}, {5, 9}};
            os.polylineStrip(expanded ? down : right, 3);
        }));
    }

    // The tree and check-mark forms are the chevron in their colours: the
    // same keys, so no new image.
    gui::draw_expanded_icon(0, 0, true, COLOR_ACTIVE_CELL_BORDER);
    gui::draw_expanded_icon(0, 0, false, 0xA6A6A600);
    gui::draw_expanded_icon(0, 0, true, 0x0000FF00);
    gui::draw_expanded_icon(0, 0, true, 0x80808000);
    const size_t before = drawnCount();
    EXPECT_EQ(COLOR_ACTIVE_CELL_BORDER, 0x0083FF00u);
    gui::draw_expanded_node_icon(0, 0, true, true);
    gui::draw_expanded_node_icon(0, 0, false, false);
    gui::draw_check_mark_icon(0, 0, true);
    gui::draw_check_mark_icon(0, 0, false);
    EXPECT_EQ(drawnCount(), before);
    EXPECT_EQ(recorder.calls.size(), 10u);
}

// --- Arrows ---

TEST_F(GlyphTest, ArrowSizesAndCentring)
{
    const struct Case {
        int direction;
        int size;
        bool outline;
        int w, h;
    } cases[] = {
        {1, 9, false, 5, 9}, {2, 10, false, 5, 9}, {3, 9, true, 9, 5},
        {4, 8, false, 7, 4}, {5, 9, false, 9, 8},  {5, 3, true, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction * 100 + c.size);
        recorder.calls.clear();
        gui::draw_arrow_icon(10, 20, 21, 22, c.direction, c.size, true, 0x11223300, c.outline);
        ASSERT_NE(pixelsOf(lastDrawn()), nullptr);
        EXPECT_EQ(pixelsOf(lastDrawn())->w, c.w);
        EXPECT_EQ(pixelsOf(lastDrawn())->h, c.h);
        EXPECT_EQ(recorder.calls,
                  (std::vector<std::string>{imageCall(lastDrawn(), 10 + (21 - c.w) / 2, 20 + (22 - c.h) / 2)}));
    }
}

TEST_F(GlyphTest, FilledArrowsAreTheirTrianglesAndTheBarArrowHasItsTopRow)
{
    const struct Case {
        int direction;
        int w, h;
        int t[6];
    } cases[] = {
        {1, 5, 9, {4, 0, 4, 8, 0, 4}},
        {2, 5, 9, {0, 0, 0, 8, 4, 4}},
        {3, 9, 5, {0, 4, 8, 4, 4, 0}},
        {4, 9, 5, {0, 0, 8, 0, 4, 4}},
        {5, 9, 8, {0, 3, 8, 3, 4, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        gui::draw_arrow_icon(0, 0, 30, 30, c.direction, 9, true, 0x44556600, false);
        SDL_Surface* glyph = pixelsOf(lastDrawn());
        expectSamePixels(glyph, *expected(c.w, c.h, [&](paint::OffScreen& os) {
            fl_color(0x44556600);
            os.triangle(c.t[0], c.t[1], c.t[2], c.t[3], c.t[4], c.t[5]);
            if (c.direction == 5)
                os.line(0, 0, 8, 0);
        }));
        if (c.direction == 5) {
            for (int x = 0; x < 9; ++x)
                EXPECT_EQ(at(glyph, x, 0), (Px{0x44, 0x55, 0x66, 255})) << x;
        }
    }
}

TEST_F(GlyphTest, OutlinedArrowsAreTheirStripsThickerWhenLarge)
{
    const struct Case {
        int direction;
        int size;
        int w, h;
        double width;
        SDL_Point p[3];
    } cases[] = {
        {1, 9, 5, 9, 1, {{4, 0}, {0, 4}, {4, 8}}},
        {2, 9, 5, 9, 1, {{0, 0}, {4, 4}, {0, 8}}},
        {3, 9, 9, 5, 1, {{0, 4}, {4, 0}, {8, 4}}},
        {4, 21, 21, 11, 2, {{0, 0}, {10, 10}, {20, 0}}},
        {5, 21, 21, 14, 2, {{0, 0}, {10, 13}, {20, 0}}},
        // C = 9: still thin.
        {1, 19, 10, 19, 1, {{9, 0}, {0, 9}, {9, 18}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction * 100 + c.size);
        gui::draw_arrow_icon(0, 0, 30, 30, c.direction, c.size, false, 0x44556600, true);
        expectSamePixels(pixelsOf(lastDrawn()), *expected(c.w, c.h, [&](paint::OffScreen& os) {
            os.lineWidth = c.width;
            fl_color(fl_inactive(0x44556600));
            os.polylineStrip(c.p, 3);
        }));
    }
}

TEST_F(GlyphTest, InvalidArrowArgumentsDrawAndKeepNothing)
{
    const size_t before = drawnCount();
    gui::draw_arrow_icon(0, 0, 20, 20, 1, 2, true, 0, false);
    gui::draw_arrow_icon(0, 0, 20, 20, 0, 9, true, 0, false);
    gui::draw_arrow_icon(0, 0, 20, 20, 6, 9, true, 0, false);
    gui::draw_arrow_icon(0, 0, 0, 20, 1, 9, true, 0, false);
    gui::draw_arrow_icon(0, 0, 20, 0, 1, 9, true, 0, false);
    EXPECT_EQ(drawnCount(), before);
    EXPECT_TRUE(recorder.calls.empty());
}

// --- Round arrows ---

TEST_F(GlyphTest, RoundArrowHeadsAndShafts)
{
    const struct Case {
        gui::Direction direction;
        int t[6];
        SDL_Rect shaft;
    } cases[] = {
        {gui::Up, {10, 4, 6, 8, 14, 8}, {9, 8, 3, 8}},
        {gui::Down, {10, 16, 6, 12, 14, 12}, {9, 4, 3, 8}},
        {gui::Left, {4, 10, 8, 6, 8, 14}, {8, 9, 8, 3}},
        {gui::Right, {16, 10, 12, 6, 12, 14}, {4, 9, 8, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.direction));
        gui::draw_round_arrow(0, 0, 20, c.direction, 0xFFFFFF00, 0x3060C000);
        expectSamePixels(pixelsOf(lastDrawn()), *expected(20, 20, [&](paint::OffScreen& os) {
            fl_color(0x3060C000);
            os.ellipse(0, 0, 20, 20, 0, 360, true);
            fl_color(0xFFFFFF00);
            os.triangle(c.t[0], c.t[1], c.t[2], c.t[3], c.t[4], c.t[5]);
            os.fillRect(c.shaft);
        }));
    }
    // Without a circle the arrow stands alone.
    gui::draw_round_arrow(0, 0, 20, gui::Up, 0x10101000, gui::Colors::clNone);
    expectSamePixels(pixelsOf(lastDrawn()), *expected(20, 20, [&](paint::OffScreen& os) {
        fl_color(0x10101000);
        os.triangle(10, 4, 6, 8, 14, 8);
        os.fillRect(SDL_Rect{9, 8, 3, 8});
    }));
}

TEST_F(GlyphTest, RoundArrowsThatDrawNothingKeepAnEmptyImage)
{
    const size_t before = drawnCount();
    gui::draw_round_arrow(5, 5, 15, gui::Up, 0, 0x3060C000);
    gui::draw_round_arrow(5, 5, 20, gui::Up, gui::Colors::clNone, gui::Colors::clNone);
    ASSERT_EQ(drawnCount(), before + 2);
    EXPECT_EQ(pixelsOf(lastDrawn()), nullptr);
    EXPECT_EQ(lastDrawn().image.width, 20);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(GlyphTest, AnUnknownRoundArrowDirectionThrowsAndLeavesNoItem)
{
    const size_t before = drawnCount();
    EXPECT_THROW(gui::draw_round_arrow(0, 0, 20, gui::Direction(4), 0x10101000, 0x3060C000), adt::DetailedException);
    EXPECT_EQ(drawnCount(), before);
    EXPECT_TRUE(recorder.calls.empty());
}

// --- Close crosses, box corners ---

TEST_F(GlyphTest, CloseCrossesOnTheirDiscs)
{
    const struct Case {
        int state;
        Px disc;
    } cases[] = {{0, Cleared}, {1, {224, 147, 146, 255}}, {2, {193, 53, 53, 255}}, {7, {224, 147, 146, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        gui::draw_close_icon(0, 0, 16, c.state);
        EXPECT_EQ(lastDrawn().image.width, 16);
        EXPECT_EQ(lastDrawn().image.height, 16);
        EXPECT_EQ(offscreenSize2, 18);
        expectSamePixels(pixelsOf(lastDrawn()), *expected(16, 18, [&](paint::OffScreen& os) {
            if (c.state != 0) {
                fl_color(c.disc.r, c.disc.g, c.disc.b);
                os.arc(0, 0, 16, 16, 0, 360, true);
                fl_color(0xFFFFFF00);
            } else {
                fl_color(0);
            }
            os.line(5, 5, 11, 11);
            os.line(5, 11, 11, 5);
        }));
        // Above the cross, inside the disc.
        EXPECT_EQ(at(pixelsOf(lastDrawn()), 8, 3), c.disc);
    }
}

TEST_F(GlyphTest, BoxCornersAreQuarterCirclesInTheirColoursWithAlpha)
{
    for (int corner = 0; corner < 4; ++corner) {
        for (bool inverted : {false, true}) {
            SCOPED_TRACE(corner * 10 + inverted);
            if (inverted)
                gui::draw_inverted_round_box_corners(0, 0, 10, gui::Corner(corner), 0x20406000, 0x90000000, 200);
            else
                gui::draw_round_box_corners(0, 0, 10, gui::Corner(corner), 0x20406000, 0x90000000, 200);
            const double start = gui::arcAnglesForCorner(gui::Corner(corner)).start;
            expectSamePixels(pixelsOf(lastDrawn()), *expected(11, 11, [&](paint::OffScreen& os) {
                for (bool fill : {true, false}) {
                    gui::set_full_color(fill ? 0x20406000u : 0x90000000u, 200);
                    if (inverted)
                        os.invertedCircleArc(0, 0, 5, start, 90, fill);
                    else
                        os.circleArc(0, 0, 5, start, 90, fill);
                }
            }));
        }
    }
    // An unset colour leaves its part out.
    gui::draw_round_box_corners(0, 0, 10, gui::TopLeft, gui::Colors::clNone, 0x90000000, 255);
    expectSamePixels(pixelsOf(lastDrawn()), *expected(11, 11, [&](paint::OffScreen& os) {
        gui::set_full_color(0x90000000u, 255);
        os.circleArc(0, 0, 5, 90, 90, false);
    }));
}

TEST_F(GlyphTest, BoxCornersAtAlphaZeroAndUnknownCorners)
{
    const size_t before = drawnCount();
    gui::draw_round_box_corners(3, 4, 10, gui::TopLeft, 0x20406000, 0x90000000, 0);
    ASSERT_EQ(drawnCount(), before + 1);
    EXPECT_EQ(pixelsOf(lastDrawn()), nullptr);
    EXPECT_EQ(lastDrawn().image.width, 11);
    EXPECT_TRUE(recorder.calls.empty());

    EXPECT_THROW(gui::draw_inverted_round_box_corners(0, 0, 10, gui::Corner(9), 0x20406000, 0x90000000, 10),
                 adt::DetailedException);
    EXPECT_EQ(drawnCount(), before + 1);
}

// --- Agent picture ---

TEST_F(GlyphTest, WithoutAConnectionTheAgentPictureStaysEmpty)
{
    ASSERT_EQ(serverConnection, nullptr);
    const size_t before = drawnCount();
    gui::draw_agent_icon(0, 0, 24);
    gui::draw_agent_icon(8, 8, 24);
    ASSERT_EQ(drawnCount(), before + 1);
    EXPECT_EQ(pixelsOf(lastDrawn()), nullptr);
    EXPECT_EQ(lastDrawn().image.width, 24);
    EXPECT_TRUE(recorder.calls.empty());
}

// The picture comes with the session items of a real login to the test
// server, whose fixture folder holds it as agent.png.
class AgentIconTest : public net_test::ConnectionFixture {
protected:
    void TearDown() override
    {
        net_test::ConnectionFixture::TearDown();
        fl_pixel_width = 1;
    }
    vuro_test::TempDir fixtures;
    fltk_test::RecordingPainter recorder;
};

TEST_F(AgentIconTest, ThePictureOfTheServerAgentIsDecodedOncePerSizeAndKept)
{
    // A 4 x 3 picture: red with a blue top-left pixel, as SDL2_image writes it.
    SDL_Surface* picture = SDL_CreateRGBSurface(0, 4, 3, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    ASSERT_NE(picture, nullptr);
    SDL_FillRect(picture, nullptr, 0xFFFF0000);
    static_cast<uint32_t*>(picture->pixels)[0] = 0xFF0000FF;
    ASSERT_EQ(IMG_SavePNG(picture, fixtures.file("agent.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(picture);
    const std::string demo = testserver_test::demoFixtures();
    fixtures.write("server.txt", vuro_test::TempDir::read(demo + "/server.txt"));
    fixtures.write("users.txt", vuro_test::TempDir::read(demo + "/users.txt"));

    fltk_test::PainterScope scope(&recorder);
    // Before the login the connection has no picture; that size stays empty.
    const size_t before = drawnCount();
    gui::draw_agent_icon(0, 0, 23);
    EXPECT_EQ(pixelsOf(lastDrawn()), nullptr);

    loggedIn({}, {"--fixtures", fixtures.path()});
    ASSERT_TRUE(connection().hasAgentIcon());

    gui::draw_agent_icon(0, 0, 23);
    EXPECT_EQ(drawnCount(), before + 1);
    EXPECT_TRUE(recorder.calls.empty());

    gui::draw_agent_icon(7, 8, 16);
    ASSERT_EQ(drawnCount(), before + 2);
    gui::CachedDrawItemEx& item = lastDrawn();
    EXPECT_EQ(item.image.width, 16);
    SDL_Surface* decoded = pixelsOf(item);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->w, 4);
    EXPECT_EQ(decoded->h, 3);
    // The decoder's own pixel format: read through it.
    ASSERT_EQ(decoded->format->BytesPerPixel, 4);
    auto pixel = [&](int x, int y) {
        Px p;
        SDL_GetRGBA(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(decoded->pixels) +
                                                      y * decoded->pitch)[x],
                    decoded->format, &p.r, &p.g, &p.b, &p.a);
        return p;
    };
    EXPECT_EQ(pixel(0, 0), (Px{0, 0, 255, 255}));
    EXPECT_EQ(pixel(3, 2), (Px{255, 0, 0, 255}));
    gui::draw_agent_icon(9, 9, 16);
    EXPECT_EQ(drawnCount(), before + 2);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{imageCall(item, 7, 8), imageCall(item, 9, 9)}));

    fl_pixel_width = 2;
    gui::draw_agent_icon(0, 0, 16);
    ASSERT_EQ(drawnCount(), before + 3);
    EXPECT_EQ(lastDrawn().image.width, 32);
}

// A 33-byte GIF as the agent picture: read as the format lays it out it has
// no picture at all, while SDL2_image, reading the empty chain of its
// graphic control extension as the first of several sub-blocks, met a
// picture of 65282 x 65535 and the client grew past 12 GB. No picture is
// made, and nothing near that size is asked for.
TEST_F(AgentIconTest, AGifClaimingAHugePictureGivesNoPicture)
{
    static const uint8_t gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 0x02, 0x00, 0xFE, 0xFF, 0x00, 0x73, 0x00, // screen 2 x 65534
        0x21, 0xF9, 0x00,                                                      // control, empty chain
        0x02, 0x2C, 0xFF, 0x00, 0x02, 0x02,                                    // bytes that start no block
        0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0x00, 0x02,      // 65282 x 65535
    };
    fixtures.write("agent.png", std::string(reinterpret_cast<const char*>(gif), sizeof gif));
    const std::string demo = testserver_test::demoFixtures();
    fixtures.write("server.txt", vuro_test::TempDir::read(demo + "/server.txt"));
    fixtures.write("users.txt", vuro_test::TempDir::read(demo + "/users.txt"));
    loggedIn({}, {"--fixtures", fixtures.path()});
    ASSERT_TRUE(connection().hasAgentIcon());

    fltk_test::PainterScope scope(&recorder);
    const size_t before = drawnCount();
    gui::draw_agent_icon(0, 0, 21);
    ASSERT_EQ(drawnCount(), before + 1);
    EXPECT_EQ(lastDrawn().image.width, 21);
    EXPECT_EQ(pixelsOf(lastDrawn()), nullptr);
    EXPECT_TRUE(recorder.calls.empty());
}

} // namespace
