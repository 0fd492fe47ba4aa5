// The kinds of main-window page the tab line tells apart by themselves:
// ordinary tab windows with their creation time (the tab set activates the
// newest one when a tab goes), cached tabs that decide themselves whether
// they close, and designer tabs with their node.
#pragma once

#include "thinclient/gui/widgets/gui_group.h"

namespace gui {

// What a tab window asks of the tab set it lives in.
class TopLevelTabs {
public:
    virtual ~TopLevelTabs() = default;
    virtual int topLevelTabCount() = 0;
};

class TabWindow : public Group {
public:
    explicit TabWindow(Fl_Group* parent = nullptr, WidgetSize size = ws320x240);

    double creationTime() const { return _creationTime; }
    void updateCreationTime();
    int handle(int event) override;

    // The page count of the tab set holding the window, 0 outside one; a
    // mobile back key closes the tab only while more than one page exists.
    int topLevelTabCount();

private:
    double _creationTime = 0;
};

class GenericCachedTab {
public:
    virtual ~GenericCachedTab() = default;
    // Asks the page to close: it may ask the user first and closes itself
    // through the main window, now or later.
    virtual void waitCloseQuery() = 0;
    virtual void queryCloseTab() = 0;
    // A close was asked for and is not over yet.
    virtual bool isTabClosing() const = 0;
    // The cache the page registered in goes away before the page.
    virtual void detachTabCache() {}
    // Whether the page shows the node / is the widget; the caches find pages
    // through these, so pages that stand for other nodes answer for them.
    virtual bool checkTabId(double id) const { return false; }
    virtual bool checkTabWidget(const Fl_Widget* w) const { return false; }
    // The page became the active tab; it may put its buttons into the
    // status bar.
    virtual void notifyTabActivated() {}
};

class DesignableTab {
public:
    virtual ~DesignableTab() = default;
    virtual double getTabId() const = 0;
    virtual Fl_Widget* getTabWidget() = 0;
    virtual int getTabImageId() const { return 0; }
    // A placeholder restored at start that stands for a designer not open yet.
    virtual bool isStubTab() const { return false; }
    virtual void queryCloseTab() = 0;
    // The application closes: true when the tab agrees (it may close itself
    // or stay until the window goes); a refusing tab cancels the close.
    virtual bool notifyClose() { return true; }
    // Closing the application was cancelled.
    virtual void notifyCancelClose() {}
    virtual bool isTabClosing() const { return false; }
    // The tab cancelled the application's close.
    virtual bool isTabCanceling() const { return false; }
};

} // namespace gui
