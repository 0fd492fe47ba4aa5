// The input widget without a window: keys, built mouse events, the
// numeric filters, the theme colours and the copy interface.
#include <gtest/gtest.h>

#include <string>

#include "input_test_support.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Float_Input.H"
#include "thinclient/gui/fltk/FL/Fl_Int_Input.H"
#include "thinclient/gui/fltk/FL/Fl_Multiline_Output.H"
#include "thinclient/gui/fltk/FL/Fl_Secret_Input.H"
#include "thinclient/gui/fltk/input_services.h"

namespace {

using fltk_test::InputTest;
using fltk_test::TestInput;

class InputWidgetTest : public InputTest {
protected:
    void TearDown() override
    {
        Fl::option(Fl::OPTION_ARROW_FOCUS, false);
        InputTest::TearDown();
    }

    // A press and a release at x of the text (6 pixels a byte), with the
    // click count and the buttons held in state.
    void press(TestInput& in, int textX, int clicks, int button = 1)
    {
        Fl::e_x = in.x() + in.marginLeft() + textX;
        Fl::e_y = in.y() + 5;
        Fl::e_clicks = clicks;
        Fl::e_is_click = 1;
        Fl::e_keysym = FL_Button + button;
        Fl::e_state = FL_BUTTON(button);
        in.handle(FL_PUSH);
    }
    void release(TestInput& in, int button = 1)
    {
        Fl::e_keysym = FL_Button + button;
        Fl::e_state = FL_BUTTON(button);
        in.handle(FL_RELEASE);
    }
};

TEST_F(InputWidgetTest, SubclassesFixTheirTypeAndTheAccentsFlag)
{
    Fl_Int_Input i(0, 0, 10, 10);
    Fl_Float_Input f(0, 0, 10, 10);
    Fl_Secret_Input s(0, 0, 10, 10);
    Fl_Multiline_Output m(0, 0, 10, 10);
    Fl_Input n(0, 0, 10, 10);
    EXPECT_EQ(i.type(), FL_INT_INPUT);
    EXPECT_EQ(f.type(), FL_FLOAT_INPUT);
    EXPECT_EQ(s.type(), FL_SECRET_INPUT);
    EXPECT_EQ(m.type(), FL_MULTILINE_OUTPUT);
    EXPECT_FALSE(i.flags() & Fl_Widget::MAC_USE_ACCENTS_MENU);
    EXPECT_FALSE(s.flags() & Fl_Widget::MAC_USE_ACCENTS_MENU);
    EXPECT_TRUE(n.flags() & Fl_Widget::MAC_USE_ACCENTS_MENU);
    EXPECT_TRUE(n.flags() & Fl_Widget::SHORTCUT_LABEL);
    EXPECT_EQ(int(n.box()), 70);
    EXPECT_EQ(n.color(), FL_BACKGROUND2_COLOR);
    EXPECT_EQ(n.selection_color(), FL_SELECTION_COLOR);
    EXPECT_EQ(n.align(), Fl_Align(FL_ALIGN_LEFT));
    EXPECT_EQ(n.maximum_size(), 32767);
}

TEST_F(InputWidgetTest, ColoursComeFromTheThemeAtConstruction)
{
    theme::editEdgeColor = 0x11223300;
    theme::editFocusEdgeColor = 0x44556600;
    Fl_Input in(0, 0, 10, 10);
    theme::editEdgeColor = 0x77777700;
    EXPECT_EQ(in.edgeColor, 0x11223300u);
    EXPECT_EQ(in.focusEdgeColor, 0x44556600u);
    EXPECT_EQ(in.hoverEdgeColor, theme::colorNotSet);
    EXPECT_EQ(in.disabledColor, 0xFFFFFF1Fu);
    EXPECT_EQ(in.readOnlyColor, 0xFFFFFF1Fu);
    theme::editMarginLeft = -3;
    EXPECT_EQ(in.marginLeft(), 0);
}

TEST_F(InputWidgetTest, TypingReplacesTheSelectionAndReadOnlyInputsIgnoreIt)
{
    TestInput in(0, 0, 200, 24);
    EXPECT_EQ(type(in, "a"), 1);
    EXPECT_EQ(type(in, "\xD1\x8F"), 1);
    EXPECT_EQ(in.text(), "a\xD1\x8F");
    in.position(0, 1);
    type(in, "b");
    EXPECT_EQ(in.text(), "b\xD1\x8F");
    TestInput out(0, 0, 200, 24, FL_NORMAL_OUTPUT);
    EXPECT_EQ(type(out, "x"), 1);
    EXPECT_EQ(out.text(), "");
}

TEST_F(InputWidgetTest, NumericInputsAcceptOnlyWhatCanStillBeANumber)
{
    struct Case {
        uchar kind;
        const char* keys;
        const char* result;
    } cases[] = {
        {FL_INT_INPUT, "1xF", "1"},
        {FL_INT_INPUT, "0xF", "0xF"},
        {FL_INT_INPUT, "-12-", "-12"},
        {FL_INT_INPUT, "0x1g", "0x1"},
        {FL_FLOAT_INPUT, "1e5", "1e5"},
        {FL_FLOAT_INPUT, "e.-", "e.-"},
        {FL_FLOAT_INPUT, "1a", "1"},
    };
    for (const Case& c : cases) {
        TestInput in(0, 0, 200, 24, c.kind);
        for (const char* k = c.keys; *k; ++k)
            EXPECT_EQ(type(in, std::string(1, *k).c_str()), 1);
        EXPECT_EQ(in.text(), c.result) << c.keys;
    }
}

TEST_F(InputWidgetTest, CursorKeysStepOverLineBreaksAsOne)
{
    TestInput in(0, 0, 200, 80, FL_MULTILINE_INPUT);
    in.value("ab\r\ncd");
    in.position(2);
    EXPECT_EQ(key(in, FL_Right), 1);
    EXPECT_EQ(in.position(), 4);
    key(in, FL_Left);
    EXPECT_EQ(in.position(), 2);
    in.position(0);
    key(in, FL_End);
    EXPECT_EQ(in.position(), 2);
    // Drawing keeps the column of the caret: two characters.
    Fl_Input_::up_down_pos = 12;
    key(in, FL_Down);
    EXPECT_EQ(in.position(), 6);
    key(in, FL_Home);
    EXPECT_EQ(in.position(), 4);
    key(in, FL_Up);
    EXPECT_EQ(in.position(), 2);
    key(in, FL_End, FL_CTRL | FL_SHIFT);
    EXPECT_EQ(in.position(), 6);
    EXPECT_EQ(in.mark(), 2);
    EXPECT_EQ(key(in, FL_Left, FL_CTRL | FL_ALT), 0);
}

TEST_F(InputWidgetTest, ArrowFocusLetsAnUnmovedCursorPassTheKey)
{
    TestInput in(0, 0, 200, 24);
    in.value("ab");
    in.position(0);
    EXPECT_EQ(key(in, FL_Left), 1);
    Fl::option(Fl::OPTION_ARROW_FOCUS, true);
    EXPECT_EQ(key(in, FL_Left), 0);
    EXPECT_EQ(key(in, FL_Right), 1);
    EXPECT_EQ(key(in, FL_Up), 0);
}

TEST_F(InputWidgetTest, EditingKeys)
{
    struct Case {
        const char* name;
        int keysym;
        int state;
        const char* before;
        int position;
        int mark;
        int result;
        const char* after;
        int afterPosition;
        int afterMark;
        const char* clipboard;
    } cases[] = {
        {"Ctrl+A", 'a', FL_CTRL, "abc def", 2, 2, 1, "abc def", 0, 7, ""},
        {"Shift+Delete, nothing selected", FL_Delete, FL_SHIFT, "abcdef", 3, 3, 1, "abcef", 3, 3, ""},
        {"Shift+Delete cuts", FL_Delete, FL_SHIFT, "abc def", 0, 4, 1, "def", 0, 0, "abc "},
        {"Delete", FL_Delete, 0, "abcdef", 2, 2, 1, "abdef", 2, 2, ""},
        {"Delete a selection", FL_Delete, 0, "abcdef", 1, 3, 1, "adef", 1, 1, ""},
        {"BackSpace", FL_BackSpace, 0, "abc def", 1, 1, 1, "bc def", 0, 0, ""},
        {"Ctrl+BackSpace", FL_BackSpace, FL_CTRL, "abc def", 7, 7, 1, "abc ", 4, 4, ""},
        {"Ctrl+Delete", FL_Delete, FL_CTRL, "abc def", 0, 0, 1, "def", 0, 0, ""},
        {"Ctrl+C", 'c', FL_CTRL, "abc def", 0, 3, 1, "abc def", 0, 3, "abc"},
        {"Ctrl+C, nothing selected", 'c', FL_CTRL, "abc def", 1, 1, 0, "abc def", 1, 1, ""},
        {"Ctrl+Insert", FL_Insert, FL_CTRL, "abc def", 0, 3, 1, "abc def", 0, 3, "abc"},
        {"Ctrl+X", 'x', FL_CTRL, "abc def", 0, 3, 1, " def", 0, 0, "abc"},
        {"Ctrl+Right", FL_Right, FL_CTRL, "abc def", 0, 0, 1, "abc def", 4, 4, ""},
        {"Ctrl+Shift+Left", FL_Left, FL_CTRL | FL_SHIFT, "abc def", 7, 7, 1, "abc def", 4, 7, ""},
        {"Shift+Right", FL_Right, FL_SHIFT, "abc", 1, 1, 1, "abc", 2, 1, ""},
        {"Insert", FL_Insert, 0, "abc", 1, 1, 1, "abc", 1, 1, ""},
        {"Tab", FL_Tab, 0, "abc", 1, 1, 0, "abc", 1, 1, ""},
        {"a letter key-down", 'a', 0, "abc", 1, 1, 0, "abc", 1, 1, ""},
        {"Alt+Ctrl+A", 'a', FL_CTRL | FL_ALT, "abc", 1, 1, 0, "abc", 1, 1, ""},
    };
    for (const Case& c : cases) {
        TestInput in(0, 0, 200, 24);
        in.value(c.before);
        in.position(c.position, c.mark);
        desktop.text.clear();
        EXPECT_EQ(key(in, c.keysym, c.state), c.result) << c.name;
        EXPECT_EQ(in.text(), c.after) << c.name;
        EXPECT_EQ(in.position(), c.afterPosition) << c.name;
        EXPECT_EQ(in.mark(), c.afterMark) << c.name;
        EXPECT_EQ(desktop.text, c.clipboard) << c.name;
    }
}

TEST_F(InputWidgetTest, CtrlZUndoesAndCtrlVPastesTheClipboard)
{
    TestInput in(0, 0, 200, 24);
    type(in, "a");
    type(in, "b");
    EXPECT_EQ(key(in, 'z', FL_CTRL), 1);
    EXPECT_EQ(in.text(), "");
    EXPECT_EQ(key(in, 'z', FL_CTRL | FL_SHIFT), 1);
    EXPECT_EQ(in.text(), "ab");
    desktop.publishText("XY", 2);
    EXPECT_EQ(key(in, 'v', FL_CTRL), 1);
    EXPECT_EQ(in.text(), "abXY");
    EXPECT_EQ(key(in, FL_Insert, FL_SHIFT), 1);
    EXPECT_EQ(in.text(), "abXYXY");
}

TEST_F(InputWidgetTest, AReadOnlyInputTakesCopyAndCursorKeysButChangesNothing)
{
    TestInput out(0, 0, 200, 24, FL_NORMAL_OUTPUT);
    out.value("abc def");
    out.position(0, 3);
    desktop.publishText("zz", 2);
    for (int k : {int('v'), int('x'), int('z')})
        EXPECT_EQ(key(out, k, FL_CTRL), 1) << char(k);
    EXPECT_EQ(key(out, FL_Delete), 1);
    EXPECT_EQ(key(out, FL_BackSpace), 1);
    EXPECT_EQ(key(out, FL_Delete, FL_SHIFT), 1);
    EXPECT_EQ(out.text(), "abc def");
    EXPECT_EQ(desktop.text, "zz");
    EXPECT_EQ(key(out, 'c', FL_CTRL), 1);
    EXPECT_EQ(desktop.text, "abc");
    EXPECT_EQ(key(out, FL_Right), 1);
    EXPECT_EQ(out.position(), 1);
}

TEST_F(InputWidgetTest, EnterSelectsAllAndReportsOnlyAChange)
{
    TestInput in(0, 0, 200, 24);
    int calls = 0;
    in.callback([](Fl_Widget*, void* n) { ++*static_cast<int*>(n); }, &calls);
    in.when(FL_WHEN_ENTER_KEY);
    in.value("abc");
    EXPECT_EQ(key(in, FL_Enter), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(in.position(), 3);
    EXPECT_EQ(in.mark(), 0);
    type(in, "x");
    EXPECT_EQ(key(in, FL_KP_Enter, FL_SHIFT), 1);
    EXPECT_EQ(calls, 1);
    in.when(FL_WHEN_ENTER_KEY | FL_WHEN_NOT_CHANGED);
    EXPECT_EQ(key(in, FL_Enter), 1);
    EXPECT_EQ(calls, 2);

    TestInput plain(0, 0, 200, 24);
    EXPECT_EQ(key(plain, FL_Enter), 0);
    TestInput multi(0, 0, 200, 60, FL_MULTILINE_INPUT);
    EXPECT_EQ(key(multi, FL_Enter), 1);
    EXPECT_EQ(multi.text(), "\n");
}

TEST_F(InputWidgetTest, TheFocusKeyPlacesTheCursor)
{
    struct Case {
        int key;
        int position;
        int mark;
    } cases[] = {{FL_Tab, 3, 0}, {FL_Right, 0, 0}, {FL_Left, 3, 3}, {FL_Button + 1, 1, 2}};
    for (const Case& c : cases) {
        TestInput in(0, 0, 200, 24);
        in.value("abc");
        in.position(1, 2);
        Fl::e_keysym = c.key;
        in.handle(FL_FOCUS);
        EXPECT_EQ(in.position(), c.position) << c.key;
        EXPECT_EQ(in.mark(), c.mark) << c.key;
    }
}

TEST_F(InputWidgetTest, TabCollapsesAWholeSelectionOfAMultilineInputWithoutTabNavigation)
{
    TestInput in(0, 0, 200, 60, FL_MULTILINE_INPUT);
    in.value("ab");
    in.position(0, 2);
    EXPECT_EQ(key(in, FL_Tab), 0);
    in.tab_nav(0);
    EXPECT_EQ(key(in, FL_Tab), 1);
    EXPECT_EQ(in.position(), 2);
    EXPECT_EQ(in.mark(), 2);
}

TEST_F(InputWidgetTest, RightClicksOpenThePopupOnlyOnce)
{
    TestInput in(0, 0, 200, 24);
    in.value("abc");
    press(in, 10, 0, 3);
    release(in, 3);
    ASSERT_EQ(in.popups.size(), 1u);
    EXPECT_EQ(in.popups[0], std::make_pair(Fl::e_x, Fl::e_y));
    press(in, 10, 1, 3);
    release(in, 3);
    EXPECT_EQ(in.popups.size(), 1u);
    press(in, 10, 0, 1);
    release(in, 1);
    EXPECT_EQ(in.popups.size(), 1u);
}

TEST_F(InputWidgetTest, PressingInsideTheSelectionMovesTheCursorOnlyOnRelease)
{
    TestInput in(0, 0, 200, 24);
    in.value("abc def");
    Fl::focus(&in);
    in.position(0, 7);
    press(in, 24, 0);
    EXPECT_EQ(in.position(), 0);
    EXPECT_EQ(in.mark(), 7);
    release(in);
    EXPECT_EQ(in.position(), 4);
    EXPECT_EQ(in.mark(), 4);

    // Dragging from inside the selection starts nothing and changes nothing.
    in.position(0, 7);
    press(in, 24, 0);
    Fl::e_is_click = 0;
    Fl::e_x += 30;
    EXPECT_EQ(in.handle(FL_DRAG), 1);
    release(in);
    EXPECT_EQ(in.position(), 0);
    EXPECT_EQ(in.mark(), 7);
    EXPECT_EQ(in.text(), "abc def");

    // Outside the selection a press places the cursor at once.
    in.position(0, 2);
    press(in, 36, 0);
    EXPECT_EQ(in.position(), 6);
    EXPECT_EQ(in.mark(), 6);
    release(in);
}

TEST_F(InputWidgetTest, ASecretInputStartsNoTextDrag)
{
    TestInput in(0, 0, 200, 24, FL_SECRET_INPUT);
    in.value("abcdef");
    Fl::focus(&in);
    in.position(0, 6);
    press(in, 12, 0);
    EXPECT_EQ(in.position(), in.mark());
    EXPECT_STREQ(in.copyingText().c_str(), "");
    EXPECT_FALSE(in.canCopyText());
}

TEST_F(InputWidgetTest, DroppingADraggedRangeBackDeletesItUnlessReadOnly)
{
    for (bool readOnly : {false, true}) {
        TestInput in(0, 0, 200, 24, readOnly ? FL_NORMAL_OUTPUT : FL_NORMAL_INPUT);
        in.value("abc def");
        Fl::focus(&in);
        in.position(0, 4);
        press(in, 12, 0);
        Fl::e_is_click = 0;
        EXPECT_EQ(in.handle(FL_DRAG), 1);
        in.position(6);
        EXPECT_EQ(in.handle(FL_DND_RELEASE), 1);
        if (readOnly) {
            EXPECT_EQ(in.text(), "abc def");
        } else {
            EXPECT_EQ(in.text(), "def");
            EXPECT_EQ(in.position(), 2);
        }
    }
}

TEST_F(InputWidgetTest, TheCopyInterfaceOffersTheSelection)
{
    TestInput in(0, 0, 200, 24);
    in.value("abc def");
    gui::ICopyable& copyable = in;
    EXPECT_TRUE(copyable.onlyTextFormat());
    EXPECT_FALSE(copyable.canCopyText());
    EXPECT_STREQ(copyable.copyingText().c_str(), "");
    EXPECT_EQ(copyable.copyAllFormats(), 0);
    in.position(7, 4);
    EXPECT_TRUE(copyable.canCopyText());
    EXPECT_STREQ(copyable.copyingText().c_str(), "def");
    EXPECT_EQ(copyable.copyAllFormats(), 1);
    EXPECT_EQ(desktop.text, "def");
}

struct KeyboardCall {
    Fl_Widget* widget;
    int x, y;
};
std::vector<KeyboardCall> keyboardCalls;
bool keyboardEnabled() { return true; }
void openKeyboard(Fl_Widget* w, int x, int y) { keyboardCalls.push_back({w, x, y}); }

TEST_F(InputWidgetTest, AReleaseOpensTheOnScreenKeyboardForEditableInputs)
{
    keyboardCalls.clear();
    TestInput in(0, 0, 200, 24);
    TestInput out(0, 30, 200, 24, FL_NORMAL_OUTPUT);
    press(in, 5, 0);
    release(in);
    EXPECT_TRUE(keyboardCalls.empty());
    static const gui::InputServices keyboard{keyboardEnabled, openKeyboard};
    gui::installInputServices(&keyboard);
    press(in, 5, 0);
    release(in);
    ASSERT_EQ(keyboardCalls.size(), 1u);
    EXPECT_EQ(keyboardCalls[0].widget, &in);
    EXPECT_EQ(keyboardCalls[0].x, Fl::e_x - 20);
    EXPECT_EQ(keyboardCalls[0].y, Fl::e_y + 10);
    press(out, 5, 0);
    release(out);
    EXPECT_EQ(keyboardCalls.size(), 1u);
    in.showVirtualKeyboard();
    EXPECT_EQ(keyboardCalls.size(), 2u);
}

TEST_F(InputWidgetTest, HoverFollowsTheMouseWhileActive)
{
    TestInput in(0, 0, 200, 24);
    in.handle(FL_ENTER);
    EXPECT_TRUE(in.isHover());
    in.handle(FL_LEAVE);
    EXPECT_FALSE(in.isHover());
    in.deactivate();
    in.handle(FL_MOVE);
    EXPECT_FALSE(in.isHover());
}

TEST_F(InputWidgetTest, AKeyChangeIsReportedOnceWhenTheKeyIsReleased)
{
    TestInput in(0, 0, 200, 24);
    int calls = 0;
    in.callback([](Fl_Widget*, void* n) { ++*static_cast<int*>(n); }, &calls);
    in.when(FL_WHEN_RELEASE);
    type(in, "a");
    EXPECT_EQ(in.handle(FL_KEYUP), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(in.handle(FL_KEYUP), 0);
    EXPECT_EQ(calls, 1);
}

} // namespace

namespace {

using fltk_test::InputTest;
using fltk_test::TestInput;

using InputShortcutTest = InputTest;

TEST_F(InputShortcutTest, TheLabelsLetterTakesTheFocusAndLosingItReportsAChange)
{
    TestInput in(0, 0, 200, 24);
    in.label("&name");
    int calls = 0;
    in.callback([](Fl_Widget*, void* n) { ++*static_cast<int*>(n); }, &calls);
    static char other[] = "x";
    static char letter[] = "n";
    Fl::e_text = other;
    Fl::e_length = 1;
    EXPECT_EQ(in.handle(FL_SHORTCUT), 0);
    Fl::e_text = letter;
    EXPECT_EQ(in.handle(FL_SHORTCUT), 1);
    EXPECT_EQ(Fl::focus(), &in);
    Fl::e_length = 0;

    type(in, "a");
    in.handle(FL_UNFOCUS);
    EXPECT_EQ(calls, 1);
    in.handle(FL_UNFOCUS);
    EXPECT_EQ(calls, 1);
    TestInput out(0, 30, 200, 24, FL_NORMAL_OUTPUT);
    out.callback([](Fl_Widget*, void* n) { ++*static_cast<int*>(n); }, &calls);
    out.when(FL_WHEN_RELEASE | FL_WHEN_NOT_CHANGED);
    out.handle(FL_HIDE);
    EXPECT_EQ(calls, 1);
}

} // namespace
