// Dock areas along the sides of a host's client area: a dock stacks its
// dockable windows in a column (left and right docks) or a row (top and
// bottom docks), shares its length among them, resizes them against their
// neighbours when the user drags a window's free edge, and resizes, collapses
// and expands itself through the splitter on its inner edge. GUI thread only.
#pragma once

#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class DockableWindow;

// Where a window goes relative to a docked neighbour.
enum InsertDockableWindow : int {
    InsertAppend = 0,
    InsertBefore = 1,
    InsertAfter = 2,
};

inline constexpr int SPLITTER_SQUARE_SIZE = 2;
inline constexpr int SPLITTER_SQUARE_CENTER_SIZE = 36;
inline constexpr int SPLITTER_CENTER_SIZE = 50;

class Dock : public Widget<Fl_Group> {
public:
    // align: waTop, waBottom, waLeft or waRight; order places the dock among
    // the other aligned children of its host. Hidden, 0 x 0, in no group.
    Dock(unsigned align, int order);
    ~Dock() override;
    void layout() override;
    void draw() override;
    void draw_outside() const override;
    int handle(int event) override;
    int client_dx() const override;
    int client_dy() const override;
    int client_dw() const override;
    int client_dh() const override;

    void insert(DockableWindow* window, InsertDockableWindow where, DockableWindow* reference);
    void add(DockableWindow* window) { insert(window, InsertAppend, nullptr); }
    // Moves the window during its caption drag next to the window under the
    // pointer.
    void relocate(DockableWindow* window);
    // Size across the side; at or below the splitter width the dock collapses.
    void setSize(int size);
    // Collapses or expands a right or bottom dock.
    void toggle();
    static void toggleTimeout(void* dock);
    bool isCollapsed() const;
    void checkVisible();
    void splitterRect(int& x, int& y, int& w, int& h) const;

    void beginDrag();
    void updateDrag();
    void stopDrag();
    bool updateCursor();
    void updateDragCursor();

    // Left and right docks stack their windows in a column.
    bool isVertical() const;
    bool dragging() const { return flags() & DRAW_OUTSIDE; }
    // The size across the side: width of a vertical dock, height of another.
    int across() const { return isVertical() ? w() : h(); }

    int dragMargin = 0;
    int splitterWidth;
    int dragStart = -1;
    int dragPos = -1;
    int dragMin = 0;
    int dragMax = 0;
    bool cursorSet = false;
    int minSize = 0;
    int expandedSize = 0;
    bool splitterPressed = false;

private:
    bool changeSizeSequence(DockableWindow* resized, DockableWindow* neighbour, int minimum, int& taken);
    bool pointerInSplitter() const;
    void endDrag();
    int& dockedSize(DockableWindow* window) const;
    int currentSize(const Fl_Widget* window) const;
    static void checkVisibleTimeout(void* dock);
    static void cursorTimeout(void* dock);
};

class DockableWindow : public Window {
public:
    DockableWindow(const adt::LongString& title, unsigned style);

    int handle(int event) override;
    bool updateSize(int x, int y, int w, int h) override;
    virtual void onSetVisible() {}
    virtual void onClearVisible() {}

    // The docked size, taken from the current one on first use.
    int dockW() const;
    int dockH() const;
    // What owners store: the docked size across a top or bottom dock (width)
    // or a left or right dock (height), else the current size.
    int configW() const;
    int configH() const;
    bool isCollapsed() const;
    void setExpanded() const;

    mutable int dockWidth = 0;
    mutable int dockHeight = 0;
    int resizeDelta = 0;
    int resizeFrom = 0;
};

class ToolbarDock : public Group {
public:
    explicit ToolbarDock(Fl_Group* parent = nullptr) : Group(parent, ws320x240) {}
    void layout() override;
};

} // namespace gui
