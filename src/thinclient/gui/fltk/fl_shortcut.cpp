// Shortcut codes: their display text, their match against the current key
// event and the old XForms notation. Key names come from a table of our own,
// not from the window system.
#include <cstdlib>
#include <cstring>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/fl_utf8.h"

const char* fl_local_ctrl = "Ctrl";
const char* fl_local_alt = "Alt";
const char* fl_local_shift = "Shift";
const char* fl_local_meta = "Meta";

namespace {

struct KeyName {
    unsigned key;
    const char* name;
};

// Sorted by key code: looked up by bisection.
const KeyName keyNames[] = {
    {' ', "Space"},
    {FL_BackSpace, "Backspace"},
    {FL_Tab, "Tab"},
    {0xff0b, "Clear"},
    {FL_Enter, "Enter"},
    {FL_Pause, "Pause"},
    {FL_Scroll_Lock, "Scroll_Lock"},
    {FL_Escape, "Escape"},
    {FL_Home, "Home"},
    {FL_Left, "Left"},
    {FL_Up, "Up"},
    {FL_Right, "Right"},
    {FL_Down, "Down"},
    {FL_Page_Up, "PageUp"},
    {FL_Page_Down, "PageDown"},
    {FL_End, "End"},
    {FL_Print, "Print"},
    {FL_Insert, "Insert"},
    {FL_Menu, "Menu"},
    {FL_Num_Lock, "Num_Lock"},
    {FL_KP_Enter, "KP_Enter"},
    {FL_Shift_L, "Shift_L"},
    {FL_Shift_R, "Shift_R"},
    {FL_Control_L, "Control_L"},
    {FL_Control_R, "Control_R"},
    {FL_Caps_Lock, "Caps_Lock"},
    {FL_Meta_L, "Meta_L"},
    {FL_Meta_R, "Meta_R"},
    {FL_Alt_L, "Alt_L"},
    {FL_Alt_R, "Alt_R"},
    {FL_Delete, "Delete"},
};

constexpr size_t LABEL_SIZE = 80;
// The modifier names stop here, leaving room for the key name.
constexpr size_t MODIFIERS_LIMIT = 60;
// Function keys FL_F + 0 to FL_F + 35 are named by number.
constexpr unsigned LAST_FUNCTION_KEY = 35;
constexpr unsigned KEYPAD_FIRST = 0xff80;
constexpr unsigned KEYPAD_LAST = 0xffbd;

const char* findKeyName(unsigned key)
{
    size_t a = 0;
    size_t b = sizeof(keyNames) / sizeof(keyNames[0]);
    while (a < b) {
        const size_t c = (a + b) / 2;
        if (keyNames[c].key == key)
            return keyNames[c].name;
        if (keyNames[c].key < key)
            a = c + 1;
        else
            b = c;
    }
    return nullptr;
}

// Appends a modifier name and its '+' at p; answers the new end.
char* addModifier(char* p, char* limit, const char* name)
{
    const size_t length = strlen(name);
    if (p + length > limit) {
        if (p + 4 > limit)
            return p;
        memcpy(p, "...", 3);
        p += 3;
    } else {
        memcpy(p, name, length);
        p += length;
    }
    if (p[-1] == '\\')
        p[-1] = '+';
    else if (p[-1] != '+')
        *p++ = '+';
    return p;
}

unsigned firstEventCharacter()
{
    if (Fl::e_length <= 0 || !Fl::e_text)
        return 0;
    return fl_utf8decode(Fl::e_text, Fl::e_text + Fl::e_length, nullptr);
}

} // namespace

const char* fl_shortcut_label(unsigned shortcut)
{
    return fl_shortcut_label(shortcut, nullptr);
}

const char* fl_shortcut_label(unsigned shortcut, const char** eom)
{
    static char buffer[LABEL_SIZE];
    char* p = buffer;
    char* const limit = buffer + MODIFIERS_LIMIT;
    if (eom)
        *eom = p;
    if (!shortcut) {
        *p = 0;
        return buffer;
    }
    if (shortcut & FL_CTRL)
        p = addModifier(p, limit, fl_local_ctrl);
    if (shortcut & FL_ALT)
        p = addModifier(p, limit, fl_local_alt);
    if (shortcut & FL_SHIFT)
        p = addModifier(p, limit, fl_local_shift);
    if (shortcut & FL_META)
        p = addModifier(p, limit, fl_local_meta);
    if (eom)
        *eom = p;

    const unsigned key = shortcut & FL_KEY_MASK;
    if (key >= unsigned(FL_F) && key <= unsigned(FL_F) + LAST_FUNCTION_KEY) {
        const unsigned n = key - unsigned(FL_F);
        *p++ = 'F';
        if (n >= 10)
            *p++ = char('0' + n / 10);
        *p++ = char('0' + n % 10);
        *p = 0;
        return buffer;
    }
    if (const char* name = findKeyName(key)) {
        if (p > buffer) {
            strcpy(p, name);
            return buffer;
        }
        if (eom)
            *eom = name;
        return name;
    }
    if (key >= KEYPAD_FIRST && key <= KEYPAD_LAST) {
        memcpy(p, "KP_", 3);
        p += 3;
        *p++ = char(key & 0x7f);
        *p = 0;
        return buffer;
    }
    p += fl_utf8encode(unsigned(fl_toupper(key)), p);
    *p = 0;
    return buffer;
}

unsigned fl_old_shortcut(const char* s)
{
    if (!s || !*s)
        return 0;
    if (s[1] == 0 && (s[0] == '@' || s[0] == '!'))
        return unsigned(static_cast<unsigned char>(s[0]));
    unsigned n = 0;
    if (*s == '#') {
        n |= FL_ALT;
        ++s;
    }
    if (*s == '+') {
        n |= FL_SHIFT;
        ++s;
    }
    if (*s == '^') {
        n |= FL_CTRL;
        ++s;
    }
    if (*s == '!') {
        n |= FL_META;
        ++s;
    }
    // The command key, which is Ctrl here.
    if (*s == '@') {
        n |= FL_CTRL;
        ++s;
    }
    // Longer texts are key codes, such as 0xff08.
    if (*s && s[1])
        return n | unsigned(strtol(s, nullptr, 0));
    return n | static_cast<unsigned char>(*s);
}

int Fl::test_shortcut(unsigned shortcut)
{
    if (!shortcut)
        return 0;
    const unsigned key = shortcut & FL_KEY_MASK;
    // An upper-case letter is typed with Shift.
    if (unsigned(fl_tolower(key)) != key)
        shortcut |= FL_SHIFT;
    const unsigned state = unsigned(e_state);
    const unsigned modifiers = shortcut & 0x7fff0000u;
    if ((shortcut & state) != modifiers)
        return 0;
    const unsigned mismatch = (shortcut ^ state) & 0x7fff0000u;
    if (mismatch & unsigned(FL_META | FL_ALT | FL_CTRL))
        return 0;
    if (!(mismatch & unsigned(FL_SHIFT)) && key == unsigned(e_keysym))
        return 1;
    const unsigned first = firstEventCharacter();
    if (!(state & unsigned(FL_CAPS_LOCK)) && key == first)
        return 1;
    // Ctrl+'_' arrives as the control character 0x1f.
    if ((state & unsigned(FL_CTRL)) && key >= 0x3f && key <= 0x5f && first == (key ^ 0x40))
        return 1;
    return 0;
}

unsigned int Fl_Widget::label_shortcut(const char* t)
{
    if (!t)
        return 0;
    for (; *t; ++t) {
        if (*t != '&')
            continue;
        if (!t[1])
            return 0;
        const unsigned c = fl_utf8decode(t + 1, t + 1 + strlen(t + 1), nullptr);
        if (c == 0)
            return 0;
        if (c != '&')
            return c;
        ++t;
    }
    return 0;
}

int Fl_Widget::test_shortcut(const char* t, bool requireAlt)
{
    if (!t)
        return 0;
    const unsigned c = firstEventCharacter();
    if (!c)
        return 0;
    if (requireAlt && !Fl::event_state(FL_ALT))
        return 0;
    return c == label_shortcut(t) ? 1 : 0;
}

int Fl_Widget::test_shortcut()
{
    if (!(flags() & SHORTCUT_LABEL))
        return 0;
    return test_shortcut(label());
}
