// Textures made from SDL surfaces and drawn through the renderer's programs.
// All coordinates are device pixels: the callers scale by the pixel width.
// GUI thread only.
#pragma once

#include <cstdint>

#include <GLES2/gl2.h>
#include <SDL_blendmode.h>

#include "adt/adt_rc.h"

namespace gui {
class SdlSurface;
}

class Fl_Texture {
public:
    Fl_Texture() = default;
    Fl_Texture(const Fl_Texture&) = delete;
    Fl_Texture& operator=(const Fl_Texture&) = delete;
    virtual ~Fl_Texture();

    // A new, empty texture of the renderer in use; the caller owns it.
    static Fl_Texture* create();

    // Makes the texture from the surface's pixels, replacing what it held;
    // non-zero on success.
    virtual int createFrom(adt::SharedPtr<gui::SdlSurface> surface) = 0;
    // The whole texture at its own size with its top-left texel at (x, y);
    // angle % 360 == 90 turns it a quarter clockwise (its width runs down,
    // its height to the left of x), -90 a quarter the other way.
    virtual void draw(int x, int y, int angle) = 0;
    // The whole texture stretched into the rectangle.
    virtual void draw(int x, int y, int w, int h) = 0;
    // The part (sx, sy, sw, sh) of the texture, cut to the texture,
    // stretched into (x, y, w, h).
    virtual void draw(int x, int y, int w, int h, int sx, int sy, int sw, int sh) = 0;
};

class Gl_Texture : public Fl_Texture {
public:
    Gl_Texture() = default;
    ~Gl_Texture() override;

    int createFrom(adt::SharedPtr<gui::SdlSurface> surface) override;
    void draw(int x, int y, int angle) override;
    void draw(int x, int y, int w, int h) override;
    void draw(int x, int y, int w, int h, int sx, int sy, int sw, int sh) override;

    // Replaces the sub-rectangle with rows of pitch bytes (the chroma planes
    // of the planar formats follow the luma plane). False without effect for
    // an empty rectangle, and when GL reports an error.
    bool updateTexture(int x, int y, int w, int h, const void* pixels, int pitch);

    // Makes the GL texture objects for the SDL pixel format, with storage of
    // the size and no data; 0, or -1 with the reason in SDL's error text.
    int createTexture(uint32_t pixelFormat, int w, int h);
    // Selects the program and binds the textures for a draw; 0 or -1.
    int GLES2_SetupCopy();

    // The largest texture side used; 0 until the first texture is made.
    static int max_texture_size;

    SDL_BlendMode blendMode = SDL_BLENDMODE_NONE;
    uint32_t format = 0;
    int width = 0;
    int height = 0;
    uint8_t colorMod[3] = {255, 255, 255};
    uint8_t alphaMod = 255;
    GLuint textureId = 0;
    GLenum target = GL_TEXTURE_2D;
    GLenum pixelFormat = GL_RGBA;
    GLenum pixelType = GL_UNSIGNED_BYTE;
    bool planar = false;
    bool interleavedChroma = false;
    GLuint textureV = 0;
    GLuint textureU = 0;

private:
    void deleteTextures();
    void drawQuad(const float* vertices, const float* texCoords);
};
