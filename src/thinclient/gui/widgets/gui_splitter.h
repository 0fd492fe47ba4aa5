// A thin bar next to another widget (its associated widget) that the user
// drags to change that widget's width or height; a click without dragging
// collapses the widget to its minimum size or restores the size it had. The
// bar docks itself by the widget's alignment in a group without layout
// manager, or sits beside it as an item of a horizontal or vertical layout.
// While a drag runs, a ghost bar shows the proposed position. GUI thread only.
#pragma once

#include "thinclient/gui/widgets/gui_draggable.h"
#include "thinclient/gui/widgets/gui_widget.h"

namespace gui {

class Splitter : public Widget<Fl_Widget>, public Draggable {
public:
    static constexpr int SPLITTER_CENTER_SIZE = 50;
    static constexpr int SPLITTER_SQUARE_CENTER_SIZE = 36;
    static constexpr int SPLITTER_SQUARE_SIZE = 2;
    // The dragging state in the toolkit flags word; the toolkit then calls
    // draw_outside, which paints the ghost bar.
    static constexpr unsigned draggingFlag = 0x1000000u;

    // In parent when given, otherwise detached.
    explicit Splitter(Fl_Group* parent);

    void associate(Fl_Widget* widget);
    // The bar thickness new splitters take.
    static int defaultSize();

    void toggle();
    bool canMinimize();
    void doHidden();
    void doShown();
    int getRestore() const { return restore; }
    void setRestore();
    void setRestore(unsigned size);

    Fl_Widget* validateSplitWidget();
    void beginDrag();
    void updateDrag();
    void stopDrag();
    void updateCursor(bool leaving);
    void updateAutomaticLayoutWidth();
    void updateAutomaticLayoutHeight();

    bool insideButtonRect(int x, int y) const;
    bool insideButtonRect(int x, int y, int& ax, int& ay, int& aw, int& ah) const;
    bool is_force_draggable() const override;

    void layout() override;
    void draw() override;
    void draw_outside() const override;
    int handle(int event) override;
    void handle_outside(int event) override;

    Fl_Widget* associated() const { return _associated; }
    bool dragging() const { return (flags() & draggingFlag) != 0; }

    // 1 horizontal, 3 vertical layout; 0 when docked.
    uint8_t layoutKind = 0;
    // A vertical bar changes widths, a horizontal one heights.
    bool vertical = false;
    bool ownColors = false;
    unsigned ownColor;
    unsigned ownHoverColor;
    unsigned ownGrabColor;
    // When set, the normal fill before any other choice.
    unsigned ownerColor;
    Fl_Widget* dragTarget = nullptr;
    int minSize = 0;
    int restore = 0;
    bool automaticLayout = false;
    int pressCoord = -1;
    int dragPos = -1;
    int minPos = -1;
    int maxPos = -1;
    bool dragStarted = false;

private:
    // The bar clipped to the viewport.
    void clippedRect(int& x, int& y, int& w, int& h) const;
    // Target, dragging bit, drag started and press coordinate back to idle.
    void endDrag();
    void finishDrag();
    void passAutomaticLayout(Fl_Widget* widget, bool alongWidth);

    Fl_Widget* _associated = nullptr;
};

} // namespace gui
