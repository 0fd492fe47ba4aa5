#include "thinclient/gui/fltk/Gl_Texture.h"

#include <cstring>
#include <new>

#include <SDL.h>

#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_services.h"

int Gl_Texture::max_texture_size = 0;

namespace {

bool isRgbFormat(uint32_t format)
{
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888 ||
           format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_BGR888;
}

bool isPlanarFormat(uint32_t format)
{
    return format == SDL_PIXELFORMAT_YV12 || format == SDL_PIXELFORMAT_IYUV;
}

bool isInterleavedChromaFormat(uint32_t format)
{
    return format == SDL_PIXELFORMAT_NV12 || format == SDL_PIXELFORMAT_NV21;
}

int bytesPerTexel(uint32_t format)
{
    if (isRgbFormat(format))
        return 4;
    if (format == SDL_PIXELFORMAT_YUY2 || format == SDL_PIXELFORMAT_UYVY || format == SDL_PIXELFORMAT_YVYU)
        return 2;
    return 1;
}

void drainGlErrors()
{
    while (glGetError() != GL_NO_ERROR) {
    }
}

// The first preferred format, not a FOURCC one, with or without alpha as
// asked.
uint32_t chooseTextureFormat(bool needAlpha)
{
    for (uint32_t format : renderer_TextureFormats) {
        if (SDL_ISPIXELFORMAT_FOURCC(format))
            continue;
        if (bool(SDL_ISPIXELFORMAT_ALPHA(format)) == needAlpha)
            return format;
    }
    return 0;
}

void makeTextureObject(GLuint& id, GLenum unit, GLenum target, GLenum glFormat, GLenum type, int w, int h)
{
    glGenTextures(1, &id);
    glActiveTexture_Ext(unit);
    glBindTexture(target, id);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(target, 0, GLint(glFormat), w, h, 0, glFormat, type, nullptr);
}

// Uploads one plane; rows that do not follow each other tightly are first
// packed into a block of exactly the source row length.
void uploadPlane(GLenum target, int x, int y, int w, int h, GLenum glFormat, GLenum type, const uint8_t* pixels,
                 int pitch, int bytesPerPixel)
{
    const size_t rowLength = size_t(w) * size_t(bytesPerPixel);
    if (size_t(pitch) == rowLength) {
        glTexSubImage2D(target, 0, x, y, w, h, glFormat, type, pixels);
        return;
    }
    uint8_t* block = new (std::nothrow) uint8_t[rowLength * size_t(h)];
    if (!block) {
        SDL_OutOfMemory();
        return;
    }
    for (int row = 0; row < h; ++row)
        memcpy(block + size_t(row) * rowLength, pixels + size_t(row) * size_t(pitch), rowLength);
    glTexSubImage2D(target, 0, x, y, w, h, glFormat, type, block);
    delete[] block;
}

} // namespace

Fl_Texture::~Fl_Texture() = default;

Fl_Texture* Fl_Texture::create()
{
    return new Gl_Texture;
}

Gl_Texture::~Gl_Texture()
{
    deleteTextures();
}

void Gl_Texture::deleteTextures()
{
    // Without a context the textures are already gone with it.
    if (SDL_GL_GetCurrentContext()) {
        for (GLuint* id : {&textureId, &textureU, &textureV}) {
            if (*id)
                glDeleteTextures(1, id);
        }
    }
    textureId = 0;
    textureU = 0;
    textureV = 0;
}

int Gl_Texture::createTexture(uint32_t pixelFormatOfSdl, int w, int h)
{
    GLenum glFormat;
    if (isRgbFormat(pixelFormatOfSdl)) {
        glFormat = GL_RGBA;
    } else if (isPlanarFormat(pixelFormatOfSdl) || isInterleavedChromaFormat(pixelFormatOfSdl)) {
        glFormat = GL_LUMINANCE;
    } else {
        SDL_SetError("Texture format not supported");
        return -1;
    }
    deleteTextures();
    format = pixelFormatOfSdl;
    width = w;
    height = h;
    target = GL_TEXTURE_2D;
    pixelFormat = glFormat;
    pixelType = GL_UNSIGNED_BYTE;
    planar = isPlanarFormat(pixelFormatOfSdl);
    interleavedChroma = isInterleavedChromaFormat(pixelFormatOfSdl);

    // Only errors of this creation count.
    drainGlErrors();
    const int halfW = (w + 1) / 2;
    const int halfH = (h + 1) / 2;
    if (planar) {
        makeTextureObject(textureV, GL_TEXTURE2, target, pixelFormat, pixelType, halfW, halfH);
        makeTextureObject(textureU, GL_TEXTURE1, target, pixelFormat, pixelType, halfW, halfH);
    } else if (interleavedChroma) {
        makeTextureObject(textureU, GL_TEXTURE1, target, GL_LUMINANCE_ALPHA, pixelType, halfW, halfH);
    }
    makeTextureObject(textureId, GL_TEXTURE0, target, pixelFormat, pixelType, w, h);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        SDL_SetError("Texture creation failed in glTexImage2D(): GL error 0x%X", unsigned(error));
        deleteTextures();
        return -1;
    }
    return 0;
}

int Gl_Texture::createFrom(adt::SharedPtr<gui::SdlSurface> surfaceHolder)
{
    if (max_texture_size == 0) {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        // A power-of-two limit is kept one below itself.
        if (largest % 16 == 0)
            --largest;
        max_texture_size = largest;
        fl_max_texture_size = largest;
    }
    SDL_Surface* surface = surfaceHolder ? surfaceHolder->surface() : nullptr;
    if (!surface) {
        SDL_SetError("Invalid texture format");
        return 0;
    }

    const bool hasColorKey = SDL_HasColorKey(surface) == SDL_TRUE;
    const bool needAlpha = surface->format->Amask != 0 || hasColorKey;
    const uint32_t textureFormat = chooseTextureFormat(needAlpha);
    if (textureFormat == 0 || SDL_BYTESPERPIXEL(textureFormat) == 0) {
        SDL_SetError("Invalid texture format");
        return 0;
    }
    if (SDL_ISPIXELFORMAT_INDEXED(textureFormat)) {
        SDL_SetError("Palettized textures are not supported");
        return 0;
    }

    const int w = surface->w < max_texture_size ? surface->w : max_texture_size;
    const int h = surface->h < max_texture_size ? surface->h : max_texture_size;
    colorMod[0] = colorMod[1] = colorMod[2] = 255;
    alphaMod = 255;
    if (createTexture(textureFormat, w, h) < 0)
        return 0;
    if (planar || interleavedChroma)
        return 1;

    if (w > 0 && h > 0) {
        if (surface->format->format == textureFormat) {
            if (SDL_LockSurface(surface) == 0) {
                updateTexture(0, 0, w, h, surface->pixels, surface->pitch);
                SDL_UnlockSurface(surface);
            }
        } else if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, textureFormat, 0)) {
            if (SDL_LockSurface(converted) == 0) {
                updateTexture(0, 0, w, h, converted->pixels, converted->pitch);
                SDL_UnlockSurface(converted);
            }
            SDL_FreeSurface(converted);
        }
    }

    SDL_GetSurfaceColorMod(surface, &colorMod[0], &colorMod[1], &colorMod[2]);
    SDL_GetSurfaceAlphaMod(surface, &alphaMod);
    if (hasColorKey)
        blendMode = SDL_BLENDMODE_BLEND;
    else
        SDL_GetSurfaceBlendMode(surface, &blendMode);
    return 1;
}

bool Gl_Texture::updateTexture(int x, int y, int w, int h, const void* pixels, int pitch)
{
    if (w <= 0 || h <= 0)
        return false;
    drainGlErrors();
    const uint8_t* plane = static_cast<const uint8_t*>(pixels);
    glActiveTexture_Ext(GL_TEXTURE0);
    glBindTexture(target, textureId);
    uploadPlane(target, x, y, w, h, pixelFormat, pixelType, plane, pitch, bytesPerTexel(format));

    if (planar) {
        // Both chroma planes follow the luma plane at half size and pitch, in
        // the order of the format.
        plane += size_t(h) * size_t(pitch);
        const int halfPitch = (pitch + 1) / 2;
        const int halfW = (w + 1) / 2;
        const int halfH = (h + 1) / 2;
        const bool vFirst = format == SDL_PIXELFORMAT_YV12;
        glBindTexture(target, vFirst ? textureV : textureU);
        uploadPlane(target, x / 2, y / 2, halfW, halfH, pixelFormat, pixelType, plane, halfPitch, 1);
        plane += size_t(halfH) * size_t(halfPitch);
        glBindTexture(target, vFirst ? textureU : textureV);
        uploadPlane(target, x / 2, y / 2, halfW, halfH, pixelFormat, pixelType, plane, halfPitch, 1);
    } else if (interleavedChroma) {
        plane += size_t(h) * size_t(pitch);
        glBindTexture(target, textureU);
        uploadPlane(target, x / 2, y / 2, (w + 1) / 2, (h + 1) / 2, GL_LUMINANCE_ALPHA, pixelType, plane,
                    2 * ((pitch + 1) / 2), 2);
    }
    glBindTexture(target, textureId);
    return glGetError() == GL_NO_ERROR;
}

int Gl_Texture::GLES2_SetupCopy()
{
    GLES2_ImageSource source;
    switch (format) {
    case SDL_PIXELFORMAT_ARGB8888:
        source = SourceTextureARGB;
        break;
    case SDL_PIXELFORMAT_ABGR8888:
        source = SourceTextureABGR;
        break;
    case SDL_PIXELFORMAT_RGB888:
        source = SourceTextureRGB;
        break;
    case SDL_PIXELFORMAT_BGR888:
        source = SourceTextureBGR;
        break;
    case SDL_PIXELFORMAT_YV12:
    case SDL_PIXELFORMAT_IYUV:
        source = SourceTextureYUV;
        break;
    case SDL_PIXELFORMAT_NV12:
        source = SourceTextureNV12;
        break;
    case SDL_PIXELFORMAT_NV21:
        source = SourceTextureNV21;
        break;
    default:
        SDL_SetError("Unsupported texture format");
        return -1;
    }
    if (GLES2_SelectProgram(source, blendMode) < 0)
        return -1;
    if (planar) {
        glActiveTexture_Ext(GL_TEXTURE2);
        glBindTexture(target, textureV);
        glActiveTexture_Ext(GL_TEXTURE1);
        glBindTexture(target, textureU);
    } else if (interleavedChroma) {
        glActiveTexture_Ext(GL_TEXTURE1);
        glBindTexture(target, textureU);
    }
    glActiveTexture_Ext(GL_TEXTURE0);
    glBindTexture(target, textureId);

    GLES2_ProgramCacheEntry* program = renderer_CurrentProgram;
    const uint32_t modulation =
        uint32_t(colorMod[0]) << 24 | uint32_t(colorMod[1]) << 16 | uint32_t(colorMod[2]) << 8 | alphaMod;
    if (program->cachedModulation != modulation) {
        glUniform4f(program->uModulation, colorMod[0] / 255.0f, colorMod[1] / 255.0f, colorMod[2] / 255.0f,
                    alphaMod / 255.0f);
        program->cachedModulation = modulation;
    }
    if (int(blendMode) != renderer_CurrentBlendMode)
        GLES2_ApplyBlendMode(blendMode);
    if (!renderer_CurrentTextCoords) {
        glEnableVertexAttribArray(1);
        renderer_CurrentTextCoords = 1;
    }
    return 0;
}

void Gl_Texture::drawQuad(const float* vertices, const float* texCoords)
{
    // A texture that was never made, or whose creation failed, shows nothing.
    if (!textureId || GLES2_SetupCopy() < 0)
        return;
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

namespace {

const float WholeTexture[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

} // namespace

void Gl_Texture::draw(int x, int y, int angle)
{
    const float fx = float(x);
    const float fy = float(y);
    const float w = float(width);
    const float h = float(height);
    const int turn = angle % 360;
    if (turn == 90) {
        const float vertices[8] = {fx, fy, fx, fy + w, fx - h, fy, fx - h, fy + w};
        drawQuad(vertices, WholeTexture);
    } else if (turn == -90) {
        const float vertices[8] = {fx, fy, fx, fy - w, fx + h, fy, fx + h, fy - w};
        drawQuad(vertices, WholeTexture);
    } else {
        const float vertices[8] = {fx, fy, fx + w, fy, fx, fy + h, fx + w, fy + h};
        drawQuad(vertices, WholeTexture);
    }
}

void Gl_Texture::draw(int x, int y, int w, int h)
{
    const float left = float(x);
    const float top = float(y);
    const float right = float(x + w);
    const float bottom = float(y + h);
    const float vertices[8] = {left, top, right, top, left, bottom, right, bottom};
    drawQuad(vertices, WholeTexture);
}

void Gl_Texture::draw(int x, int y, int w, int h, int sx, int sy, int sw, int sh)
{
    if (sx < 0) {
        sw += sx;
        sx = 0;
    }
    if (sy < 0) {
        sh += sy;
        sy = 0;
    }
    if (sw > width - sx)
        sw = width - sx;
    if (sh > height - sy)
        sh = height - sy;
    if (sw <= 0 || sh <= 0)
        return;
    const float u0 = float(sx) / float(width);
    const float v0 = float(sy) / float(height);
    const float u1 = float(sx + sw) / float(width);
    const float v1 = float(sy + sh) / float(height);
    const float texCoords[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    const float left = float(x);
    const float top = float(y);
    const float right = float(x + w);
    const float bottom = float(y + h);
    const float vertices[8] = {left, top, right, top, left, bottom, right, bottom};
    drawQuad(vertices, texCoords);
}
