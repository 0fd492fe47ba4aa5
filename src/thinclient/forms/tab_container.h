// Containers of form tabs: the main window and form dialogs. A form tab
// that finished closing asks its container to free it.
#pragma once

namespace forms {

class FormTab;

class TabContainer {
public:
    virtual ~TabContainer() = default;
    virtual void setStatusBarText(const char* text) = 0;
    virtual void freeTab(FormTab* tab) = 0;
};

// Windows whose scripts may be running: the main window shows the busy
// state of the active one.
class WindowWithScriptFramework {
public:
    virtual ~WindowWithScriptFramework() = default;
    virtual bool scriptIsRunning() = 0;
};

} // namespace forms
