// The script object Colors over the paint layer's colour conversions, and the
// named-colour table the colour pickers read.
#include <gtest/gtest.h>

#include <string>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "thinclient/core/paint_services.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/js/pkg_colors.h"

namespace {

class PkgColorsTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        gui::installColorConversions();
        initPkgColors(ctx);
    }
    void TearDown() override
    {
        core::installPaintServices(nullptr);
        JsTest::TearDown();
    }
};

TEST_F(PkgColorsTest, ConstantsAndConversions)
{
    struct Row {
        const char* code;
        const char* value;
    } rows[] = {
        {"Colors.None", "536870911"},
        {"Colors.Red", "255"},
        {"Colors.Blue", "16711680"},
        {"Colors.SaddleBrown", "1262987"},
        {"Colors.SysScrollBar", "-16777216"},
        {"Colors.SysWindow", "-16777211"},
        {"Colors.SysDefault", "536870912"},
        {"Colors.Red = 1; Colors.Red", "255"},
        {"Colors.colorName(Colors.Grey)", "Gray"},
        {"Colors.colorName(0x123456)", "00123456"},
        {"Colors.ColorName(Colors.SysWindow)", "SysWindow"},
        {"Colors.colorName(0x20000000)", "20000000"},
        {"Colors.colorName(0x1FFFFFFF)", "None"},
        {"Colors.colorName(Colors.Aqua)", "Cyan"},
        {"Colors.colorName(-16777100)", "FF000074"},
        {"Colors.fromString('Red')", "255"},
        {"Colors.fromString('red')", "237"},
        {"Colors.fromString('SysMenu')", "-16777212"},
        {"typeof Colors.fromString('')", "undefined"},
        {"Colors.fromString('#0000FF')", "255"},
        {"Colors.fromString('1a')", "26"},
        {"Colors.fromRgb(1, 2, 3)", "197121"},
        {"Colors.FromRgb(256, 0, 0)", "256"},
        {"Colors.blend(Colors.White, Colors.Black, 128)", "8355711"},
        {"Colors.blend(Colors.Black, Colors.White, 128)", "8421504"},
        {"Colors.blend(Colors.Red, Colors.Blue, 0)", "16711680"},
        {"Colors.blend(Colors.Red, Colors.Blue, 256)", "16711680"},
        {"Colors.colorToRgb(Colors.Red)", "255"},
        {"Colors.colorToRgb(Colors.SysWindow)", "16777215"},
        {"Colors.colorToRgb(Colors.SysDefault)", "536870912"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(run(r.code), r.value) << r.code;
}

TEST_F(PkgColorsTest, TheTableHoldsEveryNameOnce)
{
    EXPECT_EQ(run("var n = 0; for (var k in Colors) if (typeof Colors[k] === 'number') n++; n"), "179");
    EXPECT_EQ(run("Colors.Cream + ' ' + Colors.Salmon + ' ' + Colors.MoneyGreen"),
              "15793151 7504122 12639424");
}

TEST_F(PkgColorsTest, PickersNameColoursInEitherLanguage)
{
    EXPECT_STREQ(gui::getNameByColor(0x80808000u, true), "Серый");
    EXPECT_STREQ(gui::getNameByColor(0x80808000u, false), "Gray");
    EXPECT_STREQ(gui::getNameByColor(0xDEB88700u, true), "BurlyWood");
    EXPECT_STREQ(gui::getNameByColor(0xA52A2A00u, true), "\tКоричнево-бордовый");
    EXPECT_EQ(gui::getNameByColor(0x12345600u, true), nullptr);
}

TEST_F(PkgColorsTest, NoContextFailsTheAssertion)
{
    EXPECT_EQ(vuro_test::assertText([] { initPkgColors(nullptr); }), "ASSERT: ctx != nullptr");
}

} // namespace
