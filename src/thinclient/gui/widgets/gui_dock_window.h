// Windows that belong to a dock host: they float over the host, dock when
// dragged by their caption into a docking zone or when a side is picked from
// the caption's placement menu, change places within their dock when dragged
// along it (an outline follows the pointer meanwhile) and float again when
// dragged out. GUI thread only.
#pragma once

#include "thinclient/gui/widgets/gui_dock.h"
#include "thinclient/gui/widgets/gui_dock_host.h"
#include "thinclient/gui/widgets/gui_over_frame.h"

namespace gui {

class GenericDockWindow : public DockableWindow, public Dockable {
public:
    // The outline of a docked window dragged along its dock.
    class DockableOverFrame : public OverFrame {
    public:
        explicit DockableOverFrame(GenericDockWindow* w) : window(w) {}
        void draw() override;

        int x = 0;
        int y = 0;
        int w = 300;
        int h = 300;
        GenericDockWindow* window;
    };

    GenericDockWindow(DockHost* host, const adt::LongString& title, unsigned style);
    ~GenericDockWindow() override;

    int handle(int event) override;
    void hide() override;
    bool updatePosition(int x, int y) override;
    int dockState() const override { return DockFloating; }
    void dockTo(Docking d) override;

    int dockHandle(int event) override;
    void dockShow() override;
    void dockHide() override;
    void dockFree() override;
    virtual void setDockState(Docking d) = 0;

    void setDock(Dock* target);

    DockHost* host;
    DockingTab* dockingTab;
    bool shownBeforeHide = false;
    int floatingX = 0;
    int floatingY = 0;
    Dock* dock = nullptr;
    adt::SharedPtr<DockableOverFrame> overFrame;
    DockDragInfo dragInfo;

private:
    void disposeOverFrame();
    // The docked width or height as a drag box shows it: 300 when not above 100.
    static int dragBoxSize(int size) { return size > 100 ? size : 300; }
};

class DockWindow : public GenericDockWindow {
public:
    DockWindow(DockHost* host, const adt::LongString& title, Docking docking, unsigned style);

    int dockState() const override { return docking; }
    void setDockState(Docking d) override { docking = uint8_t(d); }

    uint8_t docking;
};

} // namespace gui
