#include "thinclient/gui/tabs/chrome_tabs_services.h"

#include "adt/adt_services.h"

namespace gui {

namespace {
adt::ServiceSlot<ChromeTabsServices> slot;
}

void ChromeTabsServices::ignoreStatusBar(bool) {}
bool ChromeTabsServices::answerNo()
{
    return false;
}
void ChromeTabsServices::noMainMenu(adt::Array<MenuItem>&) {}
void ChromeTabsServices::ignoreNode(double) {}
Fl_Group* ChromeTabsServices::noMainWindow()
{
    return nullptr;
}
bool ChromeTabsServices::answerNoPage(Fl_Widget*)
{
    return false;
}
void ChromeTabsServices::ignorePage(Fl_Widget*) {}
double ChromeTabsServices::noNodeId(Fl_Widget*)
{
    return 0;
}
int ChromeTabsServices::noStatusBarWish(Fl_Widget*)
{
    return -1;
}

const ChromeTabsServices& chromeTabsServices()
{
    return slot.get();
}

const ChromeTabsServices* installChromeTabsServices(const ChromeTabsServices* services)
{
    return slot.install(services);
}

} // namespace gui
