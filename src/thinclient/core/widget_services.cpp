#include "thinclient/core/widget_services.h"

#include <atomic>

namespace theme {

namespace {

void noTheme() {}

std::atomic<ThemeInitHook> themeInitHook{noTheme};

} // namespace

void init()
{
    themeInitHook.load()();
}

ThemeInitHook setThemeInitHook(ThemeInitHook hook)
{
    return themeInitHook.exchange(hook ? hook : noTheme);
}

} // namespace theme
