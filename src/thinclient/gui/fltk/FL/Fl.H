// The toolkit's static interface: state and services shared by every widget.
#pragma once

#include "thinclient/gui/fltk/FL/Enumerations.H"

class Fl_Image;
class Fl_Widget;
class Fl_Window;

typedef void (*Fl_Timeout_Handler)(void* data);
typedef int (*Fl_Event_Handler)(int event);
typedef int (*Fl_System_Handler)(void* event, void* data);
typedef int (*Fl_Event_Dispatch)(int event, Fl_Window* w);
typedef void (*Fl_Atclose_Handler)(Fl_Window* window, void* data);
typedef void (*Fl_Idle_Handler)(void* data);
typedef void (*Fl_Clipboard_Notify_Handler)(int source, void* data);
struct Fl_Label;
typedef void(Fl_Box_Draw_F)(int x, int y, int w, int h, Fl_Color color);
typedef void(Fl_Label_Draw_F)(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align);
typedef void(Fl_Label_Measure_F)(const Fl_Label* label, int& width, int& height);

class Fl {
public:
    Fl() = delete;

    // One-shot timeouts on the frame clock: cb(data) runs once, in the first
    // frame step at least t seconds after the start of the frame that armed
    // it. add_timeout and repeat_timeout are the same operation.
    static void add_timeout(double t, Fl_Timeout_Handler cb, void* data = nullptr);
    static void repeat_timeout(double t, Fl_Timeout_Handler cb, void* data = nullptr);
    // Cancels every matching timeout, armed or pending; a null cb or a null
    // data matches any, both null match nothing.
    static void remove_timeout(Fl_Timeout_Handler cb, void* data = nullptr);

    // Drag and drop cannot be started: always 0.
    static int dnd();
    // The whole logical viewport, wherever the point.
    static void screen_work_area(int& X, int& Y, int& W, int& H, int mx, int my);
    // The mouse position in the window, in device pixels.
    static void get_mouse(int& x, int& y);

    // Error hooks, printf-style, replaceable by the program. warning and
    // error print the message and a newline on standard error; fatal then
    // ends the process with exit code 1.
    static void (*warning)(const char* format, ...);
    static void (*error)(const char* format, ...);
    static void (*fatal)(const char* format, ...);

    // The colour map. An index above 255 is a programming error (assertion
    // "i<256"); the map is then left as it was.
    static void set_color(Fl_Color i, unsigned c);
    // Entry i & 255 becomes (r, g, b).
    static void set_color(Fl_Color i, unsigned char r, unsigned char g, unsigned char b);
    // 0xRRGGBB00 of a map entry; a value above 255 is already RGB and comes
    // back as it is.
    static unsigned get_color(Fl_Color i);
    static void get_color(Fl_Color i, unsigned char& r, unsigned char& g, unsigned char& b);

    // The text of the current event (UTF-8) and its length in bytes.
    static char* e_text;
    static int e_length;
    // Set by the event step while it delivers the typed text of a key whose
    // key-down a widget already took: that text goes to the focus widget and
    // its ancestors only, never to the shortcuts, so one press acts once.
    static bool e_text_of_taken_key;

    // Input methods are not used: text arrives whole with text-input events,
    // so composing never replaces anything and there is no state to keep.
    static int compose_state;
    // Sets del to 0 and returns e_length: the whole event text is inserted.
    static int compose(int& del);
    static void compose_reset();

    // --- Event state, as the handlers read it.
    static int e_number;
    // Relative to the window receiving the event.
    static int e_x;
    static int e_y;
    // Relative to the viewport.
    static int e_x_root;
    static int e_y_root;
    // Wheel amounts.
    static int e_dx;
    static int e_dy;
    static int e_state;
    // Clicks after the first one.
    static int e_clicks;
    static int e_is_click;
    static int e_keysym;
    static int e_original_keysym;
    static void* e_clipboard_data;
    static const char* e_clipboard_type;

    static int event() { return e_number; }
    static int event_x() { return e_x; }
    static int event_y() { return e_y; }
    static int event_x_root() { return e_x_root; }
    static int event_y_root() { return e_y_root; }
    static int event_dx() { return e_dx; }
    static int event_dy() { return e_dy; }
    static int event_clicks() { return e_clicks; }
    static void event_clicks(int i) { e_clicks = i; }
    static int event_is_click() { return e_is_click; }
    static void event_is_click(int i) { e_is_click = i; }
    static int event_button() { return e_keysym - FL_Button; }
    static int event_state() { return e_state; }
    static int event_state(int mask) { return e_state & mask; }
    static int event_key() { return e_keysym; }
    static int event_original_key() { return e_original_keysym; }
    static int event_buttons() { return e_state & 0x7f000000; }
    static int event_button1() { return e_state & FL_BUTTON1; }
    static int event_button2() { return e_state & FL_BUTTON2; }
    static int event_button3() { return e_state & FL_BUTTON3; }
    static int event_shift() { return e_state & FL_SHIFT; }
    static int event_ctrl() { return e_state & FL_CTRL; }
    static int event_command() { return e_state & FL_COMMAND; }
    static int event_alt() { return e_state & FL_ALT; }
    static const char* event_text() { return e_text; }
    static int event_length() { return e_length; }
    static void* event_clipboard() { return e_clipboard_data; }
    static const char* event_clipboard_type() { return e_clipboard_type; }
    // Whether the event point lies in [x, x + w) x [y, y + h).
    static int event_inside(int x, int y, int w, int h);
    static int event_inside(const Fl_Widget* w);

    // --- Dispatch.
    // Through the dispatch hook when one is installed, else handle_.
    static int handle(int event, Fl_Window* window);
    static int handle_(int event, Fl_Window* window);
    static void event_dispatch(Fl_Event_Dispatch d) { e_dispatch = d; }
    static Fl_Event_Dispatch event_dispatch() { return e_dispatch; }
    static Fl_Event_Dispatch e_dispatch;

    // --- Focus, pointer widgets, grab and modal window.
    static Fl_Widget* focus() { return focus_; }
    static void focus(Fl_Widget* w);
    static Fl_Widget* belowmouse() { return belowmouse_; }
    static void belowmouse(Fl_Widget* w);
    static Fl_Widget* pushed() { return pushed_; }
    static void pushed(Fl_Widget* w) { pushed_ = w; }
    static Fl_Widget* selection_owner() { return selection_owner_; }
    static void selection_owner(Fl_Widget* w) { selection_owner_ = w; }
    static Fl_Window* grab() { return grab_; }
    static void grab(Fl_Window* w) { grab_ = w; }
    static void grab(Fl_Window& w) { grab_ = &w; }
    static Fl_Window* modal() { return modal_; }

    static Fl_Widget* focus_;
    static Fl_Widget* pushed_;
    static Fl_Widget* belowmouse_;
    static Fl_Widget* selection_owner_;
    static Fl_Window* modal_;
    static Fl_Window* grab_;

    // --- Clipboard. The inputs use the program's own clipboard directly:
    // copy and paste only log that they were called.
    static void copy(const char* stuff, int len, int destination, const char* type);
    static void copy(const char* stuff, int len, int destination = 0);
    static void paste(Fl_Widget& receiver, int source, const char* type);
    static void paste(Fl_Widget& receiver, int source);
    static void paste(Fl_Widget& receiver);
    // Makes owner the selection owner and copies the text.
    static void selection(Fl_Widget& owner, const char* text, int len);
    // The handler goes to the head of the list, replacing an entry with the
    // same handler; nothing in the program triggers the list.
    static void add_clipboard_notify(Fl_Clipboard_Notify_Handler h, void* data = nullptr);
    static void remove_clipboard_notify(Fl_Clipboard_Notify_Handler h);

    // A drop of files onto the window is in progress.
    static bool has_sdl_drop_ev;

    // Whether the current key event matches the shortcut code (a key code in
    // the low 16 bits plus modifier bits).
    static int test_shortcut(unsigned shortcut);

    // --- Shown windows.
    static Fl_Window* first_window();
    static void first_window(Fl_Window* w);
    static Fl_Window* next_window(const Fl_Window* w);

    // --- Damage and flushing: non-zero when some window needs a flush.
    static int damage_;
    static int damage() { return damage_; }
    static void damage(int d) { damage_ = d; }
    static void redraw();
    static void flush();

    // --- Widget lifetime.
    static void delete_widget(Fl_Widget* w);
    static void do_widget_deletion();
    static void watch_widget_pointer(Fl_Widget*& w);
    static void release_widget_pointer(Fl_Widget*& w);
    static void clear_widget_pointer(const Fl_Widget* w);

    // --- Waiting. The frame loop steps events, timeouts and painting; these
    // only run the deferred deletions.
    static double wait(double time);
    static int wait();
    static int check();
    static int run();
    static int ready();

    // --- Global event handlers, newest first.
    static void add_handler(Fl_Event_Handler h);
    static void remove_handler(Fl_Event_Handler h);
    static void add_system_handler(Fl_System_Handler h, void* data);
    static void remove_system_handler(Fl_System_Handler h);

    // --- Check callbacks: kept, never run by the frame loop.
    static void add_check(Fl_Timeout_Handler cb, void* arg = nullptr);
    static void remove_check(Fl_Timeout_Handler cb, void* arg = nullptr);
    static int has_check(Fl_Timeout_Handler cb, void* arg = nullptr);

    // --- Closing a window: the window's default callback calls atclose.
    static Fl_Atclose_Handler atclose;
    static void default_atclose(Fl_Window* window, void* data);
    static void set_atclose(Fl_Atclose_Handler f) { atclose = f; }

    // The oldest widget queued by Fl_Widget::default_callback, removed from
    // the queue; null when it is empty.
    static Fl_Widget* readqueue();

    // --- Options.
    enum Fl_Option {
        OPTION_ARROW_FOCUS = 0,
        OPTION_VISIBLE_FOCUS,
        OPTION_DND_TEXT,
        OPTION_SHOW_TOOLTIPS,
        OPTION_FNFC_USES_GTK,
        OPTION_LAST
    };
    static bool option(Fl_Option opt);
    static void option(Fl_Option opt, bool val);

    // --- Box and label type tables: a box type's drawing function and the
    // room its frame takes (left, top, total width, total height).
    static int box_dx(Fl_Boxtype t);
    static int box_dy(Fl_Boxtype t);
    static int box_dw(Fl_Boxtype t);
    static int box_dh(Fl_Boxtype t);
    static Fl_Box_Draw_F* get_boxtype(Fl_Boxtype t);
    static void set_boxtype(Fl_Boxtype t, Fl_Box_Draw_F* f, uchar dx, uchar dy, uchar dw, uchar dh);
    static void set_boxtype(Fl_Boxtype to, Fl_Boxtype from);
    static void set_labeltype(Fl_Labeltype t, Fl_Label_Draw_F* f, Fl_Label_Measure_F* m);
    // Whether the box being drawn belongs to an active widget; the widget
    // drawing calls set it around each box function.
    static int draw_box_active();
    // c when drawing active, else fl_inactive(c).
    static Fl_Color box_color(Fl_Color c);
    // Makes box_color(c) the current drawing colour.
    static void set_box_color(Fl_Color c);
    // --- System colours: set in the colour map, never read from the desktop.
    static void foreground(uchar r, uchar g, uchar b);
    // Also turns the foreground black or white when it would not be
    // readable on the new text background.
    static void background2(uchar r, uchar g, uchar b);
    // Rebuilds the gray ramp (32 to 55) so that entry 49 becomes (r, g, b).
    static void background(uchar r, uchar g, uchar b);

    static double version() { return 1.0304; }
    static int api_version() { return 10304; }
    static int abi_version() { return 10300; }
    static int scrollbar_size();
    static void scrollbar_size(int size);

    // --- Schemes: named sets of box drawings for the whole toolkit. A null
    // name means the environment's "FLTK_SCHEME"; "gtk+", "vuro_theme",
    // "plastic" and "gleam" (exactly) select a scheme, anything else the
    // plain look. Always 1.
    static int scheme(const char* name);
    // The current scheme's name; null for the plain look.
    static const char* scheme() { return scheme_; }
    static int is_scheme(const char* name);
    // Rewrites the box table and the windows for the current scheme; 1.
    static int reload_scheme();
    static const char* scheme_;
    // The windows' background image; no scheme makes one.
    static Fl_Image* scheme_bg_;

    // For tests: the dispatch state, the handler lists, the window list and
    // the deletion and watch lists as at start-up (widgets are not deleted).
    static void reset_dispatch_state();
};

// The modifier names of shortcut labels; the program may replace them.
extern const char* fl_local_ctrl;
extern const char* fl_local_alt;
extern const char* fl_local_shift;
extern const char* fl_local_meta;

// Calls the system handlers with the event, newest first, until one answers
// non-zero; answers whether one did.
int fl_send_system_handlers(void* event);

// Keeps the focus, the widget below the mouse and the window pointers
// consistent after windows and widgets changed.
void fl_fix_focus();
// o is going away or being hidden: nothing may keep pointing into it.
void fl_throw_focus(Fl_Widget* o);

// The window with keyboard focus and the window under the mouse.
extern Fl_Window* fl_xfocus;
extern Fl_Window* fl_xmousewin;
// The widget that had the focus before the last change.
extern Fl_Widget* fl_oldfocus;
// Consulted before the dispatch when set.
extern int (*fl_local_grab)(int event);
// A drag and drop is in progress.
extern int dnd_flag;

// A pointer that becomes null when the widget it points to is deleted.
// Placed around callbacks that may delete their own widget.
class Fl_Widget_Tracker {
public:
    explicit Fl_Widget_Tracker(Fl_Widget* wi);
    ~Fl_Widget_Tracker();
    Fl_Widget_Tracker(const Fl_Widget_Tracker&) = delete;
    Fl_Widget_Tracker& operator=(const Fl_Widget_Tracker&) = delete;

    Fl_Widget* widget() { return wp_; }
    int deleted() { return wp_ == nullptr; }
    int exists() { return wp_ != nullptr; }

private:
    Fl_Widget* wp_;
};
