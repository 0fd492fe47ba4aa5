#include "thinclient/core/choose_value_window.h"

#include <cstring>
#include <utility>

namespace core {

unsigned DoubleTraits::HashCode(double key)
{
    if (key == 0)
        key = 0; // folds -0.0 onto 0.0
    uint64_t bits = 0;
    std::memcpy(&bits, &key, sizeof bits);
    return unsigned(bits ^ (bits >> 32));
}

} // namespace core

namespace gui {

void ChooseValueGrid::setValues(adt::Array<ChooseValue, false> values, bool)
{
    _values = std::move(values);
}

void ChooseValueGrid::getSelected(adt::HashTable<core::DoubleTraits, 4>& selected, bool)
{
    selected.Clear();
    for (const ChooseValue& row : _values) {
        if (row.ticked)
            selected.Insert(row.value);
    }
}

void ChooseValueGrid::tick(size_t row, bool ticked)
{
    if (_values.validIndex(row))
        _values[row].ticked = ticked;
}

ChooseValueWindow::ChooseValueWindow(const adt::LongString& title, int width, int height, unsigned int flags)
    : _title(title), _width(width), _height(height), _flags(flags)
{
}

} // namespace gui
