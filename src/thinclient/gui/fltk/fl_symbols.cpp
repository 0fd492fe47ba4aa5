// Stand-in for the @-symbol table: until the symbol drawings exist no name
// is known, so labels with symbols draw their text alone.

#include "thinclient/gui/fltk/FL/fl_draw.H"

int fl_draw_symbol(const char*, int, int, int, int, Fl_Color)
{
    return 0;
}
