#include "thinclient/gui/tabs/gui_tab_window.h"

#include "adt/adt_date.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"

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
    // A phone has no close buttons to spare: its back key closes the tab the
    // user works in, but never the last page, which would leave an empty
    // window behind.
    if (event == FL_SHORTCUT && fl_mobile && Fl::event_key() == FL_Back &&
        dynamic_cast<TopLevelTabs*>(parent()) && Fl::focus() && contains(Fl::focus()) && topLevelTabCount() > 1) {
        if (auto* cached = dynamic_cast<GenericCachedTab*>(this)) {
            cached->queryCloseTab();
            return 1;
        }
        if (auto* designable = dynamic_cast<DesignableTab*>(this)) {
            designable->queryCloseTab();
            return 1;
        }
    }
    return Group::handle(event);
}

} // namespace gui
