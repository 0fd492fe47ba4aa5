// What the toolkit core uses of the application shell's main window. The
// shell is built on top of the toolkit and installs its table at start-up;
// until then there is no main window and nothing receives the call.
#pragma once

namespace gui {

// Hands files dropped onto the application window to the main window's
// widget under the logical point (x, y): Fl::e_text holds the paths, one per
// line, and Fl::e_length their byte count. The toolkit passes
// (x, y, 1, null, 1, null, 0).
void sharedMainWindowDropFiles(int x, int y, unsigned long action, char* data, int count, void* source,
                               unsigned long time);

// The main window's operation behind sharedMainWindowDropFiles.
struct MainWindowServices {
    void (*dropFiles)(int x, int y, unsigned long action, char* data, int count, void* source,
                      unsigned long time) = noMainWindow;

    static void noMainWindow(int x, int y, unsigned long action, char* data, int count, void* source,
                             unsigned long time);
};

// Installs the shell's table, which must stay alive while installed; null
// puts the default back. Answers the table installed before (null for the
// default).
const MainWindowServices* installMainWindowServices(const MainWindowServices* services);

} // namespace gui
