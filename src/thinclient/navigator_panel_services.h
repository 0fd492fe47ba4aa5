// What the main window uses of the navigator, which is built on top of the
// shell: the navigator installs its table at start-up (the program does it
// in one place). Until then there is no navigator panel to show.
#pragma once

class Fl_Group;

namespace gui {

// Makes the navigator panel, ready to be placed; null when there is none.
Fl_Group* createNavigatorPanel();

struct NavigatorPanelServices {
    Fl_Group* (*createNavigatorPanel)() = noNavigator;

    static Fl_Group* noNavigator();
};

// Installs the navigator's table, which must stay alive while installed;
// null puts the default back. Answers the table installed before (null for
// the default).
const NavigatorPanelServices* installNavigatorPanelServices(const NavigatorPanelServices* services);

} // namespace gui
