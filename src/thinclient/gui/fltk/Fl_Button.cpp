#include "thinclient/gui/fltk/FL/Fl_Button.H"

#include <algorithm>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

Fl_Widget_Tracker* Fl_Button::key_release_tracker = nullptr;

namespace {

// How long a keyboard activation shows the button pressed.
constexpr double KeyPressShowTime = 0.15;

} // namespace

Fl_Button::Fl_Button(int x, int y, int w, int h, const char* label) : Fl_Widget(x, y, w, h, label)
{
    box(FL_UP_BOX);
    type(FL_NORMAL_BUTTON);
    set_flag(SHORTCUT_LABEL);
}

int Fl_Button::value(int v)
{
    v = v ? 1 : 0;
    clear_changed();
    oldval = char(v);
    if (value_ == v)
        return 0;
    value_ = char(v);
    if (box())
        redraw();
    else
        redraw_label();
    return 1;
}

void Fl_Button::setonly()
{
    value(1);
    Fl_Group* g = parent();
    if (!g)
        return;
    for (int i = 0; i < g->children(); ++i) {
        Fl_Widget* o = g->child(i);
        if (o == this || o->type() != FL_RADIO_BUTTON)
            continue;
        // Other widgets may use the radio type number too: only buttons
        // hold a button value.
        if (Fl_Button* b = dynamic_cast<Fl_Button*>(o))
            b->value(0);
    }
}

void Fl_Button::simulate_key_action()
{
    if (key_release_tracker) {
        Fl::remove_timeout(key_release_timeout, key_release_tracker);
        key_release_timeout(key_release_tracker);
    }
    value(1);
    redraw();
    key_release_tracker = new Fl_Widget_Tracker(this);
    Fl::add_timeout(KeyPressShowTime, key_release_timeout, key_release_tracker);
}

void Fl_Button::key_release_timeout(void* d)
{
    Fl_Widget_Tracker* wt = static_cast<Fl_Widget_Tracker*>(d);
    if (!wt)
        return;
    if (wt == key_release_tracker)
        key_release_tracker = nullptr;
    if (Fl_Button* b = static_cast<Fl_Button*>(wt->widget())) {
        b->value(0);
        b->redraw();
    }
    delete wt;
}

void Fl_Button::draw()
{
    if (type() == FL_HIDDEN_BUTTON)
        return;
    const Fl_Color col = value_ ? selection_color() : color();
    const Fl_Boxtype bt = value_ ? (down_box() ? down_box() : fl_down(box())) : box();
    draw_box(bt, col);
    draw_backdrop();
    if (labeltype() == FL_NORMAL_LABEL && value_) {
        const Fl_Color c = labelcolor();
        labelcolor(fl_contrast(c, col));
        draw_label();
        labelcolor(c);
    } else {
        draw_label();
    }
    if (Fl::focus() == this)
        draw_focus();
}

int Fl_Button::handle(int event)
{
    switch (event) {
    case FL_ENTER:
    case FL_LEAVE:
        return 1;
    case FL_PUSH:
        if (Fl::option(Fl::OPTION_VISIBLE_FOCUS) && handle(FL_FOCUS))
            Fl::focus(this);
        [[fallthrough]];
    case FL_DRAG: {
        int newval;
        if (Fl::event_inside(this)) {
            newval = type() == FL_RADIO_BUTTON ? 1 : !oldval;
        } else {
            clear_changed();
            newval = oldval;
        }
        if (newval != value_) {
            value_ = char(newval);
            set_changed();
            redraw();
            if (when() & FL_WHEN_CHANGED)
                do_callback();
        }
        return 1;
    }
    case FL_RELEASE:
        if (value_ == oldval) {
            if (when() & FL_WHEN_NOT_CHANGED)
                do_callback();
            return 1;
        }
        set_changed();
        if (type() == FL_RADIO_BUTTON) {
            setonly();
        } else if (type() == FL_TOGGLE_BUTTON) {
            oldval = value_;
        } else {
            value(oldval);
            set_changed();
            if (when() & FL_WHEN_CHANGED) {
                Fl_Widget_Tracker wp(this);
                do_callback();
                if (wp.deleted())
                    return 1;
            }
        }
        if (when() & FL_WHEN_RELEASE)
            do_callback();
        return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
        if (!Fl::option(Fl::OPTION_VISIBLE_FOCUS))
            return 0;
        if (box()) {
            redraw();
        } else if (Fl_Window* win = window()) {
            // Without a box only the window repaints the background under
            // the focus frame.
            win->damage(FL_DAMAGE_ALL, std::max(x() - 1, 0), std::max(y() - 1, 0), w() + 2, h() + 2);
        }
        return 1;
    case FL_KEYBOARD:
        if (Fl::focus() == this && Fl::event_key() == ' ' &&
            !(Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META))) {
            // The space bar comes twice: as the key, then as its typed text
            // with the same key code. The key activates; the text is only
            // taken, else one press would toggle the button back.
            if (Fl::event_length() > 0)
                return 1;
            set_changed();
            return keyboardActivation();
        }
        return 0;
    case FL_SHORTCUT:
        if (!(shortcut() ? Fl::test_shortcut(unsigned(shortcut())) : test_shortcut()))
            return 0;
        if (Fl::option(Fl::OPTION_VISIBLE_FOCUS) && handle(FL_FOCUS))
            Fl::focus(this);
        return keyboardActivation();
    default:
        return 0;
    }
}

int Fl_Button::keyboardActivation()
{
    Fl_Widget_Tracker wp(this);
    if (type() == FL_RADIO_BUTTON) {
        // A radio button already on is not flashed: only the release
        // callback below tells that it was chosen again.
        if (!value_) {
            setonly();
            if (when() & FL_WHEN_CHANGED)
                do_callback();
        }
    } else if (type() == FL_TOGGLE_BUTTON) {
        value(!value_);
        if (when() & FL_WHEN_CHANGED)
            do_callback();
    } else {
        simulate_key_action();
    }
    if (wp.deleted())
        return 1;
    if (when() & FL_WHEN_RELEASE)
        do_callback();
    return 1;
}
