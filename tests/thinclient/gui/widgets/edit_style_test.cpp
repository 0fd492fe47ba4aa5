// Edit boxes per state, the theme's say in the defaults, the setters' unset
// rule, and the button look an edit style fits to itself: colours, radii,
// the square inner buttons and the spin-button shapes.
#include "thinclient/gui/widgets/edit_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_painter.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/draw_box.h"
#include "thinclient/gui/widgets/widgets_reset.h"

namespace {

using gui::BorderRadius;
using gui::DrawCorners;
using gui::DrawEdges;
using gui::EditNavigatorStyle;
using gui::EditStyle;
using Calls = std::vector<std::string>;

constexpr unsigned None = gui::Colors::clNone;
constexpr unsigned White = 0xFFFFFF00u;
constexpr unsigned Pink = 0xFFC0CB00u;
constexpr unsigned Edge = 0xCBCBCB00u;
constexpr unsigned HoverEdge = 0x3399FF00u;
constexpr unsigned FocusEdge = 0x3484C400u;
constexpr SDL_Rect Box{3, 5, 60, 24};

class EditStyleTest : public ::testing::Test {
protected:
    void SetUp() override { gui::widgetsResetForTests(); }
    void TearDown() override { gui::widgetsResetForTests(); }

    static Calls edit(const EditStyle& style, uint16_t state)
    {
        widgets_test::ColourRecording rec;
        style.drawBox(Box, state);
        return rec.calls();
    }
    static Calls navButton(const EditNavigatorStyle& style, unsigned short state)
    {
        widgets_test::ColourRecording rec;
        style.drawNavigatorButtonBox(Box, state);
        return rec.calls();
    }
    static Calls box(BorderRadius radius, unsigned fill, unsigned edge, DrawCorners corners = DrawCorners::All,
                     DrawEdges edges = DrawEdges::All)
    {
        widgets_test::ColourRecording rec;
        gui::drawBox(Box, radius, fill, edge, corners, edges, 255, false);
        return rec.calls();
    }
};

TEST_F(EditStyleTest, FillAndEdgePerState)
{
    EditStyle style(EditStyle::defaultStyleRef());
    style.setReadOnlyColor(0x0000AA00u);
    const unsigned ro = 0x0000AA00u;
    struct Row {
        uint16_t state;
        unsigned fill, edge;
    } rows[] = {
        {0, White, Edge},
        {EditStyle::Hovered, White, HoverEdge},
        {EditStyle::Focused | EditStyle::Hovered, White, FocusEdge},
        // No disabled colour anywhere: the main colour and the plain edge.
        {EditStyle::Disabled, White, Edge},
        {EditStyle::ReadOnly, ro, Edge},
        {EditStyle::Disabled | EditStyle::ReadOnly, White, Edge},
        {EditStyle::Invalid, Pink, Edge},
        {EditStyle::ReadOnly | EditStyle::Invalid, ro, Edge},
        {EditStyle::Focused | EditStyle::NoEdge, White, None},
    };
    for (const Row& row : rows)
        EXPECT_EQ(edit(style, row.state), box({}, row.fill, row.edge)) << "state " << row.state;

    style.setDisabledColor(0x11223300u);
    style.setDisabledEdgeColor(0x44556600u);
    EXPECT_EQ(edit(style, EditStyle::Disabled | EditStyle::Invalid), box({}, 0x11223300u, 0x44556600u));
}

TEST_F(EditStyleTest, CornersFollowRadiusAndState)
{
    EditStyle style(EditStyle::defaultStyleRef());
    style.borderRadius = 6;
    EXPECT_EQ(edit(style, 0), box({false, 6, 6}, White, Edge));
    EXPECT_EQ(edit(style, EditStyle::LeftCornersOnly), box({false, 6, 6}, White, Edge, DrawCorners::Left));
    // Invalid inside an edit group: pink and square.
    EXPECT_EQ(edit(style, EditStyle::Invalid | EditStyle::SquareCorners), box({}, Pink, Edge));
}

TEST_F(EditStyleTest, ThemeValues)
{
    theme::load("[edit.padding]\nleft = -3\ntop = 4\n[edit]\nedgeColor = 102030\ndisabledColor = 405060\n");
    const EditStyle& style = EditStyle::defaultStyleRef();
    EXPECT_EQ(style.marginLeft, 0);
    EXPECT_EQ(style.marginTop, 4);
    EXPECT_EQ(style.edgeColor, 0x10203000u);
    EXPECT_EQ(style.disabledColor(), 0x40506000u);
    EXPECT_EQ(style.readOnlyColor(), White);
    EXPECT_EQ(style.cursorWidth, 2);
}

TEST_F(EditStyleTest, UnsetValueInSettersTakesTheDefault)
{
    EditStyle style(EditStyle::defaultStyleRef());
    style.setColor(0x01020300u);
    style.setEdgeColor(0x77777700u);
    style.setEdgeColor(None);
    EXPECT_EQ(style.edgeColor, Edge);
    // The default has no disabled colour: its main colour is stored, not
    // this copy's.
    style.setDisabledColor(None);
    EXPECT_EQ(style._disabledColor, White);
    style.setMarkColor(None);
    EXPECT_EQ(style.markColor, 0u);
}

TEST_F(EditStyleTest, NavigatorStyleIsFittedOnceToTheEditStyle)
{
    const EditStyle& def = EditStyle::defaultStyleRef();
    EXPECT_EQ(def.navigatorStyle().get(), &EditNavigatorStyle::defaultStyleRef());
    EXPECT_FALSE(def._navigatorStyle);

    const EditNavigatorStyle& defNav = EditNavigatorStyle::defaultStyleRef();
    EXPECT_EQ(defNav.buttonColor, 0xEDEDED00u);
    EXPECT_EQ(defNav.buttonEdgeColor, Edge);
    EXPECT_EQ(defNav.pushedButtonEdgeColor, FocusEdge);

    EditStyle style(def);
    style.borderRadius = 6;
    style.setEdgeColor(0x12345600u);
    auto nav = style.navigatorStyle();
    EXPECT_EQ(nav->borderRadius, 6);
    EXPECT_EQ(nav->buttonRadius, 6);
    EXPECT_EQ(nav->buttonEdgeColor, 0x12345600u);
    EXPECT_TRUE(nav->isCopy);
    EXPECT_EQ(style.navigatorStyle().get(), nav.get());

    style.setEdgeColor(0x65432100u);
    EXPECT_EQ(style.navigatorStyle()->buttonEdgeColor, 0x12345600u);

    // A copy of the edit style shares the fitted buttons.
    EditStyle copy(style);
    EXPECT_EQ(copy.navigatorStyle().get(), nav.get());
}

TEST_F(EditStyleTest, EditNavigatorButtons)
{
    EditNavigatorStyle style(EditNavigatorStyle::defaultStyleRef());
    style.borderRadius = 5;
    const unsigned grey = 0xEDEDED00u;
    EXPECT_EQ(navButton(style, 0), box({false, 0, 5}, grey, Edge));
    EXPECT_EQ(navButton(style, EditNavigatorStyle::InnerButton), box({}, grey, Edge));
    EXPECT_EQ(navButton(style, EditNavigatorStyle::InnerButton | EditNavigatorStyle::LastButton),
              box({false, 0, 5}, grey, Edge));
    // The edit's focus wins over its hover for the edge.
    EXPECT_EQ(navButton(style, EditNavigatorStyle::EditFocused | EditNavigatorStyle::EditHovered),
              box({false, 0, 5}, grey, FocusEdge));
    EXPECT_EQ(navButton(style, EditNavigatorStyle::Disabled),
              box({false, 0, 5}, fl_inactive(grey), fl_inactive(Edge)));
    style.setDisabledColor(0x01010100u);
    EXPECT_EQ(navButton(style, EditNavigatorStyle::Disabled), box({false, 0, 5}, 0x01010100u, fl_inactive(Edge)));

    style.editNavigatorFlags = EditNavigatorStyle::noLeftEdge;
    EXPECT_EQ(navButton(style, EditNavigatorStyle::Vertical),
              box({true, 0, 5}, grey, Edge, DrawCorners::All, DrawEdges::NoLeft));
    style.buttonColor = None;
    style.buttonEdgeColor = None;
    EXPECT_EQ(navButton(style, 0), Calls{});
}

TEST_F(EditStyleTest, SpinButtonShapes)
{
    widgets_test::ColourRecording rec;
    // x 10, y 20, w 30, h 12: right 40, bottom 32; radius 20 is cut to 12.
    gui::drawEditNavigatorButton({10, 20, 30, 12}, 20, 0xFF000000u, 0x0000FF00u, false);
    EXPECT_EQ(rec.calls(), (Calls{
                               "FF0000/FF fillRect 10 20 18 12",
                               "FF0000/FF fillRect 28 20 12 0",
                               "image 16 8",
                               "0000FF/FF lines (10,20) (10,32) (10,32) (28,32) (40,20) (40,20)",
                           }));
    rec.calls().clear();
    gui::drawEditNavigatorButton({10, 20, 30, 12}, 0, None, 0x0000FF00u, true);
    EXPECT_EQ(rec.calls(), (Calls{"0000FF/FF lines (10,32) (10,20) (10,20) (40,20) (40,20) (40,32)"}));
    rec.calls().clear();
    gui::drawEditNavigatorButton({10, 20, 30, 12}, 4, None, None, true);
    EXPECT_EQ(rec.calls(), Calls{});
}

} // namespace
