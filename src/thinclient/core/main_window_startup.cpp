#include "thinclient/core/main_window_startup.h"

namespace tools {

namespace {

constexpr MainWindowStartup builtInDefault{0, 0, 1024, 720, 0, 0, 1024, 720, 0, 0};

} // namespace

MainWindowStartup mainWindowStartup = builtInDefault;

void resetMainWindowStartup()
{
    mainWindowStartup = builtInDefault;
}

} // namespace tools
