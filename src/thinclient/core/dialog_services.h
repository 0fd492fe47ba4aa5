// What the core uses of the common dialogs. The dialogs live in a later
// library, which installs its table here at start-up; until then the
// defaults below stand in.
#pragma once

namespace core {
class Task;
}

namespace gui {

class Window;

// Shows an error message box with the text and its detailing; a text that is
// the word "silent" shows nothing. The last argument is not used.
// Until the dialogs are installed the error goes to the log instead.
void error_dialog(const char* text, const char* detail, bool);
// Shows a warning box titled "Предупреждение" with the text and, when given,
// a line feed and the detail in double quotes. Until the dialogs are
// installed the warning goes to the log instead.
void warning_dialog_ext(const char* text, const char* detail, unsigned flags);

// The error box as a window the caller owns, not shown yet; its modal
// result is 0 while it is open. Null for the text "silent", and until the
// dialogs are installed, when the error goes to the log instead.
Window* create_error_dialog(const char* text, const char* detail);
// A two-button confirmation the caller owns, shown modal without waiting
// when showNow is set: modal result 0 while open, 1 for the first button,
// another value for the second button or a close. Until the dialogs are
// installed nobody can answer: the question goes to the log and the answer
// is null, which callers take as a refusal.
Window* confirm(const char* title, const char* text, bool showNow, const char* firstCaption,
                const char* secondCaption, int iconKind, unsigned buttonKind, unsigned flags);

// The shared wait window (the script wait-window package's waitDependencies)
// and the current task of its task stack (WWTasks::current); the task is
// null when the window has none.
struct WaitWindowState {
    bool exists = false;
    core::Task* current = nullptr;
};

// No wait window exists until the dialogs install theirs.
WaitWindowState currentWaitWindow();

} // namespace gui

namespace core {

// The dialogs' operations behind the forwarders above.
struct DialogServices {
    void (*errorDialog)(const char* text, const char* detail, bool flag) = logErrorDialog;
    gui::WaitWindowState (*currentWaitWindow)() = noWaitWindow;
    void (*warningDialog)(const char* text, const char* detail, unsigned flags) = logWarningDialog;
    gui::Window* (*create_error_dialog)(const char* text, const char* detail) = logErrorWindow;
    gui::Window* (*confirm)(const char* title, const char* text, bool showNow, const char* firstCaption,
                            const char* secondCaption, int iconKind, unsigned buttonKind,
                            unsigned flags) = logConfirm;

    // Writes the text and its detailing to the log as an error.
    static void logErrorDialog(const char* text, const char* detail, bool flag);
    static gui::WaitWindowState noWaitWindow();
    // Writes the text and the quoted detail to the log as a warning.
    static void logWarningDialog(const char* text, const char* detail, unsigned flags);
    // Log the error, or the question, and answer null.
    static gui::Window* logErrorWindow(const char* text, const char* detail);
    static gui::Window* logConfirm(const char* title, const char* text, bool showNow, const char* firstCaption,
                                   const char* secondCaption, int iconKind, unsigned buttonKind, unsigned flags);
};

// Installs the dialogs' table, which must stay alive while installed; null
// puts the defaults back. Answers the table installed before (null for the
// defaults).
const DialogServices* installDialogServices(const DialogServices* services);

} // namespace core
