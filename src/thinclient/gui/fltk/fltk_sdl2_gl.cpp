#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"

SDL_BlendMode renderer_BlendMode = SDL_BLENDMODE_NONE;
int renderer_CurrentBlendMode = -1;
int renderer_CurrentTextCoords = 0;
GLES2_ProgramCacheEntry* renderer_CurrentProgram = nullptr;
GLES2_ProgramCache renderer_ProgramCache;
int renderer_ProgramCacheCount = 0;
GLES2_ShaderCache renderer_ShaderCache;
std::vector<uint32_t> renderer_ShaderFormats;
const uint32_t renderer_TextureFormats[8] = {
    SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888,
    SDL_PIXELFORMAT_YV12,     SDL_PIXELFORMAT_IYUV,     SDL_PIXELFORMAT_NV12,   SDL_PIXELFORMAT_NV21,
};
void(GL_APIENTRY* glActiveTexture_Ext)(GLenum texture) = nullptr;
std::vector<float> drawVertices;
int errorFrameTick = 0;
int errorFrameCount = 0;

uint8_t fl_color_r = 0;
uint8_t fl_color_g = 0;
uint8_t fl_color_b = 0;
uint8_t fl_color_a = 255;

namespace {

// One huge polyline must not pin its vertex storage for the rest of the run.
constexpr size_t KeptVertexCapacity = 131072;
constexpr int ProgramCacheLimit = 8;
constexpr int SeriousErrorsPerFrame = 3;
constexpr int ErrorsDrainedPerCall = 100;

// GL calls made after the context is gone (static destruction at exit) would
// reach no context; the cached objects then simply go with it.
bool haveContext()
{
    return SDL_GL_GetCurrentContext() != nullptr;
}

struct SourceShaders {
    GLES2_ShaderType vertex;
    GLES2_ShaderType fragment;
};

SourceShaders shadersOf(GLES2_ImageSource source)
{
    switch (source) {
    case SourceSolid:
        return {VertexDefault, FragmentSolid};
    case SourceTextureABGR:
        return {VertexDefault, FragmentTextureABGR};
    case SourceTextureARGB:
        return {VertexDefault, FragmentTextureARGB};
    case SourceTextureRGB:
        return {VertexDefault, FragmentTextureRGB};
    case SourceTextureBGR:
        return {VertexDefault, FragmentTextureBGR};
    case SourceTextureYUV:
        return {VertexDefault, FragmentTextureYUV};
    case SourceTextureNV12:
        return {VertexDefault, FragmentTextureNV12};
    case SourceTextureNV21:
        return {VertexDefault, FragmentTextureNV21};
    case SourceSG:
        return {VertexDefault, FragmentSG};
    case SourceColors:
        return {VertexColors, FragmentColors};
    }
    ADT_UNHANDLED_SWITCH(source);
    return {VertexDefault, FragmentSolid};
}

void releaseShaderIfUnused(GLES2_ShaderCacheEntry* shader)
{
    if (shader->referenceCount < 1)
        renderer_ShaderCache.DeleteItem(shader);
}

void dropProgramReference(GLES2_ShaderCacheEntry* shader)
{
    --shader->referenceCount;
    releaseShaderIfUnused(shader);
}

GLES2_ProgramCacheEntry* findProgram(const GLES2_ShaderCacheEntry* vertex, const GLES2_ShaderCacheEntry* fragment)
{
    for (GLES2_ProgramCacheEntry* entry = renderer_ProgramCache.Head(); entry;
         entry = GLES2_ProgramCache::Next(entry)) {
        if (entry->vertexShader == vertex && entry->fragmentShader == fragment)
            return entry;
    }
    return nullptr;
}

void evictLeastRecentlyUsedProgram()
{
    GLES2_ProgramCacheEntry* last = renderer_ProgramCache.Tail();
    GLES2_ShaderCacheEntry* vertex = last->vertexShader;
    GLES2_ShaderCacheEntry* fragment = last->fragmentShader;
    renderer_ProgramCache.DeleteItem(last);
    --renderer_ProgramCacheCount;
    dropProgramReference(vertex);
    dropProgramReference(fragment);
}

GLES2_ProgramCacheEntry* linkProgram(GLES2_ShaderCacheEntry* vertex, GLES2_ShaderCacheEntry* fragment,
                                     SDL_BlendMode blendMode)
{
    auto* entry = new GLES2_ProgramCacheEntry;
    entry->vertexShader = vertex;
    entry->fragmentShader = fragment;
    entry->blendMode = blendMode;
    renderer_ProgramCache.PushFront(entry);
    ++renderer_ProgramCacheCount;

    entry->id = glCreateProgram();
    glAttachShader(entry->id, vertex->id);
    glAttachShader(entry->id, fragment->id);
    glBindAttribLocation(entry->id, 0, "a_position");
    glBindAttribLocation(entry->id, 1, "a_texCoord");
    glBindAttribLocation(entry->id, 2, "a_color");
    glLinkProgram(entry->id);
    GLint linked = GL_FALSE;
    glGetProgramiv(entry->id, GL_LINK_STATUS, &linked);
    if (!linked) {
        renderer_ProgramCache.DeleteItem(entry);
        --renderer_ProgramCacheCount;
        SDL_SetError("Failed to link shader program");
        releaseShaderIfUnused(vertex);
        if (fragment != vertex)
            releaseShaderIfUnused(fragment);
        return nullptr;
    }

    entry->uProjection = glGetUniformLocation(entry->id, "u_projection");
    entry->uTextureV = glGetUniformLocation(entry->id, "u_texture_v");
    entry->uTextureU = glGetUniformLocation(entry->id, "u_texture_u");
    entry->uTexture = glGetUniformLocation(entry->id, "u_texture");
    entry->uModulation = glGetUniformLocation(entry->id, "u_modulation");
    entry->uColor = glGetUniformLocation(entry->id, "u_color");
    entry->uSG = glGetUniformLocation(entry->id, "u_sg");
    entry->cachedColor = 0xFFFFFFFFu;

    glUseProgram(entry->id);
    glUniform1i(entry->uTextureV, 2);
    glUniform1i(entry->uTextureU, 1);
    glUniform1i(entry->uTexture, 0);
    glUniformMatrix4fv(entry->uProjection, 1, GL_FALSE, entry->projection);
    glUniform4f(entry->uModulation, 1.0f, 1.0f, 1.0f, 1.0f);
    glUniform4f(entry->uColor, 1.0f, 1.0f, 1.0f, 1.0f);
    glUniform3f(entry->uSG, 0.0f, 0.0f, 0.0f);
    ++vertex->referenceCount;
    ++fragment->referenceCount;

    if (renderer_ProgramCacheCount > ProgramCacheLimit)
        evictLeastRecentlyUsedProgram();
    return entry;
}

// Sets the blend mode a primitive draws with and puts the caller's back when
// the primitive returns, whichever way it leaves.
class PrimitiveBlendMode {
public:
    explicit PrimitiveBlendMode(SDL_BlendMode mode) : _saved(renderer_BlendMode) { renderer_BlendMode = mode; }
    PrimitiveBlendMode(const PrimitiveBlendMode&) = delete;
    PrimitiveBlendMode& operator=(const PrimitiveBlendMode&) = delete;
    ~PrimitiveBlendMode() { renderer_BlendMode = _saved; }

private:
    SDL_BlendMode _saved;
};

SDL_BlendMode blendForCurrentColor()
{
    return fl_color_a != 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
}

std::vector<float>& emptyVertices()
{
    if (drawVertices.capacity() > KeptVertexCapacity)
        std::vector<float>().swap(drawVertices);
    else
        drawVertices.clear();
    return drawVertices;
}

// Device-pixel centre and edge of a logical coordinate.
float centre(double v)
{
    return float(v * fl_pixel_width + 0.5);
}

float edge(double v)
{
    return float(v * fl_pixel_width);
}

void addCentre(std::vector<float>& v, double x, double y)
{
    v.push_back(centre(x));
    v.push_back(centre(y));
}

void addEdge(std::vector<float>& v, double x, double y)
{
    v.push_back(edge(x));
    v.push_back(edge(y));
}

void pointAtVertices()
{
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, drawVertices.data());
}

void drawVerticesAs(GLenum mode)
{
    pointAtVertices();
    glDrawArrays(mode, 0, GLsizei(drawVertices.size() / 2));
}

// The common path of the one-colour primitives: blending by the colour's
// alpha, the solid program, then one draw of the vertices that fill() left.
template <class Fill>
void drawSolid(GLenum mode, Fill fill)
{
    PrimitiveBlendMode blend(blendForCurrentColor());
    if (GLES2_SetDrawingState(SourceSolid) < 0)
        return;
    fill(emptyVertices());
    drawVerticesAs(mode);
}

void drawPointList(GLenum mode, const SDL_Point* points, int count)
{
    drawSolid(mode, [&](std::vector<float>& v) {
        for (int i = 0; i < count; ++i)
            addCentre(v, points[i].x, points[i].y);
    });
}

// Runs of whole device pixels are filled as rectangles rather than drawn as
// GL lines: which end pixel a GL line leaves out differs between GL
// implementations (some go by direction, some by position), while filled
// triangles cover the same pixels everywhere.
void addDeviceRun(std::vector<float>& v, int left, int top, int right, int bottom)
{
    const float l = float(left);
    const float t = float(top);
    const float r = float(right);
    const float b = float(bottom);
    v.insert(v.end(), {l, t, r, t, l, b, r, t, r, b, l, b});
}

// The one-device-pixel outline of the device rectangle [left, right) x
// [top, bottom), each pixel covered once so that translucent colours blend
// evenly at the corners.
void outlineDeviceRect(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    drawSolid(GL_TRIANGLES, [&](std::vector<float>& v) {
        addDeviceRun(v, left, top, right, top + 1);
        if (bottom - top > 1)
            addDeviceRun(v, left, bottom - 1, right, bottom);
        if (bottom - top > 2) {
            addDeviceRun(v, left, top + 1, left + 1, bottom - 1);
            if (right - left > 1)
                addDeviceRun(v, right - 1, top + 1, right, bottom - 1);
        }
    });
}

// The radii as the toolkit's path matrix maps them. That matrix (fl_vertex)
// is not part of this library yet, so distances are taken as they are.
double transformDx(double x, double)
{
    return x;
}

double transformDy(double, double y)
{
    return y;
}

// A new context starts without the programs and shaders of an earlier one:
// their names meant nothing there, so they are forgotten, not deleted.
void forgetEarlierContextObjects()
{
    for (GLES2_ProgramCacheEntry* e = renderer_ProgramCache.Head(); e; e = GLES2_ProgramCache::Next(e))
        e->id = 0;
    for (GLES2_ShaderCacheEntry* e = renderer_ShaderCache.Head(); e; e = GLES2_ShaderCache::Next(e))
        e->id = 0;
    renderer_ProgramCache.Clear();
    renderer_ShaderCache.Clear();
    renderer_ProgramCacheCount = 0;
    renderer_CurrentProgram = nullptr;
}

void logError(const adt::StringBuffer& text)
{
    adt::WriteLog(adt::LogError, text.c_str());
}

} // namespace

GLES2_ShaderCacheEntry::~GLES2_ShaderCacheEntry()
{
    if (id && haveContext())
        glDeleteShader(id);
}

GLES2_ProgramCacheEntry::~GLES2_ProgramCacheEntry()
{
    if (id && haveContext())
        glDeleteProgram(id);
}

// --- Lifecycle ---

bool rendererBackEnd_Init()
{
    forgetEarlierContextObjects();
    glActiveTexture_Ext = glActiveTexture;

    GLint binaryFormats = 0;
    glGetIntegerv(GL_NUM_SHADER_BINARY_FORMATS, &binaryFormats);
    if (binaryFormats < 0)
        binaryFormats = 0;
    renderer_ShaderFormats.assign(size_t(binaryFormats) + 1, 0);
    if (binaryFormats > 0)
        glGetIntegerv(GL_SHADER_BINARY_FORMATS, reinterpret_cast<GLint*>(renderer_ShaderFormats.data()));
    renderer_ShaderFormats[size_t(binaryFormats)] = GLES2_SOURCE_SHADER;

    GLES2_SetOrthographicProjection(false);
    renderer_CurrentBlendMode = -1;
    renderer_CurrentTextCoords = 0;
    glActiveTexture_Ext(GL_TEXTURE0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    return true;
}

void rendererBackEnd_BeginPaint(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    glViewport(0, 0, fl_viewport_w, fl_viewport_h);
    // A clip left over from the last frame must not cut the clear short.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glActiveTexture_Ext(GL_TEXTURE0);
    GLES2_SetOrthographicProjection(true);
}

void rendererBackEnd_EndPaint()
{
    SDL_GL_SwapWindow(fl_window);
}

void rendererBackEnd_Close() {}

// --- State ---

void GLES2_SetOrthographicProjection(bool force)
{
    GLES2_ProgramCacheEntry* program = renderer_CurrentProgram;
    if (!program || fl_viewport_w == 0 || fl_viewport_h == 0)
        return;
    GLfloat matrix[16] = {};
    matrix[0] = 2.0f / float(fl_viewport_w);
    matrix[5] = -2.0f / float(fl_viewport_h);
    matrix[12] = -1.0f;
    matrix[13] = 1.0f;
    matrix[15] = 1.0f;
    if (!force && memcmp(matrix, program->projection, sizeof(matrix)) == 0)
        return;
    glUniformMatrix4fv(program->uProjection, 1, GL_FALSE, matrix);
    memcpy(program->projection, matrix, sizeof(matrix));
}

void GLES2_ApplyBlendMode(int blendMode)
{
    switch (blendMode) {
    case SDL_BLENDMODE_BLEND:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case SDL_BLENDMODE_ADD:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        break;
    case SDL_BLENDMODE_MOD:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
        break;
    default:
        glDisable(GL_BLEND);
        break;
    }
    renderer_CurrentBlendMode = blendMode;
}

int GLES2_SetDrawingState(GLES2_ImageSource source)
{
    if (renderer_BlendMode != renderer_CurrentBlendMode)
        GLES2_ApplyBlendMode(renderer_BlendMode);
    if (renderer_CurrentTextCoords) {
        glDisableVertexAttribArray(1);
        renderer_CurrentTextCoords = 0;
    }
    if (GLES2_SelectProgram(source, renderer_BlendMode) < 0)
        return -1;
    GLES2_ProgramCacheEntry* program = renderer_CurrentProgram;
    uint32_t color = uint32_t(fl_color_r) << 24 | uint32_t(fl_color_g) << 16 | uint32_t(fl_color_b) << 8 | fl_color_a;
    if (program->cachedColor != color) {
        glUniform4f(program->uColor, fl_color_r / 255.0f, fl_color_g / 255.0f, fl_color_b / 255.0f,
                    fl_color_a / 255.0f);
        program->cachedColor = color;
    }
    return 0;
}

GLES2_ShaderCacheEntry* GLES2_CacheShader(GLES2_ShaderType type, SDL_BlendMode blendMode)
{
    const GLES2_Shader* shader = GLES2_GetShader(type, blendMode);
    if (!shader) {
        SDL_SetError("No shader matching the requested characteristics was found");
        return nullptr;
    }
    const GLES2_ShaderInstance* instance = nullptr;
    for (int i = 0; i < shader->instanceCount && !instance; ++i) {
        for (uint32_t format : renderer_ShaderFormats) {
            if (shader->instances[i]->format == format) {
                instance = shader->instances[i];
                break;
            }
        }
    }
    if (!instance) {
        SDL_SetError("The specified shader cannot be loaded on the current platform");
        return nullptr;
    }
    for (GLES2_ShaderCacheEntry* entry = renderer_ShaderCache.Head(); entry; entry = GLES2_ShaderCache::Next(entry)) {
        if (entry->instance == instance)
            return entry;
    }

    auto* entry = new GLES2_ShaderCacheEntry;
    entry->type = type;
    entry->instance = instance;
    renderer_ShaderCache.PushFront(entry);
    entry->id = glCreateShader(instance->type);
    GLint compiled = GL_FALSE;
    if (instance->format == GLES2_SOURCE_SHADER) {
        const char* text = static_cast<const char*>(instance->data);
        GLint length = instance->length;
        glShaderSource(entry->id, 1, &text, &length);
        glCompileShader(entry->id);
        glGetShaderiv(entry->id, GL_COMPILE_STATUS, &compiled);
    } else {
        glShaderBinary(1, &entry->id, instance->format, instance->data, instance->length);
        compiled = glGetError() == GL_NO_ERROR;
    }
    if (!compiled) {
        GLint logLength = 0;
        glGetShaderiv(entry->id, GL_INFO_LOG_LENGTH, &logLength);
        std::vector<char> log(size_t(logLength > 0 ? logLength : 0) + 1, 0);
        if (logLength > 0)
            glGetShaderInfoLog(entry->id, logLength, nullptr, log.data());
        SDL_SetError("Failed to load the shader: %s", log.data());
        renderer_ShaderCache.DeleteItem(entry);
        return nullptr;
    }
    return entry;
}

int GLES2_SelectProgram(GLES2_ImageSource source, SDL_BlendMode blendMode)
{
    SourceShaders types = shadersOf(source);
    GLES2_ShaderCacheEntry* vertex = GLES2_CacheShader(types.vertex, blendMode);
    if (!vertex) {
        renderer_CurrentProgram = nullptr;
        return -1;
    }
    GLES2_ShaderCacheEntry* fragment = GLES2_CacheShader(types.fragment, blendMode);
    if (!fragment) {
        releaseShaderIfUnused(vertex);
        renderer_CurrentProgram = nullptr;
        return -1;
    }
    GLES2_ProgramCacheEntry* current = renderer_CurrentProgram;
    if (current && current->vertexShader == vertex && current->fragmentShader == fragment)
        return 0;

    GLES2_ProgramCacheEntry* program = findProgram(vertex, fragment);
    if (program) {
        renderer_ProgramCache.MoveToFront(program);
    } else {
        program = linkProgram(vertex, fragment, blendMode);
        if (!program) {
            renderer_CurrentProgram = nullptr;
            return -1;
        }
    }
    glUseProgram(program->id);
    renderer_CurrentProgram = program;
    GLES2_SetOrthographicProjection(false);
    return 0;
}

// --- Primitives ---

void drawPoint(int x, int y)
{
    drawSolid(GL_POINTS, [&](std::vector<float>& v) { addCentre(v, x, y); });
}

void drawLine(int x1, int y1, int x2, int y2)
{
    // Both end points are drawn. A horizontal or vertical line covers the
    // same device pixels whichever way it is given: a run one device pixel
    // thick on the centre row or column.
    const int p = fl_pixel_width;
    if (y1 == y2) {
        const int from = std::min(x1, x2);
        const int to = std::max(x1, x2);
        drawSolid(GL_TRIANGLES,
                  [&](std::vector<float>& v) { addDeviceRun(v, from * p, y1 * p, (to + 1) * p, y1 * p + 1); });
        return;
    }
    if (x1 == x2) {
        const int from = std::min(y1, y2);
        const int to = std::max(y1, y2);
        drawSolid(GL_TRIANGLES,
                  [&](std::vector<float>& v) { addDeviceRun(v, x1 * p, from * p, x1 * p + 1, (to + 1) * p); });
        return;
    }
    drawSolid(GL_LINE_STRIP, [&](std::vector<float>& v) {
        addCentre(v, x1, y1);
        addCentre(v, x2, y2);
    });
}

void drawPolylineStrip(const SDL_Point* points, int count)
{
    if (!points || count < 2)
        return;
    drawPointList(GL_LINE_STRIP, points, count);
}

void drawPolylineStrip2(SDL_Point* points, int count)
{
    drawPolylineStrip(points, count);
}

void drawLines(const SDL_Point* points, int count)
{
    if (!points || count < 2 || count % 2 != 0)
        return;
    for (int i = 0; i < count; i += 2) {
        const SDL_Point& a = points[i];
        const SDL_Point& b = points[i + 1];
        if (a.x == b.x || a.y == b.y) {
            drawLine(a.x, a.y, b.x, b.y);
            continue;
        }
        // GL leaves a line's last pixel out: a point of its own covers it.
        PrimitiveBlendMode blend(blendForCurrentColor());
        if (GLES2_SetDrawingState(SourceSolid) < 0)
            return;
        std::vector<float>& v = emptyVertices();
        addCentre(v, a.x, a.y);
        addCentre(v, b.x, b.y);
        pointAtVertices();
        glDrawArrays(GL_LINE_STRIP, 0, 2);
        glDrawArrays(GL_POINTS, 1, 1);
    }
}

void drawPolylineLoop(const SDL_Point* points, int count)
{
    if (!points || count < 2)
        return;
    drawPointList(GL_LINE_LOOP, points, count);
}

void drawRect(const SDL_Rect& rect)
{
    const int p = fl_pixel_width;
    outlineDeviceRect(rect.x * p, rect.y * p, (rect.x + rect.w) * p, (rect.y + rect.h) * p);
}

void drawOverRect(const SDL_Rect& rect)
{
    // Its left and top edges lie p - 1 device pixels further out.
    const int p = fl_pixel_width;
    outlineDeviceRect(rect.x * p - (p - 1), rect.y * p - (p - 1), (rect.x + rect.w) * p, (rect.y + rect.h) * p);
}

void fillRect(const SDL_Rect& rect)
{
    drawSolid(GL_TRIANGLE_STRIP, [&](std::vector<float>& v) {
        addEdge(v, rect.x, rect.y);
        addEdge(v, rect.x + rect.w, rect.y);
        addEdge(v, rect.x, rect.y + rect.h);
        addEdge(v, rect.x + rect.w, rect.y + rect.h);
    });
}

void drawSelectionGradient(const SDL_Rect& rect)
{
    if (rect.w < 1 || rect.h < 1)
        return;
    const int p = fl_pixel_width;
    PrimitiveBlendMode blend(blendForCurrentColor());
    if (GLES2_SetDrawingState(SourceSG) < 0)
        return;
    const float left = float(rect.x * p - (p - 1));
    const float top = float(rect.y * p - (p - 1));
    const float right = float((rect.x + rect.w) * p);
    const float bottom = float((rect.y + rect.h) * p);
    const float rows = float(rect.h * p);
    glUniform3f(renderer_CurrentProgram->uSG, float(fl_viewport_h) - top, (27.0f / 255.0f) / rows,
                (19.0f / 255.0f) / rows);
    std::vector<float>& v = emptyVertices();
    v.insert(v.end(), {left, top, right, top, left, bottom, right, bottom});
    drawVerticesAs(GL_TRIANGLE_STRIP);
}

void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3)
{
    drawSolid(GL_TRIANGLES, [&](std::vector<float>& v) {
        addCentre(v, x1, y1);
        addCentre(v, x2, y2);
        addCentre(v, x3, y3);
    });
}

void fillTriangle(SDL_Point p1, Fl_Color color1, uint8_t alpha1, SDL_Point p2, Fl_Color color2, uint8_t alpha2,
                  SDL_Point p3, Fl_Color color3, uint8_t alpha3)
{
    const SDL_Point points[3] = {p1, p2, p3};
    const Fl_Color colors[3] = {color1, color2, color3};
    const uint8_t alphas[3] = {alpha1, alpha2, alpha3};
    GLfloat vertexColors[12];
    bool opaque = true;
    for (int i = 0; i < 3; ++i) {
        gui::set_full_color(colors[i], alphas[i]);
        vertexColors[i * 4 + 0] = fl_color_r / 255.0f;
        vertexColors[i * 4 + 1] = fl_color_g / 255.0f;
        vertexColors[i * 4 + 2] = fl_color_b / 255.0f;
        vertexColors[i * 4 + 3] = fl_color_a / 255.0f;
        // The alpha as drawn decides, so a global alpha also blends.
        opaque = opaque && fl_color_a == 255;
    }
    PrimitiveBlendMode blend(opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (GLES2_SetDrawingState(SourceColors) < 0)
        return;
    std::vector<float>& v = emptyVertices();
    for (const SDL_Point& point : points)
        addCentre(v, point.x, point.y);
    pointAtVertices();
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, vertexColors);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableVertexAttribArray(2);
}

void fillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    drawSolid(GL_TRIANGLE_STRIP, [&](std::vector<float>& v) {
        addEdge(v, x1, y1);
        addEdge(v, x2, y2);
        addEdge(v, x4, y4);
        addEdge(v, x3, y3);
    });
}

void drawArc(int x, int y, int w, int h, double start, double sweep, bool fill)
{
    PrimitiveBlendMode blend(SDL_BLENDMODE_BLEND);
    if (GLES2_SetDrawingState(SourceSolid) < 0)
        return;
    const int rx = w / 2;
    const int ry = h / 2;
    const double cx = x + rx;
    const double cy = y + ry;
    // The direction turns on the unit circle and is scaled by the radii at
    // each point, so the points stay on the ellipse in the box.
    const double s = start * M_PI / 180.0;
    double ux = std::cos(s);
    double uy = -std::sin(s);
    std::vector<float>& v = emptyVertices();
    if (!fill)
        addCentre(v, cx + rx * ux, cy + ry * uy);

    const double r1 = std::hypot(transformDx(rx, 0), transformDy(ry, 0));
    const double r2 = std::hypot(transformDx(0, rx), transformDy(0, ry));
    const double r = std::min(r1, r2);
    const double cosine = r < 2 ? 0.9375 : 1.0 - 0.125 / r;
    const double largestStep = 2.0 * std::acos(cosine);
    const double sweepRadians = sweep * M_PI / 180.0;
    const int steps = int(std::ceil(std::fabs(sweepRadians) / largestStep));
    if (steps > 0) {
        const double step = sweepRadians / steps;
        const double c = std::cos(step);
        const double sn = std::sin(step);
        for (int i = 0; i < steps; ++i) {
            const double px = ux;
            const double py = uy;
            ux = c * px + sn * py;
            uy = -sn * px + c * py;
            if (fill) {
                addCentre(v, cx, cy);
                addCentre(v, cx + rx * px, cy + ry * py);
            }
            addCentre(v, cx + rx * ux, cy + ry * uy);
        }
    }
    if (v.empty())
        return;
    drawVerticesAs(fill ? GL_TRIANGLE_FAN : GL_LINE_STRIP);
}

void drawPrimitive(GLenum mode, const int* points, int count, int dx, int dy)
{
    if (!points || count < 1 || mode > GL_TRIANGLE_FAN)
        return;
    drawSolid(mode, [&](std::vector<float>& v) {
        for (int i = 0; i < count; ++i)
            addCentre(v, points[2 * i] + dx, points[2 * i + 1] + dy);
    });
}

// --- Colour ---

namespace gui {

void set_full_color(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    fl_color_r = r;
    fl_color_g = g;
    fl_color_b = b;
    fl_color_a = fl_global_alpha == 255 ? a : uint8_t(a * fl_global_alpha / 255);
}

void set_full_color(Fl_Color c, uint8_t a)
{
    uint8_t r, g, b;
    Fl::get_color(c, r, g, b);
    set_full_color(r, g, b, a);
}

void set_inverse_color(Fl_Color c, bool invert)
{
    uint8_t r, g, b;
    Fl::get_color(c, r, g, b);
    if (invert) {
        r = uint8_t(~r);
        g = uint8_t(~g);
        b = uint8_t(~b);
    }
    fl_color_r = r;
    fl_color_g = g;
    fl_color_b = b;
}

} // namespace gui

// --- Read-back ---

void screenUnsafeGetRGBAPixels(int x, int y, int w, int h, uint8_t* out)
{
    // The rectangle is in device pixels, so its rows are counted from the
    // bottom of the device viewport.
    glReadPixels(x, fl_viewport_h - h - y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

void screenGetRGBPixels(int x, int y, int w, int h, adt::MemoryBuffer& out)
{
    out.Clear();
    if (w <= 0 || h <= 0)
        return;
    const size_t rowBytes = size_t(w) * 4;
    const size_t size = rowBytes * size_t(h);
    std::vector<uint8_t> bottomUp(size);
    screenUnsafeGetRGBAPixels(x, y, w, h, bottomUp.data());
    std::vector<uint8_t> topDown(size);
    for (int row = 0; row < h; ++row)
        memcpy(topDown.data() + size_t(row) * rowBytes, bottomUp.data() + size_t(h - 1 - row) * rowBytes, rowBytes);

    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(topDown.data(), w, h, 32, int(rowBytes), 0x000000FFu,
                                                    0x0000FF00u, 0x00FF0000u, 0xFF000000u);
    if (!surface)
        return;
    // Room for PNG data that does not compress at all: a filter byte per row,
    // the deflate and chunk framing, and the fixed chunks.
    const size_t stored = size + size_t(h);
    std::vector<uint8_t> png(stored + stored / 256 + 1024);
    SDL_RWops* stream = SDL_RWFromMem(png.data(), int(png.size()));
    if (stream) {
        const int result = IMG_SavePNG_RW(surface, stream, 0);
        const Sint64 written = SDL_RWtell(stream);
        SDL_RWclose(stream);
        if (result == 0 && written > 0 && size_t(written) < png.size())
            out.Assign(png.data(), size_t(written));
    }
    SDL_FreeSurface(surface);
}

// --- Diagnostics ---

bool opengl_GetError(bool logMinor)
{
    bool logged = false;
    for (int i = 0; i < ErrorsDrainedPerCall; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        adt::StringBuffer text;
        text.Append("OpenGL ERROR: ") << unsigned(error);
        if (error == GL_INVALID_ENUM || error == GL_INVALID_VALUE) {
            if (logMinor) {
                logError(text);
                logged = true;
            }
            continue;
        }
        if (errorFrameTick != int(core::frameTick)) {
            errorFrameTick = int(core::frameTick);
            errorFrameCount = 0;
        }
        if (++errorFrameCount > SeriousErrorsPerFrame) {
            DeactivateMainLoop();
            throw adt::Exception(text.c_str());
        }
        text.Append("\nCall stack:");
        adt::CallStack().dump(0, text, "\tat ");
        logError(text);
        logged = true;
    }
    return logged;
}
