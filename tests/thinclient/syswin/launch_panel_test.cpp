// The start screen's tiles built from a launch file, their rows, the
// selection by keys and the reordering by Ctrl with an arrow.
#include "thinclient/syswin/launch_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "support/hex_bytes.h"
#include "support/temp_dir.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/process_login.h"
#include "widgets_test_support.h"

namespace {

using namespace std::string_literals;

// A tagged launch file of n connections with agents "a0", "a1", ...; the
// last-used mark after connection `last` (none when negative).
std::string launchFile(int n, int last)
{
    std::string bytes;
    for (int i = 0; i < n; ++i) {
        const std::string agent = "a" + std::to_string(i);
        bytes += char(1);
        bytes += char(2 + agent.size());
        bytes += char(2);
        bytes += char(agent.size());
        bytes += agent;
        if (i == last)
            bytes += std::string("\x02\x00", 2);
    }
    return bytes;
}

class LaunchPanelTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        _saved[0] = fl_viewport_w;
        _saved[1] = fl_viewport_h;
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        fl_viewport_w = 1200;
        fl_viewport_h = 800;
        core::commonConfigFolderPath = dir.path().c_str();
    }
    void TearDown() override
    {
        panel.reset();
        fonts.reset();
        fl_viewport_w = _saved[0];
        fl_viewport_h = _saved[1];
        WidgetsTest::TearDown();
    }

    void build(int n, int last, int width = 1200, int height = 800)
    {
        dir.write("launch/default", launchFile(n, last));
        panel = std::make_unique<gui::LaunchPanel>();
        panel->resize(0, 0, width, height);
        for (int i = 0; i < 4; ++i)
            panel->layout();
    }
    gui::LaunchItemsPanel& items() { return panel->itemsPanel(); }
    // "+" for the add tile, else the agent of the tile.
    std::string name(Fl_Widget* w)
    {
        auto* tile = dynamic_cast<gui::LaunchConfigItemPanel*>(w);
        return tile ? tile->item->agent.c_str() : "+";
    }
    std::string currentName() { return name(items().currentPanel()); }
    void key(int k, int state = 0)
    {
        Fl::e_keysym = k;
        Fl::e_state = state;
        Fl::focus(&items());
        items().handle(FL_KEYDOWN);
        Fl::e_state = 0;
    }

    vuro_test::TempDir dir;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<gui::LaunchPanel> panel;
    int _saved[2] = {0, 0};
};

TEST_F(LaunchPanelTest, TilesFlowInCentredRowsOfTheirOwnWidth)
{
    build(5, -1);
    // 80 % of 1200 is 960: three tiles and two gaps (742) fit, four (1011) do not.
    EXPECT_EQ(items().w(), 960);
    EXPECT_EQ(items().x(), 120);
    ASSERT_EQ(items().children(), 6);
    const int rowLeft = items().x() + (960 - 742) / 2;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items().child(i)->w(), 204);
        EXPECT_EQ(items().child(i)->x(), rowLeft + (i % 3) * (204 + 65));
        EXPECT_EQ(items().child(i)->y(), items().y() + (i / 3) * (276 + 15));
    }
    // Two rows fit under the strip's room: they are centred in the free height.
    const int top = 30 + 38 + 12;
    EXPECT_EQ(items().h(), 2 * 276 + 15);
    EXPECT_EQ(items().y(), top + (800 - top) / 2 - items().h() / 2);
    EXPECT_FALSE(panel->scrollActive);
}

TEST_F(LaunchPanelTest, RowsTallerThanTheRoomScrollByWheelAndFollowTheKeys)
{
    // Nine tiles in three rows (858 high) under 420 pixels of room.
    build(8, -1, 1200, 500);
    const int top = 30 + 38 + 12;
    EXPECT_TRUE(panel->scrollActive);
    EXPECT_EQ(items().y(), top);
    EXPECT_EQ(panel->_vTotal, 3 * 276 + 2 * 15);
    EXPECT_EQ(panel->_vPage, 500 - top);

    Fl::e_x = 600;
    Fl::e_y = 300;
    Fl::e_dy = 1;
    EXPECT_EQ(panel->handle(FL_MOUSEWHEEL), 1);
    EXPECT_EQ(panel->_vPos, 20);
    EXPECT_EQ(items().y(), top - 20);

    struct Step {
        int key;
        const char* current;
        int position;
    } steps[] = {
        {FL_Down, "a3", 20},   // the second row shows enough already
        {FL_Down, "a6", 858 - 420},  // the last row: scrolled to the end
        {FL_Up, "a3", 276},    // above the view: its row comes to the top
        {FL_Up, "a0", 0},
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(currentName(), s.current);
        EXPECT_EQ(panel->_vPos, s.position) << s.current;
        EXPECT_EQ(items().y(), top - s.position) << s.current;
    }
}

TEST_F(LaunchPanelTest, TheLastUsedTileFarDownIsScrolledIntoView)
{
    build(8, 7, 1200, 500);
    EXPECT_EQ(currentName(), "a7");
    EXPECT_EQ(panel->_vPos, 858 - 420);
}

TEST_F(LaunchPanelTest, TheLastUsedConnectionStartsCurrentElseTheFirst)
{
    build(4, 2);
    EXPECT_EQ(currentName(), "a2");
    panel.reset();
    build(4, -1);
    EXPECT_EQ(currentName(), "a0");
    panel.reset();
    build(0, -1);
    EXPECT_EQ(currentName(), "+");
}

TEST_F(LaunchPanelTest, ArrowKeysWalkTheTilesAndWrap)
{
    build(5, 4);
    struct Step {
        int key;
        const char* expected;
    } steps[] = {
        {FL_Right, "+"},   // from the last tile to the add tile
        {FL_Left, "a4"},   // and back, wrapping
        {FL_Up, "a1"},     // a4 is under a1
        {FL_Up, "a1"},     // the top row keeps the selection
        {FL_Left, "a0"},
        {FL_Left, "+"},
        {FL_Down, "a2"},   // under the add tile
        {FL_Down, "a2"},   // no row below
        {FL_Right, "a3"},
        {FL_Right, "a4"},
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(currentName(), s.expected) << "after key " << s.key;
    }
}

TEST_F(LaunchPanelTest, CtrlArrowsMoveTheTileAndTheStoredOrder)
{
    build(3, 0);
    key(FL_Right, FL_CTRL);
    EXPECT_EQ(currentName(), "a0");
    std::vector<std::string> order;
    for (int i = 0; i < items().children(); ++i)
        order.push_back(name(items().child(i)));
    EXPECT_EQ(order, (std::vector<std::string>{"+", "a1", "a0", "a2"}));
    // The add tile never moves and is never passed.
    key(FL_Left, FL_CTRL);
    key(FL_Left, FL_CTRL);
    order.clear();
    for (int i = 0; i < items().children(); ++i)
        order.push_back(name(items().child(i)));
    EXPECT_EQ(order, (std::vector<std::string>{"+", "a0", "a1", "a2"}));
    key(FL_Right, FL_CTRL);
    key(FL_Right, FL_CTRL);
    panel.reset();
    // Written when the screen went: a1, a2, a0, with a0 still the last used.
    const std::string expected = "\x01\x04\x02\x02" "a1" "\x01\x04\x02\x02" "a2" "\x01\x04\x02\x02" "a0" "\x02\x00"s;
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("launch/default")), expected);
}

TEST_F(LaunchPanelTest, AnUnchangedScreenWritesNothingAndTheUserLineNamesTheUser)
{
    const std::string bytes = "\x01\x0a\x02\x01" "b" "\x03\x05" "\xc8\xe2\xe0\xed" "x";
    dir.write("launch/default", bytes);
    panel = std::make_unique<gui::LaunchPanel>();
    auto* tile = dynamic_cast<gui::LaunchConfigItemPanel*>(items().child(1));
    ASSERT_NE(tile, nullptr);
    EXPECT_STREQ(tile->convertUserName().c_str(), "[Иванx]");
    EXPECT_STREQ(tile->titleText().c_str(), "b");
    key(FL_Left);
    panel.reset();
    EXPECT_EQ(vuro_test::TempDir::read(dir.file("launch/default")), bytes);
}

// A saved tile keeps the agent picture the server sent. This one, a 33-byte
// GIF, has no picture as the format reads it; SDL2_image took it for one of
// 65282 x 65535 and the client grew past 12 GB while building the screen.
TEST_F(LaunchPanelTest, ASavedPictureClaimingAHugeGifShowsNone)
{
    const std::string gif = "GIF89a\x02\x00\xFE\xFF\x00\x73\x00"s // screen 2 x 65534
                            "\x21\xF9\x00"s                        // control extension, empty chain
                            "\x02\x2C\xFF\x00\x02\x02"s            // bytes that start no block
                            "\x2C\x00\x00\x00\x00\x02\xFF\xFF\xFF\x00\x02"s; // 65282 x 65535
    ASSERT_EQ(gif.size(), 33u);
    dir.write("launch/default", "\x01\x26"s + "\x02\x01" "a" + "\x05\x21"s + gif);
    panel = std::make_unique<gui::LaunchPanel>();
    auto* tile = dynamic_cast<gui::LaunchConfigItemPanel*>(items().child(1));
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->item->icon.Size(), 33u);
    EXPECT_EQ(tile->icon->image->imageWidth(), 0);
    EXPECT_EQ(tile->icon->image->imageHeight(), 0);
}

std::vector<std::string> orderOf(gui::LaunchItemsPanel& items)
{
    std::vector<std::string> order;
    for (int i = 0; i < items.children(); ++i) {
        auto* tile = dynamic_cast<gui::LaunchConfigItemPanel*>(items.child(i));
        order.push_back(tile ? tile->item->agent.c_str() : "+");
    }
    return order;
}

void pointerAt(Fl_Widget* w, int dx = 100, int dy = 100)
{
    Fl::e_x = w->x() + dx;
    Fl::e_y = w->y() + dy;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
}

TEST_F(LaunchPanelTest, PointerHighlightsAndAPressMakesCurrent)
{
    build(3, 0);
    auto* second = dynamic_cast<gui::LaunchItemPanel*>(items().child(2));
    pointerAt(second);
    second->handle(FL_ENTER);
    EXPECT_TRUE(second->stateFlags & gui::LaunchItemPanel::hover);
    EXPECT_EQ(currentName(), "a0");
    second->handle(FL_PUSH);
    EXPECT_EQ(currentName(), "a1");
    EXPECT_TRUE(second->pushed());
    second->handle(FL_LEAVE);
    EXPECT_FALSE(second->stateFlags & gui::LaunchItemPanel::hover);
    EXPECT_FALSE(second->pushed());

    // In keyboard mode a resting pointer takes no highlight until it moves.
    panel->keyboardMode = true;
    auto* third = dynamic_cast<gui::LaunchItemPanel*>(items().child(3));
    pointerAt(third);
    third->handle(FL_ENTER);
    EXPECT_FALSE(third->stateFlags & gui::LaunchItemPanel::hover);
    Fl::e_x += 3;
    panel->handle(FL_MOVE);
    EXPECT_FALSE(panel->keyboardMode);
    third->handle(FL_ENTER);
    EXPECT_TRUE(third->stateFlags & gui::LaunchItemPanel::hover);
}

TEST_F(LaunchPanelTest, DraggingATileReordersLiveAndEscapeKeepsTheOrder)
{
    build(4, -1);
    auto* first = dynamic_cast<gui::LaunchItemPanel*>(items().child(1));
    pointerAt(first);
    first->handle(FL_PUSH);
    Fl::e_state = FL_BUTTON1;
    // Five pixels: still a press.
    Fl::e_x += 5;
    first->handle(FL_DRAG);
    EXPECT_EQ(items().dragSource(), nullptr);
    Fl::e_x += 1;
    first->handle(FL_DRAG);
    ASSERT_EQ(items().dragSource(), first);
    EXPECT_EQ(Fl::pushed(), &items());

    // Over the third connection tile: the dragged one takes its place.
    pointerAt(items().child(3));
    items().handle(FL_DRAG);
    EXPECT_EQ(orderOf(items()), (std::vector<std::string>{"+", "a1", "a2", "a0", "a3"}));
    // Over the add tile nothing moves.
    pointerAt(items().child(0));
    items().handle(FL_DRAG);
    EXPECT_EQ(orderOf(items()), (std::vector<std::string>{"+", "a1", "a2", "a0", "a3"}));

    Fl::e_state = 0;
    key(FL_Escape);
    EXPECT_EQ(items().dragSource(), nullptr);
    EXPECT_FALSE(first->pushed());
    EXPECT_EQ(Fl::pushed(), nullptr);
    // The drag was no click: no login started.
    EXPECT_FALSE(items().connecting);
    EXPECT_TRUE(items().launchConfiguration()->modified());
    EXPECT_STREQ(items().launchConfiguration()->items[2]->agent.c_str(), "a0");
}

TEST_F(LaunchPanelTest, TileGeometryAndSharedStyles)
{
    build(2, -1);
    auto* a = dynamic_cast<gui::LaunchConfigItemPanel*>(items().child(1));
    auto* b = dynamic_cast<gui::LaunchConfigItemPanel*>(items().child(2));
    ASSERT_TRUE(a && b);
    // A 204 x 276 card less its corners (184 x 256): picture panel 146 x 189
    // whose 126 x 169 client area shows the picture in a 100 x 100 square.
    EXPECT_EQ(a->icon->w(), 146);
    EXPECT_EQ(a->icon->h(), 189);
    EXPECT_EQ(a->icon->x(), a->x() + 10 + (184 - 146) / 2);
    EXPECT_EQ(a->icon->y(), a->y() + 10 - 10 + 4 + 27 + 4);
    EXPECT_EQ(a->icon->image->w(), 100);
    EXPECT_EQ(a->icon->image->h(), 100);
    EXPECT_EQ(&a->style(), &b->style());
    EXPECT_EQ(&a->style(), &items().addTile().style());
    EXPECT_EQ(&a->icon->style(), &b->icon->style());
}

TEST_F(LaunchPanelTest, CommandLineValuesFindTheirSavedConnection)
{
    // (server "s", agent "a", user "u") and (server "s", agent "a", user "v", key "k").
    dir.write("launch/default", "\x01\x09\x01\x01s\x02\x01" "a\x03\x01u"
                                "\x01\x0c\x01\x01s\x02\x01" "a\x03\x01v\x04\x01k"s);
    panel = std::make_unique<gui::LaunchPanel>();
    struct Row {
        const char* server;
        const char* agent;
        const char* user;
        const char* key;
        int tile;  // child index, 0 for none
    } rows[] = {
        {"s", "a", "u", "", 1},
        {"s", "a", "u", "u", 1},  // the key a login without one implies
        {"s", "a", "v", "k", 2},
        {"s", "a", "v", "", 0},
        {"s", "a", "v", "v", 0},
        {"S", "a", "u", "", 0},   // exact bytes
        {"s", "a", "", "", 0},
    };
    for (const Row& r : rows) {
        gui::LaunchConfigItemPanel* found = items().tryFindSuitableConnection(r.server, r.agent, r.user, r.key);
        EXPECT_EQ(found, r.tile ? items().child(r.tile) : nullptr) << r.server << r.agent << r.user << r.key;
    }
    EXPECT_FALSE(items().doLoginImmediately("", "", "", ""));
}

TEST_F(LaunchPanelTest, ACommandLineLoginStartsWhileTheScreenIsBuilt)
{
    dir.write("launch/default", "\x01\x09\x01\x01s\x02\x01" "a\x03\x01u"
                                "\x01\x09\x01\x01s\x02\x01" "b\x03\x01u"s);
    serverName = "s";
    agentName = "b";
    userName = "u";
    panel = std::make_unique<gui::LaunchPanel>();
    EXPECT_EQ(currentName(), "b");
    EXPECT_TRUE(items().connecting);
    ASSERT_NE(items().dialog(), nullptr);
    // No tile changes while the login runs.
    EXPECT_FALSE(items().sourcePanel(nullptr));
}

std::vector<std::string> tooltipTexts;
void recordTooltip(Fl_Widget*, const char* text)
{
    tooltipTexts.push_back(text);
}

TEST_F(LaunchPanelTest, OnlyATitleWiderThanItsLineShowsAsTooltip)
{
    const std::string longTitle = "Очень длинное название базы данных";
    // The agent as UTF-8 behind the marker 07 0B.
    std::string record = "\x02" + std::string(1, char(longTitle.size() + 2)) + "\x07\x0b" + longTitle;
    dir.write("launch/default", "\x01\x04\x02\x02" "ab" "\x01" + std::string(1, char(record.size())) + record);
    panel = std::make_unique<gui::LaunchPanel>();
    panel->resize(0, 0, 1200, 800);
    panel->layout();
    gui::TooltipServices hooks;
    hooks.enterArea = recordTooltip;
    const gui::TooltipServices* previous = gui::installTooltipServices(&hooks);
    tooltipTexts.clear();
    for (int i : {1, 2}) {
        pointerAt(items().child(i));
        items().child(i)->handle(FL_ENTER);
        items().child(i)->handle(FL_LEAVE);
    }
    gui::installTooltipServices(previous);
    EXPECT_EQ(tooltipTexts, (std::vector<std::string>{longTitle}));
}

TEST_F(LaunchPanelTest, TheAddTileIsNeverDragged)
{
    build(2, -1);
    gui::LaunchItemPanel& add = items().addTile();
    pointerAt(&add);
    add.handle(FL_PUSH);
    Fl::e_state = FL_BUTTON1;
    Fl::e_x += 10;
    add.handle(FL_DRAG);
    EXPECT_EQ(items().dragSource(), nullptr);
    add.handle(FL_RELEASE);
}

} // namespace
