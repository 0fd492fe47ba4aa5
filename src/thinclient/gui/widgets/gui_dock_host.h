// The host of dock areas: the drag record of a window being docked and the
// interface through which a window finds the dock it goes to.
#pragma once

#include "thinclient/gui/widgets/gui_dock.h"

namespace gui {

class Dockable;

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
