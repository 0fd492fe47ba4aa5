#include "thinclient/core/widget_services.h"

#include <gtest/gtest.h>

namespace {

int calls = 0;
void countingInit() { ++calls; }

TEST(WidgetServices, ThemeInitForwardsToTheInstalledTable)
{
    calls = 0;
    // Without widgets there is nothing to set up, and nothing fails.
    theme::init();
    EXPECT_EQ(calls, 0);

    const core::WidgetServices counting{.themeInit = countingInit};
    const core::WidgetServices* previous = core::installWidgetServices(&counting);
    theme::init();
    theme::init();
    EXPECT_EQ(calls, 2);

    EXPECT_EQ(core::installWidgetServices(previous), &counting);
    theme::init();
    EXPECT_EQ(calls, 2);
}

} // namespace
