#include "thinclient/gui/widgets/gui_widget_utils.h"

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/fl_utf8.h"

namespace gui {

namespace {

void deliverTimeout(void* data)
{
    static_cast<Fl_Widget*>(data)->handle(widgetTimeoutEvent);
}

constexpr unsigned shiftBit = 0x10000;
constexpr unsigned ctrlBit = 0x40000;
constexpr unsigned altBit = 0x80000;
constexpr unsigned numLockBit = 0x100000;
constexpr unsigned metaBit = 0x400000;

bool stateHas(unsigned bit)
{
    return (unsigned(Fl::e_state) & bit) != 0;
}

// Byte length of the UTF-8 character at p; an invalid byte counts as one.
int charLength(const char* p, const char* end)
{
    int len = 1;
    fl_utf8decode(p, end, &len);
    return len < 1 ? 1 : len;
}

} // namespace

void add_timeout(Fl_Widget* widget, double seconds)
{
    Fl::add_timeout(seconds, deliverTimeout, widget);
}

void repeat_timeout(Fl_Widget* widget, double seconds)
{
    Fl::repeat_timeout(seconds, deliverTimeout, widget);
}

void remove_timeout(Fl_Widget* widget)
{
    Fl::remove_timeout(deliverTimeout, widget);
}

bool is_shift_key()
{
    return stateHas(shiftBit);
}

bool is_ctrl_key()
{
    return stateHas(ctrlBit);
}

bool is_alt_key()
{
    return stateHas(altBit);
}

bool is_numlock_key()
{
    return stateHas(numLockBit);
}

bool is_meta_key()
{
    return stateHas(metaBit);
}

bool is_modifier_key(bool alt, bool shift, bool ctrl)
{
    return is_alt_key() == alt && is_shift_key() == shift && is_ctrl_key() == ctrl;
}

bool mod_key_state(unsigned required, unsigned excluded)
{
    const unsigned state = unsigned(Fl::e_state);
    return (state & required) == required && (state & (excluded & ~required)) == 0;
}

bool is_state_key_event()
{
    const int key = Fl::e_keysym;
    return (key >= 0xffe1 && key <= 0xffe5) || (key >= 0xffe7 && key <= 0xffea);
}

SafeWidgetPtr::SafeWidgetPtr()
{
    Fl::watch_widget_pointer(_widget);
}

SafeWidgetPtr::SafeWidgetPtr(const SafeWidgetPtr& other) : _widget(other._widget)
{
    Fl::watch_widget_pointer(_widget);
}

SafeWidgetPtr& SafeWidgetPtr::operator=(const SafeWidgetPtr& other)
{
    _widget = other._widget;
    return *this;
}

SafeWidgetPtr::~SafeWidgetPtr()
{
    Fl::release_widget_pointer(_widget);
}

SafeWidgetPtr& SafeWidgetPtr::operator=(Fl_Widget* widget)
{
    _widget = widget;
    return *this;
}

void truncateString(adt::LongString& text, int count)
{
    const char* s = text.c_str();
    const char* end = s + text.Length();
    int bytes = 0;
    int chars = 0;
    while (s + bytes < end && chars < count + 1) {
        bytes += charLength(s + bytes, end);
        ++chars;
    }
    if (bytes < text.Length()) {
        text.SetLength(bytes);
        text.Add("...");
    }
}

void truncateStringByWidth(adt::LongString& source, adt::LongString& result, int width)
{
    if (source.Length() == 0 || width < 0) {
        result.Clear();
        return;
    }
    const char* s = source.c_str();
    const char* end = s + source.Length();
    int bytes = 0;
    int fitBytes = 0;
    int fitted = 0;
    bool overflow = false;
    while (s + bytes < end) {
        bytes += charLength(s + bytes, end);
        if (int(fl_width(s, bytes)) > width) {
            overflow = true;
            break;
        }
        fitBytes = bytes;
        ++fitted;
    }
    result.Assign(s, fitBytes);
    if (overflow && fitted > 3)
        truncateString(result, fitted - 3);
}

void EditMigration::exportToFile(adt::LongString&, adt::LongString&)
{
    throw adt::Exception("EditMigration::exportToFile was runned outside the emscription.");
}

void EditMigration::importFromFile(adt::MemoryBuffer&)
{
    throw adt::Exception("EditMigration::importFromFile was runned outside the emscription.");
}

} // namespace gui

extern "C" void forms_edit_change_buf_size(gui::EditMigrationOwner* owner, unsigned size)
{
    owner->changeBufSize(size);
}

extern "C" void forms_edit_import_from_file_cb(gui::EditMigrationOwner* owner, unsigned size, char* data)
{
    owner->importFromFileCb(size, data);
}

namespace {

// Resizes with the parent link cut, so that only the widget itself is
// marked, and lays out what the resize marked.
void resizeDetached(Fl_Widget& widget, int x, int y, int w, int h)
{
    Fl_Group* parent = widget.parent();
    widget.parent(nullptr);
    try {
        widget.resize(x, y, w, h);
        if (widget.layoutFlags)
            widget.layout();
    } catch (...) {
        widget.parent(parent);
        throw;
    }
    widget.parent(parent);
}

} // namespace

Fl_TempBounds::Fl_TempBounds(Fl_Widget& widget)
    : _widget(widget), _x(widget.x()), _y(widget.y()), _w(widget.w()), _h(widget.h())
{
}

Fl_TempBounds::~Fl_TempBounds()
{
    try {
        resizeDetached(_widget, _x, _y, _w, _h);
    } catch (const adt::Exception& e) {
        // A destructor cannot pass the failure on; the widget keeps the
        // temporary bounds.
        adt::WriteLog(adt::LogError, e.what());
    }
}

void Fl_TempBounds::resize(int x, int y, int w, int h)
{
    resizeDetached(_widget, x, y, w, h);
}
