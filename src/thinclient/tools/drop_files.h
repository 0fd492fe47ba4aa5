// Widgets that take files dropped on the application from the desktop. The
// main window offers a drop to the first visible and active such widget
// (children before their group) whose canDrop accepts the point, then hands
// it every file, by path or, when the file comes as bytes, by content.
#pragma once

#include "adt/adt_string.h"

namespace gui {

class IDropFiles {
public:
    virtual ~IDropFiles() = default;

    virtual bool canDrop(int x, int y) = 0;
    // Whether the widget takes several files of one drop.
    virtual bool multi() = 0;
    // One file of the drop by its path; last marks the drop's last file.
    virtual void dropFiles(unsigned long index, adt::LongString path, bool last) = 0;
    // One file of the drop by its size bytes at data, with its name.
    virtual void dropFiles(void* data, unsigned long size, unsigned long index, adt::LongString name, bool last) = 0;
};

} // namespace gui
