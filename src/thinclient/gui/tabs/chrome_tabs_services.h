// What the main tab line uses of the application shell and of the pages
// built above it (form tabs, scheme and library tabs). The shell installs
// its table at start-up; until then there is no main window: the status bar
// and the main menu do not exist, no node is shown or opened, and no page is
// a form or a scheme.
#pragma once

#include "adt/adt_array.h"
#include "thinclient/gui/menus/gui_menu_item.h"

class Fl_Widget;
class Fl_Group;

namespace gui {

struct ChromeTabsServices {
    // MainWindow::showStatusBar.
    void (*showStatusBar)(bool show) = ignoreStatusBar;
    // MainWindow::isTreeBrowserEnabled.
    bool (*isTreeBrowserEnabled)() = answerNo;
    // MainWindow::getMainMenuItems: appends the main menu.
    void (*getMainMenuItems)(adt::Array<MenuItem>& items) = noMainMenu;
    // MainWindow::showNode.
    void (*showNode)(double nodeId) = ignoreNode;
    // agentManagerConsoleMode.
    bool (*agentManagerConsoleMode)() = answerNo;
    // The main window (mainWindow), null while there is none.
    Fl_Group* (*mainWindow)() = noMainWindow;

    // Whether the page is a form tab (TopForm).
    bool (*isTopForm)(Fl_Widget* page) = answerNoPage;
    // Opens the form of the page once more in a new tab with its current
    // input parameter values (MainWindow::executeNode with mode 1).
    void (*cloneForm)(Fl_Widget* page) = ignorePage;
    // The node a page shows: a form tab's second id when non-zero, else its
    // node id; a scheme's schemeId(); a library tab's libNodeId(); 0 for any
    // other page.
    double (*pageNodeId)(Fl_Widget* page) = noNodeId;
    // The status bar a page wants: 1 shown, 0 hidden, -1 when the page has no
    // say (neither a scheme editor nor a scheme or library tab).
    int (*pageStatusBar)(Fl_Widget* page) = noStatusBarWish;
    // MainWindow::tabDestroing: a page's destructor tells the main window,
    // which forgets it and takes it off the tab line.
    void (*tabDestroing)(Fl_Widget* page) = ignorePage;

    static void ignoreStatusBar(bool show);
    static bool answerNo();
    static void noMainMenu(adt::Array<MenuItem>& items);
    static void ignoreNode(double nodeId);
    static Fl_Group* noMainWindow();
    static bool answerNoPage(Fl_Widget* page);
    static void ignorePage(Fl_Widget* page);
    static double noNodeId(Fl_Widget* page);
    static int noStatusBarWish(Fl_Widget* page);
};

const ChromeTabsServices& chromeTabsServices();
// Installs the shell's table, which must stay alive while installed; null
// puts the defaults back. Answers the table installed before (null for the
// defaults).
const ChromeTabsServices* installChromeTabsServices(const ChromeTabsServices* services);

} // namespace gui
