// The GLES2 renderer: the only code that talks to OpenGL ES. It keeps the GL
// state of the window's context (programs, blend mode, projection), draws
// every primitive at once through a client-side vertex array, holds the
// current drawing colour and reads pixels back from the frame buffer.
//
// Shape primitives take toolkit (logical) coordinates and scale them by
// fl_pixel_width; lines and points sit on device-pixel centres, filled
// shapes on device-pixel edges. GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <GLES2/gl2.h>
#include <SDL_blendmode.h>
#include <SDL_rect.h>

#include "adt/adt_list.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/fltk_sdl2_gl_shaders.h"

namespace adt {
class MemoryBuffer;
}

// What a program draws; each names its vertex and fragment shader.
enum GLES2_ImageSource {
    SourceSolid = 0,
    SourceTextureABGR = 1,
    SourceTextureARGB = 2,
    SourceTextureRGB = 3,
    SourceTextureBGR = 4,
    SourceTextureYUV = 5,
    SourceTextureNV12 = 6,
    SourceTextureNV21 = 7,
    SourceSG = 8,
    SourceColors = 9,
};

class GLES2_ShaderCacheEntry : public adt::ListItem {
public:
    ~GLES2_ShaderCacheEntry() override;

    GLuint id = 0;
    GLES2_ShaderType type = VertexDefault;
    const GLES2_ShaderInstance* instance = nullptr;
    // Cached programs that use the shader.
    int referenceCount = 0;
};

class GLES2_ProgramCacheEntry : public adt::ListItem {
public:
    ~GLES2_ProgramCacheEntry() override;

    GLuint id = 0;
    SDL_BlendMode blendMode = SDL_BLENDMODE_NONE;
    GLES2_ShaderCacheEntry* vertexShader = nullptr;
    GLES2_ShaderCacheEntry* fragmentShader = nullptr;
    GLint uProjection = -1;
    GLint uTexture = -1;
    GLint uModulation = -1;
    GLint uColor = -1;
    GLint uTextureU = -1;
    GLint uTextureV = -1;
    GLint uSG = -1;
    uint32_t cachedColor = 0xFFFFFFFFu;
    uint32_t cachedModulation = 0;
    GLfloat projection[16] = {};
};

using GLES2_ProgramCache = adt::LinkedList<GLES2_ProgramCacheEntry>;
using GLES2_ShaderCache = adt::LinkedList<GLES2_ShaderCacheEntry>;

// Renderer state.
extern SDL_BlendMode renderer_BlendMode;
extern int renderer_CurrentBlendMode;
extern int renderer_CurrentTextCoords;
extern GLES2_ProgramCacheEntry* renderer_CurrentProgram;
extern GLES2_ProgramCache renderer_ProgramCache;
extern int renderer_ProgramCacheCount;
extern GLES2_ShaderCache renderer_ShaderCache;
extern std::vector<uint32_t> renderer_ShaderFormats;
extern const uint32_t renderer_TextureFormats[8];
extern void(GL_APIENTRY* glActiveTexture_Ext)(GLenum texture);
extern std::vector<float> drawVertices;
extern int errorFrameTick;
extern int errorFrameCount;

// The current drawing colour, already scaled by fl_global_alpha.
extern uint8_t fl_color_r;
extern uint8_t fl_color_g;
extern uint8_t fl_color_b;
extern uint8_t fl_color_a;

// Lifecycle, driven by the frame step.
bool rendererBackEnd_Init();
void rendererBackEnd_BeginPaint(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void rendererBackEnd_EndPaint();
void rendererBackEnd_Close();

// Program and state management shared with the textures. The selecting
// calls answer 0, or -1 with the reason in SDL's error text.
void GLES2_SetOrthographicProjection(bool force);
void GLES2_ApplyBlendMode(int blendMode);
int GLES2_SetDrawingState(GLES2_ImageSource source);
int GLES2_SelectProgram(GLES2_ImageSource source, SDL_BlendMode blendMode);
GLES2_ShaderCacheEntry* GLES2_CacheShader(GLES2_ShaderType type, SDL_BlendMode blendMode);

// Primitives in logical coordinates, drawn in the current colour.
void drawPoint(int x, int y);
void drawLine(int x1, int y1, int x2, int y2);
void drawPolylineStrip(const SDL_Point* points, int count);
void drawPolylineStrip2(SDL_Point* points, int count);
void drawLines(const SDL_Point* points, int count);
void drawPolylineLoop(const SDL_Point* points, int count);
void drawRect(const SDL_Rect& rect);
void drawOverRect(const SDL_Rect& rect);
void fillRect(const SDL_Rect& rect);
void drawSelectionGradient(const SDL_Rect& rect);
void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3);
// A triangle with a colour per vertex, each a toolkit colour with its alpha
// resolved as set_full_color resolves it; the current colour is left at the
// third.
void fillTriangle(SDL_Point p1, Fl_Color color1, uint8_t alpha1, SDL_Point p2, Fl_Color color2, uint8_t alpha2,
                  SDL_Point p3, Fl_Color color3, uint8_t alpha3);
void fillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
// Angles in degrees, counter-clockwise on screen from three o'clock.
void drawArc(int x, int y, int w, int h, double start, double sweep, bool fill);
// count points as x, y pairs, each shifted by (dx, dy); mode GL_POINTS to
// GL_TRIANGLE_FAN.
void drawPrimitive(GLenum mode, const int* points, int count, int dx, int dy);

// Read-back of the device-pixel rectangle whose top-left corner is (x, y).
// The raw form writes w × h RGBA pixels, bottom row first as GL gives them;
// the other gives the rectangle as PNG bytes, empty on failure.
void screenUnsafeGetRGBAPixels(int x, int y, int w, int h, uint8_t* out);
void screenGetRGBPixels(int x, int y, int w, int h, adt::MemoryBuffer& out);

// Drains pending GL errors; true when one was logged. Repeated serious errors
// within one frame stop the main loop and throw.
bool opengl_GetError(bool logMinor);

namespace gui {

// The current drawing colour; the alpha is scaled by fl_global_alpha. The
// toolkit's own current colour (fl_color()) is not changed.
void set_full_color(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void set_full_color(Fl_Color c, uint8_t a);
// Red, green and blue of c, inverted when asked; the alpha stays.
void set_inverse_color(Fl_Color c, bool invert);

} // namespace gui
