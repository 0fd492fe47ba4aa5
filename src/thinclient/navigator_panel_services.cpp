#include "thinclient/navigator_panel_services.h"

#include "adt/adt_services.h"

namespace gui {

namespace {

adt::ServiceSlot<NavigatorPanelServices> panels;

} // namespace

Fl_Group* NavigatorPanelServices::noNavigator()
{
    return nullptr;
}

Fl_Group* createNavigatorPanel()
{
    return panels.get().createNavigatorPanel();
}

const NavigatorPanelServices* installNavigatorPanelServices(const NavigatorPanelServices* services)
{
    return panels.install(services);
}

} // namespace gui
