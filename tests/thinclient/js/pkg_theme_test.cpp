// The script object "Theme": a form script overlays theme values and every
// cached default style is dropped, however often it calls.
#include <gtest/gtest.h>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/js/pkg_theme.h"

namespace {

int cleared = 0;
void countClear()
{
    ++cleared;
}

class PkgThemeTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        cleared = 0;
        theme::registerStyleClear(countClear);
        theme::initPkgTheme(ctx);
    }
};

TEST_F(PkgThemeTest, LoadOverlaysValuesAndDropsStylesEachTime)
{
    EXPECT_EQ(run("typeof Theme.load"), "function");
    EXPECT_EQ(run("Theme.load('[grid]\\nfastFilterText = Поиск\\n[form]\\nscale = 125\\n')"), "") << "returns nothing";
    EXPECT_STREQ(theme::fastFilterText.c_str(), "Поиск");
    EXPECT_DOUBLE_EQ(theme::formScaleFactor, 1.25);
    EXPECT_EQ(cleared, 1);
    // Scripts may load again after a theme was applied; the alias works too.
    EXPECT_EQ(run("Theme.Load('[form]\\nscale = 150\\n')"), "");
    EXPECT_DOUBLE_EQ(theme::formScaleFactor, 1.5);
    EXPECT_EQ(cleared, 2);
}

TEST_F(PkgThemeTest, EmptyOrMissingTextChangesNothingButStillDropsStyles)
{
    const unsigned before = theme::buttonColor;
    run("Theme.load('')");
    run("Theme.load()");
    EXPECT_EQ(theme::buttonColor, before);
    EXPECT_EQ(cleared, 2);
}

TEST_F(PkgThemeTest, NoContextFailsTheAssertion)
{
    EXPECT_EQ(vuro_test::assertText([] { theme::initPkgTheme(nullptr); }), "ASSERT: ctx != nullptr");
}

} // namespace
