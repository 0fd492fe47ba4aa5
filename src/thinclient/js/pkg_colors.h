// The script object "Colors": the named and system colours as constants and
// the colour conversions, and the table of named colours with their
// alternative (Russian) names that colour pickers show.
#pragma once

#include <cstddef>
#include <cstdint>

struct duk_hthread;
typedef struct duk_hthread duk_context;

namespace gui {

struct ColorName {
    const char* name;
    // Toolkit form, 0xRRGGBB00.
    uint32_t color;
    // May be empty.
    const char* alternative;
};

extern const ColorName colorNames[151];

// The name of the first row with the toolkit colour: its alternative name
// when asked for and not empty, else its name; null without a row.
const char* getNameByColor(uint32_t color, bool alternative);

} // namespace gui

struct SysColorName {
    const char* name;
    int32_t value;
};

extern const SysColorName sysColorNames[28];

// Defines the lazy global "Colors"; the object is made at its first use.
void initPkgColors(duk_context* ctx);
void createPkgColors(duk_context* ctx);
