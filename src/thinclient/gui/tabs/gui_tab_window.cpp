#include "thinclient/gui/tabs/gui_tab_window.h"

#include "adt/adt_date.h"

namespace gui {

TabWindow::TabWindow(Fl_Group* parent, WidgetSize size) : Group(parent, size)
{
    updateCreationTime();
}

void TabWindow::updateCreationTime()
{
    _creationTime = adt::CurrentDateTime();
}

int TabWindow::topLevelTabCount()
{
    auto* tabs = dynamic_cast<TopLevelTabs*>(parent());
    return tabs ? tabs->topLevelTabCount() : 0;
}

int TabWindow::handle(int event)
{
    return Group::handle(event);
}

} // namespace gui
