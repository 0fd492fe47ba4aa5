// A bar of small square buttons, the least an edit control needs of it: the
// buttons in a row or stacked, each with a caption, an arrow or an image,
// drawn with the navigator style they get from their bar, and a click that
// runs the button's callback.
#pragma once

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/gui_widget.h"
#include "thinclient/gui/widgets/navigator_style.h"

namespace gui {

// Arrow directions of the control glyphs.
enum ArrowType : int { arNone = 0, arLeft = 1, arRight = 2, arUp = 3, arDown = 4 };

class NavigatorButton : public Widget<Fl_Widget> {
public:
    NavigatorButton();

    void draw() override;
    int handle(int event) override;
    // Takes the fixed size when one is set.
    void updateSizes();

    adt::LongString caption;
    ArrowType arrowType = arNone;
    int arrowSize = 5;
    int imageId = 0;
    // 0: sized by the bar.
    int fixedWidth = 0;
    int fixedHeight = 0;
    bool hovered = false;
    bool pushed = false;
    // NavigatorStyle state bits the bar adds (outer ends, edit state).
    unsigned short extraState = 0;
};

class Navigator : public Widget<Fl_Group> {
public:
    Navigator();

    void draw() override;
    // Places the buttons in a row, or stacked when stacked is set.
    void updateSizes();
    const NavigatorStyle& styleRef() const;

    bool compact = false;
    bool stacked = false;
    adt::SharedPtr<NavigatorStyle> style;
};

} // namespace gui
