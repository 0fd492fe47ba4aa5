// Small services around the widget mix-in: timeouts delivered to a widget as
// an event, the modifier keys of the current event, a widget pointer that
// outlives its widget safely, a scope that moves a widget for a moment,
// shortening of display texts, and the file bridge edit controls would use
// inside a browser host. GUI thread only.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Widget.H"

namespace adt {
class LongString;
class MemoryBuffer;
}

namespace gui {

// The event gui::add_timeout delivers to a widget's handle().
constexpr int widgetTimeoutEvent = 100;
// The delay with which tab buttons and tab sets look at their layout again.
constexpr double min_time_out = 0.001;

void add_timeout(Fl_Widget* widget, double seconds);
void repeat_timeout(Fl_Widget* widget, double seconds);
// Only the timeouts armed by the two functions above; other timeouts of
// the widget stay. A widget that used them calls this in its destructor.
void remove_timeout(Fl_Widget* widget);

bool is_shift_key();
bool is_ctrl_key();
bool is_alt_key();
bool is_numlock_key();
bool is_meta_key();
// Alt, Shift and Ctrl are each down exactly when asked; Meta and the lock
// keys do not count.
bool is_modifier_key(bool alt, bool shift, bool ctrl);
// Every required bit is down and no excluded bit that is not also required.
bool mod_key_state(unsigned required, unsigned excluded);
// The event's key is a modifier itself (Shift Lock is not one).
bool is_state_key_event();

// Reads null once its widget is destroyed. Registered with the toolkit by
// its address, so a copy registers itself anew.
class SafeWidgetPtr {
public:
    SafeWidgetPtr();
    SafeWidgetPtr(const SafeWidgetPtr& other);
    SafeWidgetPtr& operator=(const SafeWidgetPtr& other);
    ~SafeWidgetPtr();

    SafeWidgetPtr& operator=(Fl_Widget* widget);
    Fl_Widget* value() const { return _widget; }

private:
    Fl_Widget* _widget = nullptr;
};

// Keeps the first count + 1 characters (UTF-8) of a longer text and appends
// "..."; a text of at most count + 1 characters stays as it is.
void truncateString(adt::LongString& text, int count);
// The text cut to width pixels in the current drawing font, ending in "..."
// when it was cut after more than three characters.
void truncateStringByWidth(adt::LongString& source, adt::LongString& result, int width);

class EditMigrationOwner {
public:
    virtual ~EditMigrationOwner() = default;
    virtual void changeBufSize(unsigned size) = 0;
    virtual void importFromFileCb(unsigned size, char* data) = 0;
};

// Files would be exchanged with a browser host, which the desktop client
// does not have: both operations throw.
class EditMigration {
public:
    explicit EditMigration(EditMigrationOwner* owner) : _owner(owner) {}

    void exportToFile(adt::LongString& name, adt::LongString& content);
    void importFromFile(adt::MemoryBuffer& data);

private:
    EditMigrationOwner* _owner;
};

} // namespace gui

// The host side of the edit migration: forward to the owner.
extern "C" void forms_edit_change_buf_size(gui::EditMigrationOwner* owner, unsigned size);
extern "C" void forms_edit_import_from_file_cb(gui::EditMigrationOwner* owner, unsigned size, char* data);

// Moves or resizes a widget for a moment without marking its parent for
// layout; the old bounds come back when the scope ends.
class Fl_TempBounds {
public:
    explicit Fl_TempBounds(Fl_Widget& widget);
    ~Fl_TempBounds();
    Fl_TempBounds(const Fl_TempBounds&) = delete;
    Fl_TempBounds& operator=(const Fl_TempBounds&) = delete;

    void resize(int x, int y, int w, int h);

private:
    Fl_Widget& _widget;
    int _x;
    int _y;
    int _w;
    int _h;
};
