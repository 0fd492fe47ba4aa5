// What the core uses of the common dialogs. The dialogs live in a later
// library, which installs its handlers here at start-up; until then the
// defaults below stand in.
#pragma once

namespace core {
class Task;
}

namespace gui {

// Shows an error message box with the text and its detailing; a text that is
// the word "silent" shows nothing. The last argument is not used.
// Until the dialogs are installed the error goes to the log instead.
void error_dialog(const char* text, const char* detail, bool);

using ErrorDialogHook = void (*)(const char* text, const char* detail, bool flag);
// Installs the handler behind error_dialog; null puts the default back.
// Returns the handler that was installed before.
ErrorDialogHook setErrorDialogHook(ErrorDialogHook hook);

// The shared wait window (the script wait-window package's waitDependencies)
// and the current task of its task stack (WWTasks::current); the task is
// null when the window has none.
struct WaitWindowState {
    bool exists = false;
    core::Task* current = nullptr;
};

// No wait window exists until the dialogs install theirs.
WaitWindowState currentWaitWindow();

using WaitWindowHook = WaitWindowState (*)();
// Installs the handler behind currentWaitWindow; null puts the default back.
// Returns the handler that was installed before.
WaitWindowHook setWaitWindowHook(WaitWindowHook hook);

} // namespace gui
