// The data model inspector: a window over a form's data model that floats
// over the form's tab or docks in it. Only what the form tabs use of it
// exists so far: it is made for a model, shown floating and told which
// datasource to show.
#pragma once

#include "thinclient/gui/widgets/gui_dock_window.h"

namespace dm {
class Datamodel;
class Datasource;
} // namespace dm

namespace dk {

class DatamodelInspectorWindow : public gui::DockWindow {
public:
    // Registers itself with dockHost as one of its floating windows.
    DatamodelInspectorWindow(gui::DockHost* dockHost, dm::Datamodel* datamodel);

    // Out of any dock, shown over the host.
    void showFloating();
    void select(dm::Datasource* datasource) { _selected = datasource; }

    dm::Datamodel* datamodel() const { return _datamodel; }
    dm::Datasource* selected() const { return _selected; }

private:
    dm::Datamodel* _datamodel;
    dm::Datasource* _selected = nullptr;
};

} // namespace dk
