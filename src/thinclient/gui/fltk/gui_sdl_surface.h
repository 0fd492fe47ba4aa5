// Owners of SDL resources shared across the paint layer and the toolkit: an
// image surface held by several users at once, and a read/write stream that
// hands image bytes in memory to SDL or SDL2_image for one scope.
#pragma once

#include "adt/adt_rc.h"

struct SDL_Surface;
struct SDL_RWops;

namespace gui {

// One SDL surface, shared as adt::SharedPtr<SdlSurface> by painters, image
// holders, icon caches and widgets. It may hold null (a decoder that produced
// nothing), so users test surface() before drawing.
class SdlSurface : public adt::RcObject {
public:
    explicit SdlSurface(SDL_Surface* surface = nullptr) noexcept : _surface(surface) {}
    ~SdlSurface() override;
    SdlSurface(const SdlSurface&) = delete;
    SdlSurface& operator=(const SdlSurface&) = delete;

    // Frees the surface now; the holder stays valid and holds null, so the
    // last release frees nothing a second time.
    void free();

    SDL_Surface* surface() const noexcept { return _surface; }

private:
    SDL_Surface* _surface;
};

// Closes its stream (possibly null) when the scope ends.
class SdlRWOps {
public:
    explicit SdlRWOps(SDL_RWops* rwops = nullptr) noexcept : _rwops(rwops) {}
    ~SdlRWOps();
    SdlRWOps(const SdlRWOps&) = delete;
    SdlRWOps& operator=(const SdlRWOps&) = delete;

    SDL_RWops* rwops() const noexcept { return _rwops; }

private:
    SDL_RWops* _rwops;
};

} // namespace gui
