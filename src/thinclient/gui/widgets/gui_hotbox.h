// A small square resize handle on one of the eight anchor points of another
// widget. Dragging it proposes a new rectangle for that widget to the group
// that hosts the handles (a HotboxHost), which decides what to apply.
#pragma once

#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/widgets/gui_widget.h"

namespace gui {

enum class HotboxType : int {
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Right = 3,
    BottomRight = 4,
    Bottom = 5,
    BottomLeft = 6,
    Left = 7,
};

// The group of the hot boxes. It sees exactly one begin and one end per
// drag, and a resize request only for a drag finished normally.
class HotboxHost {
public:
    virtual ~HotboxHost() = default;
    virtual void notifyHotboxBeginResizing(Fl_Widget* hotbox) = 0;
    virtual void notifyHotboxResize(Fl_Widget* hotbox, Fl_Widget* widget, int x, int y, int w, int h) = 0;
    virtual void notifyHotboxEndResizing(Fl_Widget* hotbox) = 0;
};

// The cursor shown over a hot box of the type; the arrow for custom ones.
Fl_Cursor hotboxCursor(HotboxType type);

class Hotbox : public Widget<Fl_Widget> {
public:
    // Bit of the toolkit flags word set while dragging.
    static constexpr unsigned Dragging = 0x1000000;

    explicit Hotbox(HotboxType type);

    // Remembers the widget, takes the host from the parent group and places
    // the hot box on its anchor.
    void associate(Fl_Widget* widget);
    void update();
    void layout() override;
    void draw() override;
    void draw_outside() const override;
    int handle(int event) override;

    void beginDrag();
    void updateDrag();
    // Proposes the drag rectangle to the host and ends the drag.
    void applyDrag();
    // Ends the drag without a proposal.
    void stopDrag();

    bool dragging() const { return flags() & Dragging; }
    HotboxType type() const { return _type; }
    Fl_Widget* widget() const { return _widget; }
    HotboxHost* host() const { return _host; }
    // The rectangle proposed for the widget.
    int dragX() const { return _dragX; }
    int dragY() const { return _dragY; }
    int dragW() const { return _dragW; }
    int dragH() const { return _dragH; }

    int alpha = 127;
    Fl_Color frameColor = 0;
    Fl_Color innerColor = 0xFFCC0000u;
    Fl_Color fillColor = 0x99666600u;

private:
    bool isCustom() const;
    void place();
    void endDrag();
    void computeDragRect();

    HotboxType _type;
    Fl_Widget* _widget = nullptr;
    HotboxHost* _host = nullptr;
    int _pressX = 0;
    int _pressY = 0;
    int _dragX = 0;
    int _dragY = 0;
    int _dragW = 0;
    int _dragH = 0;
    int _startX = 0;
    int _startY = 0;
    int _startW = 0;
    int _startH = 0;
};

} // namespace gui
