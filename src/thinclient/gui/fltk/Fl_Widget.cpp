#include "thinclient/gui/fltk/FL/Fl_Widget.H"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "adt/adt_exception.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"

Fl_Fontsize FL_NORMAL_SIZE = 14;

namespace {

struct SavedFocus {
    Fl_Group* owner;
    Fl_Widget* widget;
};

std::vector<SavedFocus> savedFocusList;

// The default-callback queue: the last QUEUE_SIZE widgets whose callback
// was the default one, oldest at tail.
constexpr int QUEUE_SIZE = 20;
Fl_Widget* queue[QUEUE_SIZE];
int queueHead = 0;
int queueTail = 0;
// head == tail holds for an empty and for a full ring alike.
int queueCount = 0;

void removeFromQueue(const Fl_Widget* w)
{
    Fl_Widget* kept[QUEUE_SIZE];
    int n = 0;
    for (int i = 0, j = queueTail; i < queueCount; ++i, j = (j + 1) % QUEUE_SIZE) {
        if (queue[j] != w)
            kept[n++] = queue[j];
    }
    for (int i = 0; i < n; ++i)
        queue[i] = kept[i];
    queueTail = 0;
    queueCount = n;
    queueHead = n % QUEUE_SIZE;
}

} // namespace

Fl_Widget* Fl::readqueue()
{
    if (queueCount == 0)
        return nullptr;
    Fl_Widget* w = queue[queueTail];
    queueTail = (queueTail + 1) % QUEUE_SIZE;
    --queueCount;
    return w;
}

Fl_Widget::Fl_Widget(int X, int Y, int W, int H, const char* L)
    : callback_(default_callback), x_(X), y_(Y), w_(W), h_(H),
      label_{L, nullptr, nullptr, 0, FL_NORMAL_SIZE, FL_FOREGROUND_COLOR, FL_ALIGN_CENTER, FL_NORMAL_LABEL},
      flags_(VISIBLE_FOCUS | TAB_STOP | ANCHOR_LEFT | ANCHOR_TOP), color_(FL_BACKGROUND_COLOR),
      color2_(FL_BACKGROUND_COLOR)
{
    if (!fl_graphics_driver)
        Fl_Display_Device::display_device();
    if (Fl_Group::current())
        Fl_Group::current()->add(this);
}

Fl_Widget::~Fl_Widget()
{
    Fl::clear_widget_pointer(this);
    if (flags_ & COPIED_LABEL)
        free(const_cast<char*>(label_.value));
    if (flags_ & COPIED_TOOLTIP)
        free(const_cast<char*>(tooltip_));
    dispose_saved_focus(this, false);
    if (parent_)
        parent_->remove(this);
    // Focus must not be thrown to the group we just left.
    parent_ = nullptr;
    fl_throw_focus(this);
    if (callback_ == default_callback)
        removeFromQueue(this);
    if (fl_oldfocus == this)
        fl_oldfocus = nullptr;
}

void Fl_Widget::get_size_constraints(int& minWidth, int& maxWidth, int& minHeight, int& maxHeight)
{
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
}

void Fl_Widget::layout()
{
    if (layoutFlags & (LAYOUT_X | LAYOUT_Y | LAYOUT_W | LAYOUT_H))
        redraw();
    layoutFlags = 0;
}

void Fl_Widget::tab_stop(bool on)
{
    if (on)
        flags_ |= TAB_STOP;
    else
        flags_ &= ~TAB_STOP;
}

void Fl_Widget::draw_outside() const {}

int Fl_Widget::handle(int)
{
    return 0;
}

void Fl_Widget::handle_outside(int) {}

void Fl_Widget::resize(int X, int Y, int W, int H)
{
    if (maxW > 0 && W > maxW)
        W = maxW;
    if (minW > 0 && W < minW)
        W = minW;
    if (maxH > 0 && H > maxH)
        H = maxH;
    if (minH > 0 && H < minH)
        H = minH;
    uchar bits = 0;
    if (X != x_)
        bits |= LAYOUT_X;
    if (Y != y_)
        bits |= LAYOUT_Y;
    if (W != w_)
        bits |= LAYOUT_W;
    if (H != h_)
        bits |= LAYOUT_H;
    x_ = X;
    y_ = Y;
    w_ = W;
    h_ = H;
    if (!bits)
        return;
    if (parent_) {
        layoutFlags |= bits;
        parent_->relayout(LAYOUT_SELF | LAYOUT_CHILD);
    } else {
        relayout(bits);
    }
}

void Fl_Widget::relayout(uchar bits)
{
    layoutFlags |= bits;
    for (Fl_Widget* p = parent_; p; p = p->parent_)
        p->layoutFlags |= LAYOUT_CHILD;
    Fl::damage_ = 1;
}

const char* Fl_Widget::tooltip() const
{
    return tooltip_;
}

void Fl_Widget::show()
{
    if (!(flags_ & INVISIBLE))
        return;
    flags_ &= ~INVISIBLE;
    if (!visible_r())
        return;
    redraw();
    redraw_label();
    relayout(LAYOUT_SELF);
    if (parent_)
        parent_->layoutFlags = LAYOUT_SELF;
    handle(FL_SHOW);
    if (contains(Fl::focus()))
        Fl::focus()->take_focus();
}

void Fl_Widget::hide()
{
    if (!visible_r()) {
        flags_ |= INVISIBLE;
        return;
    }
    flags_ |= INVISIBLE;
    relayout(LAYOUT_SELF);
    if (parent_) {
        parent_->layoutFlags = LAYOUT_SELF;
        // What showed through this widget belongs to the nearest ancestor
        // that draws a background.
        for (Fl_Widget* p = parent_; p; p = p->parent_) {
            if (p->box() || !p->parent_) {
                p->redraw();
                break;
            }
        }
    }
    handle(FL_HIDE);
    fl_throw_focus(this);
}

Fl_Group* Fl_Widget::as_group()
{
    return nullptr;
}

Fl_Window* Fl_Widget::as_window()
{
    return nullptr;
}

Fl_Gl_Window* Fl_Widget::as_gl_window()
{
    return nullptr;
}

int Fl_Widget::damage_resize(int X, int Y, int W, int H)
{
    if (x_ == X && y_ == Y && w_ == W && h_ == H)
        return 0;
    resize(X, Y, W, H);
    redraw();
    return 1;
}

void Fl_Widget::label(const char* text)
{
    if (flags_ & COPIED_LABEL) {
        if (label_.value == text)
            return;
        free(const_cast<char*>(label_.value));
        flags_ &= ~COPIED_LABEL;
    }
    label_.value = text;
    redraw_label();
}

void Fl_Widget::copy_label(const char* text)
{
    if ((flags_ & COPIED_LABEL) && label_.value == text)
        return;
    if (!text) {
        label(nullptr);
        return;
    }
    char* copy = strdup(text);
    if (flags_ & COPIED_LABEL)
        free(const_cast<char*>(label_.value));
    label_.value = copy;
    flags_ |= COPIED_LABEL;
    redraw_label();
}

void Fl_Widget::tooltip(const char* text)
{
    if ((flags_ & COPIED_TOOLTIP) && tooltip_ != text) {
        free(const_cast<char*>(tooltip_));
        flags_ &= ~COPIED_TOOLTIP;
    }
    tooltip_ = text;
}

void Fl_Widget::copy_tooltip(const char* text)
{
    // Copied before the old copy goes: text may be that copy.
    char* copy = text ? strdup(text) : nullptr;
    if (flags_ & COPIED_TOOLTIP)
        free(const_cast<char*>(tooltip_));
    tooltip_ = copy;
    if (copy)
        flags_ |= COPIED_TOOLTIP;
    else
        flags_ &= ~COPIED_TOOLTIP;
}

void Fl_Widget::do_callback(Fl_Widget* o, void* arg)
{
    if (!callback_)
        return;
    Fl_Widget_Tracker wp(this);
    callback_(o, arg);
    if (wp.deleted())
        return;
    if (callback_ != default_callback)
        clear_changed();
}

void Fl_Widget::default_callback(Fl_Widget* w, void*)
{
    queue[queueHead] = w;
    queueHead = (queueHead + 1) % QUEUE_SIZE;
    if (queueCount == QUEUE_SIZE)
        queueTail = (queueTail + 1) % QUEUE_SIZE;
    else
        ++queueCount;
}

int Fl_Widget::visible_r() const
{
    for (const Fl_Widget* o = this; o; o = o->parent_) {
        if (!o->visible())
            return 0;
    }
    return 1;
}

int Fl_Widget::active_r() const
{
    for (const Fl_Widget* o = this; o; o = o->parent_) {
        if (!o->active())
            return 0;
    }
    return 1;
}

int Fl_Widget::takesevents_r() const
{
    for (const Fl_Widget* o = this; o; o = o->parent_) {
        if (!o->takesevents())
            return 0;
    }
    return 1;
}

bool Fl_Widget::canTakesKeyEvents() const
{
    if (output())
        return false;
    for (const Fl_Widget* o = this; o; o = o->parent_) {
        if (o->flags_ & (INACTIVE | INVISIBLE))
            return false;
    }
    return true;
}

void Fl_Widget::activate()
{
    if (active())
        return;
    flags_ &= ~INACTIVE;
    if (!active_r())
        return;
    redraw();
    redraw_label();
    handle(FL_ACTIVATE);
    if (contains(Fl::focus()))
        Fl::focus()->take_focus();
}

void Fl_Widget::deactivate()
{
    if (!active_r()) {
        flags_ |= INACTIVE;
        return;
    }
    flags_ |= INACTIVE;
    redraw();
    redraw_label();
    handle(FL_DEACTIVATE);
    fl_throw_focus(this);
}

int Fl_Widget::take_focus()
{
    if (!tab_stop() && Fl::e_keysym == FL_Tab)
        return 0;
    if (!takesevents() || !visible_focus())
        return 0;
    if (!handle(FL_FOCUS))
        return 0;
    // The handler may have moved the focus into a child itself.
    if (!contains(Fl::focus()))
        Fl::focus(this);
    return 1;
}

int Fl_Widget::contains(const Fl_Widget* w) const
{
    for (; w; w = w->parent_) {
        if (w == this)
            return 1;
    }
    return 0;
}

Fl_Window* Fl_Widget::window() const
{
    for (Fl_Widget* o = parent_; o; o = o->parent_) {
        if (o->type() >= FL_WINDOW)
            return static_cast<Fl_Window*>(o);
    }
    return nullptr;
}

Fl_Window* Fl_Widget::top_window() const
{
    const Fl_Widget* w = this;
    while (w->parent_)
        w = w->parent_;
    return const_cast<Fl_Widget*>(w)->as_window();
}

Fl_Window* Fl_Widget::top_window_offset(int& xoff, int& yoff) const
{
    xoff = 0;
    yoff = 0;
    const Fl_Widget* w = this;
    while (w->window()) {
        xoff += w->x();
        yoff += w->y();
        w = w->window();
    }
    return const_cast<Fl_Widget*>(w)->as_window();
}

void Fl_Widget::draw_focus(Fl_Boxtype B, int X, int Y, int W, int H) const
{
    if (!Fl::option(Fl::OPTION_VISIBLE_FOCUS))
        return;
    switch (B) {
    case FL_DOWN_BOX:
    case FL_DOWN_FRAME:
    case FL_THIN_DOWN_BOX:
    case FL_THIN_DOWN_FRAME:
        X++;
        Y++;
        break;
    default:
        break;
    }
    fl_graphics_driver->color(fl_contrast(FL_BLACK, color()));
    X += Fl::box_dx(B);
    Y += Fl::box_dy(B);
    W -= Fl::box_dw(B) + 2;
    H -= Fl::box_dh(B) + 2;
    // Every other point, counted once around the rectangle, so that the
    // dots keep their rhythm across the corners.
    int count = 0;
    auto dot = [&count](int px, int py) {
        if (++count & 1)
            fl_point(px, py);
    };
    for (int i = X; i < X + W; ++i)
        dot(i, Y);
    for (int i = Y; i < Y + H; ++i)
        dot(X + W, i);
    for (int i = X + W; i > X; --i)
        dot(i, Y + H);
    for (int i = Y + H; i > Y; --i)
        dot(X, i);
}

void Fl_Widget::draw_dragging(int dx, int dy, uchar alpha)
{
    const int savedX = x_;
    const int savedY = y_;
    const int savedAlpha = fl_global_alpha;
    struct Restore {
        Fl_Widget* w;
        int x, y, alpha;
        ~Restore()
        {
            w->x_ = x;
            w->y_ = y;
            fl_global_alpha = alpha;
        }
    } restore{this, savedX, savedY, savedAlpha};
    fl_global_alpha = alpha;
    x_ = savedX + dx;
    y_ = savedY + dy;
    damage_ |= FL_DAMAGE_ALL;
    draw();
}

void Fl_Widget::add_saved_focus_list(Fl_Group* owner, Fl_Widget* widget)
{
    ADT_ASSERT_TEXT(owner, "owner");
    if (!owner)
        return;
    if (!widget) {
        dispose_saved_focus(owner, true);
        return;
    }
    for (SavedFocus& pair : savedFocusList) {
        if (pair.owner == owner) {
            pair.widget = widget;
            return;
        }
    }
    savedFocusList.push_back(SavedFocus{owner, widget});
}

void Fl_Widget::dispose_saved_focus(Fl_Widget* w, bool asOwner)
{
    if (!w)
        return;
    if (asOwner) {
        for (size_t i = 0; i < savedFocusList.size();) {
            if (savedFocusList[i].owner == w)
                savedFocusList.erase(savedFocusList.begin() + long(i));
            else
                ++i;
        }
        if (Fl_Group* g = w->as_group())
            g->clearSavedFocus();
        return;
    }
    for (size_t i = 0; i < savedFocusList.size();) {
        const SavedFocus pair = savedFocusList[i];
        if (pair.widget == w) {
            pair.owner->clearSavedFocus();
            savedFocusList.erase(savedFocusList.begin() + long(i));
        } else if (pair.owner == w) {
            savedFocusList.erase(savedFocusList.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void Fl_Widget::reset_widget_globals()
{
    savedFocusList.clear();
    queueHead = 0;
    queueTail = 0;
    queueCount = 0;
}
