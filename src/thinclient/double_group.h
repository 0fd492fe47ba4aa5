// A group drawn into an off-screen buffer and painted over everything else
// after the main window's own drawing: the status bar. The toolkit's ordinary
// dispatch never gives it an event; the main window offers it each event
// first instead. When it is narrower than its widgets it hides them from the
// end of its fit order. GUI thread only.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "thinclient/gui/gui_paint_offscreen.h"
#include "thinclient/gui/widgets/gui_group.h"

class DoubleGroup : public gui::Group {
public:
    DoubleGroup(Fl_Group* parent, gui::WidgetSize size);

    // While a layout is pending: shows the widgets of fitOrder that fit the
    // width (the first one always), hides the rest, then places the visible
    // children.
    void layout() override;
    // Nothing: the group is painted by paint() after the whole window.
    void draw() override;
    // Nothing: events come through topHandle.
    int handle(int event) override;

    // Clears the buffer, draws the children into it and puts it on screen.
    void paint();
    // Inside the group, the children get the event; outside, nobody does.
    bool topHandle(int event);

    // The group's widgets in the order in which they claim the width; not
    // owned, and apart from the group's own child list.
    adt::Array<Fl_Widget*, true> fitOrder;

private:
    adt::UniquePtr<paint::OffScreen> _offScreen;
};
