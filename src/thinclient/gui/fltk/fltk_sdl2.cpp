#include "thinclient/gui/fltk/fltk_sdl2.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "adt/adt_buffer.h"
#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_thread.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_utf8.h"
#include "thinclient/gui/fltk/app_icons.h"
#include "thinclient/gui/fltk/fl_cursor.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/fltk/test_services.h"

SDL_Window* fl_window = nullptr;
SDL_GLContext sdl_gl_context = nullptr;
int32_t fl_viewport_w = 0;
int32_t fl_viewport_h = 0;
int32_t fl_pixel_width = 1;
double fl_pixel_size = 1.0;
int fl_opengl_core_profile = 0;
int fl_opengl_print_info = 0;
bool fl_pixel_width_assigned = false;
int32_t fl_viewport_dpi = 96;
bool fl_viewport_damage = true;
bool fl_responsible_handle = false;
int32_t paintCount = 0;
bool mainLoopActive = true;
bool fl_quit = false;
uint32_t fl_paint_cache_change_no = 0;
uint64_t mainFlushCount = 0;
uint32_t gui_is_flush_draw_state = 0;
int32_t fl_global_alpha = 255;
int32_t fl_max_texture_size = (1 << 28) - 1;
uint32_t gui_caret_blink_time = 0;
gui::Window* sdl2_modal_window = nullptr;
SDL_Event fl_sdl_event;
uint32_t fl_mobile_types = 0;

namespace {

// What the metrics remember between calls.
struct MetricsMemory {
    int lastDisplayW = -1;
    int lastDisplayH = -1;
    float lastDdpi = 0;
    float lastHdpi = 0;
    float lastVdpi = 0;
};

MetricsMemory metrics;
int largestSurfaceEdge = 0;

// The frame step's own memory.
bool frameStepStarted = false;
uint32_t lastRepaintTick = 0;

// Without a repaint for this long the viewport is repainted when a widget
// is damaged, so that damage nobody announced still shows; an undamaged
// window is not repainted at all, so an idle client rests.
constexpr uint32_t IDLE_REPAINT_MS = 500;
// The rest of an idle frame where the display connection cannot be waited on.
constexpr uint32_t SHORT_SLEEP_MS = 3;

// The frame step draws the root of the window tree, Fl_Window::current().
// Sizes it to the logical viewport (w, h) when it differs, damages all of it
// and flushes; answers whether something asked for another repaint while
// drawing.
bool flushRootWindow(int w, int h)
{
    Fl_Window* root = Fl_Window::current();
    if (root->w() != w || root->h() != h)
        root->resize(0, 0, w, h);
    Fl::damage_ = 1;
    root->damage(FL_DAMAGE_ALL, 0, 0, root->w(), root->h());
    root->clear_damage(uchar(root->damage() | FL_DAMAGE_EXPOSE));
    Fl::flush();
    return Fl::damage_ != 0 || root->layoutFlags != 0;
}

// Installer mode shows a small fixed window, in logical pixels.
constexpr int INSTALLER_WINDOW_W = 746;
constexpr int INSTALLER_WINDOW_H = 433;

constexpr int ICON_SIZE = 48;

void logSdlError(const char* call)
{
    adt::StringBuffer text;
    text.Append("SDL error ").Append(call).Append(" ").Append(SDL_GetError());
    adt::WriteLog(adt::LogError, text.c_str());
}

bool containsPoint(const SDL_Rect& r, int x, int y)
{
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

void setDamageAndResponsible()
{
    fl_viewport_damage = true;
    fl_responsible_handle = true;
}

void logVideoInfo()
{
    adt::StringBuffer text;
    const int count = SDL_GetNumVideoDisplays();
    const char* driver = SDL_GetCurrentVideoDriver();
    text.Append("[verbose] SDL Video info driver: ").Append(driver ? driver : "");
    text.Append(" numDisplays: ") << count;
    for (int i = 0; i < count; ++i) {
        text.Append("\n\ndisplay: ") << i;
        text.Append(" ---------------");
        const char* name = SDL_GetDisplayName(i);
        text.Append("\nname: ").Append(name ? name : "");
        SDL_DisplayMode mode;
        const int rc = SDL_GetCurrentDisplayMode(i, &mode);
        if (rc != 0) {
            text.Append("\nSDL_GetCurrentDisplayMode error: ") << rc;
        } else {
            text.Append("\nformat: ") << unsigned(mode.format);
            text.Append(" w: ") << mode.w;
            text.Append(" h: ") << mode.h;
            text.Append(" refresh_rate: ") << mode.refresh_rate;
        }
        float ddpi = 0, hdpi = 0, vdpi = 0;
        SDL_GetDisplayDPI(i, &ddpi, &hdpi, &vdpi);
        text.Append("\nddpi: ") << double(ddpi);
        text.Append(" hdpi: ") << double(hdpi);
        text.Append(" vdpi: ") << double(vdpi);
        SDL_Rect bounds{0, 0, 0, 0};
        SDL_GetDisplayBounds(i, &bounds);
        text.Append("\nbounds: ") << bounds.x;
        text.Append(" ") << bounds.y;
        text.Append(" ") << bounds.w;
        text.Append(" ") << bounds.h;
    }
    text.Append("\n");
    adt::WriteLog(adt::LogInfo, text.c_str());
}

void logPixelWidth(const char* prefix, const gui::PixelWidthChoice& choice, int displayIndex)
{
    adt::StringBuffer text;
    text.Append(prefix) << double(choice.dpiUsed);
    text.Append("(") << double(metrics.lastDdpi);
    text.Append(", ") << double(metrics.lastHdpi);
    text.Append(", ") << double(metrics.lastVdpi);
    text.Append("), pixel width: ") << choice.pixelWidth;
    text.Append(" index: ") << displayIndex;
    adt::WriteLog(adt::LogInfo, text.c_str());
}

void rescaleToDisplay(const SDL_Rect& display)
{
    SDL_Point mouse{0, 0};
    SDL_Rect window{0, 0, 0, 0};
    SDL_GetGlobalMouseState(&mouse.x, &mouse.y);
    SDL_GetWindowPosition(fl_window, &window.x, &window.y);
    SDL_GetWindowSize(fl_window, &window.w, &window.h);
    const SDL_Rect placed = gui::rescaleWindowToDisplay(window, mouse, display.w, display.h, metrics.lastDisplayW,
                                                        metrics.lastDisplayH);
    SDL_SetWindowSize(fl_window, placed.w, placed.h);
    SDL_SetWindowPosition(fl_window, placed.x, placed.y);
    fl_viewport_w = placed.w;
    fl_viewport_h = placed.h;
}

// Reads the display's DPI and, when it changed, picks the pixel width again.
void autodetectPixelWidth(UpdateMainWindowKind kind, int displayIndex)
{
    float ddpi = 0, hdpi = 0, vdpi = 0;
    if (SDL_GetDisplayDPI(displayIndex, &ddpi, &hdpi, &vdpi) != 0)
        return;
    gui::applyDisplayDpi(kind, ddpi, hdpi, vdpi, displayIndex);
}


void enterInstallerMode(int displayIndex)
{
    const int w = INSTALLER_WINDOW_W * fl_pixel_width;
    const int h = INSTALLER_WINDOW_H * fl_pixel_width;
    if (fl_window) {
        SDL_SetWindowSize(fl_window, w, h);
        const int centred = int(SDL_WINDOWPOS_CENTERED_DISPLAY(std::max(displayIndex, 0)));
        SDL_SetWindowPosition(fl_window, centred, centred);
    }
    fl_viewport_w = w;
    fl_viewport_h = h;
    setDamageAndResponsible();
}

void loadFonts(const char* rootPath)
{
    paint::toolkitPaintServices().loadFontFiles(rootPath);
}

// The toolkit's clock is the program's monotonic clock, as the frame loop
// reads it into core::frameTick.
uint32_t currentTick()
{
    return uint32_t(adt::Clock());
}

void ageCaches()
{
    paint::toolkitPaintServices().updateStandardImageCache();
    textureCache.update();
    schemeFontCache.update();
    scanlineFontCache.update();
}

class FlushDrawState {
public:
    FlushDrawState() : _saved(gui_is_flush_draw_state) { gui_is_flush_draw_state = 1; }
    ~FlushDrawState() { gui_is_flush_draw_state = _saved; }
    FlushDrawState(const FlushDrawState&) = delete;
    FlushDrawState& operator=(const FlushDrawState&) = delete;

private:
    uint32_t _saved;
};

void paintViewport(bool& painted)
{
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    FlushDrawState flushing;
    const bool stillDamaged = flushRootWindow(gui::viewport_w(), gui::viewport_h());
    ++mainFlushCount;
    if (stillDamaged && paintCount == 0)
        paintCount = 1;
    if (Fl_Window* root = Fl_Window::current())
        root->clear_damage();
    rendererBackEnd_EndPaint();
    painted = true;
    lastRepaintTick = core::frameTick;
    ageCaches();
}

} // namespace

const char* const* mobileTypeNames()
{
    static const char* const names[] = {"mobile", "android", "webos",      "iphone",    "ipad",
                                        "ipod",   "blackberry", "tablet", "macintosh", nullptr};
    return names;
}

namespace gui {

MainWindowPlacement placeMainWindow(const tools::MainWindowStartup& saved, const SDL_Rect* displays,
                                    int displayCount)
{
    MainWindowPlacement p{};
    p.displayIndex = saved.displayIndex < 0 || saved.displayIndex >= displayCount ? 0 : saved.displayIndex;
    p.w = saved.width;
    p.h = saved.height;
    p.flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    const int centred = int(SDL_WINDOWPOS_CENTERED_DISPLAY(p.displayIndex));
    switch (saved.state) {
    case 1: {
        for (int i = 0; i < displayCount; ++i) {
            if (containsPoint(displays[i], saved.x, saved.y)) {
                p.x = saved.x;
                p.y = saved.y;
                return p;
            }
        }
        // Off every display (one was unplugged): back onto the first, shrunk
        // where it would not fit.
        p.displayIndex = 0;
        if (displayCount > 0) {
            if (p.w > displays[0].w)
                p.w = displays[0].w * 3 / 4;
            if (p.h > displays[0].h)
                p.h = displays[0].h * 3 / 4;
        }
        p.x = p.y = int(SDL_WINDOWPOS_CENTERED_DISPLAY(0));
        return p;
    }
    case 2:
        p.x = p.y = int(SDL_WINDOWPOS_UNDEFINED_DISPLAY(p.displayIndex));
        p.flags |= SDL_WINDOW_MAXIMIZED;
        return p;
    case 0:
        p.x = p.y = centred;
        return p;
    default:
        p.x = saved.x;
        p.y = saved.y;
        return p;
    }
}

SDL_Rect rescaleWindowToDisplay(const SDL_Rect& window, const SDL_Point& mouse, int displayW, int displayH,
                                int lastDisplayW, int lastDisplayH)
{
    SDL_Rect r = window;
    // Without a known previous display there is no share to keep.
    if (displayW != lastDisplayW && lastDisplayW > 0) {
        r.w = int(int64_t(window.w) * displayW / lastDisplayW);
        if (displayW < lastDisplayW)
            r.x += int(int64_t(mouse.x - window.x) * displayW / lastDisplayW);
    }
    if (displayH != lastDisplayH && lastDisplayH > 0) {
        r.h = int(int64_t(window.h) * displayH / lastDisplayH);
        if (displayH < lastDisplayH)
            r.y += int(int64_t(mouse.y - window.y) * displayH / lastDisplayH);
    }
    r.w = std::min(r.w, displayW);
    r.h = std::min(r.h, displayH);
    return r;
}

void applyDisplayDpi(UpdateMainWindowKind kind, float ddpi, float hdpi, float vdpi, int displayIndex)
{
    if (ddpi == metrics.lastDdpi && hdpi == metrics.lastHdpi && vdpi == metrics.lastVdpi)
        return;
    metrics.lastDdpi = ddpi;
    metrics.lastHdpi = hdpi;
    metrics.lastVdpi = vdpi;
    const PixelWidthChoice choice = choosePixelWidth(ddpi, hdpi, vdpi, metrics.lastDisplayW);
    fl_viewport_dpi = choice.dpi;
    if (kind == UpdateMainWindowStart && core::globalVerboseMode)
        logPixelWidth("[verbose]Autodetect pixel width - dpi: ", choice, displayIndex);
    if (choice.pixelWidth == fl_pixel_width || test::needRunTest)
        return;
    fl_pixel_width = choice.pixelWidth;
    fl_pixel_size = choice.pixelWidth;
    if (kind != UpdateMainWindowStart && core::globalVerboseMode)
        logPixelWidth("[verbose]Autodetect change pixel width - dpi: ", choice, displayIndex);
    drop_viewport_caches();
    drop_schemes_cursors();
}

PixelWidthChoice choosePixelWidth(float ddpi, float hdpi, float vdpi, int displayWidth)
{
    const float d = std::max(ddpi, std::max(hdpi, vdpi));
    // Very dense small screens report DPI that their users do not read at.
    if (d < 96 || (d > 300 && displayWidth < 2000))
        return {1, 96, 96};
    int p = int(std::roundf(d * 1.05f / 96));
    // Between 2.5 and 3.5 the slack of 5 % over-scales: decide on the plain ratio.
    if (p == 3)
        p = int(std::roundf(d / 96.0f));
    p = std::max(p, 1);
    int dpi = int(std::round(double(d) / p));
    return {p, std::max(dpi, 96), d};
}

int viewport_w()
{
    return fl_viewport_w / fl_pixel_width;
}

int viewport_h()
{
    return fl_viewport_h / fl_pixel_width;
}

int viewport_dpi()
{
    return fl_viewport_dpi;
}

void damage_viewport()
{
    fl_viewport_damage = true;
    fl_responsible_handle = true;
}

bool viewport_damage()
{
    return fl_viewport_damage;
}

void responsible_handle()
{
    fl_responsible_handle = true;
}

void drop_viewport_caches()
{
    const paint::ToolkitPaintServices& paint = paint::toolkitPaintServices();
    paint.clearStandardImageCache();
    paint.clearFontAndTextureCache(true);
    // The rebuilt font table keeps the numbers, not the fonts.
    if (sdl_currentFont) {
        sdl_currentFont = paint::toolkitFontServices().getFont(fl_graphics_driver->font());
        sdl_currentFont_atCharSize = false;
    }
    ++fl_paint_cache_change_no;
    damage_viewport();
}

Window* modal_window()
{
    return sdl2_modal_window;
}

void modal_window(Window* window)
{
    sdl2_modal_window = window;
}

int maxTextureSize()
{
    return fl_max_texture_size;
}

int maxFontSurfaceSize(int n)
{
    if (largestSurfaceEdge == 0) {
        const int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect r;
            if (SDL_GetDisplayBounds(i, &r) == 0)
                largestSurfaceEdge = std::max(largestSurfaceEdge, std::max(r.w, r.h));
        }
    }
    largestSurfaceEdge = std::max(largestSurfaceEdge, std::max(fl_viewport_w, fl_viewport_h));
    if (fl_max_texture_size > 0)
        largestSurfaceEdge = std::min(largestSurfaceEdge, fl_max_texture_size);
    return n * largestSurfaceEdge;
}

bool getCurrentDisplaySize(int& w, int& h)
{
    if (!fl_window)
        return false;
    const int index = SDL_GetWindowDisplayIndex(fl_window);
    SDL_Rect r;
    if (index < 0 || SDL_GetDisplayBounds(index, &r) != 0)
        return false;
    w = r.w;
    h = r.h;
    return true;
}

int caretBlinkTime()
{
    if (gui_caret_blink_time == 0)
        gui_caret_blink_time = 500;
    return int(gui_caret_blink_time);
}

bool is_flush_draw_state()
{
    return gui_is_flush_draw_state != 0;
}

void skipClicks()
{
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP);
}

void resetGuiSystemState()
{
    frameStepStarted = false;
    lastRepaintTick = 0;
    fl_window = nullptr;
    sdl_gl_context = nullptr;
    fl_viewport_w = 0;
    fl_viewport_h = 0;
    fl_pixel_width = 1;
    fl_pixel_size = 1.0;
    fl_pixel_width_assigned = false;
    fl_viewport_dpi = 96;
    fl_viewport_damage = true;
    fl_responsible_handle = false;
    paintCount = 0;
    mainLoopActive = true;
    fl_quit = false;
    fl_paint_cache_change_no = 0;
    mainFlushCount = 0;
    gui_is_flush_draw_state = 0;
    fl_global_alpha = 255;
    fl_max_texture_size = (1 << 28) - 1;
    gui_caret_blink_time = 0;
    sdl2_modal_window = nullptr;
    fl_sdl_event = SDL_Event{};
    fl_mobile = false;
    fl_mobile_types = 0;
    metrics = MetricsMemory{};
    largestSurfaceEdge = 0;
}

} // namespace gui

bool InitGuiSystem(const char* title, const char* rootPath)
{
    // The core's text functions switch to the toolkit's tables, which decide
    // case and malformed bytes the same way as the widgets do.
    fl_install_text_functions();
    tools::MainWindowStartup& saved = tools::mainWindowStartup;
    fl_viewport_w = saved.width;
    fl_viewport_h = saved.height;
    SDL_SetHint("SDL_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR", "0");

    if (core::batchMode) {
        if (SDL_Init(SDL_INIT_EVENTS) != 0) {
            printf("Error: %s\n", SDL_GetError());
            return false;
        }
        loadFonts(rootPath);
        return true;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        printf("Error: %s\n", SDL_GetError());
        return false;
    }

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_EGL, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);

    const int displayCount = std::max(SDL_GetNumVideoDisplays(), 0);
    SDL_Rect* displays = new SDL_Rect[size_t(displayCount) + 1];
    for (int i = 0; i < displayCount; ++i) {
        if (SDL_GetDisplayBounds(i, &displays[i]) != 0)
            displays[i] = SDL_Rect{0, 0, 0, 0};
    }
    const gui::MainWindowPlacement place = gui::placeMainWindow(saved, displays, displayCount);
    delete[] displays;
    fl_viewport_w = place.w;
    fl_viewport_h = place.h;

    fl_window = SDL_CreateWindow(title, place.x, place.y, place.w, place.h, place.flags);
    if (!fl_window)
        logSdlError("SDL_CreateWindow");
    if (fl_window)
        SDL_SetWindowMinimumSize(fl_window, gui::MIN_MAIN_WINDOW_WIDTH * fl_pixel_width,
                                 gui::MIN_MAIN_WINDOW_HEIGHT * fl_pixel_width);
    setMainWindowIcon(fl_window);
    sdl_gl_context = fl_window ? SDL_GL_CreateContext(fl_window) : nullptr;
    if (!sdl_gl_context)
        adt::WriteLog(adt::LogError, "GLError sdl_gl_context is null");

    float ddpi = 0, hdpi = 0, vdpi = 0;
    if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0)
        fl_viewport_dpi = int(std::floor((double(ddpi) + hdpi + vdpi) / 3 + 0.5));
    else
        fl_viewport_dpi = 96;
    updateMainWindowMetrics(UpdateMainWindowStart);

    loadFonts(rootPath);
    // Without a context there is nothing the renderer could start on.
    if (!sdl_gl_context || !rendererBackEnd_Init())
        throw adt::Exception("OpenGL init error");
    return true;
}

void CloseGuiSystem()
{
    textureCache.clear();
    schemeFontCache.clear();
    scanlineFontCache.clear();
    rendererBackEnd_Close();
    if (sdl_gl_context) {
        SDL_GL_DeleteContext(sdl_gl_context);
        sdl_gl_context = nullptr;
    }
    gui::release_cursors();
    if (fl_window)
        SDL_DestroyWindow(fl_window);
    SDL_Quit();
    fl_window = nullptr;
}

void setupMainWindow(SDL_Window* window)
{
    setMainWindowIcon(window);
}

void setMainWindowIcon(SDL_Window* window)
{
    if (!window)
        return;
    const gui::AppIcon icon = core::agentManagerConsoleMode ? gui::consoleIcon() : gui::applicationIcon();
    adt::MemoryBuffer ico;
    ico.Assign(icon.bytes, icon.size);
    adt::MemoryBuffer work;
    adt::SharedPtr<gui::SdlSurface> surface = createSurfaceFromIcon(ico, work, ICON_SIZE);
    if (surface && surface->surface())
        SDL_SetWindowIcon(window, surface->surface());
}

void SetGuiTitle(const char* title)
{
    if (fl_window)
        SDL_SetWindowTitle(fl_window, title);
}

adt::LongString GetGuiTitle()
{
    if (!fl_window)
        return adt::LongString();
    return adt::LongString(SDL_GetWindowTitle(fl_window));
}

void updateMainWindowMetrics(UpdateMainWindowKind kind)
{
    const int displayIndex = fl_window ? SDL_GetWindowDisplayIndex(fl_window) : 0;
    SDL_Rect bounds;
    switch (kind) {
    case UpdateMainWindowStart:
        if (SDL_GetDisplayBounds(displayIndex, &bounds) == 0) {
            metrics.lastDisplayW = bounds.w;
            metrics.lastDisplayH = bounds.h;
        }
        if (core::globalVerboseMode)
            logVideoInfo();
        if (!fl_pixel_width_assigned)
            autodetectPixelWidth(kind, displayIndex);
        if (core::installFile.Length() > 0)
            enterInstallerMode(displayIndex);
        return;
    case UpdateMainWindowMoved:
        if (SDL_GetDisplayBounds(displayIndex, &bounds) == 0) {
            if (fl_window && (bounds.w != metrics.lastDisplayW || bounds.h != metrics.lastDisplayH))
                rescaleToDisplay(bounds);
            metrics.lastDisplayW = bounds.w;
            metrics.lastDisplayH = bounds.h;
            setDamageAndResponsible();
        }
        break;
    case UpdateMainWindowFrame:
        break;
    }
    if (!fl_pixel_width_assigned)
        autodetectPixelWidth(kind, displayIndex);
}

bool GuiMainLoop(bool& painted, bool& eventsHandled)
{
    if (!frameStepStarted) {
        frameStepStarted = true;
        lastRepaintTick = currentTick();
    }
    if (!mainLoopActive)
        return false;
    if (core::batchMode)
        return true;
    painted = false;
    eventsHandled = GuiMainLoopProcessEvents();
    if (!mainLoopActive)
        return false;

    bool paint = false;
    if (Fl_Window::current() != nullptr) {
        if (paintCount != 0) {
            if (paintCount > 0)
                --paintCount;
            paint = true;
        } else {
            paint = eventsHandled;
        }
    }
    if (paint) {
        paintViewport(painted);
        return mainLoopActive;
    }
    if (Fl::damage() && core::frameTick - lastRepaintTick > IDLE_REPAINT_MS)
        ++paintCount;
    return true;
}

void GuiMainLoopWait(int fd, uint32_t maxMs)
{
    if (paintCount != 0 || fl_viewport_damage)
        return;
    const uint32_t now = currentTick();
    uint32_t ms = std::min(maxMs, nextTimeoutDelay(now));
    if (Fl::damage()) {
        const uint32_t due = lastRepaintTick + IDLE_REPAINT_MS + 1;
        ms = std::min(ms, int32_t(due - now) > 0 ? due - now : 0);
    }
    if (ms == 0)
        return;
    if (!gui::wait_display_or(fd, ms))
        adt::Sleep(std::min(ms, SHORT_SLEEP_MS));
}

bool GuiMainLoopActive()
{
    return mainLoopActive;
}

void DeactivateMainLoop()
{
    mainLoopActive = false;
}

void dev2log(int& x, int& y)
{
    if (fl_pixel_width == 1)
        return;
    x /= fl_pixel_width;
    y /= fl_pixel_width;
}

SDL_Rect* XRectangleRegion(int x, int y, int w, int h)
{
    if ((w <= 0 && h <= 0) || w < 0 || h < 0)
        return nullptr;
    return new SDL_Rect{x, y, w, h};
}

void XDestroyRegion(SDL_Rect* region)
{
    delete region;
}

int fl_ready()
{
    return 0;
}

int fl_wait(double)
{
    return 0;
}

int Fl::dnd()
{
    return 0;
}

void Fl::screen_work_area(int& X, int& Y, int& W, int& H, int, int)
{
    X = 0;
    Y = 0;
    W = gui::viewport_w();
    H = gui::viewport_h();
}

void Fl::get_mouse(int& x, int& y)
{
    SDL_GetMouseState(&x, &y);
}
