#include "thinclient/gui/tabs/gui_tab_window.h"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace gui {

TabWindow::TabWindow() : Group(nullptr, ws320x240), _creationTime(adt::CurrentDateTime())
{
    end();
    _menuToolbar.widgetAlign(waTop);
    _toolbar.widgetAlign(waTop);
    // The group docks its children in their order: the menu bar comes first
    // on the top edge, the toolbar under it.
    add(_menuToolbar);
    add(_toolbar);
}

TabWindow::~TabWindow()
{
    // The bars are members: they leave the group before it deletes its
    // children.
    remove(_toolbar);
    remove(_menuToolbar);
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
    if (event == FL_SHORTCUT && fl_mobile && Fl::event_key() == FL_Back && dynamic_cast<TopLevelTabs*>(parent()) &&
        Fl::focus() && contains(Fl::focus()) && topLevelTabCount() > 1) {
        queryCloseTab();
        return 1;
    }
    return Group::handle(event);
}

} // namespace gui
