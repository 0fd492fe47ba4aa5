// What the core uses of the paint layer, which is built on top of this
// library: the conversion between the server's colour numbering (0x00BBGGRR,
// higher values naming system colours) and the toolkit's (0xRRGGBB00). The
// paint layer installs its conversions at start-up, which know the theme's
// system colours; until then plain colours convert by their bytes and system
// colours give black.
#pragma once

namespace gui {

// The toolkit's "no colour set" value (-225).
inline constexpr unsigned UNSET_COLOR = 0xFFFFFF1Fu;
// The server's "no colour set" value.
inline constexpr unsigned DELPHI_UNSET_COLOR = 0x1FFFFFFFu;

unsigned delphi2fltk_color(unsigned color);
unsigned fltk2delphi_color(unsigned color);

} // namespace gui

namespace core {

// The paint layer's conversions behind the forwarders above. The defaults
// convert plain colours by their bytes and give black for system colours.
struct PaintServices {
    unsigned (*delphi2fltk)(unsigned color) = byteDelphi2fltk;
    unsigned (*fltk2delphi)(unsigned color) = byteFltk2delphi;

    static unsigned byteDelphi2fltk(unsigned color);
    static unsigned byteFltk2delphi(unsigned color);
};

// Installs the paint layer's table, which must stay alive while installed;
// null puts the defaults back. Answers the table installed before (null for
// the defaults).
const PaintServices* installPaintServices(const PaintServices* services);

} // namespace core
