// The common base of the main window's runtime pages: a group with a menu
// bar and a toolbar at its top, found again through the tab cache. The
// concrete pages say which node they show and how they close.
#pragma once

#include "adt/adt_date.h"
#include "thinclient/gui/menus/gui_toolbar.h"
#include "thinclient/gui/tabs/gui_tab_cache.h"
#include "thinclient/gui/widgets/gui_group.h"

namespace gui {

// What a tab window asks of the tab line it lives in.
class TopLevelTabs {
public:
    virtual ~TopLevelTabs() = default;
    virtual int topLevelTabCount() = 0;
};

class TabWindow : public Group, public CachedTab {
public:
    // Without a parent; the menu bar on top, the toolbar below it.
    TabWindow();
    ~TabWindow() override;

    Fl_Widget* getTabWidget() override { return this; }
    // A mobile Back key closes the page the focus is in, unless it is the
    // last page of the tab line.
    int handle(int event) override;

    Toolbar& toolbar() { return _toolbar; }
    MenuToolbar& menuToolbar() { return _menuToolbar; }

    // The tab line activates the newest page when a tab goes; pressing a
    // tab renews its page's time.
    double creationTime() const { return _creationTime; }
    void updateCreationTime();
    // The page count of the tab line holding the window, 0 outside one.
    int topLevelTabCount();

private:
    Toolbar _toolbar;
    MenuToolbar _menuToolbar;
    adt::DateTime _creationTime;
};

} // namespace gui
