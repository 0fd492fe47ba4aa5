// A group whose content may be larger than itself: it measures its
// children, shows scroll bars when they do not fit and scrolls its group
// children by pixel offsets. The bars take their room through the box types
// that only reserve space on the right or bottom edge, so the group's own
// layout places the children beside them. Plain (non-group) children do not
// move when it scrolls.
#pragma once

#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_scrollable.h"

namespace gui {

class ScrollableGroup : public Group, public Scrollable {
public:
    // At 0, 0 with 320 x 240, detached, no box, children clipped.
    ScrollableGroup();
    ~ScrollableGroup() override;

    void layout() override;
    void draw() override;
    int handle(int event) override;

    virtual void updateContentSize();
    virtual void updateBox();
    void doHorzScroll(int pos) override;
    void doVertScroll(int pos) override;

    void updateHorzScroll();
    void updateVertScroll();

    // Scrolls the nearest enclosing scrollable group so that w shows; the
    // offsets are set unclamped, the following layout pass settles them.
    static void scrollToShow(Fl_Widget& w);

    int _vOffset = 0;
    int _hOffset = 0;
    int _barSize = 18;
    int _contentH = 0;
    int _contentW = 0;
    bool _vBarShown = false;
    bool _hBarShown = false;
    bool _hBarChanged = false;
    bool _vBarChanged = false;

private:
    // The offsets by which the last layout pass moved the group children.
    int _shiftedH = 0;
    int _shiftedV = 0;
};

} // namespace gui
