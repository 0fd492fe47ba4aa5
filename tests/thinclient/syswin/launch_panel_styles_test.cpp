#include "thinclient/syswin/launch_panel_styles.h"

#include <gtest/gtest.h>

#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/widgets/button_style.h"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/label_style.h"
#include "thinclient/gui/widgets/radio_button_style.h"
#include "thinclient/gui/widgets/window_style.h"

namespace {

unsigned channelSum(unsigned c)
{
    return ((c >> 24) & 0xff) + ((c >> 16) & 0xff) + ((c >> 8) & 0xff);
}

TEST(LaunchPanelStyles, EveryCallIsAnOwnCopyThatLeavesTheDefaultsAlone)
{
    const unsigned defaultEdge = gui::EditStyle::defaultStyleRef().edgeColor;
    const unsigned defaultNavigatorButton = gui::EditStyle::defaultStyleRef().navigatorStyle()->buttonColor;
    adt::SharedPtr<gui::EditStyle> a = gui::editStyle();
    adt::SharedPtr<gui::EditStyle> b = gui::editStyle();
    ASSERT_NE(a.get(), b.get());
    EXPECT_NE(a->navigatorStyle().get(), b->navigatorStyle().get());
    a->edgeColor = 0x12345600;
    a->navigatorStyle()->buttonColor = 0x65432100;
    EXPECT_EQ(b->edgeColor, 0xc6cbcf00u);
    EXPECT_EQ(b->navigatorStyle()->buttonColor, 0xffffff00u);
    EXPECT_EQ(gui::EditStyle::defaultStyleRef().edgeColor, defaultEdge);
    EXPECT_EQ(gui::EditStyle::defaultStyleRef().navigatorStyle()->buttonColor, defaultNavigatorButton);
    EXPECT_TRUE(a->isCopy && b->isCopy);

    EXPECT_NE(gui::buttonStyle().get(), gui::buttonStyle().get());
    EXPECT_NE(gui::windowStyle().get(), gui::popupMenuStyle().get());
}

TEST(LaunchPanelStyles, DerivedValuesFollowTheirSources)
{
    adt::SharedPtr<gui::ButtonStyle> button = gui::buttonStyle();
    EXPECT_EQ(button->pushColor, 0xff902200u);
    EXPECT_EQ(button->pushedFontColor, 0xffffff00u);
    EXPECT_EQ(button->hoverColor, 0xf59a3d00u);
    EXPECT_EQ(button->hoverFontColor, 0xffffff00u);
    // The edges of the coloured states are darker than their fills.
    EXPECT_LT(channelSum(button->pushEdgeColor), channelSum(button->pushColor));
    EXPECT_LT(channelSum(button->hoverEdgeColor), channelSum(button->hoverColor));
    EXPECT_LT(channelSum(button->focusEdgeColor), channelSum(button->focusColor));
    EXPECT_EQ(button->flags & 0x0b00, 0x0b00);

    adt::SharedPtr<gui::EditStyle> edit = gui::editStyle();
    EXPECT_EQ(edit->readOnlyColor(), edit->disabledColor());
    EXPECT_EQ(edit->disabledEdgeColor, fl_inactive(0xc4c4c400));
    // The edit's buttons take the edit's edge colours.
    EXPECT_EQ(edit->navigatorStyle()->buttonEdgeColor, edit->edgeColor);
    EXPECT_EQ(edit->navigatorStyle()->pushedButtonEdgeColor, edit->focusEdgeColor);

    adt::SharedPtr<gui::CheckboxStyle> box = gui::checkBoxStyle();
    EXPECT_EQ(box->fontSize, edit->fontSize - 1);
    EXPECT_EQ(box->fontSize, 10);
    EXPECT_FALSE(box->drawFocusRect);

    EXPECT_EQ(gui::windowStyle()->edgeColor, 0xffa04200u);
    EXPECT_EQ(gui::popupMenuStyle()->edgeColor, 0xc6cbcf00u);
    EXPECT_EQ(gui::labelStyle()->fontSize, 11);
}

} // namespace
