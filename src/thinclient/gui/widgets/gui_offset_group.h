// A group for a horizontal row of widgets that may be wider than itself:
// instead of a scroll bar it shows two small arrow buttons at its right end
// that shift the row by half the visible width, and it lets the user pan
// the row by dragging with the right mouse button. Its height follows the
// row's content.
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/gui/widgets/gui_group.h"

namespace gui {

class BarButton;

class OffsetGroup : public Group {
public:
    OffsetGroup();
    // The right button goes first, then the left one, then the group.
    ~OffsetGroup() override;

    // Moves every content child by dx.
    void shift(int dx);
    static void leftClickCallback(Fl_Widget* widget, void* group);
    static void rightClickCallback(Fl_Widget* widget, void* group);

    void draw() override;
    int handle(int event) override;
    void layout() override;

    BarButton* leftButton() const { return _leftButton.get(); }
    BarButton* rightButton() const { return _rightButton.get(); }

    // Smallest x and largest x + w of the content children.
    int contentLeft = 0;
    int contentRight = 0;
    // Pointer x at the last step of a right-button pan.
    int dragX = 0;

private:
    bool isContent(const Fl_Widget* w) const;
    // Left of the two buttons: where the row's right end may go at most.
    int contentRightLimit() const;
    void leftClick();
    void rightClick();

    adt::UniquePtr<BarButton> _leftButton;
    adt::UniquePtr<BarButton> _rightButton;
};

} // namespace gui
