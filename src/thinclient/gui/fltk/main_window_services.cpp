#include "thinclient/gui/fltk/main_window_services.h"

namespace gui {

namespace {

DropFilesHook dropFilesHook = nullptr;

} // namespace

void sharedMainWindowDropFiles(int x, int y, unsigned long action, char* data, int count, void* source,
                               unsigned long time)
{
    if (dropFilesHook)
        dropFilesHook(x, y, action, data, count, source, time);
}

DropFilesHook setDropFilesHook(DropFilesHook hook)
{
    const DropFilesHook previous = dropFilesHook;
    dropFilesHook = hook;
    return previous;
}

} // namespace gui
