// Basic types and constants of the toolkit's programming interface.
#pragma once

typedef unsigned char uchar;

// An index into the colour map below 256, otherwise 0xRRGGBB00.
typedef unsigned int Fl_Color;
typedef int Fl_Font;
typedef int Fl_Fontsize;

const Fl_Color FL_DARK3 = 39;
const Fl_Color FL_BACKGROUND_COLOR = 49;
const Fl_Color FL_BLACK = 56;
const Fl_Color FL_WHITE = 255;
