// The GUI system: the one SDL2 window of the process with its OpenGL ES 2.0
// context, the viewport metrics (size in device pixels, the integer pixel
// width, the effective DPI) and the frame step that repaints the whole
// viewport when something asked for it. Every toolkit window is drawn inside
// this one window. Main (GUI) thread only.
#pragma once

#include <cstdint>

#include <SDL_events.h>
#include <SDL_rect.h>
#include <SDL_video.h>

namespace adt {
class LongString;
}

namespace tools {
struct MainWindowStartup;
}

namespace gui {

class Window;

constexpr int MIN_MAIN_WINDOW_WIDTH = 200;
constexpr int MIN_MAIN_WINDOW_HEIGHT = 200;
constexpr int MIN_MODAL_WINDOW_WIDTH = 180;
constexpr int MIN_MODAL_WINDOW_HEIGHT = 125;

} // namespace gui

// Null before InitGuiSystem and after CloseGuiSystem.
extern SDL_Window* fl_window;
extern SDL_GLContext sdl_gl_context;
// The drawable size of the window, in device pixels.
extern int32_t fl_viewport_w;
extern int32_t fl_viewport_h;
// Device pixels per logical pixel, 1 to 8.
extern int32_t fl_pixel_width;
// The same factor as a double, for code that scales by it.
extern double fl_pixel_size;
// Start-up choices of the GL context: a core profile, and the GL driver's
// information written to the log.
extern int fl_opengl_core_profile;
extern int fl_opengl_print_info;
// Set by the start-up options; while set the pixel width never changes by itself.
extern bool fl_pixel_width_assigned;
// The effective logical DPI, never below 96 once computed.
extern int32_t fl_viewport_dpi;
// The whole viewport must be repainted.
extern bool fl_viewport_damage;
// Something was handled that needs a repaint; also ends the event polling of
// the current frame.
extern bool fl_responsible_handle;
// Full repaints still to do.
extern int32_t paintCount;
extern bool mainLoopActive;
// The user or the desktop asked to close the application.
extern bool fl_quit;
// Generation of all paint caches: moves on whenever cached pixels go stale.
extern uint32_t fl_paint_cache_change_no;
// Full repaints done so far.
extern uint64_t mainFlushCount;
// Non-zero while a full repaint is being drawn.
extern uint32_t gui_is_flush_draw_state;
// Opacity applied by the renderer to everything drawn, 0 to 255.
extern int32_t fl_global_alpha;
// The largest texture edge; the renderer sets it when it starts.
extern int32_t fl_max_texture_size;
// Caret blink period in milliseconds; 0 until first asked for.
extern uint32_t gui_caret_blink_time;
extern gui::Window* sdl2_modal_window;
// The SDL event being processed, for code that needs the raw event.
extern SDL_Event fl_sdl_event;
// Defined in the core, whose form settings read it.
extern bool fl_mobile;
// Bit i set: entry i of mobileTypeNames() applies.
extern uint32_t fl_mobile_types;

// The mobile device kinds, null-terminated.
const char* const* mobileTypeNames();

// Sets fl_global_alpha for a scope.
class TempGlobalAlpha {
public:
    explicit TempGlobalAlpha(int16_t alpha) : _saved(fl_global_alpha) { fl_global_alpha = alpha; }
    ~TempGlobalAlpha() { fl_global_alpha = _saved; }
    TempGlobalAlpha(const TempGlobalAlpha&) = delete;
    TempGlobalAlpha& operator=(const TempGlobalAlpha&) = delete;

private:
    int32_t _saved;
};

enum UpdateMainWindowKind : int {
    UpdateMainWindowStart = 0,
    // From the frame loop, in frames that handled no event.
    UpdateMainWindowFrame = 1,
    UpdateMainWindowMoved = 2,
};

// Starts SDL, opens the window with its GL context at the saved geometry,
// sets the metrics, loads the fonts from rootPath (the executable's folder)
// and starts the renderer. False when SDL cannot start; throws
// adt::Exception "OpenGL init error" when the renderer cannot.
bool InitGuiSystem(const char* title, const char* rootPath);
void CloseGuiSystem();

void setupMainWindow(SDL_Window* window);
void setMainWindowIcon(SDL_Window* window);

void SetGuiTitle(const char* title);
adt::LongString GetGuiTitle();

void updateMainWindowMetrics(UpdateMainWindowKind kind);

// The frame step, once per frame: reads the events and repaints the whole
// viewport when a repaint is pending. Answers whether the main loop is
// still active.
bool GuiMainLoop(bool& painted, bool& eventsHandled);
// The event step: turns the pending SDL events into toolkit events and
// schedules the repaints they ask for. Answers whether a widget handled any.
bool GuiMainLoopProcessEvents();
// The frame loop's rest after a frame that did nothing: waits until an event
// reaches the window, fd (when not negative) has data, the frame step has
// work of its own (a pending repaint, a due timeout, the idle repaint of a
// damaged widget), or at most maxMs. Away from an X11 display it sleeps the
// short idle sleep of 3 ms instead.
void GuiMainLoopWait(int fd, uint32_t maxMs);
void DeactivateMainLoop();
bool GuiMainLoopActive();

// Device to logical pixels.
void dev2log(int& x, int& y);

// Rectangular regions: null for an empty or negative size.
SDL_Rect* XRectangleRegion(int x, int y, int w, int h);
void XDestroyRegion(SDL_Rect* region);

// The toolkit has no event loop of its own: nothing is ever ready or waited for.
int fl_ready();
int fl_wait(double time);

namespace gui {

// The logical viewport: device size divided by the pixel width.
int viewport_w();
int viewport_h();
int viewport_dpi();
// Repaints the whole viewport in the next frame step and stops the current
// event polling after the event in hand. Code that changes what is shown
// outside event handling calls it.
void damage_viewport();
bool viewport_damage();
void responsible_handle();
// Every cached pixel goes stale: image, font and texture caches are emptied
// and the viewport is repainted.
void drop_viewport_caches();

Window* modal_window();
void modal_window(Window* window);

int maxTextureSize();
// n times the largest surface edge allowed for rasterised text.
int maxFontSurfaceSize(int n);
// The bounds size of the display showing the window; false (outputs
// untouched) when SDL cannot tell.
bool getCurrentDisplaySize(int& w, int& h);
int caretBlinkTime();
bool is_flush_draw_state();
// Drops the pending mouse button presses and releases from the SDL queue.
void skipClicks();
// Waits up to ms until the window's X display connection has an event to
// read or fd (when not negative) has data, an error or a hang-up, or a
// signal interrupts the wait. False at once, without waiting, when the
// window is not on an X11 display.
bool wait_display_or(int fd, uint32_t ms);

// Where and how the main window opens, from the saved geometry and the
// bounds of the displays.
struct MainWindowPlacement {
    int displayIndex;
    int x;
    int y;
    int w;
    int h;
    uint32_t flags;
};
MainWindowPlacement placeMainWindow(const tools::MainWindowStartup& saved, const SDL_Rect* displays,
                                    int displayCount);

// A window that moved onto a display of another size keeps its share of the
// display; on a narrower (lower) display it also moves by the same share of
// its distance to the mouse. The size never exceeds the display's.
SDL_Rect rescaleWindowToDisplay(const SDL_Rect& window, const SDL_Point& mouse, int displayW, int displayH,
                                int lastDisplayW, int lastDisplayH);

// The pixel width and logical DPI for a display's diagonal, horizontal and
// vertical DPI on a display displayWidth device pixels wide.
struct PixelWidthChoice {
    int pixelWidth;
    int dpi;
    // The DPI the choice was made from.
    float dpiUsed;
};
PixelWidthChoice choosePixelWidth(float ddpi, float hdpi, float vdpi, int displayWidth);
// The metrics' answer to the DPI the display reports: when it differs from
// the last reading, the DPI and (unless a scripted test runs) the pixel width
// follow it; a new pixel width makes every cached pixel stale.
void applyDisplayDpi(UpdateMainWindowKind kind, float ddpi, float hdpi, float vdpi, int displayIndex);

// For tests: every value of the GUI system as before the start (the window
// must be closed).
void resetGuiSystemState();

} // namespace gui
