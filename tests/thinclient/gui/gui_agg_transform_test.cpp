#include "thinclient/gui/gui_agg_transform.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

using Bgra = std::array<uint8_t, 4>;

Surface bgra(int w, int h, const std::vector<Bgra>& pixels = {})
{
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint8_t* p = static_cast<uint8_t*>(s->pixels) + (i / w) * s->pitch + (i % w) * 4;
        std::memcpy(p, pixels[i].data(), 4);
    }
    return s;
}

Bgra at(SDL_Surface* s, int x, int y)
{
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

void paint(SDL_Surface* s, Bgra c)
{
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, c.data(), 4);
}

const SDL_Color fillColor{30, 20, 10, 77}; // r, g, b; its alpha is never used
const Bgra filled{10, 20, 30, 255};

// 3 x 2 source: opaque pixels and one translucent premultiplied pixel.
std::vector<Bgra> sourcePixels()
{
    return {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {40, 50, 60, 128}, {11, 12, 13, 255}, {0, 0, 0, 0}};
}

TEST(PrepareSurfaceWithTransform, IdentityWithFillCopiesOpaqueAndBlendsTranslucentOverFill)
{
    Surface src = bgra(3, 2, sourcePixels());
    Surface dst = bgra(3, 2);
    gui::prepareSurfaceWithTransform(src.get(), dst.get(), 1, 1, 0, fillColor, {0, 0}, 3, 2, true);
    EXPECT_EQ(at(dst.get(), 0, 0), (Bgra{1, 2, 3, 255}));
    EXPECT_EQ(at(dst.get(), 1, 0), (Bgra{4, 5, 6, 255}));
    EXPECT_EQ(at(dst.get(), 2, 0), (Bgra{7, 8, 9, 255}));
    // ((10 * 127) >> 8) + 40 = 44, ((20 * 127) >> 8) + 50 = 59, ((30 * 127) >> 8) + 60 = 74.
    EXPECT_EQ(at(dst.get(), 0, 1), (Bgra{44, 59, 74, 255}));
    EXPECT_EQ(at(dst.get(), 1, 1), (Bgra{11, 12, 13, 255}));
    // A fully transparent sample leaves the fill.
    EXPECT_EQ(at(dst.get(), 2, 1), filled);
}

TEST(PrepareSurfaceWithTransform, OffsetShiftsLeftAndTheUncoveredColumnKeepsTheFill)
{
    Surface src = bgra(3, 2, sourcePixels());
    Surface dst = bgra(3, 2);
    gui::prepareSurfaceWithTransform(src.get(), dst.get(), 1, 1, 0, fillColor, {1, 0}, 3, 2, true);
    EXPECT_EQ(at(dst.get(), 0, 0), (Bgra{4, 5, 6, 255}));
    EXPECT_EQ(at(dst.get(), 1, 0), (Bgra{7, 8, 9, 255}));
    EXPECT_EQ(at(dst.get(), 2, 0), filled);
    EXPECT_EQ(at(dst.get(), 2, 1), filled);
}

TEST(PrepareSurfaceWithTransform, HalfTurnMirrorsAboutTheCentre)
{
    // 3 x 3 so that the centre pixel stays put.
    std::vector<Bgra> px;
    for (uint8_t i = 0; i < 9; ++i)
        px.push_back({i, uint8_t(i + 100), 0, 255});
    Surface src = bgra(3, 3, px);
    Surface dst = bgra(3, 3);
    gui::prepareSurfaceWithTransform(src.get(), dst.get(), 1, 1, M_PI, fillColor, {0, 0}, 3, 3, true);
    // The turn is about the corner (1, 1), not the centre pixel's centre:
    // destination (1, 1) samples source (0, 0), (0, 0) samples (1, 1), (0, 1)
    // samples (1, 0), and (2, 1) falls outside the source.
    EXPECT_EQ(at(dst.get(), 1, 1), (Bgra{0, 100, 0, 255}));
    EXPECT_EQ(at(dst.get(), 0, 0), (Bgra{4, 104, 0, 255}));
    EXPECT_EQ(at(dst.get(), 0, 1), (Bgra{1, 101, 0, 255}));
    EXPECT_EQ(at(dst.get(), 2, 1), filled);
}

TEST(PrepareSurfaceWithTransform, ScaleAboveOneShowsTheImageSmaller)
{
    // 4 x 1 source into 2 x 1 at scale 2: destination x samples source 2x - 1 + 1.
    Surface src = bgra(4, 1, {{1, 0, 0, 255}, {2, 0, 0, 255}, {3, 0, 0, 255}, {4, 0, 0, 255}});
    Surface dst = bgra(2, 1);
    gui::prepareSurfaceWithTransform(src.get(), dst.get(), 2, 1, 0, fillColor, {0, 0}, 2, 1, true);
    // x = 0: u = 0.5 - 1 = -0.5, source x = -1 + 2 = 1, minus the half pixel 0.5 -> column 0.
    EXPECT_EQ(at(dst.get(), 0, 0), (Bgra{1, 0, 0, 255}));
    EXPECT_EQ(at(dst.get(), 1, 0), (Bgra{3, 0, 0, 255}));
}

TEST(PrepareSurfaceWithTransform, WithoutFillSamplesBilinearlyAndKeepsWhatMapsOutside)
{
    Surface src = bgra(3, 2, sourcePixels());
    Surface dst = bgra(3, 2);
    const Bgra previous{90, 91, 92, 200};
    paint(dst.get(), previous);
    // Offset by two: only column 0 still maps onto the source (its column 2).
    gui::prepareSurfaceWithTransform(src.get(), dst.get(), 1, 1, 0, fillColor, {2, 0}, 3, 2, false);
    EXPECT_EQ(at(dst.get(), 0, 0), (Bgra{7, 8, 9, 255}));
    EXPECT_EQ(at(dst.get(), 0, 1), previous); // transparent source pixel
    EXPECT_EQ(at(dst.get(), 1, 0), previous);
    EXPECT_EQ(at(dst.get(), 2, 1), previous);

    // Half a pixel to the right mixes two neighbours equally.
    Surface two = bgra(2, 1, {{100, 0, 0, 255}, {200, 0, 0, 255}});
    Surface out = bgra(2, 1);
    paint(out.get(), previous);
    gui::prepareSurfaceWithTransform(two.get(), out.get(), 0.5, 1, 0, fillColor, {0, 0}, 2, 1, false);
    // x = 0: source x = -0.25 + 1 = 0.75, minus 0.5: fx = 64 between columns 0 and 1.
    // (100 * 192 * 256 + 200 * 64 * 256 + 32768) >> 16 = 125.
    EXPECT_EQ(at(out.get(), 0, 0), (Bgra{125, 0, 0, 255}));
}

TEST(PrepareSurfaceWithTransform, ClipBoxLimitsTheTouchedPixels)
{
    Surface src = bgra(3, 2, sourcePixels());
    Surface dst = bgra(3, 2);
    gui::prepareSurfaceWithTransform(src.get(), dst.get(), 1, 1, 0, fillColor, {0, 0}, 2, 1, true);
    EXPECT_EQ(at(dst.get(), 0, 0), (Bgra{1, 2, 3, 255}));
    EXPECT_EQ(at(dst.get(), 1, 0), (Bgra{4, 5, 6, 255}));
    EXPECT_EQ(at(dst.get(), 2, 0), filled);
    EXPECT_EQ(at(dst.get(), 0, 1), filled);
    EXPECT_EQ(at(dst.get(), 1, 1), filled);

    // A negative clip width still spans 0 to the given value: nothing to the right of 0.
    Surface dst2 = bgra(3, 2);
    gui::prepareSurfaceWithTransform(src.get(), dst2.get(), 1, 1, 0, fillColor, {0, 0}, -2, 2, true);
    EXPECT_EQ(at(dst2.get(), 0, 0), filled);
}

TEST(PrepareSurfaceWithTransform, DegenerateArgumentsChangeNothing)
{
    Surface src = bgra(3, 2, sourcePixels());
    const Bgra previous{90, 91, 92, 200};
    struct Case {
        double sx, sy;
        bool nullSource;
    } cases[] = {{1e-13, 1, false}, {1, -1e-13, false}, {1, 1, true}};
    for (const Case& c : cases) {
        Surface dst = bgra(3, 2);
        paint(dst.get(), previous);
        gui::prepareSurfaceWithTransform(c.nullSource ? nullptr : src.get(), dst.get(), c.sx, c.sy, 0, fillColor,
                                         {0, 0}, 3, 2, true);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(at(dst.get(), x, y), previous);
    }
    gui::prepareSurfaceWithTransform(src.get(), nullptr, 1, 1, 0, fillColor, {0, 0}, 3, 2, true);
}

TEST(PrepareSurfaceWithTransform, NegativePitchReadsTheSourceBottomUp)
{
    Surface src = bgra(1, 2, {{1, 1, 1, 255}, {2, 2, 2, 255}});
    const int pitch = src->pitch;
    src->pitch = -pitch;
    Surface dst = bgra(1, 2);
    gui::prepareSurfaceWithTransform(src.get(), dst.get(), 1, 1, 0, fillColor, {0, 0}, 1, 2, true);
    src->pitch = pitch;
    EXPECT_EQ(at(dst.get(), 0, 0), (Bgra{2, 2, 2, 255}));
    EXPECT_EQ(at(dst.get(), 0, 1), (Bgra{1, 1, 1, 255}));
}

Surface bgr(int w, int h, std::array<uint8_t, 3> c)
{
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 3, c.data(), 3);
    return s;
}

std::array<uint8_t, 3> bgrAt(SDL_Surface* s, int x, int y)
{
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 3;
    return {p[0], p[1], p[2]};
}

TEST(PrepareSurfaceWithScale, EnlargesSmoothlyAndShowsBlackBeyondTheImage)
{
    Surface src = bgr(4, 4, {100, 150, 200});
    Surface dst = bgr(12, 12, {1, 1, 1});
    gui::prepareSurfaceWithScale(src.get(), dst.get(), 2, SDL_Color{9, 9, 9, 9});
    // Inside, every weight falls on the uniform colour and the weights sum to one.
    EXPECT_EQ(bgrAt(dst.get(), 3, 3), (std::array<uint8_t, 3>{100, 150, 200}));
    EXPECT_EQ(bgrAt(dst.get(), 4, 4), (std::array<uint8_t, 3>{100, 150, 200}));
    // Far beyond the image: black, not the background colour.
    EXPECT_EQ(bgrAt(dst.get(), 11, 11), (std::array<uint8_t, 3>{0, 0, 0}));
    // At the edge the colour fades towards black.
    const auto edge = bgrAt(dst.get(), 7, 3);
    EXPECT_LT(edge[0], 100);
    EXPECT_GT(edge[0], 0);
}

TEST(PrepareSurfaceWithScale, ZeroScaleOrNullSurfacesChangeNothing)
{
    Surface src = bgr(2, 2, {100, 150, 200});
    Surface dst = bgr(4, 4, {1, 2, 3});
    gui::prepareSurfaceWithScale(src.get(), dst.get(), 0, SDL_Color{9, 9, 9, 9});
    gui::prepareSurfaceWithScale(nullptr, dst.get(), 2, SDL_Color{9, 9, 9, 9});
    gui::prepareSurfaceWithScale(src.get(), nullptr, 2, SDL_Color{9, 9, 9, 9});
    EXPECT_EQ(bgrAt(dst.get(), 0, 0), (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(bgrAt(dst.get(), 3, 3), (std::array<uint8_t, 3>{1, 2, 3}));
}

} // namespace
