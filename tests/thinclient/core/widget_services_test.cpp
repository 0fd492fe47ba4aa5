#include "thinclient/core/widget_services.h"

#include <gtest/gtest.h>

namespace {

int calls = 0;
void countingInit() { ++calls; }

TEST(WidgetServices, ThemeInitForwardsToTheInstalledHandler)
{
    calls = 0;
    // Without widgets there is nothing to set up, and nothing fails.
    theme::init();
    EXPECT_EQ(calls, 0);

    theme::ThemeInitHook previous = theme::setThemeInitHook(countingInit);
    ASSERT_NE(previous, nullptr);
    theme::init();
    theme::init();
    EXPECT_EQ(calls, 2);

    EXPECT_EQ(theme::setThemeInitHook(nullptr), countingInit);
    theme::init();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(theme::setThemeInitHook(previous), previous);
}

} // namespace
