// Shortcut labels, matching against the key event and the old notation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "widget_test_support.h"

namespace {

struct LabelCase {
    unsigned code;
    const char* label;
    // Where the key name starts.
    int eom;
};

class ShortcutLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ShortcutLabelTest, ModifiersThenTheKeyName)
{
    const LabelCase& c = GetParam();
    const char* eom = nullptr;
    const char* label = fl_shortcut_label(c.code, &eom);
    EXPECT_STREQ(label, c.label);
    EXPECT_EQ(eom - label, c.eom);
    EXPECT_STREQ(fl_shortcut_label(c.code), c.label);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, ShortcutLabelTest,
    ::testing::Values(LabelCase{0, "", 0}, LabelCase{FL_CTRL | 's', "Ctrl+S", 5},
                      LabelCase{FL_ALT | (FL_F + 4), "Alt+F4", 4},
                      LabelCase{FL_CTRL | FL_SHIFT | (FL_F + 5), "Ctrl+Shift+F5", 11},
                      LabelCase{FL_META | FL_SHIFT | FL_ALT | FL_CTRL | 'x', "Ctrl+Alt+Shift+Meta+X", 20},
                      LabelCase{FL_F + 12, "F12", 0}, LabelCase{FL_F + 35, "F35", 0},
                      LabelCase{FL_Delete, "Delete", 0},
                      LabelCase{' ', "Space", 0}, LabelCase{0xff0b, "Clear", 0},
                      LabelCase{FL_CTRL | FL_Enter, "Ctrl+Enter", 5}, LabelCase{FL_KP_Enter, "KP_Enter", 0},
                      LabelCase{FL_KP + '7', "KP_7", 0}, LabelCase{FL_ALT | (FL_KP + '*'), "Alt+KP_*", 4},
                      LabelCase{FL_Page_Down, "PageDown", 0}, LabelCase{0x436, "Ж", 0},
                      LabelCase{'1', "1", 0}));

TEST(ShortcutLabel, ATableNameWithoutModifiersIsTheTablesOwnText)
{
    const char* eom = nullptr;
    const char* del = fl_shortcut_label(FL_Delete, &eom);
    const char* buffer = fl_shortcut_label(0);
    EXPECT_NE(del, buffer);
    EXPECT_EQ(eom, del);
    // Labels built in the buffer do not disturb it.
    fl_shortcut_label(FL_CTRL | 'q');
    EXPECT_STREQ(del, "Delete");
}

class LocalNamesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        fl_local_ctrl = "Ctrl";
        fl_local_alt = "Alt";
        fl_local_shift = "Shift";
        fl_local_meta = "Meta";
    }
};

TEST_F(LocalNamesTest, ReplacedNamesTheirSeparatorsAndTheLengthLimit)
{
    fl_local_ctrl = "Strg\\";
    fl_local_shift = "Umschalt+";
    EXPECT_STREQ(fl_shortcut_label(FL_CTRL | FL_SHIFT | 'a'), "Strg+Umschalt+A");

    // The modifier names stop at 60 bytes: a name that does not fit becomes
    // "..." while that fits.
    const std::string forty(40, 'c');
    const std::string fifty(50, 'a');
    fl_local_ctrl = forty.c_str();
    fl_local_alt = fifty.c_str();
    fl_local_shift = "Shift";
    fl_local_meta = "Meta";
    EXPECT_EQ(std::string(fl_shortcut_label(FL_CTRL | FL_ALT | FL_SHIFT | FL_META | 'k')),
              forty + "+...+Shift+Meta+K");
    const std::string fiftyEight(58, 'c');
    fl_local_ctrl = fiftyEight.c_str();
    EXPECT_EQ(std::string(fl_shortcut_label(FL_CTRL | FL_ALT | FL_SHIFT | 'k')), fiftyEight + "+K");
}

struct MatchCase {
    const char* name;
    unsigned shortcut;
    int state;
    int key;
    const char* text;
    int matches;
};

class ShortcutMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ShortcutMatchTest, AgainstTheCurrentKeyEvent)
{
    const MatchCase& c = GetParam();
    char text[16] = {};
    strncpy(text, c.text, sizeof text - 1);
    Fl::e_state = c.state;
    Fl::e_keysym = c.key;
    Fl::e_text = text;
    Fl::e_length = int(strlen(text));
    EXPECT_EQ(Fl::test_shortcut(c.shortcut), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Matching, ShortcutMatchTest,
    ::testing::Values(MatchCase{"CtrlC", FL_CTRL | 'c', FL_CTRL, 'c', "", 1},
                      MatchCase{"CtrlCWithShift", FL_CTRL | 'c', FL_CTRL | FL_SHIFT, 'c', "", 0},
                      MatchCase{"CtrlCWithAlt", FL_CTRL | 'c', FL_CTRL | FL_ALT, 'c', "", 0},
                      MatchCase{"CtrlCWithoutCtrl", FL_CTRL | 'c', 0, 'c', "c", 0},
                      MatchCase{"CtrlCWithLocksAndButtons", FL_CTRL | 'c',
                                FL_CTRL | FL_NUM_LOCK | FL_CAPS_LOCK | FL_BUTTON1, 'c', "", 1},
                      MatchCase{"UpperNeedsShift", 'A', 0, 'a', "a", 0},
                      MatchCase{"UpperWithShift", 'A', FL_SHIFT, 'a', "A", 1},
                      MatchCase{"LowerWithShiftByKey", 'a', FL_SHIFT, 'a', "A", 0},
                      MatchCase{"TextIgnoresShift", '!', FL_SHIFT, '1', "!", 1},
                      MatchCase{"TextNotUnderCapsLock", '!', FL_SHIFT | FL_CAPS_LOCK, '1', "!", 0},
                      MatchCase{"KeyUnderCapsLock", 'x', FL_CAPS_LOCK, 'x', "X", 1},
                      MatchCase{"FunctionKey", FL_F + 5, 0, FL_F + 5, "", 1},
                      MatchCase{"Cyrillic", 0x436, 0, 0x436, "ж", 1},
                      MatchCase{"CyrillicByText", 0x436, 0, 0x1234, "ж", 1},
                      MatchCase{"CtrlUnderscore", FL_CTRL | '_', FL_CTRL, '-', "\x1f", 1},
                      MatchCase{"UnderscoreNeedsCtrl", FL_CTRL | '_', 0, '-', "\x1f", 0},
                      MatchCase{"Zero", 0, 0, 0, "", 0}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST(OldShortcut, XFormsNotation)
{
    const struct {
        const char* text;
        unsigned code;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"@", '@'},
        {"!", '!'},
        {"x", 'x'},
        {"#^x", unsigned(FL_ALT | FL_CTRL) | 'x'},
        {"^0xff09", unsigned(FL_CTRL | FL_Tab)},
        {"+a", unsigned(FL_SHIFT) | 'a'},
        {"!q", unsigned(FL_META) | 'q'},
        {"@s", unsigned(FL_CTRL) | 's'},
        {"#+^!@z", unsigned(FL_ALT | FL_SHIFT | FL_CTRL | FL_META) | 'z'},
        {"65", 65},
        {"^@", unsigned(FL_CTRL)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fl_old_shortcut(c.text), c.code) << (c.text ? c.text : "null");
}

TEST(LabelShortcut, TheCharacterAfterTheFirstSingleAmpersand)
{
    const struct {
        const char* label;
        unsigned c;
    } cases[] = {
        {"Save &as", 'a'}, {"&&Fish and &Chips", 'C'}, {"plain", 0}, {"end&", 0}, {nullptr, 0},
        {"a&&b", 0},       {"&Файл", 0x424},          {"&", 0},     {"&&&x", 'x'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fl_Widget::label_shortcut(c.label), c.c) << (c.label ? c.label : "null");
}

class Labelled : public Fl_Widget {
public:
    explicit Labelled(const char* l) : Fl_Widget(0, 0, 10, 10, l) {}
    void draw() override {}
};

class WidgetShortcutTest : public fltk_test::WidgetTest {
protected:
    void typed(const char* text, int state = 0)
    {
        strncpy(_text, text, sizeof _text - 1);
        Fl::e_text = _text;
        Fl::e_length = int(strlen(_text));
        Fl::e_state = state;
    }
    char _text[16] = {};
};

TEST_F(WidgetShortcutTest, TheEventTextAgainstTheLabelsCharacter)
{
    typed("a");
    EXPECT_EQ(Fl_Widget::test_shortcut("Save &as"), 1);
    EXPECT_EQ(Fl_Widget::test_shortcut("Save &as", true), 0);
    EXPECT_EQ(Fl_Widget::test_shortcut("&Apply"), 0);
    EXPECT_EQ(Fl_Widget::test_shortcut(nullptr), 0);
    typed("a", FL_ALT);
    EXPECT_EQ(Fl_Widget::test_shortcut("Save &as", true), 1);
    typed("ф");
    EXPECT_EQ(Fl_Widget::test_shortcut("&фильтр"), 1);
    typed("");
    EXPECT_EQ(Fl_Widget::test_shortcut("&&"), 0);

    Labelled w("&Open");
    typed("O");
    EXPECT_EQ(w.test_shortcut(), 0);
    w.shortcut_label(1);
    EXPECT_TRUE(w.shortcut_label());
    EXPECT_EQ(w.test_shortcut(), 1);
    w.shortcut_label(0);
    EXPECT_FALSE(w.shortcut_label());
}

} // namespace
