// What the widgets know of docking, which the docking subsystem built above
// them fills in: the dock area along one side of a host, the drag record of
// a window being docked and the interface of a host of docks. Kept to the
// least the top-level host interface needs.
#pragma once

#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class Dockable;
class DockableWindow;

// Where a window goes relative to a docked neighbour.
enum InsertDockableWindow : int {
    InsertAppend = 0,
    InsertBefore = 1,
    InsertAfter = 2,
};

// A dock area along one side of a host; its bounds and visibility are read.
class Dock : public Group {
public:
    explicit Dock(Fl_Group* parent = nullptr) : Group(parent, ws0x0) {}
};

// A window being dragged over a host.
struct DockDragInfo {
    int x = 0;
    int y = 0;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    // Where the docking in effect was decided.
    int refX = 0;
    int refY = 0;
    unsigned char docking = 0;
};

class DockHost {
public:
    virtual ~DockHost() = default;
    virtual void registerFloatingWindow(Dockable* window) = 0;
    virtual void unregisterFloatingWindow(Dockable* window) = 0;
    virtual Dock* dockSite(Docking side);
    virtual Docking determineDocking(int x, int y);
    // At the drag's pointer position.
    virtual Docking determineDockingEx(const DockDragInfo& drag);
    // The docked window under the point and where to insert next to it.
    virtual DockableWindow* determineDockableWindow(int x, int y, Docking side, InsertDockableWindow& out);
};

} // namespace gui
