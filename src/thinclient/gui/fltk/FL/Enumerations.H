// Constants and small types shared by the whole toolkit.
#pragma once

typedef unsigned char uchar;

// A font index and a font size.
typedef int Fl_Font;
typedef int Fl_Fontsize;

// The normal font size: font 0's and every label's; 14 unless the font
// configuration's "default" section sets another.
extern Fl_Fontsize FL_NORMAL_SIZE;

// A colour: below 256 an index into the colour map, otherwise 0xRRGGBB00
// (the low byte is ignored). Black cannot be written in RGB form, since 0 is
// index 0; the colour functions give index 56 (FL_BLACK) for it.
typedef unsigned int Fl_Color;
typedef int Fl_Font;
typedef int Fl_Fontsize;

// The fixed entries of the colour map: foreground, text field background,
// inactive text and selection.
const Fl_Color FL_FOREGROUND_COLOR = 0;
const Fl_Color FL_BACKGROUND2_COLOR = 7;
const Fl_Color FL_INACTIVE_COLOR = 8;
const Fl_Color FL_SELECTION_COLOR = 15;

// The grey ramp, indices 32 (darkest) to 55; 49 is the background grey.
const Fl_Color FL_GRAY0 = 32;
const Fl_Color FL_DARK3 = 39;
const Fl_Color FL_DARK2 = 45;
const Fl_Color FL_DARK1 = 47;
const Fl_Color FL_BACKGROUND_COLOR = 49;
const Fl_Color FL_LIGHT1 = 50;
const Fl_Color FL_LIGHT2 = 52;
const Fl_Color FL_LIGHT3 = 54;

// Entries of the colour cube (56 + green + 8 * (red + 5 * blue)).
const Fl_Color FL_BLACK = 56;
const Fl_Color FL_RED = 88;
const Fl_Color FL_GREEN = 63;
const Fl_Color FL_YELLOW = 95;
const Fl_Color FL_BLUE = 216;
const Fl_Color FL_MAGENTA = 248;
const Fl_Color FL_CYAN = 223;
const Fl_Color FL_DARK_RED = 72;
const Fl_Color FL_DARK_GREEN = 60;
const Fl_Color FL_DARK_YELLOW = 76;
const Fl_Color FL_DARK_BLUE = 136;
const Fl_Color FL_DARK_MAGENTA = 152;
const Fl_Color FL_DARK_CYAN = 140;
const Fl_Color FL_WHITE = 255;

// Layout of the colour map.
const Fl_Color FL_FREE_COLOR = 16;
const int FL_NUM_FREE_COLOR = 16;
const Fl_Color FL_GRAY_RAMP = 32;
const int FL_NUM_GRAY = 24;
const Fl_Color FL_GRAY = FL_BACKGROUND_COLOR;
const Fl_Color FL_COLOR_CUBE = 56;
const int FL_NUM_RED = 5;
const int FL_NUM_GREEN = 8;
const int FL_NUM_BLUE = 5;

// c1 * weight + c2 * (1 - weight), per channel in single precision.
Fl_Color fl_color_average(Fl_Color c1, Fl_Color c2, float weight);
// A third of c, two thirds of the background grey (index 49).
Fl_Color fl_inactive(Fl_Color c);
// fg when it is readable on bg, otherwise black or white.
Fl_Color fl_contrast(Fl_Color fg, Fl_Color bg);

// Event numbers. 100 and above are the program's own: they travel like any
// event the dispatch does not list, and groups offer them to their children
// from the first one.
enum Fl_Event {
    FL_NO_EVENT = 0,
    FL_PUSH = 1,
    FL_RELEASE = 2,
    FL_ENTER = 3,
    FL_LEAVE = 4,
    FL_DRAG = 5,
    FL_FOCUS = 6,
    FL_UNFOCUS = 7,
    FL_KEYDOWN = 8,
    FL_KEYBOARD = 8,
    FL_KEYUP = 9,
    FL_CLOSE = 10,
    FL_MOVE = 11,
    FL_SHORTCUT = 12,
    FL_DEACTIVATE = 13,
    FL_ACTIVATE = 14,
    FL_HIDE = 15,
    FL_SHOW = 16,
    FL_PASTE = 17,
    FL_SELECTIONCLEAR = 18,
    FL_MOUSEWHEEL = 19,
    FL_DND_ENTER = 20,
    FL_DND_DRAG = 21,
    FL_DND_LEAVE = 22,
    FL_DND_RELEASE = 23,
    // The second key of a two-key shortcut.
    FL_NEXT_SHORTCUT = 101,
};

// When a widget does its callback.
enum Fl_When {
    FL_WHEN_NEVER = 0,
    FL_WHEN_CHANGED = 1,
    FL_WHEN_NOT_CHANGED = 2,
    FL_WHEN_RELEASE = 4,
    FL_WHEN_RELEASE_ALWAYS = 6,
    FL_WHEN_ENTER_KEY = 8,
    FL_WHEN_ENTER_KEY_ALWAYS = 10,
    FL_WHEN_ENTER_KEY_CHANGED = 11,
};

// Key codes (X keysyms) of the keys the toolkit itself looks at.
const int FL_Button = 0xfee8;
const int FL_BackSpace = 0xff08;
const int FL_Tab = 0xff09;
const int FL_Enter = 0xff0d;
const int FL_Pause = 0xff13;
const int FL_Scroll_Lock = 0xff14;
const int FL_Escape = 0xff1b;
const int FL_Home = 0xff50;
const int FL_Left = 0xff51;
const int FL_Up = 0xff52;
const int FL_Right = 0xff53;
const int FL_Down = 0xff54;
const int FL_Page_Up = 0xff55;
const int FL_Page_Down = 0xff56;
const int FL_End = 0xff57;
const int FL_Print = 0xff61;
const int FL_Insert = 0xff63;
const int FL_Menu = 0xff67;
const int FL_Help = 0xff68;
const int FL_Num_Lock = 0xff7f;
const int FL_KP = 0xff80;
const int FL_KP_Enter = 0xff8d;
const int FL_KP_Last = 0xffbd;
const int FL_F = 0xffbd;
const int FL_F_Last = 0xffe0;
const int FL_Shift_L = 0xffe1;
const int FL_Shift_R = 0xffe2;
const int FL_Control_L = 0xffe3;
const int FL_Control_R = 0xffe4;
const int FL_Caps_Lock = 0xffe5;
const int FL_Meta_L = 0xffe7;
const int FL_Meta_R = 0xffe8;
const int FL_Alt_L = 0xffe9;
const int FL_Alt_R = 0xffea;
const int FL_Delete = 0xffff;
// The browser-style back key of some keyboards.
const int FL_Back = 0xef26;

// Mouse buttons, as event_button() answers them.
const int FL_LEFT_MOUSE = 1;
const int FL_MIDDLE_MOUSE = 2;
const int FL_RIGHT_MOUSE = 3;

// Modifier and button bits of the event state.
const int FL_SHIFT = 0x00010000;
const int FL_CAPS_LOCK = 0x00020000;
const int FL_CTRL = 0x00040000;
const int FL_ALT = 0x00080000;
const int FL_NUM_LOCK = 0x00100000;
const int FL_META = 0x00400000;
const int FL_SCROLL_LOCK = 0x00800000;
const int FL_BUTTON1 = 0x01000000;
const int FL_BUTTON2 = 0x02000000;
const int FL_BUTTON3 = 0x04000000;
const int FL_BUTTONS = 0x7f000000;
const int FL_KEY_MASK = 0x0000ffff;
const int FL_COMMAND = FL_CTRL;
const int FL_CONTROL = FL_META;
inline int FL_BUTTON(int n)
{
    return 0x00800000 << n;
}

// Damage bits of a widget.
enum Fl_Damage {
    FL_DAMAGE_CHILD = 0x01,
    FL_DAMAGE_EXPOSE = 0x02,
    FL_DAMAGE_SCROLL = 0x04,
    FL_DAMAGE_OVERLAY = 0x08,
    FL_DAMAGE_USER1 = 0x10,
    FL_DAMAGE_USER2 = 0x20,
    FL_DAMAGE_ALL = 0x80,
};

// Label alignment: where the label goes relative to its box.
typedef unsigned Fl_Align;
const Fl_Align FL_ALIGN_CENTER = 0x0000;
const Fl_Align FL_ALIGN_TOP = 0x0001;
const Fl_Align FL_ALIGN_BOTTOM = 0x0002;
const Fl_Align FL_ALIGN_LEFT = 0x0004;
const Fl_Align FL_ALIGN_RIGHT = 0x0008;
const Fl_Align FL_ALIGN_INSIDE = 0x0010;
const Fl_Align FL_ALIGN_TEXT_OVER_IMAGE = 0x0020;
const Fl_Align FL_ALIGN_IMAGE_OVER_TEXT = 0x0000;
const Fl_Align FL_ALIGN_CLIP = 0x0040;
const Fl_Align FL_ALIGN_WRAP = 0x0080;
const Fl_Align FL_ALIGN_IMAGE_NEXT_TO_TEXT = 0x0100;
const Fl_Align FL_ALIGN_TEXT_NEXT_TO_IMAGE = 0x0120;
const Fl_Align FL_ALIGN_IMAGE_BACKDROP = 0x0200;
const Fl_Align FL_ALIGN_TOP_LEFT = FL_ALIGN_TOP | FL_ALIGN_LEFT;
const Fl_Align FL_ALIGN_TOP_RIGHT = FL_ALIGN_TOP | FL_ALIGN_RIGHT;
const Fl_Align FL_ALIGN_BOTTOM_LEFT = FL_ALIGN_BOTTOM | FL_ALIGN_LEFT;
const Fl_Align FL_ALIGN_BOTTOM_RIGHT = FL_ALIGN_BOTTOM | FL_ALIGN_RIGHT;
const Fl_Align FL_ALIGN_LEFT_TOP = 0x0007;
const Fl_Align FL_ALIGN_RIGHT_TOP = 0x000b;
const Fl_Align FL_ALIGN_LEFT_BOTTOM = 0x000d;
const Fl_Align FL_ALIGN_RIGHT_BOTTOM = 0x000e;
const Fl_Align FL_ALIGN_NOWRAP = 0x0000;
const Fl_Align FL_ALIGN_POSITION_MASK = 0x000f;
const Fl_Align FL_ALIGN_IMAGE_MASK = 0x0320;

// Box types. A widget keeps its box type in one byte. Codes 30 to 33 are
// the program's hover looks, 60 to 71 the own scheme's types and 72 to 74
// empty boxes that only reserve room for a scroll bar.
enum Fl_Boxtype {
    FL_NO_BOX = 0,
    FL_FLAT_BOX,
    FL_UP_BOX,
    FL_DOWN_BOX,
    FL_UP_FRAME,
    FL_DOWN_FRAME,
    FL_THIN_UP_BOX,
    FL_THIN_DOWN_BOX,
    FL_THIN_UP_FRAME,
    FL_THIN_DOWN_FRAME,
    FL_ENGRAVED_BOX,
    FL_EMBOSSED_BOX,
    FL_ENGRAVED_FRAME,
    FL_EMBOSSED_FRAME,
    FL_BORDER_BOX,
    _FL_SHADOW_BOX,
    FL_BORDER_FRAME,
    _FL_SHADOW_FRAME,
    _FL_ROUNDED_BOX,
    _FL_RSHADOW_BOX,
    _FL_ROUNDED_FRAME,
    _FL_RFLAT_BOX,
    _FL_ROUND_UP_BOX,
    _FL_ROUND_DOWN_BOX,
    _FL_DIAMOND_UP_BOX,
    _FL_DIAMOND_DOWN_BOX,
    _FL_OVAL_BOX,
    _FL_OSHADOW_BOX,
    _FL_OVAL_FRAME,
    _FL_OFLAT_BOX,
    FL_HOVER_BOX,
    FL_HOVER_FRAME,
    FL_ROUND_HOVER_BOX,
    FL_ROUND_HOVER_FRAME,
    _FL_PLASTIC_UP_BOX,
    _FL_PLASTIC_DOWN_BOX,
    _FL_PLASTIC_UP_FRAME,
    _FL_PLASTIC_DOWN_FRAME,
    _FL_PLASTIC_THIN_UP_BOX,
    _FL_PLASTIC_THIN_DOWN_BOX,
    _FL_PLASTIC_ROUND_UP_BOX,
    _FL_PLASTIC_ROUND_DOWN_BOX,
    _FL_GTK_UP_BOX,
    _FL_GTK_DOWN_BOX,
    _FL_GTK_UP_FRAME,
    _FL_GTK_DOWN_FRAME,
    _FL_GTK_THIN_UP_BOX,
    _FL_GTK_THIN_DOWN_BOX,
    _FL_GTK_THIN_UP_FRAME,
    _FL_GTK_THIN_DOWN_FRAME,
    _FL_GTK_ROUND_UP_BOX,
    _FL_GTK_ROUND_DOWN_BOX,
    _FL_GLEAM_UP_BOX,
    _FL_GLEAM_DOWN_BOX,
    _FL_GLEAM_UP_FRAME,
    _FL_GLEAM_DOWN_FRAME,
    _FL_GLEAM_THIN_UP_BOX,
    _FL_GLEAM_THIN_DOWN_BOX,
    _FL_GLEAM_ROUND_UP_BOX,
    _FL_GLEAM_ROUND_DOWN_BOX,
    _FL_VURO_UP_BOX,
    _FL_VURO_DOWN_BOX,
    _FL_VURO_UP_FRAME,
    _FL_VURO_DOWN_FRAME,
    _FL_VURO_THIN_UP_BOX,
    _FL_VURO_THIN_DOWN_BOX,
    _FL_VURO_THIN_UP_FRAME,
    _FL_VURO_THIN_DOWN_FRAME,
    _FL_VURO_ROUND_UP_BOX,
    _FL_VURO_ROUND_DOWN_BOX,
    _FL_VURO_BORDER_BOX,
    _FL_VURO_HOVER_BORDER_BOX,
    FL_NO_BOX_RESERVE_RIGHT,
    FL_NO_BOX_RESERVE_BOTTOM,
    FL_NO_BOX_RESERVE_RIGHT_BOTTOM,
    FL_FREE_BOXTYPE,
};
static_assert(FL_FREE_BOXTYPE == 75);

// The box types below come with drawing functions that are installed on
// first use: each name calls its group's definition function, which
// installs the group's drawings into table entries not set yet and returns
// the group's first code.
Fl_Boxtype fl_define_FL_ROUND_UP_BOX();
Fl_Boxtype fl_define_FL_ROUNDED_BOX();
Fl_Boxtype fl_define_FL_RFLAT_BOX();
Fl_Boxtype fl_define_FL_RSHADOW_BOX();
Fl_Boxtype fl_define_FL_PLASTIC_UP_BOX();
Fl_Boxtype fl_define_FL_GTK_UP_BOX();
Fl_Boxtype fl_define_FL_GLEAM_UP_BOX();
Fl_Boxtype fl_define_FL_VURO_UP_BOX();

#define FL_ROUND_UP_BOX fl_define_FL_ROUND_UP_BOX()
#define FL_ROUND_DOWN_BOX (Fl_Boxtype)(fl_define_FL_ROUND_UP_BOX() + 1)
#define FL_ROUNDED_BOX fl_define_FL_ROUNDED_BOX()
#define FL_ROUNDED_FRAME (Fl_Boxtype)(fl_define_FL_ROUNDED_BOX() + 2)
#define FL_RFLAT_BOX fl_define_FL_RFLAT_BOX()
#define FL_RSHADOW_BOX fl_define_FL_RSHADOW_BOX()

#define FL_PLASTIC_UP_BOX fl_define_FL_PLASTIC_UP_BOX()
#define FL_PLASTIC_DOWN_BOX (Fl_Boxtype)(fl_define_FL_PLASTIC_UP_BOX() + 1)
#define FL_PLASTIC_UP_FRAME (Fl_Boxtype)(fl_define_FL_PLASTIC_UP_BOX() + 2)
#define FL_PLASTIC_DOWN_FRAME (Fl_Boxtype)(fl_define_FL_PLASTIC_UP_BOX() + 3)
#define FL_PLASTIC_THIN_UP_BOX (Fl_Boxtype)(fl_define_FL_PLASTIC_UP_BOX() + 4)
#define FL_PLASTIC_THIN_DOWN_BOX (Fl_Boxtype)(fl_define_FL_PLASTIC_UP_BOX() + 5)
#define FL_PLASTIC_ROUND_UP_BOX (Fl_Boxtype)(fl_define_FL_PLASTIC_UP_BOX() + 6)
#define FL_PLASTIC_ROUND_DOWN_BOX (Fl_Boxtype)(fl_define_FL_PLASTIC_UP_BOX() + 7)

#define FL_GTK_UP_BOX fl_define_FL_GTK_UP_BOX()
#define FL_GTK_DOWN_BOX (Fl_Boxtype)(fl_define_FL_GTK_UP_BOX() + 1)
#define FL_GTK_UP_FRAME (Fl_Boxtype)(fl_define_FL_GTK_UP_BOX() + 2)
#define FL_GTK_DOWN_FRAME (Fl_Boxtype)(fl_define_FL_GTK_UP_BOX() + 3)
#define FL_GTK_THIN_UP_BOX (Fl_Boxtype)(fl_define_FL_GTK_UP_BOX() + 4)
#define FL_GTK_THIN_DOWN_BOX (Fl_Boxtype)(fl_define_FL_GTK_UP_BOX() + 5)
#define FL_GTK_THIN_UP_FRAME (Fl_Boxtype)(fl_define_FL_GTK_UP_BOX() + 6)
#define FL_GTK_THIN_DOWN_FRAME (Fl_Boxtype)(fl_define_FL_GTK_UP_BOX() + 7)
#define FL_GTK_ROUND_UP_BOX (Fl_Boxtype)(fl_define_FL_GTK_UP_BOX() + 8)
#define FL_GTK_ROUND_DOWN_BOX (Fl_Boxtype)(fl_define_FL_GTK_UP_BOX() + 9)

#define FL_GLEAM_UP_BOX fl_define_FL_GLEAM_UP_BOX()
#define FL_GLEAM_DOWN_BOX (Fl_Boxtype)(fl_define_FL_GLEAM_UP_BOX() + 1)
#define FL_GLEAM_UP_FRAME (Fl_Boxtype)(fl_define_FL_GLEAM_UP_BOX() + 2)
#define FL_GLEAM_DOWN_FRAME (Fl_Boxtype)(fl_define_FL_GLEAM_UP_BOX() + 3)
#define FL_GLEAM_THIN_UP_BOX (Fl_Boxtype)(fl_define_FL_GLEAM_UP_BOX() + 4)
#define FL_GLEAM_THIN_DOWN_BOX (Fl_Boxtype)(fl_define_FL_GLEAM_UP_BOX() + 5)
#define FL_GLEAM_ROUND_UP_BOX (Fl_Boxtype)(fl_define_FL_GLEAM_UP_BOX() + 6)
#define FL_GLEAM_ROUND_DOWN_BOX (Fl_Boxtype)(fl_define_FL_GLEAM_UP_BOX() + 7)

#define FL_VURO_UP_BOX fl_define_FL_VURO_UP_BOX()
#define FL_VURO_DOWN_BOX (Fl_Boxtype)(fl_define_FL_VURO_UP_BOX() + 1)
#define FL_VURO_UP_FRAME (Fl_Boxtype)(fl_define_FL_VURO_UP_BOX() + 2)
#define FL_VURO_DOWN_FRAME (Fl_Boxtype)(fl_define_FL_VURO_UP_BOX() + 3)
#define FL_VURO_THIN_UP_BOX (Fl_Boxtype)(fl_define_FL_VURO_UP_BOX() + 4)
#define FL_VURO_THIN_DOWN_BOX (Fl_Boxtype)(fl_define_FL_VURO_UP_BOX() + 5)
#define FL_VURO_THIN_UP_FRAME (Fl_Boxtype)(fl_define_FL_VURO_UP_BOX() + 6)
#define FL_VURO_THIN_DOWN_FRAME (Fl_Boxtype)(fl_define_FL_VURO_UP_BOX() + 7)
#define FL_VURO_ROUND_UP_BOX (Fl_Boxtype)(fl_define_FL_VURO_UP_BOX() + 8)
#define FL_VURO_ROUND_DOWN_BOX (Fl_Boxtype)(fl_define_FL_VURO_UP_BOX() + 9)
#define FL_VURO_BORDER_BOX (Fl_Boxtype)(fl_define_FL_VURO_UP_BOX() + 10)
#define FL_VURO_HOVER_BORDER_BOX (Fl_Boxtype)(fl_define_FL_VURO_UP_BOX() + 11)

// The shadow, diamond and oval types have no drawings of their own: they
// always draw with the placeholders of their table entries.
const Fl_Boxtype FL_SHADOW_BOX = _FL_SHADOW_BOX;
const Fl_Boxtype FL_SHADOW_FRAME = _FL_SHADOW_FRAME;
const Fl_Boxtype FL_DIAMOND_UP_BOX = _FL_DIAMOND_UP_BOX;
const Fl_Boxtype FL_DIAMOND_DOWN_BOX = _FL_DIAMOND_DOWN_BOX;
const Fl_Boxtype FL_OVAL_BOX = _FL_OVAL_BOX;
const Fl_Boxtype FL_OSHADOW_BOX = _FL_OSHADOW_BOX;
const Fl_Boxtype FL_OVAL_FRAME = _FL_OVAL_FRAME;
const Fl_Boxtype FL_OFLAT_BOX = _FL_OFLAT_BOX;

// The pressed look of a box type: the type itself below FL_UP_BOX, else the
// odd code of its up/down pair.
inline Fl_Boxtype fl_down(Fl_Boxtype b)
{
    return b < FL_UP_BOX ? b : Fl_Boxtype(b | 1);
}

// Label types.
enum Fl_Labeltype {
    FL_NORMAL_LABEL = 0,
    FL_NO_LABEL,
    _FL_SHADOW_LABEL,
    _FL_ENGRAVED_LABEL,
    _FL_EMBOSSED_LABEL,
    _FL_MULTI_LABEL,
    _FL_ICON_LABEL,
    _FL_IMAGE_LABEL,
    FL_FREE_LABELTYPE,
};
const Fl_Labeltype FL_SYMBOL_LABEL = FL_NORMAL_LABEL;

// Mouse cursor shapes. Besides these, 100 to 125 are the diagram editor's
// cursors and 254 the no-entry cursor.
enum Fl_Cursor {
    FL_CURSOR_DEFAULT = 0,
    FL_CURSOR_ARROW = 35,
    FL_CURSOR_CROSS = 66,
    FL_CURSOR_WAIT = 76,
    FL_CURSOR_INSERT = 77,
    FL_CURSOR_HAND = 31,
    FL_CURSOR_HELP = 47,
    FL_CURSOR_MOVE = 27,
    FL_CURSOR_NS = 78,
    FL_CURSOR_WE = 79,
    FL_CURSOR_NWSE = 80,
    FL_CURSOR_NESW = 81,
    FL_CURSOR_N = 70,
    FL_CURSOR_NE = 69,
    FL_CURSOR_E = 49,
    FL_CURSOR_SE = 8,
    FL_CURSOR_S = 9,
    FL_CURSOR_SW = 7,
    FL_CURSOR_W = 36,
    FL_CURSOR_NW = 68,
    FL_CURSOR_NONE = 255,
};

