// What a pick list needs of the input it is attached to: its callback taken
// over while the list is shown, its value read, and events passed on. The
// input implements it; the grid's popup lists use it.
#pragma once

#include "adt/adt_string.h"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"

namespace gui {

class InplaceListHost {
public:
    virtual ~InplaceListHost() = default;
    // The first attach saves the input's own callback; each call installs cb.
    virtual void inplaceListHostAttachInputCallback(Fl_Callback* cb, void* data) = 0;
    // Puts the saved callback back.
    virtual void inplaceListHostDetachInputCallback() = 0;
    virtual void inplaceListHostGetValue(adt::LongString& value) = 0;
    virtual int inplaceListHostHandle(int event) = 0;
};

} // namespace gui
