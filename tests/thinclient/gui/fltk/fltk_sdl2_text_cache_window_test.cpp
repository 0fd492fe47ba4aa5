// Text textures in the window: made on the first draw, counted over all
// caches, released by aging behind the 800 most recently drawn texts.

#include <string>

#include <gtest/gtest.h>

#include "fake_text_services.h"
#include "fltk_gl_test_window.h"
#include "thinclient/gui/fltk/Gl_Texture.h"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"

namespace fltk_test {
namespace {

class TextTextureTest : public GlWindowTest {
protected:
    void SetUp() override
    {
        GlWindowTest::SetUp();
        ASSERT_EQ(FontTextureCache::_textureCount, 0);
    }

    FontCacheItem key(const std::string& text)
    {
        return FontCacheItem(adt::LongString(text.c_str()), font.font(), 0xFF000000u);
    }

    // n texts drawn through the main cache, named prefix0 ... prefix(n - 1).
    std::vector<FontTexture*> drawTexts(const std::string& prefix, int n)
    {
        std::vector<FontTexture*> drawn;
        for (int i = 0; i < n; ++i) {
            FontTexture* t = textureCache.getTexture(key(prefix + std::to_string(i)), 1.0);
            t->draw(0, 0, 0);
            drawn.push_back(t);
        }
        return drawn;
    }

    FakeTextServices services;
    FakeFont font;
};

TEST_F(TextTextureTest, FirstDrawMakesTheTextureThatLaterDrawsReuse)
{
    FontTexture* t = textureCache.getTexture(key("ab"), 1.0);
    EXPECT_FALSE(t->texture);
    t->draw(10, 10, 0);
    ASSERT_TRUE(t->texture);
    const Fl_Texture* made = t->texture.get();
    EXPECT_EQ(FontTextureCache::_textureCount, 1);
    EXPECT_NE(pixel(10, 10), White);
    t->draw(40, 10, 0);
    EXPECT_EQ(t->texture.get(), made);
    EXPECT_EQ(FontTextureCache::_textureCount, 1);
    EXPECT_NE(pixel(40, 10), White);

    FontTexture* ahead = textureCache.getTexture(key("cd"), 1.0);
    ahead->createTexture();
    EXPECT_TRUE(ahead->texture);
    EXPECT_EQ(FontTextureCache::_textureCount, 2);
    textureCache.clear();
    EXPECT_EQ(FontTextureCache::_textureCount, 0);
}

TEST_F(TextTextureTest, AgingReleasesTexturesBehindTheEightHundredMostRecent)
{
    std::vector<FontTexture*> drawn = drawTexts("t", 801);
    ASSERT_EQ(FontTextureCache::_textureCount, 801);
    textureCache.update();
    EXPECT_EQ(FontTextureCache::_textureCount, 800);
    // The use list runs from the least recently drawn: its 801st node is the
    // text drawn last.
    EXPECT_FALSE(drawn[800]->texture);
    EXPECT_TRUE(drawn[0]->texture);
    EXPECT_TRUE(drawn[799]->texture);
    EXPECT_EQ(textureCache.count(), 801);
    EXPECT_TRUE(drawn[800]->surface);

    // Drawn again, it only uploads its kept surface.
    const size_t renders = FakeTextServices::renders.size();
    textureCache.getTexture(key("t800"), 1.0)->draw(0, 0, 0);
    EXPECT_TRUE(drawn[800]->texture);
    EXPECT_EQ(FontTextureCache::_textureCount, 801);
    EXPECT_EQ(FakeTextServices::renders.size(), renders);
}

TEST_F(TextTextureTest, TexturesOfOtherScalesCountButAreNotReleased)
{
    drawTexts("t", 500);
    for (int i = 0; i < 400; ++i)
        gui::getScalableTexture(key("s" + std::to_string(i)), 1.5)->draw(0, 0, 0);
    ASSERT_EQ(FontTextureCache::_textureCount, 900);
    textureCache.update();
    EXPECT_EQ(FontTextureCache::_textureCount, 900);

    textureCache.clear();
    EXPECT_EQ(FontTextureCache::_textureCount, 400);
}

TEST_F(TextTextureTest, EvictedTextTakesItsTextureAlong)
{
    FakeTextServices::renderNothing = false;
    drawTexts("t", 3);
    for (int i = 0; i < 8000; ++i)
        textureCache.getTexture(key("later" + std::to_string(i)), 1.0);
    ASSERT_EQ(FontTextureCache::_textureCount, 3);
    textureCache.update();
    EXPECT_EQ(textureCache.count(), 8000);
    EXPECT_EQ(FontTextureCache::_textureCount, 0);
}

} // namespace
} // namespace fltk_test
