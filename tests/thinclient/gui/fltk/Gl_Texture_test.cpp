#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <SDL.h>

#include "fltk_gl_test_window.h"
#include "thinclient/gui/fltk/Gl_Texture.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_services.h"

namespace fltk_test {
namespace {

using Pattern = std::function<Rgba(int x, int y)>;

// A distinct opaque colour for every texel of a small texture.
Rgba texel(int x, int y)
{
    return Rgba{uint8_t(40 + x * 20), uint8_t(30 + y * 30), uint8_t(200 - x * 10 - y * 5), 255};
}

SDL_Surface* makeSurface(int w, int h, uint32_t format, const Pattern& pattern)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format);
    EXPECT_NE(s, nullptr) << SDL_GetError();
    if (!s)
        return nullptr;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba c = pattern(x, y);
            const uint32_t value = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
            memcpy(p, &value, s->format->BytesPerPixel);
        }
    }
    return s;
}

adt::SharedPtr<gui::SdlSurface> holder(SDL_Surface* s)
{
    return adt::SharedPtr<gui::SdlSurface>(new gui::SdlSurface(s));
}

std::unique_ptr<Gl_Texture> textureFrom(SDL_Surface* s)
{
    auto texture = std::make_unique<Gl_Texture>();
    EXPECT_NE(texture->createFrom(holder(s)), 0) << SDL_GetError();
    return texture;
}

class GlTextureTest : public GlWindowTest {
protected:
    // Every device pixel of (x, y, w, h) is the texel that map() names for it.
    void expectTexels(int x, int y, int w, int h, const std::function<Rgba(int dx, int dy)>& map)
    {
        int differences = 0;
        for (int dy = 0; dy < h; ++dy) {
            for (int dx = 0; dx < w; ++dx) {
                const Rgba expected = map(dx, dy);
                const Rgba actual = pixel(x + dx, y + dy);
                if (actual != expected && ++differences <= 6)
                    ADD_FAILURE() << "(" << x + dx << ", " << y + dy << ") is " << actual << ", expected "
                                  << expected;
            }
        }
        EXPECT_EQ(differences, 0);
    }
};

TEST_F(GlTextureTest, CreateGivesAnEmptyGlTexture)
{
    std::unique_ptr<Fl_Texture> texture(Fl_Texture::create());
    auto* gl = dynamic_cast<Gl_Texture*>(texture.get());
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->textureId, 0u);
    // Drawn without pixels it shows nothing.
    gl->draw(10, 10, 0);
    gl->draw(10, 10, 20, 20);
    EXPECT_EQ(countNotWhite(), 0);
}

TEST_F(GlTextureTest, FirstTextureFixesTheLargestTextureSide)
{
    auto texture = textureFrom(makeSurface(2, 2, SDL_PIXELFORMAT_ARGB8888, texel));
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    const int expected = largest % 16 == 0 ? largest - 1 : largest;
    EXPECT_EQ(Gl_Texture::max_texture_size, expected);
    EXPECT_EQ(fl_max_texture_size, expected);
}

TEST_F(GlTextureTest, ArgbSurfaceGoesUpUnconvertedAndDrawsTexelForPixel)
{
    SDL_Surface* s = makeSurface(6, 4, SDL_PIXELFORMAT_ARGB8888, texel);
    auto texture = textureFrom(s);
    EXPECT_EQ(texture->format, uint32_t(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(texture->width, 6);
    EXPECT_EQ(texture->height, 4);
    // An SDL surface with alpha blends by default.
    EXPECT_EQ(texture->blendMode, SDL_BLENDMODE_BLEND);
    texture->draw(10, 20, 0);
    expectTexels(9, 19, 8, 6, [](int dx, int dy) {
        const bool inside = dx >= 1 && dx <= 6 && dy >= 1 && dy <= 4;
        return inside ? texel(dx - 1, dy - 1) : White;
    });
}

TEST_F(GlTextureTest, TwentyFourBitSurfaceBecomesRgb888AndKeepsItsBlendMode)
{
    SDL_Surface* s = makeSurface(5, 3, SDL_PIXELFORMAT_RGB24, texel);
    ASSERT_EQ(SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE), 0);
    auto texture = textureFrom(s);
    EXPECT_EQ(texture->format, uint32_t(SDL_PIXELFORMAT_RGB888));
    EXPECT_EQ(texture->blendMode, SDL_BLENDMODE_NONE);
    texture->draw(30, 30, 0);
    expectTexels(30, 30, 5, 3, texel);
}

TEST_F(GlTextureTest, ColourKeyMakesTransparentTexelsAndBlends)
{
    const Pattern keyed = [](int x, int y) { return x == 1 ? Rgba{0, 255, 0, 255} : Rgba{200, 0, 0, 255}; };
    SDL_Surface* s = makeSurface(3, 2, SDL_PIXELFORMAT_RGB888, keyed);
    ASSERT_EQ(SDL_SetColorKey(s, SDL_TRUE, SDL_MapRGB(s->format, 0, 255, 0)), 0);
    auto texture = textureFrom(s);
    EXPECT_EQ(texture->format, uint32_t(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(texture->blendMode, SDL_BLENDMODE_BLEND);
    texture->draw(40, 40, 0);
    expectTexels(40, 40, 3, 2, [](int dx, int) { return dx == 1 ? White : Rgba{200, 0, 0, 255}; });
}

TEST_F(GlTextureTest, HalfTransparentTexelsBlendOverTheFrame)
{
    SDL_Surface* s = makeSurface(2, 2, SDL_PIXELFORMAT_ARGB8888, [](int, int) { return Rgba{0, 0, 255, 128}; });
    auto texture = textureFrom(s);
    texture->draw(10, 10, 0);
    const Rgba c = pixel(10, 10);
    EXPECT_NEAR(c.r, 127, 1);
    EXPECT_NEAR(c.g, 127, 1);
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(c.a, 255);
}

TEST_F(GlTextureTest, SurfaceModulationCarriesOver)
{
    SDL_Surface* s = makeSurface(2, 2, SDL_PIXELFORMAT_ARGB8888, [](int, int) { return Rgba{200, 100, 50, 255}; });
    ASSERT_EQ(SDL_SetSurfaceColorMod(s, 128, 255, 255), 0);
    ASSERT_EQ(SDL_SetSurfaceAlphaMod(s, 250), 0);
    auto texture = textureFrom(s);
    EXPECT_EQ(texture->colorMod[0], 128);
    EXPECT_EQ(texture->colorMod[1], 255);
    EXPECT_EQ(texture->alphaMod, 250);
    texture->draw(10, 10, 0);
    EXPECT_EQ(renderer_CurrentProgram->cachedModulation, 0x80FFFFFAu);
    const Rgba c = pixel(10, 10);
    // 200 * 128/255 = 100.4, then blended at alpha 250/255 over white.
    EXPECT_NEAR(c.r, 100 * 250 / 255 + 255 * 5 / 255, 2);
    EXPECT_NEAR(c.g, 100 * 250 / 255 + 255 * 5 / 255, 2);
}

TEST_F(GlTextureTest, StretchedDrawFillsTheRectangle)
{
    SDL_Surface* s = makeSurface(4, 4, SDL_PIXELFORMAT_ARGB8888, [](int, int) { return Rgba{10, 120, 230, 255}; });
    auto texture = textureFrom(s);
    texture->draw(20, 30, 37, 11);
    expectCoverage(10, 20, 60, 30,
                   [](int x, int y) { return x >= 20 && x < 57 && y >= 30 && y < 41; }, Rgba{10, 120, 230, 255});
}

TEST_F(GlTextureTest, StretchedDrawKeepsTheCornerTexels)
{
    auto texture = textureFrom(makeSurface(2, 2, SDL_PIXELFORMAT_ARGB8888, texel));
    texture->draw(50, 50, 20, 20);
    EXPECT_EQ(pixel(50, 50), texel(0, 0));
    EXPECT_EQ(pixel(69, 50), texel(1, 0));
    EXPECT_EQ(pixel(50, 69), texel(0, 1));
    EXPECT_EQ(pixel(69, 69), texel(1, 1));
    EXPECT_EQ(pixel(70, 60), White);
}

TEST_F(GlTextureTest, PartDrawCopiesTheSourceRectangle)
{
    auto texture = textureFrom(makeSurface(8, 6, SDL_PIXELFORMAT_ARGB8888, texel));
    texture->draw(50, 60, 3, 2, 2, 1, 3, 2);
    expectTexels(49, 59, 5, 4, [](int dx, int dy) {
        const bool inside = dx >= 1 && dx <= 3 && dy >= 1 && dy <= 2;
        return inside ? texel(dx - 1 + 2, dy - 1 + 1) : White;
    });
}

TEST_F(GlTextureTest, PartDrawCutsTheSourceToTheTexture)
{
    auto texture = textureFrom(makeSurface(8, 6, SDL_PIXELFORMAT_ARGB8888, texel));
    // sx -2 with sw 5 leaves columns 0 to 2 of the texture for the 3 pixels.
    texture->draw(10, 10, 3, 1, -2, 0, 5, 1);
    expectTexels(10, 10, 3, 1, [](int dx, int) { return texel(dx, 0); });
    // sw beyond the right edge is cut to columns 6 and 7.
    texture->draw(20, 10, 2, 1, 6, 3, 10, 1);
    expectTexels(20, 10, 2, 1, [](int dx, int) { return texel(6 + dx, 3); });
}

TEST_F(GlTextureTest, PartDrawOutsideTheTextureDrawsNothing)
{
    auto texture = textureFrom(makeSurface(8, 6, SDL_PIXELFORMAT_ARGB8888, texel));
    texture->draw(10, 10, 5, 5, 0, 6, 2, 2);
    texture->draw(10, 10, 5, 5, 0, 9, 2, 2);
    texture->draw(10, 10, 5, 5, 8, 0, 2, 2);
    texture->draw(10, 10, 5, 5, -4, 0, 4, 2);
    texture->draw(10, 10, 5, 5, 0, 0, 0, 2);
    EXPECT_EQ(countNotWhite(), 0);
}

TEST_F(GlTextureTest, QuarterTurnClockwise)
{
    auto texture = textureFrom(makeSurface(40, 10, SDL_PIXELFORMAT_ARGB8888, [](int x, int y) {
        return Rgba{uint8_t(x * 6), uint8_t(y * 20), 77, 255};
    }));
    texture->draw(100, 20, 90);
    // Texel (i, j) lands on (x - 1 - j, y + i): the width runs down, the
    // height to the left of x.
    expectTexels(90, 20, 10, 40, [](int dx, int dy) {
        const int i = dy;
        const int j = 9 - dx;
        return Rgba{uint8_t(i * 6), uint8_t(j * 20), 77, 255};
    });
    EXPECT_EQ(countOtherThan(0, 0, WindowW, WindowH, White), 400);
}

TEST_F(GlTextureTest, QuarterTurnCounterClockwise)
{
    auto texture = textureFrom(makeSurface(40, 10, SDL_PIXELFORMAT_ARGB8888, [](int x, int y) {
        return Rgba{uint8_t(x * 6), uint8_t(y * 20), 77, 255};
    }));
    texture->draw(100, 60, -90);
    // Texel (i, j) lands on (x + j, y - 1 - i).
    expectTexels(100, 20, 10, 40, [](int dx, int dy) {
        const int i = 39 - dy;
        const int j = dx;
        return Rgba{uint8_t(i * 6), uint8_t(j * 20), 77, 255};
    });
    EXPECT_EQ(countOtherThan(0, 0, WindowW, WindowH, White), 400);
}

TEST_F(GlTextureTest, AnglesTurnByTheirRemainderOf360)
{
    auto texture = textureFrom(makeSurface(40, 10, SDL_PIXELFORMAT_ARGB8888, texel));
    struct Case {
        int angle;
        // The covered device rectangle for a draw at (100, 60).
        int x, y, w, h;
    };
    const Case cases[] = {{0, 100, 60, 40, 10},   {450, 90, 60, 10, 40},  {-90, 100, 20, 10, 40},
                          {-450, 100, 20, 10, 40}, {270, 100, 60, 40, 10}, {180, 100, 60, 40, 10},
                          {45, 100, 60, 40, 10}};
    for (const Case& c : cases) {
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        texture->draw(100, 60, c.angle);
        EXPECT_EQ(countOtherThan(c.x, c.y, c.w, c.h, White), c.w * c.h) << c.angle;
        EXPECT_EQ(countNotWhite(), 400) << c.angle;
    }
}

TEST_F(GlTextureTest, WideSurfaceIsCutToTheLargestTextureSide)
{
    auto first = textureFrom(makeSurface(1, 1, SDL_PIXELFORMAT_ARGB8888, texel));
    const int saved = Gl_Texture::max_texture_size;
    Gl_Texture::max_texture_size = 4095;
    SDL_Surface* s = makeSurface(5000, 10, SDL_PIXELFORMAT_ARGB8888, [](int x, int) {
        return x == 4094 ? Rgba{255, 0, 0, 255} : x == 4095 ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 255, 255};
    });
    auto texture = textureFrom(s);
    Gl_Texture::max_texture_size = saved;
    EXPECT_EQ(texture->width, 4095);
    EXPECT_EQ(texture->height, 10);
    texture->draw(10, 10, 1, 1, 4094, 0, 1, 1);
    texture->draw(11, 10, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(pixel(10, 10), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(11, 10), (Rgba{0, 0, 255, 255}));
}

TEST_F(GlTextureTest, UpdateWithALooserPitchUploadsTheSamePixels)
{
    auto texture = textureFrom(makeSurface(4, 3, SDL_PIXELFORMAT_ARGB8888, [](int, int) {
        return Rgba{255, 255, 0, 255};
    }));
    // A 2 x 2 block of ARGB words in rows of 5 words.
    const uint32_t padded[10] = {0xFF102030, 0xFF405060, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF,
                                 0xFF708090, 0xFFA0B0C0, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF};
    EXPECT_TRUE(texture->updateTexture(1, 1, 2, 2, padded, 5 * 4));
    const uint32_t tight[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    auto same = textureFrom(makeSurface(4, 3, SDL_PIXELFORMAT_ARGB8888, [](int, int) {
        return Rgba{255, 255, 0, 255};
    }));
    EXPECT_TRUE(same->updateTexture(1, 1, 2, 2, tight, 2 * 4));
    texture->draw(10, 10, 0);
    same->draw(20, 10, 0);
    const Rgba yellow{255, 255, 0, 255};
    const Rgba block[2][2] = {{{0x10, 0x20, 0x30, 255}, {0x40, 0x50, 0x60, 255}},
                              {{0x70, 0x80, 0x90, 255}, {0xA0, 0xB0, 0xC0, 255}}};
    auto expected = [&](int dx, int dy) {
        return dx >= 1 && dx <= 2 && dy >= 1 && dy <= 2 ? block[dy - 1][dx - 1] : yellow;
    };
    expectTexels(10, 10, 4, 3, expected);
    expectTexels(20, 10, 4, 3, expected);
}

TEST_F(GlTextureTest, UpdateOfNothingFails)
{
    auto texture = textureFrom(makeSurface(4, 3, SDL_PIXELFORMAT_ARGB8888, texel));
    const uint32_t pixels[4] = {};
    EXPECT_FALSE(texture->updateTexture(0, 0, 0, 2, pixels, 0));
    EXPECT_FALSE(texture->updateTexture(0, 0, 2, -1, pixels, 8));
    texture->draw(10, 10, 0);
    expectTexels(10, 10, 4, 3, texel);
}

TEST_F(GlTextureTest, UnknownFormatsFail)
{
    Gl_Texture texture;
    EXPECT_EQ(texture.createTexture(SDL_PIXELFORMAT_RGB565, 4, 4), -1);
    EXPECT_STREQ(SDL_GetError(), "Texture format not supported");
    EXPECT_EQ(texture.textureId, 0u);

    texture.format = SDL_PIXELFORMAT_RGB565;
    EXPECT_EQ(texture.GLES2_SetupCopy(), -1);
    EXPECT_STREQ(SDL_GetError(), "Unsupported texture format");

    EXPECT_EQ(texture.createFrom(adt::SharedPtr<gui::SdlSurface>()), 0);
    EXPECT_EQ(texture.createFrom(holder(nullptr)), 0);
}

TEST_F(GlTextureTest, PlanarYuvDrawsThroughItsProgram)
{
    // Mid-grey: Y 128 and neutral chroma in both planes.
    Gl_Texture texture;
    ASSERT_EQ(texture.createTexture(SDL_PIXELFORMAT_YV12, 4, 4), 0) << SDL_GetError();
    EXPECT_TRUE(texture.planar);
    EXPECT_NE(texture.textureU, 0u);
    EXPECT_NE(texture.textureV, 0u);
    std::vector<uint8_t> planes(16 + 4 + 4, 128);
    EXPECT_TRUE(texture.updateTexture(0, 0, 4, 4, planes.data(), 4));
    texture.draw(10, 10, 0);
    const Rgba c = pixel(12, 12);
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_NEAR(c.g, 128, 2);
    EXPECT_NEAR(c.b, 128, 2);

    // V only: red rises above grey, blue stays.
    std::fill(planes.begin() + 16, planes.begin() + 20, 200);
    EXPECT_TRUE(texture.updateTexture(0, 0, 4, 4, planes.data(), 4));
    texture.draw(20, 10, 0);
    const Rgba v = pixel(22, 12);
    EXPECT_NEAR(v.r, 128 + 1.13983 * 72, 2);
    EXPECT_NEAR(v.b, 128, 2);
}

TEST_F(GlTextureTest, InterleavedChromaDrawsThroughItsProgram)
{
    Gl_Texture texture;
    ASSERT_EQ(texture.createTexture(SDL_PIXELFORMAT_NV12, 4, 4), 0) << SDL_GetError();
    EXPECT_TRUE(texture.interleavedChroma);
    // Y 128, then U V pairs: U 128, V 200.
    std::vector<uint8_t> planes(16 + 8, 128);
    for (int i = 17; i < 24; i += 2)
        planes[size_t(i)] = 200;
    EXPECT_TRUE(texture.updateTexture(0, 0, 4, 4, planes.data(), 4));
    texture.draw(10, 10, 0);
    const Rgba c = pixel(12, 12);
    EXPECT_NEAR(c.r, 128 + 1.13983 * 72, 2);
    EXPECT_NEAR(c.b, 128, 2);
}

TEST_F(GlTextureTest, TextureDrawsThenShapesDrawAgain)
{
    auto texture = textureFrom(makeSurface(2, 2, SDL_PIXELFORMAT_ARGB8888, texel));
    texture->draw(10, 10, 0);
    EXPECT_EQ(renderer_CurrentTextCoords, 1);
    gui::set_full_color(0, 0, 0, 255);
    fillRect(SDL_Rect{20, 10, 2, 2});
    EXPECT_EQ(renderer_CurrentTextCoords, 0);
    EXPECT_EQ(pixel(20, 10), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(10, 10), texel(0, 0));
}

TEST_F(GlTextureTest, CreateFromAgainReplacesTheContent)
{
    Gl_Texture texture;
    ASSERT_NE(texture.createFrom(holder(makeSurface(2, 2, SDL_PIXELFORMAT_ARGB8888, texel))), 0);
    ASSERT_NE(texture.createFrom(holder(makeSurface(3, 1, SDL_PIXELFORMAT_ARGB8888, [](int, int) {
                  return Rgba{1, 2, 3, 255};
              }))),
              0);
    EXPECT_EQ(texture.width, 3);
    EXPECT_EQ(texture.height, 1);
    texture.draw(10, 10, 0);
    expectCoverage(5, 5, 20, 10, [](int x, int y) { return y == 10 && x >= 10 && x < 13; }, Rgba{1, 2, 3, 255});
}

} // namespace
} // namespace fltk_test
