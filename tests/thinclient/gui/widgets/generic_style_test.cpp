// The default-style mechanism with a style class of the test's own: built
// lazily from the theme, dropped by every theme load and rebuilt from the
// new values, while holders keep the object they have.
#include "thinclient/gui/widgets/generic_style.h"

#include <gtest/gtest.h>

#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/gui_colors.h"

namespace {

class PanelLikeStyle : public gui::GenericStyle {
public:
    PanelLikeStyle() : GenericStyle(theme::panelColor, 0x11111100u) { ++built; }
    PanelLikeStyle(const PanelLikeStyle&) = default;

    static PanelLikeStyle& defaultStyleRef() { return DefaultStyle<PanelLikeStyle, true>::defaultStyleRef(); }
    static adt::SharedPtr<PanelLikeStyle> defaultStyle()
    {
        return DefaultStyle<PanelLikeStyle, true>::defaultStyle();
    }
    const PanelLikeStyle& getDefaultStyleRef() const override { return defaultStyleRef(); }

    static int built;
};

int PanelLikeStyle::built = 0;

class GenericStyleTest : public ::testing::Test {
protected:
    void SetUp() override { PanelLikeStyle::built = 0; }
};

TEST_F(GenericStyleTest, ConstructionAndCopy)
{
    PanelLikeStyle style;
    EXPECT_EQ(style.color, gui::Colors::clNone);
    EXPECT_EQ(style.fontColor, 0x11111100u);
    EXPECT_EQ(style.font, 0);
    EXPECT_EQ(style.fontSize, FL_NORMAL_SIZE);
    EXPECT_FALSE(style.isCopy);
    style.font = 3;
    style.setFontSize(-4);
    EXPECT_EQ(style.fontSize, FL_NORMAL_SIZE);
    style.setFontSize(9);
    PanelLikeStyle copy(style);
    EXPECT_TRUE(copy.isCopy);
    EXPECT_EQ(copy.font, 3);
    EXPECT_EQ(copy.fontSize, 9);
    EXPECT_EQ(gui::GenericStyle::_upperColor, 0xFFFFFF00u);
}

TEST_F(GenericStyleTest, DefaultIsBuiltOnceAndRebuiltAfterAThemeLoad)
{
    theme::load("[panel]\ncolor = 102030\n");
    EXPECT_EQ(PanelLikeStyle::built, 0);
    adt::SharedPtr<PanelLikeStyle> held = PanelLikeStyle::defaultStyle();
    EXPECT_EQ(&PanelLikeStyle::defaultStyleRef(), held.get());
    EXPECT_EQ(&held->getDefaultStyleRef(), held.get());
    EXPECT_EQ(PanelLikeStyle::built, 1);
    EXPECT_EQ(held->color, 0x10203000u);

    theme::load("[panel]\ncolor = 405060\n");
    EXPECT_EQ(held->color, 0x10203000u) << "a holder keeps its object";
    PanelLikeStyle& rebuilt = PanelLikeStyle::defaultStyleRef();
    EXPECT_NE(&rebuilt, held.get());
    EXPECT_EQ(rebuilt.color, 0x40506000u);
    EXPECT_EQ(PanelLikeStyle::built, 2);
    // Registered once, however often the default is rebuilt.
    theme::load("");
    PanelLikeStyle::defaultStyleRef();
    EXPECT_EQ(PanelLikeStyle::built, 3);
}

TEST_F(GenericStyleTest, UnsetColourTakesTheCurrentDefault)
{
    theme::load("[panel]\ncolor = 102030\n");
    PanelLikeStyle copy(PanelLikeStyle::defaultStyleRef());
    copy.setColor(0xABCDEF00u);
    EXPECT_EQ(copy.color, 0xABCDEF00u);
    copy.setColor(gui::Colors::clNone);
    EXPECT_EQ(copy.color, 0x10203000u);
    theme::load("[panel]\ncolor = 405060\n");
    copy.setColor(gui::Colors::clNone);
    EXPECT_EQ(copy.color, 0x40506000u);
    copy.setFontColor(gui::Colors::clNone);
    EXPECT_EQ(copy.fontColor, 0x11111100u);
}

TEST_F(GenericStyleTest, ResetLetsTheClassRegisterAgain)
{
    PanelLikeStyle::defaultStyleRef();
    theme::resetForTests();
    theme::load("[panel]\ncolor = 102030\n");
    EXPECT_EQ(PanelLikeStyle::defaultStyleRef().color, 0x10203000u);
    theme::load("[panel]\ncolor = 405060\n");
    EXPECT_EQ(PanelLikeStyle::defaultStyleRef().color, 0x40506000u);
}

} // namespace
