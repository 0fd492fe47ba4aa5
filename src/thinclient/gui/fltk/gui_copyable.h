// What a widget offers to the program's copy command.
#pragma once

#include "adt/adt_string.h"

namespace gui {

class ICopyable {
public:
    virtual ~ICopyable() = default;
    // Only text is offered: the copy command skips copyAllFormats.
    virtual bool onlyTextFormat() { return true; }
    virtual bool canCopyText() = 0;
    virtual adt::LongString copyingText() = 0;
    // Puts everything the widget can copy on the clipboard.
    virtual int copyAllFormats() = 0;
};

} // namespace gui
