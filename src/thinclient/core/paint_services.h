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

struct ColorConversions {
    unsigned (*delphi2fltk)(unsigned color);
    unsigned (*fltk2delphi)(unsigned color);
};

const ColorConversions& builtinColorConversions();
// The table must stay alive while installed; null puts the built-in one
// back. Returns the previous table.
const ColorConversions* setColorConversions(const ColorConversions* conversions);

} // namespace gui
