// Arbitrary bytes as a session of typing into a text field: the first byte
// picks the kind (plain, float, integer, multi-line, wrapped, secret, a
// masked date), the second the character limit; then each step types a
// short valid UTF-8 text, presses a key of the key table with modifiers,
// moves the cursor and mark, pastes, undoes or replaces a range. After every
// step the text must be valid UTF-8, hold at most the limit of characters,
// keep its terminator, and have the cursor and mark on character starts.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "thinclient/core/date_time_format.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/widgets/gui_input.h"

namespace {

// Fixed advances: the session measures the editing, not the fonts.
class FixedDriver : public Fl_Graphics_Driver {
public:
    double width(const char*, int n) override { return n * 6.0; }
    int height() override { return 16; }
    int descent() override { return 4; }
    void draw(const char*, int, int, int) override {}
};

FixedDriver driver;

// Pieces typed or pasted: ASCII, Cyrillic, a three-byte sign, controls.
const char* const pieces[] = {"a", "Z", "0", "7", ".", ",", "-", "+", "x", "F", " ", "\n", "\t",
                              "\xD0\xB0", "\xD0\x81", "\xD1\x8E", "\xE2\x84\x96", "ab c", "12.5", "\xD0\x9C\xD1\x83"};
const int keys[] = {FL_BackSpace, FL_Delete, FL_Left, FL_Right, FL_Up,     FL_Down,   FL_Home, FL_End,
                    FL_Page_Up,   FL_Page_Down, FL_Insert, FL_Enter, FL_Tab, 'a', 'c', 'v', 'x', 'z'};
const int states[] = {0, FL_SHIFT, FL_CTRL, FL_CTRL | FL_SHIFT, FL_ALT, FL_META};

bool validUtf8(const char* p, int n)
{
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    for (int i = 0; i < n;) {
        const unsigned c = s[i];
        const int length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > n)
            return false;
        for (int k = 1; k < length; ++k)
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

bool onBoundary(const gui::Input& in, int p)
{
    return p >= 0 && p <= in.size() && (p == in.size() || (in.value()[p] & 0xC0) != 0x80);
}

void check(const gui::Input& in)
{
    if (!validUtf8(in.value(), in.size()) || in.value()[in.size()] != 0)
        std::abort();
    if (gui::getPositionUtf8(in.value(), in.size()) > in.maxChars)
        std::abort();
    if (!onBoundary(in, in.position()) || !onBoundary(in, in.mark()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fl_graphics_driver = &driver;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    gui::Input in;
    in.resize(0, 0, 120, 60);
    static const unsigned char kinds[] = {0, 1, 2, 4, 4 | 16, 5, 0};
    const int kind = data[0] % 7;
    in.type(kinds[kind]);
    in.tabNavigation = data[0] & 0x80 ? 0 : 1;
    in.maxChars = data[1] % 40 + 1;
    if (kind == 6) {
        in.format = adt::SharedPtr<core::BaseFormat>(new core::DateTimeFormat(401));
        // The mask is written whole: a limit below its length cannot hold.
        in.maxChars = std::max(in.maxChars, in.format->getMask().Length());
    }
    static char text[32];
    for (size_t i = 2; i + 1 < size; i += 2) {
        const uint8_t op = data[i];
        const uint8_t arg = data[i + 1];
        switch (op % 6) {
        case 0:
            strcpy(text, pieces[arg % (sizeof pieces / sizeof *pieces)]);
            Fl::e_keysym = 0;
            Fl::e_state = 0;
            Fl::e_text = text;
            Fl::e_length = int(strlen(text));
            in.handle(FL_KEYBOARD);
            break;
        case 1:
            Fl::e_keysym = keys[arg % (sizeof keys / sizeof *keys)];
            Fl::e_state = states[(arg / 32) % (sizeof states / sizeof *states)];
            text[0] = 0;
            Fl::e_text = text;
            Fl::e_length = 0;
            in.handle(FL_KEYBOARD);
            break;
        case 2:
            in.position(arg % 64 - 8, (arg / 4) % 64 - 8);
            break;
        case 3: {
            const char* piece = pieces[arg % (sizeof pieces / sizeof *pieces)];
            in.pasteText(piece, strlen(piece));
            break;
        }
        case 4:
            in.undo();
            break;
        default: {
            const char* piece = pieces[arg % (sizeof pieces / sizeof *pieces)];
            in.replace(arg % 16 - 2, (arg / 16) - 2, piece, 0);
            break;
        }
        }
        check(in);
    }
    text[0] = 0;
    Fl::e_text = text;
    Fl::e_length = 0;
    Fl::e_keysym = 0;
    Fl::e_state = 0;
    gui::Input::resetSharedStateForTests();
    return 0;
}
