// The interface of a top-level host (a main-window tab showing a form, a
// designer window) of dialogs, floating windows and docks, with the shared
// decisions on which side a window dropped or dragged over the host docks.
#pragma once

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/gui_dock_host.h"

namespace gui {

// Receives the result of a dialog the host ran.
class DialogReceiver : public adt::RcObject {
public:
    virtual void dialogModalResult(int result) = 0;
};

class TopWindow : public DockHost {
public:
    Dock* dockSite(Docking side) override;
    Docking determineDocking(int x, int y) override;
    DockableWindow* determineDockableWindow(int x, int y, Docking side, InsertDockableWindow& out) override;
    virtual void executeDialog(adt::UniquePtr<Window>&& dialog, adt::SharedPtr<DialogReceiver> receiver) = 0;
    virtual void executeSave() = 0;
    virtual Window* currentDialog() = 0;
    virtual adt::LongString getWindowCaption() = 0;
    virtual void setWindowCaption(const adt::LongString& caption) = 0;
    virtual int topWindowKind() const = 0;
    virtual Fl_Widget* baseFocusableWidget();

    // The side for the pointer over the area (ax, ay, aw, ah): a present
    // dock under the pointer, else an edge zone of width zone of the area
    // left by the docks, else floating.
    static Docking defaultDocking(int px, int py, int hostTop, int ax, int ay, int aw, int ah, unsigned char allowed,
                                  Dock* top, Dock* right, Dock* left, Dock* bottom, int zone);
    // The same for a window being dragged, from its edges and centre.
    static Docking defaultDockingEx(const DockDragInfo& drag, int hostTop, int ax, int ay, int aw, int ah,
                                    unsigned char allowed, Dock* top, Dock* right, Dock* left, Dock* bottom,
                                    int zone);
};

} // namespace gui
