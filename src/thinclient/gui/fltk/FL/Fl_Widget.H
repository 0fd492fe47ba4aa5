// The base class of every widget: geometry with size constraints, label,
// colours, box, callback, visibility and activity, damage, the layout flags
// the frame step lays out by, and keyboard focus. GUI thread only.
#pragma once

#include <cstdint>

#include "thinclient/gui/fltk/FL/Enumerations.H"

class Fl_Widget;
class Fl_Group;
class Fl_Window;
class Fl_Gl_Window;
class Fl_Image;

typedef void(Fl_Callback)(Fl_Widget*, void*);
typedef Fl_Callback* Fl_Callback_p;
typedef void(Fl_Callback0)(Fl_Widget*);
typedef void(Fl_Callback1)(Fl_Widget*, long);

// A widget's label: text, images, font, size, colour, alignment and type.
struct Fl_Label {
    const char* value;
    Fl_Image* image;
    Fl_Image* deimage;
    Fl_Font font;
    Fl_Fontsize size;
    Fl_Color color;
    Fl_Align align;
    uchar type;

    // Through the label type table; nothing without a text or an image.
    void draw(int x, int y, int w, int h, Fl_Align align) const;
    // As draw, but a type that draws as a normal label interprets @-symbols.
    void draw_with_special_symbols(int x, int y, int w, int h, Fl_Align align) const;
    // On entry w is the wrap width (0: none). 0 x 0 without a text or an image.
    void measure(int& w, int& h) const;
};

class Fl_Widget {
    friend class Fl_Group;

public:
    // Bits of flags().
    enum : unsigned {
        INACTIVE = 1u << 0,
        INVISIBLE = 1u << 1,
        OUTPUT = 1u << 2,
        NOBORDER = 1u << 3,
        FORCE_POSITION = 1u << 4,
        NON_MODAL = 1u << 5,
        SHORTCUT_LABEL = 1u << 6,
        CHANGED = 1u << 7,
        OVERRIDE = 1u << 8,
        VISIBLE_FOCUS = 1u << 9,
        COPIED_LABEL = 1u << 10,
        CLIP_CHILDREN = 1u << 11,
        MENU_WINDOW = 1u << 12,
        TOOLTIP_WINDOW = 1u << 13,
        MODAL = 1u << 14,
        NO_OVERLAY = 1u << 15,
        GROUP_RELATIVE = 1u << 16,
        COPIED_TOOLTIP = 1u << 17,
        FULLSCREEN = 1u << 18,
        MAC_USE_ACCENTS_MENU = 1u << 19,
        // Belongs to the widget framework; the toolkit never touches it.
        FRAMEWORK_RESERVED = 1u << 22,
        TAB_STOP = 1u << 23,
        DRAW_OUTSIDE = 1u << 24,
        ANCHOR_LEFT = 1u << 25,
        ANCHOR_TOP = 1u << 26,
        ANCHOR_RIGHT = 1u << 27,
        ANCHOR_BOTTOM = 1u << 28,
        ANCHOR_MASK = 0x1E000000u,
        // A 3-bit alignment value of the widget framework.
        ALIGN_SHIFT = 29,
        ALIGN_MASK = 0xE0000000u,
    };

    // Bits of layoutFlags.
    enum : uchar {
        LAYOUT_X = 0x01,
        LAYOUT_Y = 0x02,
        LAYOUT_W = 0x04,
        LAYOUT_H = 0x08,
        LAYOUT_CHILD = 0x10,
        LAYOUT_SELF = 0x80,
    };

    // Values of stateBits.
    enum : uchar {
        // While set, keyboard events go to this widget alone.
        STATE_KEYS_ALONE = 1,
        // A group is handing out the focus (guards against re-entry).
        STATE_FOCUS_GUARD = 2,
    };

    // --- Virtual operations, in this order.
    // The stored limits; 0 means none.
    virtual void get_size_constraints(int& minW, int& maxW, int& minH, int& maxH);
    virtual ~Fl_Widget();
    // Redraws when a coordinate changed and clears the layout flags.
    virtual void layout();
    virtual void tab_stop(bool on);
    virtual void draw() = 0;
    // Called after every child of the group was drawn, for widgets with the
    // draws-outside flag.
    virtual void draw_outside() const;
    virtual int handle(int event);
    // The mouse was pressed while this widget still held the pushed state.
    virtual void handle_outside(int event);
    // Applies the size constraints and marks the layout; does not redraw.
    virtual void resize(int x, int y, int w, int h);
    // ORs bits into the layout flags, marks every ancestor and asks for a flush.
    virtual void relayout(uchar bits);
    virtual const char* tooltip() const;
    virtual void show();
    virtual void hide();
    virtual Fl_Group* as_group();
    virtual Fl_Window* as_window();
    virtual Fl_Gl_Window* as_gl_window();

    Fl_Widget(const Fl_Widget&) = delete;
    Fl_Widget& operator=(const Fl_Widget&) = delete;

    // --- Geometry.
    int x() const { return x_; }
    int y() const { return y_; }
    int w() const { return w_; }
    int h() const { return h_; }
    int damage_resize(int x, int y, int w, int h);
    void position(int x, int y) { resize(x, y, w_, h_); }
    void size(int w, int h) { resize(x_, y_, w, h); }
    void relayout() { relayout(LAYOUT_SELF); }

    // --- Label.
    const char* label() const { return label_.value; }
    void label(const char* text);
    void copy_label(const char* text);
    void label(Fl_Labeltype a, const char* b)
    {
        label_.type = uchar(a);
        label_.value = b;
    }
    Fl_Labeltype labeltype() const { return Fl_Labeltype(label_.type); }
    void labeltype(Fl_Labeltype a) { label_.type = uchar(a); }
    Fl_Color labelcolor() const { return label_.color; }
    void labelcolor(Fl_Color c) { label_.color = c; }
    Fl_Font labelfont() const { return label_.font; }
    void labelfont(Fl_Font f) { label_.font = f; }
    Fl_Fontsize labelsize() const { return label_.size; }
    void labelsize(Fl_Fontsize pix) { label_.size = pix; }
    Fl_Align align() const { return label_.align; }
    void align(Fl_Align alignment) { label_.align = alignment; }
    Fl_Image* image() { return label_.image; }
    const Fl_Image* image() const { return label_.image; }
    void image(Fl_Image* img) { label_.image = img; }
    void image(Fl_Image& img) { label_.image = &img; }
    Fl_Image* deimage() { return label_.deimage; }
    const Fl_Image* deimage() const { return label_.deimage; }
    void deimage(Fl_Image* img) { label_.deimage = img; }
    void deimage(Fl_Image& img) { label_.deimage = &img; }
    // Labels are redrawn with the whole viewport: nothing to do.
    void redraw_label() {}

    // --- Tooltip. The setters keep bit 17 for a private copy.
    void tooltip(const char* text);
    void copy_tooltip(const char* text);

    // --- Look.
    Fl_Boxtype box() const { return Fl_Boxtype(box_); }
    void box(Fl_Boxtype new_box) { box_ = uchar(new_box); }
    Fl_Color color() const { return color_; }
    void color(Fl_Color bg) { color_ = bg; }
    void color(Fl_Color bg, Fl_Color sel)
    {
        color_ = bg;
        color2_ = sel;
    }
    Fl_Color selection_color() const { return color2_; }
    void selection_color(Fl_Color a) { color2_ = a; }
    uchar type() const { return type_; }
    void type(uchar t) { type_ = t; }

    // --- Callback.
    Fl_Callback_p callback() const { return callback_; }
    void callback(Fl_Callback* cb, void* p)
    {
        callback_ = cb;
        userData = p;
    }
    void callback(Fl_Callback* cb) { callback_ = cb; }
    void callback(Fl_Callback0* cb) { callback_ = reinterpret_cast<Fl_Callback*>(reinterpret_cast<void*>(cb)); }
    void callback(Fl_Callback1* cb, long p = 0)
    {
        callback_ = reinterpret_cast<Fl_Callback*>(reinterpret_cast<void*>(cb));
        userData = reinterpret_cast<void*>(p);
    }
    void* user_data() const { return userData; }
    void user_data(void* v) { userData = v; }
    long argument() const { return long(reinterpret_cast<intptr_t>(userData)); }
    void argument(long v) { userData = reinterpret_cast<void*>(v); }
    Fl_When when() const { return Fl_When(when_); }
    void when(uchar i) { when_ = i; }
    void do_callback() { do_callback(this, userData); }
    void do_callback(Fl_Widget* o, long arg) { do_callback(o, reinterpret_cast<void*>(arg)); }
    // The widget may be deleted by its callback: nothing is touched after.
    void do_callback(Fl_Widget* o, void* arg = nullptr);
    // Queues w for Fl::readqueue(); the oldest entry goes when the queue is full.
    static void default_callback(Fl_Widget* w, void* data);

    // --- Flags and state.
    unsigned int flags() const { return flags_; }
    void set_flag(unsigned int c) { flags_ |= c; }
    void clear_flag(unsigned int c) { flags_ &= ~c; }
    unsigned int visible() const { return !(flags_ & INVISIBLE); }
    int visible_r() const;
    void set_visible() { flags_ &= ~INVISIBLE; }
    void clear_visible() { flags_ |= INVISIBLE; }
    unsigned int active() const { return !(flags_ & INACTIVE); }
    int active_r() const;
    void activate();
    void deactivate();
    void set_active() { flags_ &= ~INACTIVE; }
    void clear_active() { flags_ |= INACTIVE; }
    unsigned int output() const { return flags_ & OUTPUT; }
    void set_output() { flags_ |= OUTPUT; }
    void clear_output() { flags_ &= ~OUTPUT; }
    unsigned int takesevents() const { return !(flags_ & (INACTIVE | INVISIBLE | OUTPUT)); }
    int takesevents_r() const;
    // Not an output widget, and neither it nor an ancestor is inactive or
    // invisible: it may receive the keyboard.
    bool canTakesKeyEvents() const;
    unsigned int changed() const { return flags_ & CHANGED; }
    void set_changed() { flags_ |= CHANGED; }
    void clear_changed() { flags_ &= ~CHANGED; }
    void visible_focus(int v)
    {
        if (v)
            flags_ |= VISIBLE_FOCUS;
        else
            flags_ &= ~VISIBLE_FOCUS;
    }
    unsigned int visible_focus() const { return flags_ & VISIBLE_FOCUS; }
    void set_visible_focus() { flags_ |= VISIBLE_FOCUS; }
    void clear_visible_focus() { flags_ &= ~VISIBLE_FOCUS; }
    bool tab_stop() const { return (flags_ & TAB_STOP) != 0; }
    int take_focus();

    // --- Label shortcuts: a '&' in the label marks the character after it.
    unsigned int shortcut_label() const { return flags_ & SHORTCUT_LABEL; }
    void shortcut_label(int value)
    {
        if (value)
            set_flag(SHORTCUT_LABEL);
        else
            clear_flag(SHORTCUT_LABEL);
    }
    // The character after the first single '&' ("&&" is a literal '&'), or 0.
    static unsigned int label_shortcut(const char* text);
    // Whether the event text starts with the label's '&' character; with
    // requireAlt (menu bars) only while Alt is held.
    static int test_shortcut(const char* text, bool requireAlt = false);
    // The same on the widget's own label, when its shortcut-label flag is set.
    int test_shortcut();

    // --- Family.
    Fl_Group* parent() const { return parent_; }
    void parent(Fl_Group* p) { parent_ = p; }
    int contains(const Fl_Widget* w) const;
    int inside(const Fl_Widget* w) const { return w ? w->contains(this) : 0; }
    Fl_Window* window() const;
    Fl_Window* top_window() const;
    Fl_Window* top_window_offset(int& xoff, int& yoff) const;

    // --- Damage.
    uchar damage() const { return damage_; }
    void clear_damage(uchar c = 0) { damage_ = c; }
    void damage(uchar c);
    void damage(uchar c, int x, int y, int w, int h);
    void redraw();

    // --- Drawing.
    // The box functions see the widget's active state (active_r()) through
    // Fl::draw_box_active(); a type without a drawing function draws nothing.
    void draw_box() const;
    void draw_box(Fl_Boxtype t, Fl_Color c) const;
    // For a part drawn in a state of its own rather than the widget's.
    void draw_box(Fl_Boxtype t, Fl_Color c, bool active) const;
    void draw_box(Fl_Boxtype t, int x, int y, int w, int h, Fl_Color c) const;
    // Nothing is drawn behind the box.
    void draw_backdrop() const {}
    void draw_label() const;
    void draw_label(int x, int y, int w, int h) const;
    void draw_label(int x, int y, int w, int h, Fl_Align alignment) const;
    void draw_focus() { draw_focus(box(), x_, y_, w_, h_); }
    // The dotted focus frame inside the box, when visible focus is on.
    void draw_focus(Fl_Boxtype t, int x, int y, int w, int h) const;
    // The widget drawn once more, shifted and translucent, as a drag image.
    void draw_dragging(int dx, int dy, uchar alpha);

    // --- Saved focus: each group's remembered focus child, cleared when the
    // child or the group is destroyed.
    static void add_saved_focus_list(Fl_Group* owner, Fl_Widget* widget);
    static void dispose_saved_focus(Fl_Widget* w, bool asOwner);

    // For tests: empties the saved-focus list and the default-callback queue.
    static void reset_widget_globals();

    // Read and written by the widget framework's layouts.
    uchar layoutFlags = LAYOUT_SELF;
    int16_t layoutLeft = 0;
    int16_t layoutTop = 0;
    int16_t layoutRight = 0;
    int16_t layoutBottom = 0;
    int16_t maxW = 0;
    int16_t minW = 0;
    int16_t maxH = 0;
    int16_t minH = 0;
    int16_t designW = -1;
    int16_t designH = -1;
    uchar stateBits = 0;
    // The tooltip text is formatted text for the simple HTML renderer.
    uchar tooltipHtml = 0;
    // The label is drawn through the symbol family of the text drawing.
    uchar specialSymbols = 0;

protected:
    Fl_Widget(int x, int y, int w, int h, const char* label = nullptr);

    void x(int v) { x_ = v; }
    void y(int v) { y_ = v; }
    void w(int v) { w_ = v; }
    void h(int v) { h_ = v; }

private:
    Fl_Group* parent_ = nullptr;
    Fl_Callback* callback_;
    void* userData = nullptr;
    int x_;
    int y_;
    int w_;
    int h_;
    Fl_Label label_;
    unsigned int flags_;
    Fl_Color color_;
    Fl_Color color2_;
    uchar type_ = 0;
    uchar damage_ = 0;
    uchar box_ = 0;
    uchar when_ = FL_WHEN_RELEASE;
    const char* tooltip_ = nullptr;
};
