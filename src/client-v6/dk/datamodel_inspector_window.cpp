#include "client-v6/dk/datamodel_inspector_window.h"

namespace dk {

DatamodelInspectorWindow::DatamodelInspectorWindow(gui::DockHost* dockHost, dm::Datamodel* datamodel)
    : gui::DockWindow(dockHost, adt::LongString(), gui::DockFloating, gui::Window::Resizable), _datamodel(datamodel)
{
}

void DatamodelInspectorWindow::showFloating()
{
    if (dockState() != gui::DockFloating)
        dockTo(gui::DockFloating);
    show();
}

} // namespace dk
