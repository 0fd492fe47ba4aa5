// GIF decoding that never makes a picture beyond tools::maxImagePixels.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Surface;

namespace tools {

// The first picture with pixels of GIF bytes, 8 bits a pixel with its colour
// table, its transparent index as colour key; null when none decodes. Bytes
// the header check vouches for go to SDL2_image; the others, whose blocks
// that reader may take for something else than the format says, go to
// decodeGifWithinLimit.
SDL_Surface* decodeGif(const uint8_t* data, size_t size);
// The same through giflib, record by record as the format defines them: a
// picture's size is weighed against the limit before anything is made for
// it, and a fault in the blocks or the codes gives null.
SDL_Surface* decodeGifWithinLimit(const uint8_t* data, size_t size);

} // namespace tools
