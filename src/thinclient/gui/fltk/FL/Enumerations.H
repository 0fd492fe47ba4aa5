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
