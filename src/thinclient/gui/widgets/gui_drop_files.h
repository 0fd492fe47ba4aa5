// Widgets that accept files dropped onto the application window: the main
// window hands each path to the first visible, active such widget under the
// drop point.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

namespace gui {

class IDropFiles {
public:
    virtual ~IDropFiles() = default;
    virtual bool canDrop(int32_t x, int32_t y) = 0;
    // Whether every dropped path is wanted, or only the last one.
    virtual bool multi() = 0;
    virtual void dropFiles(uint64_t index, adt::LongString path, bool last) = 0;
    virtual void dropFiles(void* data, uint64_t size, uint64_t index, adt::LongString name, bool last) = 0;
};

} // namespace gui
