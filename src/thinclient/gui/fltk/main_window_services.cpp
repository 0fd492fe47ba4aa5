#include "thinclient/gui/fltk/main_window_services.h"

#include "adt/adt_services.h"

namespace gui {

namespace {

adt::ServiceSlot<MainWindowServices> mainWindow;

} // namespace

void MainWindowServices::noMainWindow(int, int, unsigned long, char*, int, void*, unsigned long) {}

void sharedMainWindowDropFiles(int x, int y, unsigned long action, char* data, int count, void* source,
                               unsigned long time)
{
    mainWindow.get().dropFiles(x, y, action, data, count, source, time);
}

const MainWindowServices* installMainWindowServices(const MainWindowServices* services)
{
    return mainWindow.install(services);
}

} // namespace gui
