// The widget mix-in laid over every toolkit widget class of the program: a
// default size by size class, a client area with insets of its own, a
// calculated size, alignment and anchors kept in the toolkit flags word, an
// owned placement record for the layout managers, and the roles of signal
// sender and receiver. GUI thread only.
#pragma once

#include "thinclient/core/callback_signal.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/widgets/gui_ranking.h"

namespace gui {

// Size classes; each gives a default width and height.
enum WidgetSize : int {
    ws0x0 = 0,
    ws10x10 = 1,
    ws15x15 = 2,
    ws15x17 = 3,
    ws18x18 = 4,
    ws120x20 = 5,
    ws100x26 = 6,
    ws120x30 = 7,
    ws640x40 = 8,
    ws320x240 = 9,
    ws640x480 = 10,
};

struct WidgetDeafultSizes {
    static const int _w[11];
    static const int _h[11];
};

// Alignments as flags-word values (bits 29 to 31).
enum WidgetAlign : unsigned {
    waNone = 0u,
    waLeft = 1u << 29,
    waRight = 2u << 29,
    waTop = 3u << 29,
    waBottom = 4u << 29,
    waClient = 5u << 29,
    waCenter = 6u << 29,
    waCustom = 7u << 29,
    waMask = 7u << 29,
};

// Anchor bits (25 to 28); left with top keeps a child where it is.
enum WidgetAnchor : unsigned {
    anLeft = 1u << 25,
    anTop = 1u << 26,
    anRight = 1u << 27,
    anBottom = 1u << 28,
    anDefault = anLeft | anTop,
    anMask = anLeft | anTop | anRight | anBottom,
};

// A child appended through a group's << while the group had a layout
// manager; only such children are arranged by the manager.
constexpr unsigned layoutManagedFlag = Fl_Widget::FRAMEWORK_RESERVED;

static_assert(unsigned(waMask) == Fl_Widget::ALIGN_MASK);
static_assert(unsigned(anMask) == Fl_Widget::ANCHOR_MASK);

inline unsigned widgetAlignOf(const Fl_Widget* w)
{
    return w->flags() & waMask;
}
inline unsigned widgetAnchorsOf(const Fl_Widget* w)
{
    return w->flags() & anMask;
}

class ClientSize {
public:
    virtual ~ClientSize() = default;
    virtual int client_dx() const = 0;
    virtual int client_dy() const = 0;
    virtual int client_dw() const = 0;
    virtual int client_dh() const = 0;
    virtual void client_rect(int& x, int& y, int& w, int& h) const = 0;
    // The rectangle a splitter inside this widget divides, and the least
    // width and height it may take.
    virtual void resizable_rect(int& x, int& y, int& w, int& h, int& min_w, int& min_h) = 0;
    virtual Fl_Group* getParentGroup() = 0;
    virtual bool is_below_mouse() const = 0;
};

class CalcSize {
public:
    virtual ~CalcSize() = default;
    virtual int calc_w() = 0;
    virtual int calc_h() = 0;
    virtual void calc_size(int& w, int& h) = 0;
    virtual void set_calc_size() = 0;
};

class Alignable {
public:
    virtual ~Alignable() = default;
    // The argument is the flags-word value (waClient, not 5).
    virtual void widgetAlign(unsigned align) = 0;
    virtual void widgetAnchors(unsigned anchors) = 0;
    virtual Ranking* ranking() const = 0;
    // Takes ownership of r and deletes the record installed before, unless
    // it is r.
    virtual Ranking* ranking(Ranking* r) = 0;

    // Always a new record in its default state, replacing any installed one.
    Ranking* rank() { return ranking(new Ranking()); }
};

template <class T>
class Widget : public T,
               public ClientSize,
               public CalcSize,
               public Alignable,
               public core::CallbackSender,
               public core::CallbackReceiver {
public:
    // The label pointer is kept, not copied. The widget is created outside
    // any group and leaves no group current: program widgets are added to
    // their groups explicitly.
    Widget(const char* label, WidgetSize size)
        : T(0, 0, WidgetDeafultSizes::_w[size], WidgetDeafultSizes::_h[size], label)
    {
        Fl_Group::current(nullptr);
        if (Fl_Group* p = this->parent()) {
            p->remove(*this);
            this->parent(nullptr);
        }
        this->clear_flag(waMask);
        // Undoes the top label alignment the toolkit gives groups.
        this->align(Fl_Align(0));
    }

    ~Widget() override
    {
        delete _ranking;
        _ranking = nullptr;
    }

    void widgetAlign(unsigned align) override
    {
        this->clear_flag(waMask);
        this->set_flag(align & waMask);
    }
    void widgetAnchors(unsigned anchors) override
    {
        this->clear_flag(anMask);
        this->set_flag(anchors & anMask);
    }
    int calc_w() override { return this->w(); }
    int calc_h() override { return this->h(); }
    void calc_size(int& w, int& h) override
    {
        w = calc_w();
        h = calc_h();
    }
    // Resizes to the calculated size; the toolkit marks the layout only
    // when something changed.
    void set_calc_size() override
    {
        int w = this->w();
        int h = this->h();
        calc_size(w, h);
        this->resize(this->x(), this->y(), w, h);
    }
    int client_dx() const override { return Fl::box_dx(this->box()) + inset_x; }
    int client_dy() const override { return Fl::box_dy(this->box()) + inset_y; }
    int client_dw() const override { return Fl::box_dw(this->box()) + 2 * inset_x; }
    int client_dh() const override { return Fl::box_dh(this->box()) + 2 * inset_y; }
    void client_rect(int& x, int& y, int& w, int& h) const override
    {
        x = this->x() + client_dx();
        y = this->y() + client_dy();
        w = this->w() - client_dw();
        h = this->h() - client_dh();
    }
    void resizable_rect(int& x, int& y, int& w, int& h, int& min_w, int& min_h) override
    {
        x = this->x();
        y = this->y();
        w = this->w();
        h = this->h();
        min_w = 0;
        min_h = 0;
    }
    Fl_Group* getParentGroup() override { return this->parent(); }
    // A child below the mouse does not count.
    bool is_below_mouse() const override { return Fl::belowmouse() == static_cast<const Fl_Widget*>(this); }
    virtual void client_size(int w, int h) { this->resize(this->x(), this->y(), w + client_dw(), h + client_dh()); }
    Ranking* ranking() const override { return _ranking; }
    Ranking* ranking(Ranking* r) override
    {
        if (r != _ranking) {
            delete _ranking;
            _ranking = r;
        }
        return r;
    }

    // Timeout callbacks that call a member function of the object passed as
    // the timeout data (the object itself, whose address is also its toolkit
    // widget's). Null data does nothing.
    template <class C, void (C::*method)()>
    static void widgetTimeout(void* data)
    {
        if (data)
            (static_cast<C*>(data)->*method)();
    }
    // The same, but only when the widget is (still) a C.
    template <class C, void (C::*method)()>
    static void widgetTimeoutCast(void* data)
    {
        if (!data)
            return;
        if (C* object = dynamic_cast<C*>(static_cast<Fl_Widget*>(data)))
            (object->*method)();
    }

private:
    Ranking* _ranking = nullptr;

public:
    // The client area's margins inside the box, both or the horizontal one.
    void margins(int m)
    {
        inset_x = m;
        inset_y = m;
    }
    void horz_margin(int m) { inset_x = m; }

    // Extra insets of the client area inside the box, on both sides.
    int inset_x = 0;
    int inset_y = 0;
};

} // namespace gui
