// The edit control: where its type and extra buttons go, when they hide,
// where the field sits beside an icon, its height, and which hooks the field
// calls on focus, clearing, Enter and typing.
#include "thinclient/gui/widgets/gui_input_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_test_support.h"
#include "thinclient/core/date_time_format.h"
#include "thinclient/gui/fltk/FL/Fl.H"

namespace {

using gui::InputGroup;

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << r.x << "," << r.y << " " << r.w << "x" << r.h;
}
Rect rectOf(const Fl_Widget& w)
{
    return {w.x(), w.y(), w.w(), w.h()};
}

// Records the hooks the field calls.
class RecordingGroup : public InputGroup {
public:
    bool inputBeginEdit(bool open) override
    {
        log.push_back(open ? "beginEdit open" : "beginEdit");
        return takeTyping;
    }
    void inputFocused() override { log.push_back("focused"); }
    void inputUnfocused() override
    {
        log.push_back("unfocused");
        InputGroup::inputUnfocused();
    }
    void inputKeyClear() override { log.push_back("keyClear"); }
    bool inputClearParam(int key) override
    {
        log.push_back("clearParam " + std::to_string(key));
        return InputGroup::inputClearParam(key);
    }
    std::vector<std::string> log;
    bool takeTyping = false;
};

class InputGroupTest : public fltk_test::InputTest {};

TEST_F(InputGroupTest, TypeButtonsSitSquareAtTheRight)
{
    InputGroup g;
    g.resize(10, 10, 200, 24);
    g.uiType(3, 0);
    EXPECT_TRUE(g.typeButton2.visible());
    EXPECT_EQ(rectOf(g.typeNavigator), (Rect{186, 10, 24, 24}));
    EXPECT_EQ(rectOf(g.typeButton1), (Rect{186, 10, 24, 12}));
    // Without a corner radius the lower arrow is a pixel shorter.
    EXPECT_EQ(rectOf(g.typeButton2), (Rect{186, 22, 24, 11}));

    g.uiType(1, 0);
    EXPECT_STREQ(g.typeButton1.caption().c_str(), "...");
    EXPECT_FALSE(g.typeButton2.visible());
    EXPECT_EQ(rectOf(g.typeButton1), (Rect{186, 10, 24, 24}));

    g.uiType(0, 7);
    EXPECT_EQ(g.typeNavigator.parent(), nullptr);
    EXPECT_EQ(rectOf(g.extraNavigator), (Rect{187, 10, 24, 24}));
    EXPECT_EQ(g.extraButton.image(), 7);

    // Both: the extra button outermost, the type button left of it.
    g.uiType(2, 7);
    EXPECT_EQ(g.typeButton1.arrowType(), gui::arDown);
    EXPECT_EQ(rectOf(g.typeNavigator), (Rect{161, 10, 24, 24}));
}

TEST_F(InputGroupTest, ReadOnlyOrInactiveGroupHidesItsButtons)
{
    InputGroup g;
    g.resize(0, 0, 200, 24);
    g.uiType(3, 5);
    g.groupFlags |= InputGroup::ReadOnly;
    g.updateBtnsVisible();
    EXPECT_FALSE(g.typeNavigator.visible());
    EXPECT_FALSE(g.extraNavigator.visible());
    g.groupFlags &= ~InputGroup::ReadOnly;
    g.updateBtnsVisible();
    EXPECT_TRUE(g.typeNavigator.visible());
    EXPECT_TRUE(g.extraNavigator.visible());
    g.deactivate();
    g.updateBtnsVisible();
    EXPECT_FALSE(g.typeNavigator.visible());
}

TEST_F(InputGroupTest, FieldSitsAfterTheIcon)
{
    InputGroup g;
    g.resize(0, 0, 200, 24);
    g.layout();
    const int plainX = g.input.x();
    const int plainW = g.input.w();
    g.iconId = 3;
    g.iconSize = 2;
    g.updateIconWidth();
    EXPECT_EQ(g.iconWidth, 32);
    g.updateSizes();
    EXPECT_EQ(g.input.x(), plainX + 34);
    EXPECT_EQ(g.input.w(), plainW - 34);
    EXPECT_EQ(g.input.h(), 24);
    g.iconSize = 1;
    g.updateIconWidth();
    EXPECT_EQ(g.iconWidth, 24);
    g.iconId = 0;
    g.updateIconWidth();
    EXPECT_EQ(g.iconWidth, 0);
}

TEST_F(InputGroupTest, AdjustHeightFromTheLabelFont)
{
    InputGroup g;
    g.resize(0, 0, 100, 50);
    g.labelsize(14);
    g.adjustHeight();
    // Line height 16 at size 14, the box's insets, margins 2 and 2.
    EXPECT_EQ(g.h(), 16 + Fl::box_dh(g.box()) + 4);
}

TEST_F(InputGroupTest, HooksFromTheField)
{
    RecordingGroup g;
    g.resize(0, 0, 200, 24);
    int finished = 0;
    int cleared = 0;
    struct Counter : core::CallbackReceiver {
    } receiver;
    g.finishSignal.attach(&receiver, [](core::Signal& s) { ++*static_cast<int*>(s.data); }, &finished);
    g.clearSignal.attach(&receiver, [](core::Signal& s) { ++*static_cast<int*>(s.data); }, &cleared);

    g.input.handle(FL_FOCUS);
    g.input.handle(FL_UNFOCUS);
    EXPECT_EQ(finished, 1);

    // Typing without a list asks the control first.
    type(g.input, "a");
    EXPECT_EQ(g.input.size(), 1);
    g.takeTyping = true;
    type(g.input, "b");
    EXPECT_EQ(g.input.size(), 1);

    // A read-only control hands clearing keys to its clear hook.
    g.groupFlags |= InputGroup::ReadOnly;
    key(g.input, FL_BackSpace);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(g.log, (std::vector<std::string>{"focused", "unfocused", "beginEdit", "beginEdit",
                                                "clearParam " + std::to_string(FL_BackSpace)}));
    g.finishSignal.detach(&receiver);
    g.clearSignal.detach(&receiver);
}

TEST_F(InputGroupTest, ClearingAWholeMaskedValueTellsTheControl)
{
    RecordingGroup g;
    g.takeTyping = false;
    g.input.format = adt::SharedPtr<core::BaseFormat>(new core::DateTimeFormat(401));
    g.input.value("12.03.2024");
    g.input.position(0, g.input.size());
    key(g.input, FL_Delete);
    EXPECT_EQ(g.input.size(), 0);
    EXPECT_EQ(g.log.back(), "keyClear");
}

TEST_F(InputGroupTest, WideValueBecomesTheTooltip)
{
    InputGroup g;
    g.resize(0, 0, 60, 24);
    g.input.value("short");
    EXPECT_EQ(g.tooltip(), nullptr);
    // Ten bytes of 6 pixels fill the 60 pixels.
    g.input.value("0123456789");
    EXPECT_STREQ(g.tooltip(), "0123456789");
    g.input.type(gui::Input::Secret);
    EXPECT_EQ(g.tooltip(), nullptr);
    g.Fl_Widget::tooltip("own");
    EXPECT_STREQ(g.tooltip(), "own");
}

} // namespace
