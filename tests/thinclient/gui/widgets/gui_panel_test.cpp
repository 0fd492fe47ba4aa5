// Panels: the style's box with its corner radius cut to the panel, the
// client insets kept clear of the corners, and what each damage redraws.
#include "thinclient/gui/widgets/gui_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_painter.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/draw_box.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

using Calls = std::vector<std::string>;
constexpr unsigned None = gui::Colors::clNone;

using PanelTest = WidgetsTest;

// A child that writes its drawing into the painter's list.
class Marker : public Leaf {
public:
    Marker() : Leaf(4, 4) {}
    void draw() override { paint::draw->point(x(), y()); }
};

TEST_F(PanelTest, DefaultStyleDrawsNothingUntilTheThemeGivesAPanelColour)
{
    theme::resetForTests();
    {
        ColourRecording rec;
        gui::PanelStyle::defaultStyleRef().drawBox({0, 0, 50, 20});
        EXPECT_EQ(rec.calls(), Calls{});
    }
    theme::load("[panel]\ncolor = 102030\n");
    ColourRecording rec;
    gui::PanelStyle::defaultStyleRef().drawBox({0, 0, 50, 20});
    EXPECT_EQ(rec.calls(), Calls{"102030/FF fillRect 0 0 50 20"});
    theme::resetForTests();
}

TEST_F(PanelTest, StyleRadiusIsCutToHalfTheHeightAndEdgeFallsBackToTheDefault)
{
    gui::PanelStyle style(gui::PanelStyle::defaultStyleRef());
    style.setColor(0xFF000000u);
    style.setEdgeColor(0x0000FF00u);
    style.borderRadius = 8;
    Calls expected;
    {
        ColourRecording rec;
        gui::drawBox({0, 0, 40, 10}, {false, 5, 5}, 0xFF000000u, 0x0000FF00u, gui::DrawCorners::All,
                     gui::DrawEdges::All, 255, true);
        expected = rec.calls();
    }
    ColourRecording rec;
    style.drawBox({0, 0, 40, 10});
    EXPECT_EQ(rec.calls(), expected);
    EXPECT_FALSE(expected.empty());

    style.setEdgeColor(None);
    EXPECT_EQ(style.edgeColor, None);
}

TEST_F(PanelTest, ChildrenAreInsetByTheRadiusCutToHalfTheShorterSide)
{
    gui::Panel panel;
    panel.resize(0, 0, 100, 16);
    auto style = adt::SharedPtr<gui::PanelStyle>(new gui::PanelStyle(gui::PanelStyle::defaultStyleRef()));
    style->borderRadius = 20;
    panel.style(style);
    EXPECT_EQ(panel.client_dx(), 8);
    EXPECT_EQ(panel.client_dy(), 8);
    EXPECT_EQ(panel.client_dw(), 16);
    EXPECT_EQ(panel.client_dh(), 16);
    panel.resize(0, 0, 100, 60);
    EXPECT_EQ(panel.client_dx(), 20);
    style->borderRadius = 0;
    EXPECT_EQ(panel.client_dw(), 0);
}

TEST_F(PanelTest, ChildDamageRedrawsOnlyTheChildrenAndAnEmptyPanelNothing)
{
    gui::Panel panel;
    panel.resize(10, 10, 30, 20);
    auto style = adt::SharedPtr<gui::PanelStyle>(new gui::PanelStyle(gui::PanelStyle::defaultStyleRef()));
    style->setColor(0x00FF0000u);
    panel.style(style);
    auto* child = new Marker;
    panel << child;
    child->position(12, 12);

    ColourRecording rec;
    panel.clear_damage(FL_DAMAGE_ALL);
    panel.draw();
    EXPECT_EQ(rec.calls(), (Calls{"00FF00/FF fillRect 10 10 30 20", "point 12 12"}));

    rec.calls().clear();
    panel.clear_damage(FL_DAMAGE_CHILD);
    child->clear_damage(FL_DAMAGE_ALL);
    panel.draw();
    EXPECT_EQ(rec.calls(), Calls{"point 12 12"});

    rec.calls().clear();
    panel.resize(10, 10, 0, 20);
    panel.clear_damage(FL_DAMAGE_ALL);
    panel.draw();
    EXPECT_EQ(rec.calls(), Calls{});
}

} // namespace
} // namespace widgets_test
