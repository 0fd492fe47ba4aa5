#include "thinclient/gui/fltk/gui_sdl_surface.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// SDL keeps its own count on every surface and frees it when that count
// reaches 0. Each test holds one extra count of its own, so after the holder
// is gone the count tells how many times the holder freed the surface.
SDL_Surface* observedSurface(int w, int h)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_NE(s, nullptr) << SDL_GetError();
    if (s)
        ++s->refcount;
    return s;
}

using SurfacePtr = adt::SharedPtr<gui::SdlSurface>;

// --- Sharing ----------------------------------------------------------------

TEST(SdlSurface, CopiesShareOneSurfaceAndTheLastReleaseFreesItOnce)
{
    SDL_Surface* s = observedSurface(4, 2);
    ASSERT_NE(s, nullptr);
    {
        SurfacePtr a(new gui::SdlSurface(s));
        SurfacePtr b = a;
        SurfacePtr c;
        c = b;
        ASSERT_EQ(b.get(), a.get());
        ASSERT_EQ(c.get(), a.get());
        EXPECT_EQ(c->surface(), s);

        // A pixel written through one holder is the pixel every other sees.
        auto* row = static_cast<uint32_t*>(a->surface()->pixels);
        row[3] = 0x80C0FFEEu;
        EXPECT_EQ(static_cast<const uint32_t*>(c->surface()->pixels)[3], 0x80C0FFEEu);

        a = SurfacePtr();
        b = SurfacePtr();
        EXPECT_EQ(s->refcount, 2) << "freed while a holder remained";
        EXPECT_EQ(c->surface(), s);
    }
    EXPECT_EQ(s->refcount, 1) << "the last release must free the surface exactly once";
    SDL_FreeSurface(s);
}

TEST(SdlSurface, FreeBeforeTheLastReleaseFreesOnlyOnce)
{
    SDL_Surface* s = observedSurface(1, 1);
    ASSERT_NE(s, nullptr);
    {
        SurfacePtr a(new gui::SdlSurface(s));
        SurfacePtr b = a;
        a->free();
        EXPECT_EQ(s->refcount, 1);
        EXPECT_EQ(b->surface(), nullptr) << "every holder sees the surface gone";
        b->free();
        EXPECT_EQ(s->refcount, 1);
    }
    EXPECT_EQ(s->refcount, 1);
    SDL_FreeSurface(s);
}

TEST(SdlSurface, AHolderOfNoSurfaceIsSharedAndReleasedWithoutEffect)
{
    SurfacePtr a(new gui::SdlSurface());
    SurfacePtr b = a;
    EXPECT_TRUE(b);
    EXPECT_EQ(b->surface(), nullptr);
    b->free();
    EXPECT_EQ(a->surface(), nullptr);
    a = SurfacePtr();
    b = SurfacePtr();
    EXPECT_FALSE(b);

    // The explicit null of a decoder that produced nothing.
    SurfacePtr c(new gui::SdlSurface(nullptr));
    EXPECT_EQ(c->surface(), nullptr);
}

// The count is atomic: holders dropped on several threads at once still free
// the surface exactly once, after the last of them.
TEST(SdlSurface, HoldersReleasedOnManyThreadsFreeTheSurfaceOnce)
{
    SDL_Surface* s = observedSurface(8, 8);
    ASSERT_NE(s, nullptr);
    constexpr int threadCount = 8;
    constexpr int copiesPerThread = 2000;
    {
        SurfacePtr origin(new gui::SdlSurface(s));
        std::vector<std::vector<SurfacePtr>> copies(threadCount);
        for (auto& list : copies)
            list.assign(copiesPerThread, origin);
        origin = SurfacePtr();

        std::vector<std::thread> threads;
        for (auto& list : copies)
            threads.emplace_back([&list] { list.clear(); });
        for (auto& t : threads)
            t.join();
    }
    EXPECT_EQ(s->refcount, 1);
    SDL_FreeSurface(s);
}

// --- Streams ----------------------------------------------------------------

struct CloseLog {
    int closes = 0;
};

int countingClose(SDL_RWops* rw)
{
    static_cast<CloseLog*>(rw->hidden.unknown.data1)->closes++;
    SDL_FreeRW(rw);
    return 0;
}

SDL_RWops* countingStream(CloseLog& log)
{
    SDL_RWops* rw = SDL_AllocRW();
    EXPECT_NE(rw, nullptr);
    if (rw) {
        std::memset(rw, 0, sizeof(*rw));
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->close = countingClose;
        rw->hidden.unknown.data1 = &log;
    }
    return rw;
}

TEST(SdlRWOps, ClosesItsStreamThroughTheStreamsOwnCloseOnce)
{
    CloseLog log;
    SDL_RWops* rw = countingStream(log);
    ASSERT_NE(rw, nullptr);
    {
        gui::SdlRWOps holder(rw);
        EXPECT_EQ(holder.rwops(), rw);
        EXPECT_EQ(log.closes, 0);
    }
    EXPECT_EQ(log.closes, 1);
}

TEST(SdlRWOps, HoldingNoStreamClosesNothing)
{
    gui::SdlRWOps holder;
    EXPECT_EQ(holder.rwops(), nullptr);
    gui::SdlRWOps explicitNull(nullptr);
    EXPECT_EQ(explicitNull.rwops(), nullptr);
}

// --- Image bytes in memory into a shared surface ------------------------------

// A 2 x 1 RGBA PNG: (0x11, 0x22, 0x33, 0xFF) then (0xAA, 0xBB, 0xCC, 0x80).
const uint8_t twoPixelPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
    0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
    0x08, 0x06, 0x00, 0x00, 0x00, 0xF4, 0x22, 0x7F, 0x8A, 0x00, 0x00, 0x00,
    0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x10, 0x54, 0x32, 0xFE,
    0xBF, 0x6A, 0xF7, 0x99, 0x06, 0x00, 0x0E, 0x9D, 0x04, 0x17, 0x2C, 0x31,
    0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42,
    0x60, 0x82,
};

// How the image code hands bytes to SDL2_image: a read-only stream that the
// holder closes, and the decoder's result (null included) in a shared holder.
SurfacePtr decode(const void* bytes, size_t size)
{
    gui::SdlRWOps stream(SDL_RWFromConstMem(bytes, static_cast<int>(size)));
    if (!stream.rwops())
        return SurfacePtr(new gui::SdlSurface());
    return SurfacePtr(new gui::SdlSurface(IMG_Load_RW(stream.rwops(), 0)));
}

TEST(SdlSurfaceDecoding, PngBytesBecomeArgb8888WordsStoredBlueGreenRedAlpha)
{
    SurfacePtr decoded = decode(twoPixelPng, sizeof(twoPixelPng));
    ASSERT_NE(decoded->surface(), nullptr) << IMG_GetError();
    EXPECT_EQ(decoded->surface()->w, 2);
    EXPECT_EQ(decoded->surface()->h, 1);

    SurfacePtr argb(new gui::SdlSurface(SDL_ConvertSurfaceFormat(decoded->surface(), SDL_PIXELFORMAT_ARGB8888, 0)));
    ASSERT_NE(argb->surface(), nullptr) << SDL_GetError();
    decoded->free();
    EXPECT_EQ(decoded->surface(), nullptr);

    const auto* words = static_cast<const uint32_t*>(argb->surface()->pixels);
    EXPECT_EQ(words[0], 0xFF112233u);
    EXPECT_EQ(words[1], 0x80AABBCCu);
    const uint8_t expectedBytes[] = {0x33, 0x22, 0x11, 0xFF, 0xCC, 0xBB, 0xAA, 0x80};
    EXPECT_EQ(std::memcmp(argb->surface()->pixels, expectedBytes, sizeof(expectedBytes)), 0);
}

TEST(SdlSurfaceDecoding, BadImageBytesGiveAHolderOfNoSurface)
{
    const uint8_t notAnImage[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // The signature and the header survive, the pixel data does not.
    const size_t truncatedPngSize = 40;

    struct Case {
        const char* name;
        const void* bytes;
        size_t size;
    };
    const Case cases[] = {
        {"text", notAnImage, sizeof(notAnImage)},
        {"truncated PNG", twoPixelPng, truncatedPngSize},
        {"empty", twoPixelPng, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePtr holder = decode(c.bytes, c.size);
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->surface(), nullptr);
        SurfacePtr copy = holder;
        copy->free();
    }
}

} // namespace
