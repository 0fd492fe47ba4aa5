// A toolkit window: a node of the widget tree drawn into the one SDL window
// (the viewport). Showing it registers it and asks for a layout and a full
// repaint; title, icon and class calls have no visible effect.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Group.H"

class Fl_X;
class Fl_RGB_Image;

// Widget types of windows are this and above.
const uchar FL_WINDOW = 0xF0;
const uchar FL_DOUBLE_WINDOW = 0xF1;

class Fl_Window : public Fl_Group {
    friend class Fl_X;
    friend class Fl;

public:
    // Placed at (x, y): the position is forced.
    Fl_Window(int x, int y, int w, int h, const char* label = nullptr);
    // Never the child of a group left open; starts invisible.
    Fl_Window(int w, int h, const char* label = nullptr);
    ~Fl_Window() override;

    // Only a move lays nothing out.
    void layout() override;
    void draw() override;
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;
    void show() override;
    void hide() override;
    Fl_Window* as_window() override { return this; }
    // Makes the window current and draws it, laid out first when needed.
    virtual void flush();

    int shown() const { return record != nullptr; }
    // The window becomes current and the clip region is reset.
    void make_current();
    static Fl_Window* current() { return current_; }
    int x_root() const;
    int y_root() const;

    static void default_callback(Fl_Window* w, void* v);

    void label(const char* name);
    void label(const char* name, const char* iconlabel);
    const char* label() const { return Fl_Widget::label(); }
    void iconlabel(const char* value);
    const char* iconlabel() const { return iconLabel; }
    void copy_label(const char* name);
    void xclass(const char* c);
    const char* xclass() const;
    static void default_xclass(const char* c);
    static const char* default_xclass();
    void icon(const Fl_RGB_Image* icon);
    void icons(const Fl_RGB_Image* icons[], int count);
    void free_icons();
    void icon(const void* ic);
    const void* icon() const;
    static void default_icon(const Fl_RGB_Image* icon);
    static void default_icons(const Fl_RGB_Image* icons[], int count);
    void wait_for_expose();

    void set_modal() { set_flag(MODAL); }
    unsigned int modal() const { return flags() & MODAL; }
    void set_non_modal() { set_flag(NON_MODAL); }
    unsigned int non_modal() const { return flags() & (NON_MODAL | MODAL); }
    void set_override() { set_flag(NOBORDER | OVERRIDE); }
    unsigned int override() const { return flags() & OVERRIDE; }
    void set_menu_window() { set_flag(MENU_WINDOW); }
    unsigned int menu_window() const { return flags() & MENU_WINDOW; }
    void set_tooltip_window() { set_flag(TOOLTIP_WINDOW); }
    unsigned int tooltip_window() const { return flags() & TOOLTIP_WINDOW; }
    void clear_border() { set_flag(NOBORDER); }
    unsigned int border() const { return !(flags() & NOBORDER); }
    void force_position(int force)
    {
        if (force)
            set_flag(FORCE_POSITION);
        else
            clear_flag(FORCE_POSITION);
    }
    int force_position() const { return (flags() & FORCE_POSITION) != 0; }

    // The cursor belongs to the top-level window: a window inside another
    // passes the request up. FL_CURSOR_DEFAULT means the window's default
    // cursor; a window that is not shown changes nothing.
    virtual void cursor(Fl_Cursor c);
    void cursor(Fl_Cursor c, Fl_Color, Fl_Color) { cursor(c); }
    // Image cursors are not supported: the default cursor shows instead.
    void cursor(const Fl_RGB_Image* image, int hotx, int hoty);
    void default_cursor(Fl_Cursor c);
    void default_cursor(Fl_Cursor c, Fl_Color, Fl_Color) { default_cursor(c); }
    Fl_Cursor defaultCursor() const { return cursorDefault; }

    // The window's registration record while it is shown.
    Fl_X* record = nullptr;

private:
    struct IconData {
        const void* legacyIcon;
        Fl_RGB_Image** icons;
        int count;
    };

    void settings();

    const char* iconLabel = nullptr;
    char* xclassName = nullptr;
    IconData* iconData;
    int rangeMinW = 0;
    int rangeMinH = 0;
    int rangeMaxW = 0;
    int rangeMaxH = 0;
    uchar sizeRangeSet = 0;
    Fl_Cursor cursorDefault = FL_CURSOR_DEFAULT;

    static Fl_Window* current_;
    static char* default_xclass_;
};
