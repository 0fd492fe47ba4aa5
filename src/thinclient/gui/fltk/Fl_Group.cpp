#include "thinclient/gui/fltk/FL/Fl_Group.H"

#include <cstdlib>

#include "adt/adt_exception.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

Fl_Group* Fl_Group::current_ = nullptr;

namespace {

// Delivers an event to a child; a child window sees coordinates relative to
// itself.
int send(Fl_Widget* o, int event)
{
    if (o->type() < FL_WINDOW)
        return o->handle(event);
    if (event == FL_DND_ENTER || event == FL_DND_DRAG)
        event = o->contains(Fl::belowmouse()) ? FL_DND_DRAG : FL_DND_ENTER;
    const int saveX = Fl::e_x;
    const int saveY = Fl::e_y;
    Fl::e_x -= o->x();
    Fl::e_y -= o->y();
    const int ret = o->handle(event);
    Fl::e_x = saveX;
    Fl::e_y = saveY;
    if ((event == FL_ENTER || event == FL_DND_ENTER) && !o->contains(Fl::belowmouse()))
        Fl::belowmouse(o);
    return ret;
}

bool modifierHeld()
{
    return Fl::e_state & (FL_CTRL | FL_ALT | FL_META);
}

} // namespace

Fl_Group::Fl_Group(int X, int Y, int W, int H, const char* L) : Fl_Widget(X, Y, W, H, L), resizable_(this)
{
    align(FL_ALIGN_TOP);
    begin();
}

Fl_Group::~Fl_Group()
{
    clear();
}

Fl_Group* Fl_Group::current()
{
    return current_;
}

void Fl_Group::current(Fl_Group* g)
{
    current_ = g;
}

void Fl_Group::end()
{
    current_ = parent();
}

Fl_Widget* const* Fl_Group::array() const
{
    return children_ <= 1 ? reinterpret_cast<Fl_Widget* const*>(&array_) : array_;
}

Fl_Widget* Fl_Group::child(int n) const
{
    ADT_ASSERT_TEXT(n >= 0, "n >= 0");
    ADT_ASSERT_TEXT(n < children_, "n < children_");
    if (n < 0 || n >= children_)
        return nullptr;
    return array()[n];
}

int Fl_Group::find(const Fl_Widget* w) const
{
    Fl_Widget* const* a = array();
    int i;
    for (i = 0; i < children_; i++) {
        if (a[i] == w)
            break;
    }
    return i;
}

void Fl_Group::insert(Fl_Widget& o, int index)
{
    if (Fl_Group* g = o.parent()) {
        const int n = g->find(o);
        if (g == this) {
            if (index > n)
                index--;
            if (index == n)
                return;
        }
        if (n < g->children())
            g->remove(n);
    }
    if (index < 0)
        index = 0;
    if (index > children_)
        index = children_;
    o.parent_ = this;
    if (children_ == 0) {
        array_ = reinterpret_cast<Fl_Widget**>(&o);
    } else if (children_ == 1) {
        Fl_Widget* t = reinterpret_cast<Fl_Widget*>(array_);
        array_ = static_cast<Fl_Widget**>(malloc(2 * sizeof(Fl_Widget*)));
        if (index) {
            array_[0] = t;
            array_[1] = &o;
        } else {
            array_[0] = &o;
            array_[1] = t;
        }
    } else {
        // The block doubles whenever the count reaches a power of two.
        if (!(children_ & (children_ - 1)))
            array_ = static_cast<Fl_Widget**>(realloc(array_, 2 * size_t(children_) * sizeof(Fl_Widget*)));
        int j;
        for (j = children_; j > index; j--)
            array_[j] = array_[j - 1];
        array_[j] = &o;
    }
    children_++;
    free_sizes();
    relayout();
}

void Fl_Group::remove(int index)
{
    if (index < 0 || index >= children_)
        return;
    Fl_Widget& o = *array()[index];
    if (&o == savedFocus)
        dispose_saved_focus(this, true);
    if (o.parent_ == this)
        o.parent_ = nullptr;
    children_--;
    if (children_ == 1) {
        Fl_Widget* t = array_[!index];
        free(array_);
        array_ = reinterpret_cast<Fl_Widget**>(t);
    } else if (children_ > 1) {
        for (; index < children_; index++)
            array_[index] = array_[index + 1];
    } else {
        array_ = nullptr;
    }
    free_sizes();
    relayout();
}

void Fl_Group::remove(Fl_Widget& o)
{
    if (!children_)
        return;
    const int i = find(o);
    if (i < children_)
        remove(i);
}

void Fl_Group::clear()
{
    dispose_saved_focus(this, true);
    resizable_ = this;
    free_sizes();
    relayout();

    // Deleting children may send events; the group stands in as the pushed
    // widget so that none reaches a half-destroyed child.
    Fl_Widget* pushed = Fl::pushed();
    if (contains(pushed))
        pushed = this;
    Fl::pushed(this);

    if (children_ > 1) {
        for (int i = 0, j = children_ - 1; i < j; ++i, --j) {
            Fl_Widget* t = array_[i];
            array_[i] = array_[j];
            array_[j] = t;
        }
    }
    while (children_) {
        const int idx = children_ - 1;
        Fl_Widget* w = array()[idx];
        if (w->parent() == this) {
            if (children_ > 2) {
                w->parent_ = nullptr;
                children_--;
            } else {
                remove(idx);
            }
            delete w;
        } else {
            remove(idx);
        }
    }

    if (pushed != this)
        Fl::pushed(pushed);
}

void Fl_Group::init_sizes()
{
    free_sizes();
    relayout();
}

void Fl_Group::free_sizes()
{
    free(sizes_);
    sizes_ = nullptr;
}

int* Fl_Group::sizes()
{
    if (sizes_)
        return sizes_;
    int* p = static_cast<int*>(malloc(sizeof(int) * 4 * (size_t(children_) + 2)));
    sizes_ = p;
    // A window's children are placed relative to the window.
    if (type() < FL_WINDOW) {
        p[0] = x();
        p[2] = y();
    } else {
        p[0] = p[2] = 0;
    }
    p[1] = p[0] + w();
    p[3] = p[2] + h();
    // The resizable widget's box, clipped to the group's.
    p[4] = p[0];
    p[5] = p[1];
    p[6] = p[2];
    p[7] = p[3];
    Fl_Widget* r = resizable_;
    if (r && r != this) {
        int t = r->x();
        if (t > p[0])
            p[4] = t;
        t += r->w();
        if (t < p[1])
            p[5] = t;
        t = r->y();
        if (t > p[2])
            p[6] = t;
        t += r->h();
        if (t < p[3])
            p[7] = t;
    }
    Fl_Widget* const* a = array();
    for (int i = 0; i < children_; i++) {
        Fl_Widget* o = a[i];
        int* q = p + 8 + 4 * i;
        q[0] = o->x();
        q[1] = o->x() + o->w();
        q[2] = o->y();
        q[3] = o->y() + o->h();
    }
    return sizes_;
}

void Fl_Group::resize(int X, int Y, int W, int H)
{
    const int dx = X - x();
    const int dy = Y - y();
    Fl_Widget::resize(X, Y, W, H);
    if ((dx == 0 && dy == 0) || type() >= FL_WINDOW)
        return;
    for (int i = 0; i < children_; i++) {
        Fl_Widget* o = array()[i];
        o->resize(o->x() + dx, o->y() + dy, o->w(), o->h());
    }
}

void Fl_Group::layout()
{
    Fl_Widget::layout();
    for (int i = 0; i < children(); i++) {
        Fl_Widget* o = child(i);
        if (o->visible() && o->layoutFlags)
            o->layout();
    }
}

int Fl_Group::handle(int event)
{
    Fl_Widget* o;
    int i;

    switch (event) {
    case FL_FOCUS:
        return distributeFocus();

    case FL_UNFOCUS:
        if (fl_oldfocus != savedFocus)
            setSavedFocus(fl_oldfocus);
        return 0;

    case FL_KEYBOARD: {
        int key = 0;
        if (!modifierHeld()) {
            switch (Fl::e_keysym) {
            case FL_Tab:
                key = Fl::e_state & FL_SHIFT ? FL_Left : FL_Right;
                break;
            case FL_Right:
            case FL_Left:
            case FL_Down:
            case FL_Up:
                key = Fl::e_keysym;
                break;
            default:
                break;
            }
        }
        return navigation(key);
    }

    case FL_SHORTCUT:
    case FL_MOUSEWHEEL:
        for (i = children_; i--;) {
            if (i >= children_)
                continue;
            o = array()[i];
            if (o->takesevents() && Fl::event_inside(o) && send(o, event))
                return 1;
        }
        for (i = children_; i--;) {
            if (i >= children_)
                continue;
            o = array()[i];
            if (o->takesevents() && !Fl::event_inside(o) && send(o, event))
                return 1;
        }
        if (event == FL_SHORTCUT && (Fl::e_keysym & ~0x80) == FL_Enter)
            return navigation(FL_Down);
        return 0;

    case FL_ENTER:
    case FL_MOVE:
        for (i = children_; i--;) {
            if (i >= children_)
                continue;
            o = array()[i];
            if (o->visible() && Fl::event_inside(o)) {
                if (o->contains(Fl::belowmouse()))
                    return send(o, FL_MOVE);
                Fl::belowmouse(o);
                if (send(o, FL_ENTER))
                    return 1;
            }
        }
        Fl::belowmouse(this);
        return 1;

    case FL_DND_ENTER:
    case FL_DND_DRAG:
        for (i = children_; i--;) {
            if (i >= children_)
                continue;
            o = array()[i];
            if (o->takesevents() && Fl::event_inside(o)) {
                if (o->contains(Fl::belowmouse()))
                    return send(o, FL_DND_DRAG);
                if (send(o, FL_DND_ENTER)) {
                    if (!o->contains(Fl::belowmouse()))
                        Fl::belowmouse(o);
                    return 1;
                }
            }
        }
        Fl::belowmouse(this);
        return 0;

    case FL_PUSH:
        for (i = children_; i--;) {
            if (i >= children_)
                continue;
            o = array()[i];
            if (o->takesevents() && Fl::event_inside(o)) {
                Fl_Widget_Tracker wp(o);
                if (send(o, FL_PUSH)) {
                    if (Fl::pushed() && wp.exists() && !o->contains(Fl::pushed()))
                        Fl::pushed(o);
                    return 1;
                }
            }
        }
        return 0;

    case FL_RELEASE:
    case FL_DRAG:
        o = Fl::pushed();
        if (o == this)
            return 0;
        if (o) {
            send(o, event);
            return 0;
        }
        for (i = children_; i--;) {
            if (i >= children_)
                continue;
            o = array()[i];
            if (o->takesevents() && Fl::event_inside(o) && send(o, event))
                return 1;
        }
        return 0;

    case FL_DEACTIVATE:
    case FL_ACTIVATE:
        for (i = 0; i < children_; i++) {
            o = array()[i];
            if (o->active())
                o->handle(event);
        }
        return 1;

    case FL_SHOW:
    case FL_HIDE:
        for (i = 0; i < children_; i++) {
            o = array()[i];
            if (event == FL_HIDE && o == Fl::focus()) {
                const int oldEvent = Fl::e_number;
                Fl::e_number = FL_UNFOCUS;
                o->handle(FL_UNFOCUS);
                Fl::e_number = oldEvent;
                Fl::focus(nullptr);
            }
            if (i < children_ && array()[i] == o && o->visible())
                o->handle(event);
        }
        return 1;

    default: {
        if (!children_)
            return 0;
        // The program's own events go to the children in order; the others
        // start at the focus widget.
        int start = 0;
        if (event < 100) {
            for (start = 0; start < children_; start++) {
                if (array()[start] == Fl::focus())
                    break;
            }
            if (start >= children_)
                start = 0;
        }
        int j = start;
        for (int n = 0; n < children_; n++) {
            o = array()[j];
            if (o->takesevents() && send(o, event))
                return 1;
            if (!children_)
                return 0;
            j = (j + 1) % children_;
            if (j == start)
                break;
        }
        return 0;
    }
    }
}

int Fl_Group::distributeFocus()
{
    if (stateBits & STATE_FOCUS_GUARD)
        return 0;
    stateBits |= STATE_FOCUS_GUARD;
    struct Guard {
        Fl_Group* g;
        ~Guard() { g->stateBits &= uchar(~STATE_FOCUS_GUARD); }
    } guard{this};

    enum { DEFAULT, FORWARD, BACKWARD } direction = DEFAULT;
    if (!modifierHeld()) {
        switch (Fl::e_keysym) {
        case FL_Right:
        case FL_Down:
            direction = FORWARD;
            break;
        case FL_Left:
        case FL_Up:
            direction = BACKWARD;
            break;
        case FL_Tab:
            direction = Fl::e_state & FL_SHIFT ? BACKWARD : FORWARD;
            break;
        default:
            break;
        }
    }
    if (direction == DEFAULT) {
        if (savedFocus && savedFocus != this && savedFocus->take_focus())
            return 1;
        direction = FORWARD;
    }
    if (direction == FORWARD) {
        for (int i = 0; i < children_; i++) {
            if (array()[i]->take_focus())
                return 1;
        }
    } else {
        for (int i = children_; i--;) {
            if (i < children_ && array()[i]->take_focus())
                return 1;
        }
    }
    return 0;
}

int Fl_Group::navigation(int key)
{
    if (children_ <= 1)
        return 0;
    int start;
    for (start = 0; start < children_; start++) {
        if (array()[start]->contains(Fl::focus()))
            break;
    }
    if (start >= children_)
        return 0;
    Fl_Widget* const startWidget = array()[start];
    const bool outermost = !parent();

    // A focus that leaves the group during the walk could keep an outermost
    // group without a tab stop going round: two passes are enough.
    int i = start;
    for (int steps = 0; steps <= 2 * children_ + 1; ++steps) {
        if (children_ == 0)
            return 0;
        switch (key) {
        case FL_Right:
        case FL_Down:
            ++i;
            if (i >= children_) {
                if (!outermost)
                    return 0;
                i = 0;
            }
            break;
        case FL_Left:
        case FL_Up:
            if (i > children_)
                i = children_;
            --i;
            if (i < 0) {
                if (!outermost)
                    return 0;
                i = children_ - 1;
            }
            break;
        default:
            return 0;
        }
        Fl_Widget* o = array()[i];
        if (key == FL_Down || key == FL_Up) {
            if (o->x() >= startWidget->x() + startWidget->w() || startWidget->x() >= o->x() + o->w())
                continue;
        }
        if (o->take_focus())
            return 1;
        if (o == startWidget && (tab_stop() || contains(Fl::focus())))
            return 0;
    }
    return 0;
}

void Fl_Group::setSavedFocus(Fl_Widget* w)
{
    if (w == savedFocus)
        return;
    savedFocus = w;
    add_saved_focus_list(this, w);
}

void Fl_Group::draw()
{
    if (damage() & ~FL_DAMAGE_CHILD) {
        draw_box();
        draw_label();
    }
    draw_children();
}

void Fl_Group::draw_children()
{
    const bool clip = flags() & CLIP_CHILDREN;
    if (clip) {
        fl_push_clip(x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()),
                     h() - Fl::box_dh(box()));
    }
    bool anyOutside = false;
    for (int i = 0; i < children_; i++) {
        Fl_Widget& o = *array()[i];
        if (!o.visible())
            continue;
        draw_child(o);
        if (o.visible())
            draw_outside_label(o);
        if (o.flags() & DRAW_OUTSIDE)
            anyOutside = true;
    }
    if (anyOutside) {
        for (int i = 0; i < children_; i++) {
            Fl_Widget& o = *array()[i];
            if (o.visible() && (o.flags() & DRAW_OUTSIDE))
                o.draw_outside();
        }
    }
    if (clip)
        fl_pop_clip();
}

void Fl_Group::draw_child(Fl_Widget& w) const
{
    if (w.visible() && w.type() < FL_WINDOW && fl_not_clipped(w.x(), w.y(), w.w(), w.h())) {
        w.clear_damage(FL_DAMAGE_ALL);
        w.draw();
        w.clear_damage();
    }
}

void Fl_Group::update_child(Fl_Widget& w) const
{
    if (w.damage() && w.visible() && w.type() < FL_WINDOW && fl_not_clipped(w.x(), w.y(), w.w(), w.h())) {
        w.draw();
        w.clear_damage();
    }
}

void Fl_Group::draw_outside_label(const Fl_Widget& widget) const
{
    if (!widget.visible())
        return;
    Fl_Align a = widget.align();
    if (!(a & FL_ALIGN_POSITION_MASK) || (a & FL_ALIGN_INSIDE))
        return;
    int X = widget.x();
    int Y = widget.y();
    int W = widget.w();
    int H = widget.h();
    int wx, wy;
    if (type() >= FL_WINDOW) {
        wx = 0;
        wy = 0;
    } else {
        wx = x();
        wy = y();
    }
    const Fl_Align pos = a & FL_ALIGN_POSITION_MASK;
    if (pos == FL_ALIGN_LEFT_TOP) {
        a = (a & ~FL_ALIGN_POSITION_MASK) | FL_ALIGN_TOP_RIGHT;
        X = wx;
        W = widget.x() - X - 3;
    } else if (pos == FL_ALIGN_LEFT_BOTTOM) {
        a = (a & ~FL_ALIGN_POSITION_MASK) | FL_ALIGN_BOTTOM_RIGHT;
        X = wx;
        W = widget.x() - X - 3;
    } else if (pos == FL_ALIGN_RIGHT_TOP) {
        a = (a & ~FL_ALIGN_POSITION_MASK) | FL_ALIGN_TOP_LEFT;
        X = X + W + 3;
        W = wx + w() - X;
    } else if (pos == FL_ALIGN_RIGHT_BOTTOM) {
        a = (a & ~FL_ALIGN_POSITION_MASK) | FL_ALIGN_BOTTOM_LEFT;
        X = X + W + 3;
        W = wx + w() - X;
    } else if (a & FL_ALIGN_TOP) {
        a ^= FL_ALIGN_TOP | FL_ALIGN_BOTTOM;
        Y = wy;
        H = widget.y() - Y;
    } else if (a & FL_ALIGN_BOTTOM) {
        a ^= FL_ALIGN_TOP | FL_ALIGN_BOTTOM;
        Y = Y + H;
        H = wy + h() - Y;
    } else if (a & FL_ALIGN_LEFT) {
        a ^= FL_ALIGN_LEFT | FL_ALIGN_RIGHT;
        X = wx;
        W = widget.x() - X - 3;
    } else if (a & FL_ALIGN_RIGHT) {
        a ^= FL_ALIGN_LEFT | FL_ALIGN_RIGHT;
        X = X + W + 3;
        W = wx + w() - X;
    }
    widget.draw_label(X, Y, W, H, a);
}
