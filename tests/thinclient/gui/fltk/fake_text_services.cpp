#include "fake_text_services.h"

#include <SDL_surface.h>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"

namespace fltk_test {

std::vector<RenderCall> FakeTextServices::renders;
bool FakeTextServices::renderNothing = false;
std::vector<uint8_t> FakeTextServices::coverage;
std::vector<CoverageCall> FakeTextServices::coverageCalls;
std::vector<std::string> FakeTextServices::rasterized;

namespace {

FakeFont* fake(Font* font)
{
    return reinterpret_cast<FakeFont*>(font);
}

void info(Font* font, paint::ToolkitFontInfo& out)
{
    out = paint::ToolkitFontInfo();
    out.ascent = fake(font)->ascent;
    out.descent = fake(font)->descent;
    out.lineHeight = out.ascent + out.descent;
}

SDL_Surface* createSurface(Font* font, const adt::LongString& text, const SDL_Color& c, int drawOffset, double scale,
                           bool preferOutline, int factor, unsigned flags)
{
    const uint32_t color = FontCacheItem::packColor(c.r, c.g, c.b, c.a);
    FakeTextServices::renders.push_back(RenderCall{std::string(text.c_str(), size_t(text.Length())), font, color,
                                                   drawOffset, scale, preferOutline, factor, flags});
    if (FakeTextServices::renderNothing || text.Length() == 0)
        return nullptr;
    const int w = 3 * text.Length();
    const int h = fake(font)->ascent + fake(font)->descent + 1;
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return s;
}

bool rasterizeText(Font*, const char* text, int length, double, adt::MemoryBuffer& covers)
{
    FakeTextServices::rasterized.emplace_back(text, size_t(length));
    if (FakeTextServices::coverage.empty())
        return false;
    covers.Assign(FakeTextServices::coverage.data(), FakeTextServices::coverage.size());
    return true;
}

void paintCoverage(SDL_Surface* target, const uint8_t* covers, unsigned size, int dx, int dy, uint8_t r, uint8_t g,
                   uint8_t b, uint8_t a)
{
    FakeTextServices::coverageCalls.push_back(
        CoverageCall{target, std::vector<uint8_t>(covers, covers + size), dx, dy, r, g, b, a});
}

int noWidth(Font*, const char*, unsigned, int, double)
{
    return 0;
}

const paint::ToolkitFontServices fontServices = [] {
    paint::ToolkitFontServices s;
    s.info = info;
    s.textWidth = noWidth;
    return s;
}();

const paint::ToolkitTextServices textServices{createSurface, rasterizeText, paintCoverage};

} // namespace

void clearTextCaches()
{
    textureCache.clear();
    schemeFontCache.clear();
    scanlineFontCache.clear();
    // The per-scale caches live until exit in the client; tests start each
    // from nothing so that the count of text textures is their own.
    scalableTextureCache.Clear();
}

FakeTextServices::FakeTextServices()
    : _savedFonts(paint::installToolkitFontServices(&fontServices)), _savedText(paint::installToolkitTextServices(&textServices))
{
    clearTextCaches();
    renders.clear();
    renderNothing = false;
    coverage.clear();
    coverageCalls.clear();
    rasterized.clear();
}

FakeTextServices::~FakeTextServices()
{
    clearTextCaches();
    paint::installToolkitTextServices(_savedText);
    paint::installToolkitFontServices(_savedFonts);
}

} // namespace fltk_test
