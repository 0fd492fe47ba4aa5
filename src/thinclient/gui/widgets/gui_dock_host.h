// The host of dock areas: the drag record of a window being docked and the
// interface through which a window finds the dock it goes to.
#pragma once

#include "thinclient/gui/widgets/gui_dock.h"

namespace gui {

// A window a host keeps in its list of floating windows: the host hides and
// shows them with its tab and forwards events to them.
class Dockable {
public:
    virtual ~Dockable() = default;
    virtual int dockHandle(int event) = 0;
    virtual void dockShow() = 0;
    virtual void dockHide() = 0;
    // The host is going away: the window no longer calls it.
    virtual void dockFree() = 0;
    // A Docking value; int, as the window's own dockState.
    virtual int dockState() const = 0;
};

// A host that keeps its own docking mask and sides (the diagram editor's tab,
// the test panel); its mask replaces the window's in caption drags.
class DockingTab {
public:
    virtual ~DockingTab() = default;
    virtual unsigned char dockable() const = 0;
    virtual void dockable(unsigned char mask) = 0;
    virtual Docking currentDock() const = 0;
    virtual void currentDock(Docking d) = 0;
    virtual Docking lastDock() const = 0;
    virtual void lastDock(Docking d) = 0;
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
    // 0 no drag; 1 first move of a drag that began docked; 2 a later move of
    // a docked window; 3 a move of a floating window.
    int state = 0;
    int startX = 0;
    int startY = 0;
    int startDocking = 0;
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
