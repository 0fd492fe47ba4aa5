#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <SDL_surface.h>

#include "support/assert_text.h"
#include "fake_text_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace fltk_test {
namespace {

Font* fontAt(uintptr_t address)
{
    return reinterpret_cast<Font*>(address);
}

adt::LongString str(const std::string& s)
{
    return adt::LongString(s.data(), int(s.size()));
}

// The values follow the chain h = rotl(h, 3) ^ next over the string hash,
// the colour and the font address (then the horizontal scale's hash and the
// flags or the angle), worked out apart from the code.
TEST(TextCacheKeyTest, HashCodesFollowTheKeyChain)
{
    const FontCacheItem text(str("Abc"), fontAt(0x12345678), 0x80FF0102u);
    EXPECT_EQ(text.HashCode(), 0x15c892acu);
    const SchemeFontItem scheme(str("Abc"), fontAt(0x12345678), 0x80FF0102u, 1.5, 2.0, 7);
    EXPECT_EQ(scheme.HashCode(), 0x8de4ab03u);
    const ScanlineFontItem turned(str("Abc"), fontAt(0x12345678), 0x80FF0102u, 0.75, 90);
    EXPECT_EQ(turned.HashCode(), 0x8d64ab5eu);
    const ScanlineFontItem back(str("Abc"), fontAt(0x12345678), 0x80FF0102u, 0.75, -90);
    EXPECT_EQ(back.HashCode(), 0x729b54a2u);
}

TEST(TextCacheKeyTest, ColourWordHoldsTheBytesInMemoryOrder)
{
    EXPECT_EQ(FontCacheItem::packColor(0x11, 0x22, 0x33, 0x44), 0x44332211u);
    const FontCacheItem item(str("x"), nullptr, 0x44332211u);
    const SDL_Color c = item.sdlColor();
    EXPECT_EQ(c.r, 0x11);
    EXPECT_EQ(c.g, 0x22);
    EXPECT_EQ(c.b, 0x33);
    EXPECT_EQ(c.a, 0x44);
}

TEST(TextCacheKeyTest, KeysAreEqualOnlyInEveryPart)
{
    const FontCacheItem base(str("text"), fontAt(0x1000), 0xFF000000u);
    struct Case {
        const char* name;
        FontCacheItem other;
        bool equal;
    };
    const Case cases[] = {
        {"same", FontCacheItem(str("text"), fontAt(0x1000), 0xFF000000u), true},
        {"other text", FontCacheItem(str("texT"), fontAt(0x1000), 0xFF000000u), false},
        {"longer text", FontCacheItem(str("text "), fontAt(0x1000), 0xFF000000u), false},
        {"bytes past a zero", FontCacheItem(str(std::string("text\0a", 6)), fontAt(0x1000), 0xFF000000u), false},
        {"other font", FontCacheItem(str("text"), fontAt(0x2000), 0xFF000000u), false},
        {"other alpha", FontCacheItem(str("text"), fontAt(0x1000), 0xFE000000u), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base.keyEquals(c.other), c.equal) << c.name;

    const SchemeFontItem scheme(str("t"), fontAt(0x1000), 1, 1.0, 1.0, 0);
    EXPECT_TRUE(scheme.KeyEquals(SchemeFontItem(str("t"), fontAt(0x1000), 1, 1.0, 1.0, 0)));
    EXPECT_FALSE(scheme.KeyEquals(SchemeFontItem(str("t"), fontAt(0x1000), 1, 1.25, 1.0, 0)));
    EXPECT_FALSE(scheme.KeyEquals(SchemeFontItem(str("t"), fontAt(0x1000), 1, 1.0, 1.5, 0)));
    EXPECT_FALSE(scheme.KeyEquals(SchemeFontItem(str("t"), fontAt(0x1000), 1, 1.0, 1.0, 2)));
    const ScanlineFontItem scan(str("t"), fontAt(0x1000), 1, 1.0, 30);
    EXPECT_TRUE(scan.KeyEquals(ScanlineFontItem(str("t"), fontAt(0x1000), 1, 1.0, 30)));
    EXPECT_FALSE(scan.KeyEquals(ScanlineFontItem(str("t"), fontAt(0x1000), 1, 1.0, 31)));
    EXPECT_FALSE(scan.KeyEquals(ScanlineFontItem(str("t"), fontAt(0x1000), 1, 0.5, 30)));
}

class TextCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedW = fl_viewport_w;
        savedH = fl_viewport_h;
        // The surface size limit follows the viewport when no display tells.
        fl_viewport_w = 800;
        fl_viewport_h = 600;
    }
    void TearDown() override
    {
        fl_viewport_w = savedW;
        fl_viewport_h = savedH;
    }

    FontCacheItem key(const std::string& text, uint32_t color = 0xFF0000FFu)
    {
        return FontCacheItem(str(text), arial.font(), color);
    }

    FakeTextServices services;
    FakeFont arial;
    FakeFont sameDescription;
    int savedW = 0;
    int savedH = 0;
};

TEST_F(TextCacheTest, TextIsRenderedOnceAndAgainOnlyForAnotherKey)
{
    FontTexture* first = textureCache.getTexture(key("Привет"), 1.0);
    ASSERT_EQ(FakeTextServices::renders.size(), 1u);
    const RenderCall& call = FakeTextServices::renders[0];
    EXPECT_EQ(call.text, "Привет");
    EXPECT_EQ(call.font, arial.font());
    EXPECT_EQ(call.color, 0xFF0000FFu);
    EXPECT_EQ(call.drawOffset, 1);
    EXPECT_EQ(call.scale, 1.0);
    EXPECT_FALSE(call.preferOutline);
    EXPECT_EQ(call.factor, 4);
    EXPECT_EQ(call.flags, 0u);
    EXPECT_EQ(first->width, 3 * 12);
    EXPECT_EQ(first->height, arial.ascent + arial.descent + 1);
    EXPECT_EQ(first->scale, 1.0);

    EXPECT_EQ(textureCache.getTexture(key("Привет"), 1.0), first);
    EXPECT_EQ(FakeTextServices::renders.size(), 1u);

    // Only the alpha differs.
    FontTexture* translucent = textureCache.getTexture(key("Привет", 0x800000FFu), 1.0);
    EXPECT_NE(translucent, first);
    EXPECT_EQ(FakeTextServices::renders.size(), 2u);
    // Another font object of the same description.
    FontTexture* other = textureCache.getTexture(FontCacheItem(str("Привет"), sameDescription.font(), 0xFF0000FFu), 1.0);
    EXPECT_NE(other, first);
    EXPECT_EQ(FakeTextServices::renders.size(), 3u);
    EXPECT_EQ(textureCache.count(), 3);
}

TEST_F(TextCacheTest, TextWithoutSurfaceIsCachedAndDrawsNothing)
{
    FakeTextServices::renderNothing = true;
    const int textures = FontTextureCache::_textureCount;
    FontTexture* entry = textureCache.getTexture(key("gone"), 1.0);
    EXPECT_FALSE(entry->surface);
    EXPECT_EQ(entry->width, 0);
    EXPECT_EQ(entry->height, 0);
    entry->draw(0, 0, 0);
    EXPECT_FALSE(entry->texture);
    EXPECT_EQ(FontTextureCache::_textureCount, textures);
    EXPECT_EQ(textureCache.getTexture(key("gone"), 1.0), entry);
    EXPECT_EQ(FakeTextServices::renders.size(), 1u);
}

TEST_F(TextCacheTest, UpdateWithoutEntriesDoesNothing)
{
    FontTextureCache fresh;
    fresh.update();
    fresh.clear();
    EXPECT_EQ(fresh.count(), 0);
}

// Each cache keeps its most recently used entries up to its bound; the one
// used least recently goes first and is rendered anew when asked again.
struct BoundCase {
    const char* name;
    int limit;
    std::function<void(const std::string&)> use;
    std::function<void()> update;
    std::function<int()> count;
};

class TextCacheBoundTest : public TextCacheTest, public ::testing::WithParamInterface<int> {
protected:
    BoundCase boundCase()
    {
        Font* f = arial.font();
        switch (GetParam()) {
        case 0:
            return {"textures", 8000,
                    [f](const std::string& t) { textureCache.getTexture(FontCacheItem(str(t), f, 0xFF000000u), 1.0); },
                    [] { textureCache.update(); }, [] { return textureCache.count(); }};
        case 1:
            return {"scheme", 8000,
                    [f](const std::string& t) {
                        schemeFontCache.getTexture(SchemeFontItem(str(t), f, 0xFF000000u, 1.0, 1.0, 0));
                    },
                    [] { schemeFontCache.update(); }, [] { return schemeFontCache.count(); }};
        default:
            return {"scanline", 4000,
                    [f](const std::string& t) {
                        scanlineFontCache.item(ScanlineFontItem(str(t), f, 0xFF000000u, 1.0, 0));
                    },
                    [] { scanlineFontCache.update(); }, [] { return scanlineFontCache.count(); }};
        }
    }

    // Surfaces rendered, or for the scanline cache coverage rasterised.
    size_t rendersOf(const std::string& text)
    {
        size_t n = 0;
        if (GetParam() == 2) {
            for (const std::string& t : FakeTextServices::rasterized)
                n += t == text;
            return n;
        }
        for (const RenderCall& call : FakeTextServices::renders)
            n += call.text == text;
        return n;
    }
};

TEST_P(TextCacheBoundTest, LeastRecentlyUsedGoesBeyondTheBound)
{
    const BoundCase c = boundCase();
    FakeTextServices::renderNothing = true;
    for (int i = 0; i <= c.limit; ++i)
        c.use("t" + std::to_string(i));
    c.update();
    EXPECT_EQ(c.count(), c.limit) << c.name;
    // "t0" went; "t1" used again moves behind all others, so "t2" is next.
    c.use("t1");
    c.use("t0");
    EXPECT_EQ(c.count(), c.limit + 1) << c.name;
    c.update();
    EXPECT_EQ(c.count(), c.limit) << c.name;
    EXPECT_EQ(rendersOf("t0"), 2u) << c.name;
    c.use("t1");
    EXPECT_EQ(rendersOf("t1"), 1u) << c.name;
    c.use("t2");
    EXPECT_EQ(rendersOf("t2"), 2u) << c.name;
    c.update();
    c.update();
    EXPECT_EQ(c.count(), c.limit) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Caches, TextCacheBoundTest, ::testing::Values(0, 1, 2));

TEST_F(TextCacheTest, SchemeTextPrefersTheOutlineFontAndCarriesItsFlags)
{
    SchemeFontItem* item = schemeFontCache.getTexture(SchemeFontItem(str("схема"), arial.font(), 0x7F102030u, 1.5, 2.0, 5));
    ASSERT_EQ(FakeTextServices::renders.size(), 1u);
    const RenderCall& call = FakeTextServices::renders[0];
    EXPECT_EQ(call.text, "схема");
    EXPECT_EQ(call.color, 0x7F102030u);
    EXPECT_EQ(call.scale, 2.0);
    EXPECT_TRUE(call.preferOutline);
    EXPECT_EQ(call.flags, 5u);
    EXPECT_EQ(call.drawOffset, 1);
    EXPECT_EQ(call.factor, 4);
    EXPECT_EQ(item->width, 30);
    EXPECT_EQ(item->height, arial.ascent + arial.descent + 1);
    EXPECT_TRUE(item->surface);
    EXPECT_EQ(schemeFontCache.getTexture(SchemeFontItem(str("схема"), arial.font(), 0x7F102030u, 1.5, 2.0, 5)), item);
    EXPECT_NE(schemeFontCache.getTexture(SchemeFontItem(str("схема"), arial.font(), 0x7F102030u, 1.5, 2.0, 4)), item);
    EXPECT_EQ(FakeTextServices::renders.size(), 2u);
}

TEST_F(TextCacheTest, EachFontScaleHasCachesOfItsOwn)
{
    FontTexture* atOneAndHalf = gui::getScalableTexture(key("s"), 1.5);
    FontTexture* atTwo = gui::getScalableTexture(key("s"), 2.0);
    EXPECT_NE(atOneAndHalf, atTwo);
    EXPECT_EQ(gui::getScalableTexture(key("s"), 1.5), atOneAndHalf);
    EXPECT_EQ(atOneAndHalf->scale, 1.5);
    ASSERT_EQ(FakeTextServices::renders.size(), 2u);
    EXPECT_EQ(FakeTextServices::renders[0].scale, 1.5);
    EXPECT_EQ(FakeTextServices::renders[1].scale, 2.0);
    EXPECT_EQ(textureCache.count(), 0);
    EXPECT_EQ(scalableTextureCache.Count(), 2);

    const SchemeFontItem schemeKey(str("s"), arial.font(), 0xFF000000u, 1.0, 1.5, 0);
    SchemeFontItem* scheme = gui::getScalableSchemeTexture(schemeKey, 1.5);
    EXPECT_EQ(gui::getScalableSchemeTexture(schemeKey, 1.5), scheme);
    EXPECT_EQ(scalableTextureCache.Count(), 2);
    EXPECT_EQ(schemeFontCache.count(), 0);
    EXPECT_EQ(FakeTextServices::renders.back().scale, 1.5);

    // The cache of a scale keeps its entries whatever the main caches do.
    textureCache.clear();
    textureCache.update();
    EXPECT_EQ(gui::getScalableTexture(key("s"), 1.5), atOneAndHalf);
}

TEST_F(TextCacheTest, SchemeTextOfAnotherScaleFailsTheCheck)
{
    const SchemeFontItem schemeKey(str("s"), arial.font(), 0xFF000000u, 1.0, 1.5, 0);
    EXPECT_EQ(vuro_test::assertText([&] { gui::getScalableSchemeTexture(schemeKey, 2.0); }),
              "ASSERT: abs(key.scale() - scale) < 1e-12");
    EXPECT_EQ(FakeTextServices::renders.size(), 0u);
}

// Little-endian 32-bit words of a serialised scanline storage.
std::vector<uint8_t> words(std::initializer_list<int32_t> values)
{
    std::vector<uint8_t> out;
    for (int32_t v : values) {
        const uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(u >> (8 * i)));
    }
    return out;
}

TEST_F(TextCacheTest, TextWithoutCoverageHasNoSurfaceAndPaintsNothing)
{
    ScanlineFontItem* item = scanlineFontCache.item(ScanlineFontItem(str("   "), arial.font(), 0xFF0000FFu, 1.0, 45));
    EXPECT_EQ(item->width, -1);
    EXPECT_EQ(item->height, -1);
    EXPECT_FALSE(item->surface);
    EXPECT_TRUE(FakeTextServices::coverageCalls.empty());

    SDL_Surface* raw = SDL_CreateRGBSurface(0, 8, 8, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    SDL_FillRect(raw, nullptr, 0xFF112233u);
    gui::SdlSurface target(raw);
    item->paint(target, 0, 0);
    const uint32_t* pixels = static_cast<const uint32_t*>(raw->pixels);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(pixels[i], 0xFF112233u) << i;
}

TEST_F(TextCacheTest, StorageWithEmptyBoundsCountsAsNoCoverage)
{
    // What an empty storage serialises to: its bounds were never set.
    FakeTextServices::coverage = words({0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF});
    ScanlineFontItem* item = scanlineFontCache.item(ScanlineFontItem(str(" "), arial.font(), 0xFF0000FFu, 1.0, 0));
    EXPECT_EQ(item->width, -1);
    EXPECT_FALSE(item->surface);
    EXPECT_TRUE(FakeTextServices::coverageCalls.empty());
}

TEST_F(TextCacheTest, CoverageIsColouredIntoASurfaceAroundItsBounds)
{
    // Bounds (3, -10) to (7, -6), then one scanline at y -8 with one span of
    // two covers at x 4: byte length, y, span count, x, length, covers.
    std::vector<uint8_t> storage = words({3, -10, 7, -6});
    const std::vector<uint8_t> line = words({22, -8, 1, 4, 2});
    storage.insert(storage.end(), line.begin(), line.end());
    storage.push_back(0x80);
    storage.push_back(0xFF);
    FakeTextServices::coverage = storage;

    const ScanlineFontItem key(str("Ж"), arial.font(), FontCacheItem::packColor(10, 20, 30, 200), 1.25, 30);
    ScanlineFontItem* item = scanlineFontCache.item(key);
    EXPECT_EQ(item->left, 3);
    EXPECT_EQ(item->top, -10);
    EXPECT_EQ(item->width, 7 - 3 + 2);
    EXPECT_EQ(item->height, -6 + 10 + 2);
    ASSERT_TRUE(item->surface);
    SDL_Surface* s = item->surface->surface();
    EXPECT_EQ(s->w, 6);
    EXPECT_EQ(s->h, 7);
    EXPECT_EQ(s->format->format, uint32_t(SDL_PIXELFORMAT_ARGB8888));

    ASSERT_EQ(FakeTextServices::coverageCalls.size(), 1u);
    const CoverageCall& call = FakeTextServices::coverageCalls[0];
    EXPECT_EQ(call.target, s);
    EXPECT_EQ(call.covers, storage);
    EXPECT_EQ(call.dx, -3);
    EXPECT_EQ(call.dy, 10);
    EXPECT_EQ((std::vector<int>{call.r, call.g, call.b, call.a}), (std::vector<int>{10, 20, 30, 200}));
    // Before the coverage is painted the surface is transparent white.
    EXPECT_EQ(static_cast<const uint32_t*>(s->pixels)[0], 0x00FFFFFFu);

    EXPECT_EQ(scanlineFontCache.item(key), item);
    EXPECT_EQ(FakeTextServices::coverageCalls.size(), 1u);
}

TEST_F(TextCacheTest, CoverageLandsAtThePenPlusItsCorner)
{
    std::vector<uint8_t> storage = words({3, -10, 4, -9});
    FakeTextServices::coverage = storage;
    ScanlineFontItem* item = scanlineFontCache.item(ScanlineFontItem(str("."), arial.font(), 0xFF0000FFu, 1.0, 0));
    ASSERT_TRUE(item->surface);
    // Made opaque here, so that the blit shows where it went.
    SDL_FillRect(item->surface->surface(), nullptr, 0xFFFF0000u);

    SDL_Surface* raw = SDL_CreateRGBSurface(0, 40, 40, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    SDL_FillRect(raw, nullptr, 0xFFFFFFFFu);
    gui::SdlSurface target(raw);
    item->paint(target, 20, 30);
    const uint32_t* pixels = static_cast<const uint32_t*>(raw->pixels);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 23 && x < 23 + item->width && y >= 20 && y < 20 + item->height;
            ASSERT_EQ(pixels[y * 40 + x], inside ? 0xFFFF0000u : 0xFFFFFFFFu) << x << ", " << y;
        }
    }
}

TEST_F(TextCacheTest, CoverageSurfaceIsCappedAtTheTextSurfaceLimit)
{
    FakeTextServices::coverage = words({0, 0, 100000, 2});
    ScanlineFontItem* item = scanlineFontCache.item(ScanlineFontItem(str("long"), arial.font(), 0xFF0000FFu, 1.0, 0));
    EXPECT_EQ(item->width, gui::maxFontSurfaceSize(4));
    EXPECT_EQ(item->height, 4);
    ASSERT_TRUE(item->surface);
    EXPECT_EQ(item->surface->surface()->w, item->width);
}

} // namespace
} // namespace fltk_test
