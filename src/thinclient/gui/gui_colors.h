// Colours as the server sends them (0x00BBGGRR, with codes above that for
// "none", "the owner's default" and the system colours) and as the toolkit
// draws them (0xRRGGBB00, or an index into its colour map below 256). The
// system colours are a fixed table, not the desktop's theme; each has a
// toolkit value of its own so that the way back finds the code again.
#pragma once

#include <cstddef>

#include "thinclient/core/paint_services.h"

namespace gui {

struct Colors {
    // Nothing is painted in it.
    static constexpr unsigned clNone = 0xFFFFFF1Fu;
    // What an invalid server colour becomes.
    static constexpr unsigned clBlack = 0;
};

struct SystemColor {
    unsigned code;
    unsigned fltkColor;
    // As colour choosers list it.
    const char* name;
};

// The system colours, "SysDefault" and "none", in code order.
extern const SystemColor systemColors[];
extern const size_t systemColorCount;

// delphi2fltk_color(color) and fltk2delphi_color(fltkColor) are the core's
// forwarders; installColorConversions puts the functions below them.

// Reports how the value was read instead of printing: special for anything
// above 0x00FFFFFF that is a code of the table (or 0xFFFFFFFF); any other
// value keeps its low 24 bits as a colour and gives its top byte in highByte.
unsigned delphi2fltk_color(unsigned color, bool& special, unsigned char& highByte);
// A colour that means the owner's default server colour, by code or by an
// equal colour, gives the owner's toolkit default.
unsigned delphi2fltk_color(unsigned color, unsigned defaultColor, unsigned defaultFltkColor);
// The system code for a toolkit colour of the table, else the plain server colour.
unsigned fltk2delphi_sysColor(unsigned fltkColor);

// Makes the core's delphi2fltk_color and fltk2delphi_color convert by the
// table. Called when the paint layer starts.
void installColorConversions();

} // namespace gui
