// The toolkit's static interface: state and services shared by every widget.
#pragma once

#include "thinclient/gui/fltk/FL/Enumerations.H"

typedef void (*Fl_Timeout_Handler)(void* data);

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

    // Input methods are not used: text arrives whole with text-input events,
    // so composing never replaces anything and there is no state to keep.
    static int compose_state;
    // Sets del to 0 and returns e_length: the whole event text is inserted.
    static int compose(int& del);
    static void compose_reset();
};
