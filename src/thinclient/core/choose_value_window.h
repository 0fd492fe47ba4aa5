// The value chooser of the common dialogs as the core uses it: a titled
// checklist of values. The dialogs build the window on screen; until they
// are installed this holds the rows the core fills and reads back, which is
// what the core's callers see of it.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_string.h"
#include "thinclient/core/hash_traits.h"

namespace gui {

// One row of the chooser.
struct ChooseValue {
    bool ticked = false;
    adt::LongString caption;
    double value = 0;
    int32_t imageId = 0;
};

class ChooseValueGrid {
public:
    // Replaces the rows.
    void setValues(adt::Array<ChooseValue, false> values, bool);
    // Empties selected and fills it with the values of the ticked rows.
    void getSelected(adt::HashTable<core::DoubleTraits, 4>& selected, bool);

    const adt::Array<ChooseValue, false>& values() const { return _values; }
    // Ticks or unticks a row, as the user's click does; an index beyond the
    // rows is ignored.
    void tick(size_t row, bool ticked);

private:
    adt::Array<ChooseValue, false> _values;
};

class ChooseValueWindow {
public:
    ChooseValueWindow(const adt::LongString& title, int width, int height, unsigned int flags);

    ChooseValueGrid* grid() { return &_grid; }
    const adt::LongString& title() const { return _title; }
    int width() const { return _width; }
    int height() const { return _height; }
    unsigned int flags() const { return _flags; }

private:
    adt::LongString _title;
    int _width;
    int _height;
    unsigned int _flags;
    ChooseValueGrid _grid;
};

} // namespace gui
