// The push button and the base of the toggle, radio, light, check and round
// buttons: a value of 0 or 1 changed by the mouse, the space bar and the
// button's shortcut.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Widget.H"

class Fl_Widget_Tracker;

// Types at and above this are reserved by the toolkit.
#define FL_RESERVED_TYPE 100

// Values of type().
#define FL_NORMAL_BUTTON 0
#define FL_TOGGLE_BUTTON 1
#define FL_RADIO_BUTTON (FL_RESERVED_TYPE + 2)
#define FL_HIDDEN_BUTTON 3

class Fl_Button : public Fl_Widget {
public:
    Fl_Button(int x, int y, int w, int h, const char* label = nullptr);

    void draw() override;
    int handle(int event) override;

    // Stores v as 0 or 1 and forgets the changed flag; 1 when the value
    // changed.
    int value(int v);
    char value() const { return value_; }
    int set() { return value(1); }
    int clear() { return value(0); }
    // Turns this button on and the radio buttons among its siblings off.
    void setonly();

    int shortcut() const { return shortcut_; }
    void shortcut(int s) { shortcut_ = s; }
    Fl_Boxtype down_box() const { return Fl_Boxtype(down_box_); }
    void down_box(Fl_Boxtype b) { down_box_ = uchar(b); }

    // The button shown pressed by a keyboard activation, or null.
    static Fl_Widget_Tracker* key_release_tracker;

protected:
    // Shows the button pressed for a moment, as if the key had pushed it.
    void simulate_key_action();
    static void key_release_timeout(void* tracker);

private:
    // The space bar or the shortcut: toggles, chooses or flashes the button
    // and runs its callbacks; 1.
    int keyboardActivation();

    int shortcut_ = 0;
    char value_ = 0;
    char oldval = 0;
    uchar down_box_ = FL_NO_BOX;
};
