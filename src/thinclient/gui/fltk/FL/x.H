// The registration record of a shown window and the list of them.
#pragma once

#include <cstdint>

#include <SDL_rect.h>

#include "thinclient/gui/fltk/FL/Enumerations.H"

class Fl_RGB_Image;
class Fl_Window;

class Fl_X {
public:
    // A sequence number: the first window shown gets 1.
    int id;
    Fl_Window* window;
    // The pending damage rectangle; null: none.
    SDL_Rect* region;
    Fl_X* next;
    // Nothing sets it: no window waits for an expose.
    int waitForExpose;

    static Fl_X* first;
    static int _idGenerator;

    static Fl_X* i(const Fl_Window* w);

    // Makes c the cursor of the SDL window; always 1.
    static int set_cursor(Fl_Cursor c);
    // Cursors from toolkit images are not supported: always 0.
    static int set_cursor(const Fl_RGB_Image* image, int hotx, int hoty);
    // How far below the mouse pointer a tooltip goes: 28 while the I-beam
    // shows, which reaches further down than the arrow, else 30.
    static int32_t cursor_hint_shift;

    // No icons are shown: these do nothing.
    static void set_default_icons(const void* icons[], int count);
    void set_icons();
};

// The listed window with that id, moved to the head of the list unless a
// modal window exists; null when none.
Fl_Window* fl_find(unsigned id);
