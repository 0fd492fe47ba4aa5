// The text field without a window: editing through keys and typed text with
// the one undo record, boundaries of words and lines in Latin and Cyrillic
// text, numeric and masked typing, clipboard copy and the asynchronous
// paste, and what a repaint may and may not change.
#include "thinclient/gui/widgets/gui_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "colour_painter.h"
#include "input_test_support.h"
#include "thinclient/core/date_time_format.h"
#include "thinclient/core/interval_format.h"
#include "thinclient/gui/fltk/FL/Fl.H"

namespace {

using gui::Input;

// Cyrillic а, б, в: two bytes each.
#define CYR_A "\xD0\xB0"
#define CYR_B "\xD0\xB1"
#define CYR_V "\xD0\xB2"

std::string textOf(const Input& in)
{
    return std::string(in.value(), size_t(in.size()));
}

// One key event: a key code with modifier bits, or typed text.
struct Key {
    int keysym;
    int state;
    const char* text;
};
constexpr Key typed(const char* t)
{
    return Key{0, 0, t};
}
constexpr Key press(int k, int state = 0)
{
    return Key{k, state, nullptr};
}

class GuiInputTest : public fltk_test::InputTest {
protected:
    void TearDown() override
    {
        Fl::option(Fl::OPTION_ARROW_FOCUS, false);
        InputTest::TearDown();
    }
    int send(Input& in, const Key& k) { return k.text ? type(in, k.text) : key(in, k.keysym, k.state); }
    void sendAll(Input& in, const std::vector<Key>& keys)
    {
        for (const Key& k : keys)
            send(in, k);
    }
};

TEST_F(GuiInputTest, ConstructionSettings)
{
    Input in;
    EXPECT_EQ(in.w(), 120);
    EXPECT_EQ(in.h(), 20);
    EXPECT_EQ(in.color(), FL_BACKGROUND2_COLOR);
    EXPECT_EQ(in.selection_color(), FL_SELECTION_COLOR);
    EXPECT_EQ(in.when(), FL_WHEN_CHANGED);
    EXPECT_TRUE(in.flags() & Fl_Widget::SHORTCUT_LABEL);
    EXPECT_TRUE(in.flags() & Fl_Widget::MAC_USE_ACCENTS_MENU);
    EXPECT_EQ(in.maxChars, 32767);
    EXPECT_EQ(in.parent(), nullptr);
}

TEST_F(GuiInputTest, EditingByKeys)
{
    struct Row {
        const char* name;
        unsigned char kind;
        const char* start;
        int cursor, mark;
        std::vector<Key> keys;
        const char* result;
        int resultCursor, resultMark;
    } rows[] = {
        {"typing", 0, "", 0, 0, {typed("a"), typed(CYR_B), typed("c")}, "a" CYR_B "c", 4, 4},
        {"typing replaces the selection", 0, "abcd", 1, 3, {typed("X")}, "aXd", 2, 2},
        {"backspace over Cyrillic", 0, CYR_A CYR_B CYR_V, 6, 6, {press(FL_BackSpace)}, CYR_A CYR_B, 4, 4},
        {"delete at the start", 0, CYR_A "b", 0, 0, {press(FL_Delete)}, "b", 0, 0},
        {"backspace deletes the selection", 0, "abcd", 3, 1, {press(FL_BackSpace)}, "ad", 1, 1},
        {"ctrl+backspace deletes to the word start", 0, "abc def", 7, 7, {press(FL_BackSpace, FL_CTRL)}, "abc ", 4, 4},
        {"ctrl+delete deletes to the next word", 0, "abc, def", 0, 0, {press(FL_Delete, FL_CTRL)}, "def", 0, 0},
        {"left and shift+left", 0, "abcd", 4, 4, {press(FL_Left), press(FL_Left, FL_SHIFT)}, "abcd", 2, 3},
        {"right over Cyrillic", 0, CYR_A CYR_B, 0, 0, {press(FL_Right)}, CYR_A CYR_B, 2, 2},
        {"ctrl+left to the word start", 0, "abc " CYR_A CYR_B, 8, 8, {press(FL_Left, FL_CTRL)}, "abc " CYR_A CYR_B, 4, 4},
        {"home and shift+end", 0, "abcd", 2, 2, {press(FL_Home), press(FL_End, FL_SHIFT)}, "abcd", 4, 0},
        {"ctrl+a selects all", 0, "abcd", 2, 2, {press('a', FL_CTRL)}, "abcd", 0, 4},
        {"read-only ignores typing and deleting", 8, "abcd", 4, 4, {typed("x"), press(FL_BackSpace)}, "abcd", 4, 4},
        {"enter in a multi-line field", 4, "ab", 1, 1, {press(FL_Enter)}, "a\nb", 2, 2},
        {"home in a multi-line field", 4, "ab\ncd", 4, 4, {press(FL_Home)}, "ab\ncd", 3, 3},
        {"ctrl+end in a multi-line field", 4, "ab\ncd", 0, 0, {press(FL_End, FL_CTRL)}, "ab\ncd", 5, 5},
        {"tab typed when tab navigation is off", 4, "ab", 2, 2, {press(FL_Tab)}, "ab", 2, 2},
    };
    for (const Row& row : rows) {
        Input in;
        in.resize(0, 0, 200, 100);
        in.type(row.kind);
        in.value(row.start);
        in.position(row.cursor, row.mark);
        sendAll(in, row.keys);
        EXPECT_EQ(textOf(in), row.result) << row.name;
        EXPECT_EQ(in.position(), row.resultCursor) << row.name;
        EXPECT_EQ(in.mark(), row.resultMark) << row.name;
    }
}

TEST_F(GuiInputTest, TabIsTypedOnlyWithoutTabNavigation)
{
    Input in;
    in.type(Input::Multiline);
    in.tabNavigation = 0;
    in.value("ab");
    EXPECT_EQ(key(in, FL_Tab), 1);
    EXPECT_EQ(textOf(in), "ab\t");
    // With the whole text selected Tab only collapses the selection.
    in.position(0, in.size());
    EXPECT_EQ(key(in, FL_Tab), 1);
    EXPECT_EQ(textOf(in), "ab\t");
    EXPECT_EQ(in.position(), 3);
    Input single;
    EXPECT_EQ(key(single, FL_Tab), 0);
}

TEST_F(GuiInputTest, EnterIsLeftToTheDialogUnlessAsked)
{
    Input in;
    in.value("abc");
    EXPECT_EQ(key(in, FL_Enter), 0);
    int calls = 0;
    in.callback([](Fl_Widget*, void* data) { ++*static_cast<int*>(data); }, &calls);
    in.when(FL_WHEN_ENTER_KEY | FL_WHEN_NOT_CHANGED);
    EXPECT_EQ(key(in, FL_KP_Enter), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(in.position(), 3);
    EXPECT_EQ(in.mark(), 0);
}

TEST_F(GuiInputTest, ReplaceKeepsWithinMaxChars)
{
    Input in;
    in.maxChars = 5;
    in.value("abcd");
    in.position(4);
    EXPECT_EQ(in.insert("xyz"), 1);
    EXPECT_EQ(textOf(in), "abcdx");
    in.value("abcd");
    EXPECT_EQ(in.replace(1, 3, "xyz", 0), 1);
    EXPECT_EQ(textOf(in), "axyzd");
    // Characters, not bytes, are counted.
    in.value("");
    in.insert(CYR_A CYR_B CYR_V CYR_A CYR_B CYR_V);
    EXPECT_EQ(textOf(in), CYR_A CYR_B CYR_V CYR_A CYR_B);
    // Nothing to remove and nothing that fits: a null operation.
    EXPECT_EQ(in.insert("q"), 0);
}

TEST_F(GuiInputTest, ReplaceWidensARangeToWholeCharacters)
{
    Input in;
    in.value(CYR_A CYR_B CYR_V);
    // Both ends inside characters: the range grows to take them whole.
    EXPECT_EQ(in.replace(3, 5, nullptr, 0), 1);
    EXPECT_EQ(textOf(in), CYR_A);
    EXPECT_EQ(in.position(), 2);
    // An empty range inside a character removes nothing and inserts after it.
    EXPECT_EQ(in.replace(1, 1, nullptr, 0), 0);
    EXPECT_EQ(in.replace(1, 1, "x", 1), 1);
    EXPECT_EQ(textOf(in), CYR_A "x");
}

TEST_F(GuiInputTest, VerticalMovesKeepTheRememberedColumn)
{
    Input in;
    in.type(Input::Multiline);
    in.value("abcd\nef\nghijk");
    in.position(3);
    // The column the last repaint remembered: 3 bytes of 6 pixels.
    Input::up_down_pos = 18;
    key(in, FL_Down);
    EXPECT_EQ(in.position(), 7);
    key(in, FL_Down);
    EXPECT_EQ(in.position(), 11);
    key(in, FL_Up, FL_SHIFT);
    EXPECT_EQ(in.position(), 7);
    EXPECT_EQ(in.mark(), 11);
    key(in, FL_Up);
    EXPECT_EQ(in.position(), 3);
    // On the first line Up is used only while arrow keys do not move focus.
    EXPECT_EQ(key(in, FL_Up), 1);
    Fl::option(Fl::OPTION_ARROW_FOCUS, true);
    EXPECT_EQ(key(in, FL_Up), 0);
}

TEST_F(GuiInputTest, UndoRecordGrowsWithTypingAndDeleting)
{
    Input in;
    type(in, "a");
    type(in, "b");
    key(in, FL_BackSpace);
    key(in, FL_BackSpace);
    EXPECT_EQ(textOf(in), "");
    // The first Backspace shortened the typing; the second started a record
    // of its own, so undo brings back the 'a' alone, and again removes it.
    EXPECT_EQ(key(in, 'z', FL_CTRL), 1);
    EXPECT_EQ(textOf(in), "a");
    EXPECT_EQ(key(in, 'z', FL_CTRL | FL_SHIFT), 1);
    EXPECT_EQ(textOf(in), "");

    struct Row {
        int keysym;
        int start;
    } rows[] = {{FL_Delete, 1}, {FL_BackSpace, 7}};
    for (const Row& row : rows) {
        Input del;
        del.value("abcdefg");
        del.position(row.start);
        key(del, row.keysym);
        key(del, row.keysym);
        key(del, row.keysym);
        EXPECT_EQ(del.size(), 4);
        del.undo();
        EXPECT_EQ(textOf(del), "abcdefg") << row.keysym;
    }
}

TEST_F(GuiInputTest, OneUndoRecordForTheWholeProgram)
{
    Input first, second;
    type(first, "a");
    EXPECT_TRUE(first.canUndo());
    type(second, "b");
    EXPECT_FALSE(first.canUndo());
    EXPECT_EQ(first.undo(), 0);
    EXPECT_TRUE(second.canUndo());
    second.value("x");
    EXPECT_FALSE(second.canUndo());
    // A field that cannot be edited only consumes Ctrl+Z.
    Input out;
    out.type(Input::ReadOnlyFlag);
    EXPECT_EQ(out.kf_undo(), 1);
}

TEST_F(GuiInputTest, SecretFieldRecordsNoUndoAndCopiesNothing)
{
    Input plain;
    type(plain, "p");
    Input secret;
    secret.type(Input::Secret);
    type(secret, "pw");
    EXPECT_FALSE(secret.canUndo());
    EXPECT_FALSE(plain.canUndo());
    EXPECT_EQ(key(secret, 'z', FL_CTRL), 0);
    EXPECT_EQ(textOf(secret), "pw");
    secret.position(0, 2);
    EXPECT_EQ(secret.copy(1), 1);
    EXPECT_EQ(desktop.published.back(), "");
    EXPECT_EQ(secret.word_start(1), 0);
    EXPECT_EQ(secret.word_end(0), 2);
    // Cutting from a secret field leaves nothing to paste back either.
    key(secret, FL_Delete);
    EXPECT_EQ(secret.copy_cuts(), 0);
}

TEST_F(GuiInputTest, PositionMovesOntoCharacterBoundaries)
{
    Input in;
    in.value(CYR_A CYR_B CYR_V);
    in.position(0);
    in.position(2, 2);
    EXPECT_EQ(in.position(), 2);
    in.position(0);
    in.position(3, 3);
    EXPECT_EQ(in.position(), 4);
    in.position(6);
    in.position(3, 3);
    EXPECT_EQ(in.position(), 2);
    EXPECT_EQ(in.position(-5, 99), 1);
    EXPECT_EQ(in.position(), 0);
    EXPECT_EQ(in.mark(), 6);
    EXPECT_EQ(in.index(2), 0x431u);
}

TEST_F(GuiInputTest, WordBoundaries)
{
    struct Row {
        const char* text;
        int from;
        int start, end;
    } rows[] = {
        {"abc, def", 0, 0, 5},
        {"abc, def", 8, 5, 8},
        {"abc, def", 4, 0, 5},
        {CYR_A CYR_B " " CYR_V, 0, 0, 5},
        // U+0451 belongs to words, the numero sign U+2116 separates them.
        {"a\xD1\x91" "b", 0, 0, 4},
        {"a\xE2\x84\x96" "b", 0, 0, 4},
        {"x#%-@_~y z", 0, 0, 9},
    };
    for (const Row& row : rows) {
        Input in;
        in.value(row.text);
        EXPECT_EQ(in.word_start(row.from), row.start) << row.text << " " << row.from;
        EXPECT_EQ(in.word_end(row.from), row.end) << row.text << " " << row.from;
    }
    Input numero;
    numero.value("a\xE2\x84\x96" "b");
    EXPECT_EQ(numero.word_start(5), 4);
    EXPECT_EQ(numero.word_end(1), 4);
}

TEST_F(GuiInputTest, LineBoundaries)
{
    Input in;
    in.value("ab\ncd\n");
    EXPECT_EQ(in.line_start(4), 0);
    EXPECT_EQ(in.line_end(0), 6);
    in.type(Input::Multiline);
    EXPECT_EQ(in.line_start(4), 3);
    EXPECT_EQ(in.line_end(3), 5);
    EXPECT_EQ(in.line_start(6), 6);
    EXPECT_EQ(in.line_end(6), 6);

    // Wrapped at the space once "abc def" no longer fits.
    Input wrapped;
    wrapped.type(Input::Multiline | Input::WrapFlag);
    wrapped.resize(0, 0, 40, 100);
    wrapped.value("abc def ghi");
    EXPECT_EQ(wrapped.line_start(5), 4);
    EXPECT_EQ(wrapped.line_end(5), 7);
    EXPECT_EQ(wrapped.line_end(0), 3);
}

TEST_F(GuiInputTest, SettingTheValue)
{
    Input in;
    const char* shown = "abc";
    EXPECT_EQ(in.static_value(shown), 1);
    EXPECT_EQ(in.value(), shown);
    EXPECT_EQ(in.position(), 3);
    in.position(1);
    EXPECT_EQ(in.static_value(shown, 3), 0);
    EXPECT_EQ(in.position(), 1);
    EXPECT_EQ(in.value("abc"), 0);
    EXPECT_NE(in.value(), shown);
    EXPECT_EQ(in.value(nullptr), 1);
    EXPECT_EQ(in.size(), 0);
    EXPECT_EQ(in.value(""), 0);
    Input out;
    out.type(Input::ReadOnlyFlag);
    out.value("abc");
    EXPECT_EQ(out.position(), 0);
}

TEST_F(GuiInputTest, CallbacksFollowTheCondition)
{
    Input in;
    int calls = 0;
    in.callback([](Fl_Widget*, void* data) { ++*static_cast<int*>(data); }, &calls);
    type(in, "a");
    EXPECT_EQ(calls, 1);
    in.replace(0, 1, "b", 1, false);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(in.changed());
    in.value("c");
    EXPECT_FALSE(in.changed());
    in.maybe_do_callback();
    EXPECT_EQ(calls, 1);
    in.when(FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED);
    in.maybe_do_callback();
    EXPECT_EQ(calls, 2);
}

TEST_F(GuiInputTest, NumericTyping)
{
    struct Row {
        unsigned char kind;
        std::vector<const char*> keys;
        const char* result;
    } rows[] = {
        {Input::Integer, {"0", "x", "A", "f", "G"}, "0xAf"},
        {Input::Integer, {"-", "1", "2", "-"}, "-12"},
        {Input::Integer, {"1", "x"}, "1"},
        {Input::Float, {"1", ",", "5", "."}, "1.5"},
        {Input::Float, {"2", "\xD1\x8E", "5"}, "2.5"},
        {Input::Float, {"2", "/", "a", "e"}, "2."},
        // Signs are taken anywhere in a float field, as the field always has.
        {Input::Float, {"1", "-", "+"}, "1-+"},
    };
    for (const Row& row : rows) {
        Input in;
        in.type(row.kind);
        for (const char* k : row.keys)
            EXPECT_EQ(type(in, k), 1) << k;
        EXPECT_EQ(textOf(in), row.result);
    }
}

TEST_F(GuiInputTest, AllowedCharsFilterTypedText)
{
    Input in;
    in.allowedChars = "ab";
    type(in, "a");
    type(in, "c");
    type(in, "b");
    EXPECT_EQ(textOf(in), "ab");
}

TEST_F(GuiInputTest, CopyCutAndPasteThroughTheClipboard)
{
    Input in;
    in.value("hello world");
    EXPECT_EQ(key(in, 'c', FL_CTRL), 0);
    in.position(0, 5);
    EXPECT_EQ(key(in, 'c', FL_CTRL), 1);
    EXPECT_EQ(desktop.published.back(), "hello");
    EXPECT_EQ(key(in, FL_Delete, FL_SHIFT), 1);
    EXPECT_EQ(textOf(in), " world");
    EXPECT_EQ(desktop.published.back(), "hello");

    // The desktop answers only on the third ask: the paste waits in
    // zero-delay timeouts and then inserts at the cursor.
    desktop.text = "X\xD0\xAF ";
    desktop.hasText = true;
    desktop.pending = 2;
    in.position(0);
    EXPECT_EQ(key(in, 'v', FL_CTRL), 1);
    EXPECT_TRUE(in.pastePending);
    EXPECT_EQ(textOf(in), " world");
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(textOf(in), "X\xD0\xAF world");
}

TEST_F(GuiInputTest, PendingPasteOfADestroyedFieldIsDropped)
{
    desktop.text = "late";
    desktop.hasText = true;
    desktop.pending = 3;
    auto in = std::make_unique<Input>();
    key(*in, 'v', FL_CTRL);
    in.reset();
    for (int i = 0; i < 5; ++i)
        frame();
    // The clipboard is left ready for the next paste.
    Input next;
    desktop.pending = 0;
    key(next, 'v', FL_CTRL);
    EXPECT_EQ(textOf(next), "late");
}

TEST_F(GuiInputTest, PasteIntoNumericFields)
{
    struct Row {
        unsigned char kind;
        const char* pasted;
        const char* result;
    } rows[] = {
        {Input::Integer, " 12 ", "12"},
        {Input::Integer, "abc", "7"},
        {Input::Integer, "-0x1F", "-0x1F"},
        {Input::Float, "1 000,5", "1 000,5"},
        {Input::Float, "1.5e-3", "1.5e-3"},
        {Input::Float, "1.5x", "7"},
    };
    for (const Row& row : rows) {
        Input in;
        in.type(row.kind);
        in.value("7");
        in.pasteText(row.pasted, strlen(row.pasted));
        EXPECT_EQ(textOf(in), row.result) << row.pasted;
    }
}

TEST_F(GuiInputTest, MaskedDateEntryKeyByKey)
{
    Input in;
    in.format = adt::SharedPtr<core::BaseFormat>(new core::DateTimeFormat(401));
    const adt::LongString mask = in.format->getMask();
    ASSERT_STREQ(mask.c_str(), "__.__.____");
    type(in, "1");
    type(in, "2");
    type(in, "3");
    EXPECT_EQ(textOf(in), "12.3_.____");
    EXPECT_EQ(in.position(), 4);
    type(in, "x");
    EXPECT_EQ(textOf(in), "12.3_.____");
    key(in, FL_BackSpace);
    EXPECT_EQ(textOf(in), "12.__.____");
    EXPECT_EQ(in.position(), 3);
    key(in, FL_BackSpace);
    EXPECT_EQ(textOf(in), "1_.__.____");
    EXPECT_EQ(in.position(), 1);

    in.position(0, in.size());
    key(in, FL_Delete);
    EXPECT_EQ(textOf(in), "");
}

TEST_F(GuiInputTest, IntervalSeparatorsBecomeColons)
{
    Input in;
    in.format = adt::SharedPtr<core::BaseFormat>(new core::IntervalFormat(501));
    for (const char* k : {"1", "2", ".", "3", ";", "4", "x"})
        type(in, k);
    // Interval fields have no mask: other characters follow the plain rules.
    EXPECT_EQ(textOf(in), "12:3:4x");
    // 503 counts seconds alone and has no separator.
    Input seconds;
    seconds.format = adt::SharedPtr<core::BaseFormat>(new core::IntervalFormat(503));
    type(seconds, ".");
    EXPECT_EQ(textOf(seconds), ".");
}

TEST_F(GuiInputTest, CorrectValueByFormatShapesTheText)
{
    Input in;
    in.format = adt::SharedPtr<core::BaseFormat>(new core::DateTimeFormat(401));
    in.value("1a.12/2020xyz");
    in.position(0);
    EXPECT_TRUE(in.correctValueByFormat());
    EXPECT_EQ(textOf(in), "1_.12.2020");
    EXPECT_FALSE(in.correctValueByFormat());
}

TEST_F(GuiInputTest, MaskRewritesKeepTheTextWholeAndEndTheUndoRecord)
{
    Input in;
    in.format = adt::SharedPtr<core::BaseFormat>(new core::DateTimeFormat(401));
    // Pasted text goes in unchecked; the next correction must replace each
    // two-byte letter whole, not byte by byte.
    in.pasteText("1" CYR_A "2", 5);
    EXPECT_TRUE(in.canUndo());
    EXPECT_TRUE(in.correctValueByFormat());
    EXPECT_EQ(textOf(in), "1_.__.____");
    // The record described text that is gone: undoing it now would splice
    // the old bytes into the shaped value.
    EXPECT_FALSE(in.canUndo());
    EXPECT_EQ(in.undo(), 0);
    EXPECT_EQ(textOf(in), "1_.__.____");
}

TEST_F(GuiInputTest, WheelStepsDatesAndTimes)
{
    clock.setLocal(2024, 5, 6, 10, 20, 30);
    struct Row {
        int id;
        const char* start;
        int cursor;
        bool down;
        const char* result;
    } rows[] = {
        // An empty year field steps from today.
        {403, "", 0, false, "2025"},
        {403, "1999", 2, true, "1998"},
        {405, "10:20:30", 0, false, "11:20:30"},
    };
    for (const Row& row : rows) {
        Input in;
        in.format = adt::SharedPtr<core::BaseFormat>(new core::DateTimeFormat(row.id));
        in.value(row.start);
        in.position(row.cursor);
        EXPECT_TRUE(in.handleMouseWheel(row.down)) << row.id << " " << row.start;
        EXPECT_EQ(textOf(in), row.result) << row.id << " " << row.start;
        EXPECT_EQ(in.position(), row.cursor);
    }
    // Only dates and times of those formats step.
    Input date;
    date.format = adt::SharedPtr<core::BaseFormat>(new core::DateTimeFormat(401));
    EXPECT_FALSE(date.handleMouseWheel(false));
    Input plain;
    EXPECT_FALSE(plain.handleMouseWheel(false));
}

TEST_F(GuiInputTest, RepaintNeverChangesTheValue)
{
    widgets_test::ColourRecording rec;
    Input in;
    in.resize(0, 0, 200, 24);
    in.value("stored");
    in.position(2);
    type(in, "x");
    in.unfocusedText = "shown";
    in.damage(FL_DAMAGE_ALL);
    in.draw();
    EXPECT_EQ(textOf(in), "stxored");
    EXPECT_EQ(in.position(), 3);
    EXPECT_TRUE(in.canUndo());
    bool drewSubstitute = false;
    for (const std::string& call : rec.calls())
        drewSubstitute = drewSubstitute || call.find("shown") != std::string::npos;
    EXPECT_TRUE(drewSubstitute);

    Input secret;
    secret.type(Input::Secret);
    secret.showPlaceholder = true;
    secret.placeholderText = const_cast<char*>("Пароль");
    rec.calls().clear();
    secret.damage(FL_DAMAGE_ALL);
    secret.draw();
    bool clearHint = false;
    for (const std::string& call : rec.calls())
        clearHint = clearHint || call.find("Пароль") != std::string::npos;
    EXPECT_TRUE(clearHint);
    EXPECT_EQ(secret.size(), 0);
    EXPECT_EQ(secret.type(), Input::Secret);
    secret.placeholderText = nullptr;
}

TEST_F(GuiInputTest, OverlongDisplayLinesAreCutNotOverrun)
{
    // Control bytes show as two characters and tabs as up to eight: the
    // display line fills its buffer long before the text ends.
    std::string text(1500, '\x01');
    text += std::string(300, '\t') + "end";
    for (unsigned char kind : {Input::Normal, Input::Multiline, Input::Secret}) {
        widgets_test::ColourRecording rec;
        Input in;
        in.type(kind);
        in.resize(0, 0, 200, 60);
        in.value(text.c_str(), int(text.size()));
        Fl::focus(&in);
        in.damage(FL_DAMAGE_ALL);
        in.draw();
        // Far right on the first display line stops where the cut line ends,
        // well before the text does.
        Input::up_down_pos = 100000;
        in.up_down_position(0);
        EXPECT_GT(in.position(), 300) << int(kind);
        EXPECT_LT(in.position(), 1021) << int(kind);
        Fl::focus(nullptr);
    }
}

TEST_F(GuiInputTest, DoubleAndTripleClicks)
{
    Input in;
    in.resize(0, 0, 300, 24);
    in.value("abc " CYR_A CYR_B " d");
    int X, Y, W, H;
    in.pointerArea(X, Y, W, H);
    // 6 pixels a byte: byte 5 (inside the Cyrillic word) starts at x 30.
    Fl::e_x = X + 31;
    Fl::e_y = Y + 2;
    Fl::e_clicks = 1;
    in.handle_mouse(X, Y, W, H, 0);
    EXPECT_EQ(in.mark(), 4);
    EXPECT_EQ(in.position(), 8);
    Fl::e_clicks = 2;
    in.handle_mouse(X, Y, W, H, 0);
    EXPECT_EQ(in.mark(), 0);
    EXPECT_EQ(in.position(), in.size());
    in.type(Input::Secret);
    Fl::e_clicks = 1;
    in.position(0);
    in.handle_mouse(X, Y, W, H, 0);
    EXPECT_EQ(in.mark(), 0);
    EXPECT_EQ(in.position(), in.size());
}

TEST_F(GuiInputTest, ListHostTakesAndGivesBackTheCallback)
{
    Input in;
    int own = 0;
    Fl_Callback* ownCb = [](Fl_Widget*, void* d) { ++*static_cast<int*>(d); };
    in.callback(ownCb, &own);
    int list = 0;
    in.inplaceListHostAttachInputCallback(ownCb, &list);
    in.inplaceListHostAttachInputCallback(ownCb, &list);
    EXPECT_TRUE(in.listHostAttached);
    in.type(Input::ReadOnlyFlag);
    // A read-only field with a pick list edits like an editable one.
    type(in, "q");
    EXPECT_EQ(list, 1);
    adt::LongString v;
    in.inplaceListHostGetValue(v);
    EXPECT_STREQ(v.c_str(), "q");
    in.inplaceListHostDetachInputCallback();
    EXPECT_FALSE(in.listHostAttached);
    in.do_callback();
    EXPECT_EQ(own, 1);
}

#define MOSCOW "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"
#define MURMANSK "\xD0\x9C\xD1\x83\xD1\x80\xD0\xBC\xD0\xB0\xD0\xBD\xD1\x81\xD0\xBA"
#define SMALL_M "\xD0\xBC"
#define SMALL_U "\xD1\x83"

adt::SharedPtr<gui::TextInplaceListData> cities()
{
    adt::Array<adt::LongString> rows;
    rows.pushBack(adt::LongString(MOSCOW));
    rows.pushBack(adt::LongString(MURMANSK));
    return adt::SharedPtr<gui::TextInplaceListData>(new gui::TextInplaceListData(rows));
}

TEST_F(GuiInputTest, TypingSearchesThePickList)
{
    Input in;
    auto list = cities();
    in.setListData(list, nullptr, 0, adt::LongString());
    int matches = 0;
    in.listMatchCallback = [](Input*, void* d) { ++*static_cast<int*>(d); };
    in.listMatchUserData = &matches;
    EXPECT_EQ(type(in, SMALL_M), 1);
    EXPECT_EQ(textOf(in), MOSCOW);
    EXPECT_EQ(in.position(), 2);
    EXPECT_EQ(in.mark(), 2);
    EXPECT_EQ(in.matchedIndex, 0);
    type(in, SMALL_U);
    EXPECT_EQ(textOf(in), MURMANSK);
    EXPECT_EQ(in.position(), 4);
    EXPECT_EQ(matches, 2);
    EXPECT_TRUE(in.isListDataModified());
    EXPECT_EQ(list->acceptedRow, 1);

    // Backspace keeps only what was typed, without completing again.
    key(in, FL_BackSpace);
    EXPECT_EQ(textOf(in), "\xD0\x9C");
    EXPECT_EQ(in.matchedIndex, -1);
    // Clearing the last typed letter empties the value: a modification.
    key(in, FL_BackSpace);
    EXPECT_EQ(textOf(in), "");
    EXPECT_EQ(in.matchedIndex, -2);
    EXPECT_TRUE(in.isListDataModified());
    EXPECT_EQ(list->acceptedRow, -1);
}

TEST_F(GuiInputTest, CompletionModeSelectsTheRestAndBackspaceCanComplete)
{
    Input in;
    in.completionMode = 1;
    in.setListData(cities(), nullptr, 0, adt::LongString());
    type(in, SMALL_M);
    EXPECT_EQ(in.position(), 2);
    EXPECT_EQ(in.mark(), int(strlen(MOSCOW)));

    Input again;
    again.completeOnBackspace = true;
    again.setListData(cities(), nullptr, 0, adt::LongString());
    type(again, SMALL_M);
    type(again, SMALL_U);
    key(again, FL_BackSpace);
    EXPECT_EQ(textOf(again), MOSCOW);
    EXPECT_EQ(again.matchedIndex, 0);
}

TEST_F(GuiInputTest, RestrictedListShowsAMissAsAnAlert)
{
    Input in;
    auto list = cities();
    list->currentRow = 1;
    in.setListData(list, nullptr, 0, adt::LongString());
    EXPECT_EQ(textOf(in), MURMANSK);
    EXPECT_EQ(in.position(), 0);
    EXPECT_EQ(in.mark(), in.size());
    in.position(0);
    type(in, "q");
    EXPECT_EQ(textOf(in), MURMANSK);
    EXPECT_STREQ(in.searchText.c_str(), "q");
    EXPECT_EQ(in.matchedIndex, 1);
    EXPECT_EQ(key(in, FL_Escape), 1);
    EXPECT_EQ(in.searchText.Length(), 0);
    EXPECT_FALSE(in.isListDataModified());

    Input loose;
    loose.restrictToList = false;
    loose.setListData(cities(), nullptr, 0, adt::LongString("old"));
    EXPECT_EQ(textOf(loose), "old");
    loose.position(0, loose.size());
    type(loose, "q");
    EXPECT_EQ(textOf(loose), "q");
    EXPECT_EQ(loose.matchedIndex, -1);
    EXPECT_EQ(key(loose, FL_Escape), 0);
}

TEST_F(GuiInputTest, BindingWithATextCompletesIt)
{
    Input in;
    in.setListData(cities(), SMALL_M SMALL_U, 4, adt::LongString());
    EXPECT_EQ(textOf(in), MURMANSK);
    EXPECT_EQ(in.position(), 4);
    EXPECT_EQ(in.mark(), int(strlen(MURMANSK)));

    auto freeList = cities();
    freeList->freeText = true;
    Input free;
    free.setListData(freeList, SMALL_M, 2, adt::LongString());
    EXPECT_EQ(textOf(free), SMALL_M);
    type(free, SMALL_U);
    EXPECT_EQ(textOf(free), SMALL_M SMALL_U);

    in.resetListData(true);
    EXPECT_EQ(textOf(in), "");
    EXPECT_EQ(in.matchedIndex, -1);
}

TEST(GuiInputHelpers, GetPositionUtf8CountsCharacters)
{
    EXPECT_EQ(gui::getPositionUtf8(CYR_A "b" CYR_V, 5), 3);
    EXPECT_EQ(gui::getPositionUtf8(CYR_A "b" CYR_V, 3), 2);
    EXPECT_EQ(gui::getPositionUtf8("ab\0cd", 5), 2);
    EXPECT_EQ(gui::getPositionUtf8("\xFF\xFE", 2), 2);
}

} // namespace
