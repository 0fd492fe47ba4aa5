// The text input core without a window: words, display lines, the cursor
// and selection, editing with undo, the line metrics of a multi-line input,
// copy and the asynchronous paste through the clipboard proxy.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "input_test_support.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Float_Input.H"
#include "thinclient/gui/fltk/FL/Fl_Int_Input.H"
#include "thinclient/gui/fltk/FL/Fl_Multiline_Input.H"
#include "thinclient/gui/fltk/FL/Fl_Secret_Input.H"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"

namespace {

using fltk_test::InputTest;
using fltk_test::TestInput;

using InputCoreTest = InputTest;

// What the box and the margins take of an input's width.
int frameWidth()
{
    TestInput probe(0, 0, 10, 10);
    return Fl::box_dw(probe.box()) + probe.marginLeft() + probe.marginRight();
}

TEST_F(InputCoreTest, WordsStopAtTheNextWordAndKnowCyrillicLetters)
{
    struct Case {
        const char* text;
        bool end;
        int from;
        int expected;
    } cases[] = {
        {"abc def", true, 0, 4},
        {"abc def", true, 4, 7},
        {"abc def", true, 9, 9},
        {"abc def", false, 7, 4},
        {"abc def", false, 3, 0},
        {"a-b_c@d#e%f~g x", true, 0, 14},
        {"\xD0\xBF\xD1\x80\xD0\xB8 x", true, 0, 7},      // "при x": Cyrillic letters are word characters
        {"\xD0\x81\xD1\x91 x", true, 0, 5},              // Ё and ё too
        {"x \xD0\xBF\xD1\x80\xD0\xB8", false, 8, 2},     // back over "при"
        {"\xE6\x97\xA5\xE6\x9C\xAC x", false, 6, 0},     // "日本": never a word, so nothing to stop at
        {"\xE6\x97\xA5x", true, 0, 3},                   // over the Japanese character to the next word
        {"ab\xE2\x82\xAC" "cd", true, 0, 5},             // the euro sign separates words
        {"ab\xE2\x82\xAC" "cd", false, 7, 5},
    };
    for (const Case& c : cases) {
        TestInput in(0, 0, 200, 24);
        in.value(c.text);
        EXPECT_EQ(c.end ? in.word_end(c.from) : in.word_start(c.from), c.expected)
            << c.text << (c.end ? " word_end " : " word_start ") << c.from;
    }
    TestInput secret(0, 0, 200, 24, FL_SECRET_INPUT);
    secret.value("abc def");
    EXPECT_EQ(secret.word_end(1), 7);
    EXPECT_EQ(secret.word_start(6), 0);
}

TEST_F(InputCoreTest, DisplayLinesShowControlCharactersAndTabsByInputKind)
{
    struct Case {
        uchar kind;
        const char* text;
        const char* shown;
    } cases[] = {
        {FL_NORMAL_INPUT, "a\tb", "a^Ib"},
        {FL_NORMAL_INPUT, "a\r\nb", "ab"},
        {FL_NORMAL_INPUT, "x\x01y\x7Fz", "x^Ay^?z"},
        {FL_MULTILINE_INPUT, "abc\tx", "abc     x"},
        {FL_MULTILINE_INPUT, "\t", "        "},
        {FL_MULTILINE_INPUT, "ab\ncd", "ab"},
        {FL_MULTILINE_INPUT, "ab\r\ncd", "ab"},
        {FL_SECRET_INPUT, "a\xD1\x8F" "b", "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"},
    };
    for (const Case& c : cases) {
        TestInput in(0, 0, 200, 60, c.kind);
        in.value(c.text);
        EXPECT_EQ(in.expanded(), c.shown) << c.text;
    }
}

TEST_F(InputCoreTest, AnOverlongDisplayLineIsCutAndGoesOnAsAFurtherLine)
{
    TestInput in(0, 0, 200, 60, FL_MULTILINE_INPUT);
    const std::string text(1500, 'x');
    in.value(text.c_str());
    EXPECT_EQ(in.expanded().size(), size_t(Fl_Input_::MAXBUF));
    int length = 0;
    EXPECT_EQ(in.lineValue(1, length), in.value() + Fl_Input_::MAXBUF);
    EXPECT_EQ(length, 1500 - Fl_Input_::MAXBUF);
    EXPECT_EQ(in.lineCount, 2);
}

TEST_F(InputCoreTest, LineEndsStopBeforeACarriageReturnOnlyWhenAsked)
{
    for (bool wrap : {false, true}) {
        TestInput in(0, 0, 200, 60, uchar(FL_MULTILINE_INPUT | (wrap ? FL_INPUT_WRAP : 0)));
        in.value("ab\r\ncd");
        EXPECT_EQ(in.line_end(0, true), 2) << wrap;
        EXPECT_EQ(in.line_end(3, true), 2) << wrap;
        EXPECT_EQ(in.line_end(0), 3) << wrap;
        EXPECT_EQ(in.line_start(5), 4) << wrap;
        EXPECT_EQ(in.line_start(3), 0) << wrap;
    }
    TestInput single(0, 0, 200, 24);
    single.value("ab\ncd");
    EXPECT_EQ(single.line_start(4), 0);
    EXPECT_EQ(single.line_end(1), 5);
}

TEST_F(InputCoreTest, WordWrapBreaksAtTheLastBlankThatFits)
{
    // 6 pixels a byte; a text area 60 wide holds two words of four.
    TestInput in(0, 0, 60 + frameWidth(), 80, FL_MULTILINE_INPUT | FL_INPUT_WRAP);
    in.value("aaaa bbbb cccc");
    EXPECT_EQ(in.lineCount, 2);
    int length = 0;
    const char* line = in.lineValue(0, length);
    EXPECT_EQ(std::string(line, size_t(length)), "aaaa bbbb");
    line = in.lineValue(1, length);
    EXPECT_EQ(std::string(line, size_t(length)), "cccc");
    line = in.lineValue(2, length);
    EXPECT_EQ(line, in.value());
    EXPECT_EQ(length, 0);
    EXPECT_EQ(in.line_start(12), 10);
    EXPECT_EQ(in.line_end(2), 9);
    // A first word wider than the line stays whole on its line.
    in.value("aaaaaaaaaaaaaaaaaaaa b");
    EXPECT_EQ(in.lineCount, 2);
    // A one-letter first word is a word too.
    in.value("a bbbbbbbbbbb");
    EXPECT_EQ(in.lineCount, 2);
    EXPECT_EQ(in.line_end(0), 1);
}

TEST_F(InputCoreTest, PositionsAreClampedAndKeptOnCharacterStarts)
{
    TestInput in(0, 0, 200, 24);
    in.value("\xD1\x8F" "b\xD1\x8E");  // я b ю
    in.position(0);
    EXPECT_EQ(in.position(1), 1);
    EXPECT_EQ(in.position(), 2);  // moving forward lands after я
    in.position(4);
    in.position(4, 1);
    EXPECT_EQ(in.mark(), 0);  // moving the mark back lands before я
    EXPECT_EQ(in.position(99, -5), 1);
    EXPECT_EQ(in.position(), 5);
    EXPECT_EQ(in.mark(), 0);
    EXPECT_EQ(in.position(5, 0), 0);
    EXPECT_EQ(in.index(0), 0x44Fu);
}

TEST_F(InputCoreTest, ValueCopiesAndStaticValueKeepsTheCallersText)
{
    TestInput in(0, 0, 200, 24);
    EXPECT_EQ(in.value("abc"), 1);
    EXPECT_EQ(in.value("abc"), 0);
    EXPECT_EQ(in.position(), 3);
    const char own[] = "x\0y";
    EXPECT_EQ(in.static_value(own, 3), 1);
    EXPECT_EQ(in.value(), own);
    EXPECT_EQ(in.size(), 3);
    EXPECT_EQ(in.value(nullptr), 1);
    EXPECT_EQ(in.size(), 0);
    EXPECT_EQ(in.value(""), 0);
    TestInput output(0, 0, 200, 24, FL_NORMAL_OUTPUT);
    output.value("abc");
    EXPECT_EQ(output.position(), 0);
}

TEST_F(InputCoreTest, InsertionsStopAtTheMaximumSizeInWholeCharacters)
{
    TestInput in(0, 0, 200, 24);
    in.maximum_size(3);
    in.value("ab");
    in.position(2);
    in.insert("cde");
    EXPECT_EQ(in.text(), "abc");
    in.maximum_size(2);
    in.value("\xD1\x8F");
    in.position(2);
    in.insert("\xD1\x8E\xD0\xB6");
    EXPECT_EQ(in.text(), "\xD1\x8F\xD1\x8E");
}

// Faults the program's own field had mended and the toolkit's input kept,
// until both came to share one engine.
TEST_F(InputCoreTest, EditsInsideCharactersAndAtTheMaximumKeepTextAndRecordWhole)
{
    // A full input refuses typing elsewhere without moving the record: the
    // undo then takes back the typing where it was done (it used to read
    // before the buffer).
    TestInput full(0, 0, 200, 24);
    full.maximum_size(2);
    full.insert("ab");
    full.position(0);
    EXPECT_EQ(full.insert("c"), 0);
    EXPECT_EQ(full.text(), "ab");
    EXPECT_EQ(full.undo(), 1);
    EXPECT_EQ(full.text(), "");

    // An empty range inside a character inserts after the whole character
    // (it used to cut off its last byte).
    TestInput in(0, 0, 200, 24);
    in.value("\xD1\x8F" "b");  // я b
    EXPECT_EQ(in.replace(1, 1, "x"), 1);
    EXPECT_EQ(in.text(), "\xD1\x8F" "xb");

    // A collapsed cursor and mark inside a character stay collapsed, even
    // when they came from different sides.
    in.value("a\xD1\x8F" "b");  // a я b
    in.position(0, 4);
    EXPECT_EQ(in.position(2, 2), 1);
    EXPECT_EQ(in.position(), in.mark());
}

TEST_F(InputCoreTest, UndoTakesBackTypingAndDeletionsAndRedoesOnTheSecondCall)
{
    TestInput in(0, 0, 200, 24);
    in.value("xy");
    in.position(1);
    in.insert("a");
    in.insert("b");
    in.insert("c");
    EXPECT_EQ(in.text(), "xabcy");
    EXPECT_TRUE(in.canUndo());
    EXPECT_EQ(in.undo(), 1);
    EXPECT_EQ(in.text(), "xy");
    EXPECT_EQ(in.position(), 1);
    EXPECT_EQ(in.undo(), 1);
    EXPECT_EQ(in.text(), "xabcy");
    EXPECT_EQ(in.position(), 4);

    // Two backspaces are one cut, put back in order.
    in.value("hello");
    in.position(5);
    in.cut(5, 4);
    in.cut(4, 3);
    EXPECT_EQ(in.text(), "hel");
    EXPECT_EQ(in.copy_cuts(), 1);
    EXPECT_EQ(desktop.text, "lo");
    EXPECT_EQ(in.undo(), 1);
    EXPECT_EQ(in.text(), "hello");

    // Another input's edit takes the record over.
    TestInput other(0, 30, 200, 24);
    other.insert("z");
    EXPECT_FALSE(in.canUndo());
    EXPECT_EQ(in.undo(), 0);
    EXPECT_EQ(in.text(), "hello");
}

TEST_F(InputCoreTest, ReplaceDoesTheChangedCallbackOnlyWhenAsked)
{
    TestInput in(0, 0, 200, 24);
    int calls = 0;
    in.callback([](Fl_Widget*, void* n) { ++*static_cast<int*>(n); }, &calls);
    in.when(FL_WHEN_RELEASE);
    in.insert("a");
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(in.changed());
    in.when(FL_WHEN_CHANGED);
    in.insert("b");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(in.replace(1, 1, nullptr, 0), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(InputCoreTest, CopyPutsTheSelectionOnTheClipboardButNothingOfASecretText)
{
    TestInput in(0, 0, 200, 24);
    in.value("abc def");
    EXPECT_EQ(in.copy(1), 0);
    in.position(4, 7);
    EXPECT_EQ(in.copy(0), 1);
    EXPECT_TRUE(desktop.published.empty());
    EXPECT_EQ(in.copy(1), 1);
    EXPECT_EQ(desktop.text, "def");

    TestInput secret(0, 30, 200, 24, FL_SECRET_INPUT);
    secret.value("password");
    secret.position(0, 8);
    EXPECT_EQ(secret.copy(1), 1);
    EXPECT_EQ(desktop.text, "");
    secret.cut(0, 4);
    EXPECT_EQ(secret.copy_cuts(), 0);
    EXPECT_EQ(desktop.text, "");
}

TEST_F(InputCoreTest, PastedTextIsFilteredByInputKind)
{
    struct Case {
        uchar kind;
        bool strip;
        const char* before;
        const char* pasted;
        const char* after;
    } cases[] = {
        {FL_INT_INPUT, false, "7", " -0x1F ", "-0x1F"},
        {FL_INT_INPUT, false, "7", "12a", "7"},
        {FL_INT_INPUT, false, "7", "+42\n", "+42"},
        {FL_FLOAT_INPUT, false, "7", "1 234.5e3", "1 234.5e3"},
        {FL_FLOAT_INPUT, false, "7", "1.2.3", "7"},
        {FL_FLOAT_INPUT, false, "7", "-.5E-2", "-.5E-2"},
        {FL_NORMAL_INPUT, true, "xy", "a\nb", "xaby"},
        {FL_NORMAL_INPUT, false, "xy", "a\tb  \n", "xa\tby"},
        {FL_NORMAL_INPUT, false, "xy", "   ", "xy"},
        {FL_MULTILINE_INPUT, true, "xy", "a\nb\n", "xa\nb\ny"},
    };
    for (const Case& c : cases) {
        TestInput in(0, 0, 200, 60, c.kind);
        in.pasteStripsLineBreaks = c.strip;
        in.value(c.before);
        in.position(1);
        EXPECT_EQ(in.pasteText(c.pasted, strlen(c.pasted)), 1) << c.pasted;
        EXPECT_EQ(in.text(), c.after) << c.pasted;
    }
    TestInput in(0, 0, 200, 24);
    EXPECT_EQ(in.pasteText(nullptr, 3), 1);
    EXPECT_EQ(in.pasteText("x", 0), 1);
    EXPECT_EQ(in.text(), "");
}

TEST_F(InputCoreTest, APasteWaitsOverFramesForTheDesktopsAnswer)
{
    desktop.publishText("hello", 5);
    desktop.pending = 2;
    TestInput in(0, 0, 200, 24);
    in.beginPasteText(false);
    EXPECT_EQ(in.text(), "");
    frame();
    EXPECT_EQ(in.text(), "");
    frame();
    EXPECT_EQ(in.text(), "hello");
    EXPECT_EQ(desktop.fetches, 3);

    // Every paste asks the desktop, which holds the last copy until another
    // program takes it.
    in.value("");
    in.copyClipboardData("mine", 4);
    EXPECT_EQ(desktop.text, "mine");
    in.beginPasteText(false);
    EXPECT_EQ(in.text(), "mine");
    desktop.text = "other";
    in.beginPasteText(false);
    EXPECT_EQ(in.text(), "mineother");
}

TEST_F(InputCoreTest, APasteNeverRunsForADestroyedInput)
{
    desktop.publishText("late", 4);
    desktop.pending = 1;
    auto in = std::make_unique<TestInput>(0, 0, 200, 24);
    in->beginPasteText(false);
    const int asked = desktop.fetches;
    in.reset();
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(desktop.fetches, asked);
    Fl_Input_::beginPasteTextTimeout(nullptr);
    Fl_Input_::prebeginPasteTextTimeout(nullptr);
}

TEST_F(InputCoreTest, APasteEventIsRefusedByAReadOnlyInput)
{
    desktop.publishText("x", 1);
    TestInput out(0, 0, 200, 24, FL_NORMAL_OUTPUT);
    EXPECT_EQ(out.handle(FL_PASTE), 1);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(desktop.fetches, 0);
    TestInput in(0, 0, 200, 24);
    EXPECT_EQ(in.handle(FL_PASTE), 1);
    EXPECT_EQ(in.text(), "x");
}

TEST_F(InputCoreTest, DoubleClicksSelectOnlyTheWordCharactersAroundTheClick)
{
    // The text starts at the text area's left edge; 6 pixels a byte.
    struct Case {
        int clickX;
        int position;
        int mark;
    } cases[] = {
        {18, 0, 3},  // between c and the blank: abc
        {24, 7, 4},  // between the blank and d: def
        {31, 7, 4},  // inside def
        {2, 3, 0},
    };
    for (const Case& c : cases) {
        TestInput in(0, 0, 200, 24);
        in.value("abc def");
        Fl::e_x = 10 + c.clickX;
        Fl::e_y = 5;
        Fl::e_clicks = 1;
        in.handle_mouse(10, 2, 180, 20, 0);
        EXPECT_EQ(std::min(in.position(), in.mark()), std::min(c.position, c.mark)) << c.clickX;
        EXPECT_EQ(std::max(in.position(), in.mark()), std::max(c.position, c.mark)) << c.clickX;
    }
    TestInput secret(0, 0, 200, 24, FL_SECRET_INPUT);
    secret.value("ab cd");
    Fl::e_clicks = 1;
    Fl::e_x = 12;
    secret.handle_mouse(10, 2, 180, 20, 0);
    EXPECT_EQ(std::abs(secret.position() - secret.mark()), 5);
}

TEST_F(InputCoreTest, ClicksLandOnCharacterEdgesAndNeverBetweenCarriageReturnAndLineFeed)
{
    TestInput in(0, 0, 200, 80, FL_MULTILINE_INPUT);
    in.value("ab\r\ncd");
    Fl::e_clicks = 0;
    Fl::e_y = 2 + 4;
    Fl::e_x = 10 + 150;
    in.handle_mouse(10, 2, 180, 60, 0);
    EXPECT_EQ(in.position(), 2);
    Fl::e_y = 2 + 16 + 4;
    Fl::e_x = 10 + 8;  // nearer the right edge of c
    in.handle_mouse(10, 2, 180, 60, 0);
    EXPECT_EQ(in.position(), 5);
    Fl::e_x = 10 + 2;
    in.handle_mouse(10, 2, 180, 60, 1);
    EXPECT_EQ(in.position(), 4);
    EXPECT_EQ(in.mark(), 5);
    // A triple click selects the line.
    Fl::e_clicks = 2;
    Fl::e_y = 2 + 4;
    Fl::e_x = 10 + 3;
    in.handle_mouse(10, 2, 180, 60, 0);
    EXPECT_EQ(std::min(in.position(), in.mark()), 0);
    EXPECT_EQ(std::max(in.position(), in.mark()), 3);
}

TEST_F(InputCoreTest, AMultilineInputTakesTheVerticalBarAndRewrapsNarrower)
{
    // A text area 60 wide holds two words of four, 30 wide only one.
    TestInput in(0, 0, 60 + frameWidth(), 80, FL_MULTILINE_INPUT | FL_INPUT_WRAP);
    in.scrollbarSize = 30;
    const int areaH = 80 - Fl::box_dh(in.box()) - in.marginTop() - in.marginBottom();
    ASSERT_LT(areaH, 5 * 16);
    // Two words a line at the full width, five lines: taller than the area.
    in.value("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj");
    EXPECT_EQ(in.vScrollbarW, 30);
    EXPECT_EQ(in.hScrollbarH, 0);
    EXPECT_EQ(in.lineCount, 10);
    EXPECT_EQ(in.maxLineChars, 4);
    EXPECT_EQ(in.maxLineWidth, 24);
    EXPECT_EQ(in.vScrollRange, 10 * 16 - areaH);
    EXPECT_EQ(in.visibleLines, areaH / 16);
    // The cursor at the end scrolled the last line into view.
    EXPECT_EQ(in.yscroll, 9 * 16 - areaH + 16);
    in.position(0);
    EXPECT_EQ(in.yscroll, 0);
    EXPECT_EQ(in.firstVisibleLine, 0);

    in.value("short");
    EXPECT_EQ(in.vScrollbarW, 0);
    EXPECT_EQ(in.lineCount, 1);
    EXPECT_EQ(in.vScrollRange, 16 - areaH);
}

TEST_F(InputCoreTest, AWideMultilineTextScrollsSidewaysWithTheCursor)
{
    TestInput in(0, 0, 100, 80, FL_MULTILINE_INPUT);
    in.scrollbarSize = 10;
    const int area = 100 - Fl::box_dw(in.box()) - in.marginLeft() - in.marginRight();
    in.value(std::string(40, 'x').c_str());
    EXPECT_EQ(in.hScrollbarH, 10);
    EXPECT_EQ(in.hScrollRange, 240 - area);
    EXPECT_EQ(in.xscroll, std::min(240 + 8, 240 + 4) - area);
    in.position(0);
    EXPECT_EQ(in.xscroll, 0);
    // A single-line input never scrolls itself.
    TestInput single(0, 0, 100, 24);
    single.value(std::string(40, 'x').c_str());
    EXPECT_EQ(single.xscroll, 0);
}

TEST_F(InputCoreTest, UpAndDownKeepTheColumn)
{
    TestInput in(0, 0, 200, 80, FL_MULTILINE_INPUT);
    in.value("abcdef\nab\nabcdef");
    Fl_Input_::up_down_pos = 25;  // a little past four characters
    in.up_down_position(10);
    EXPECT_EQ(in.position(), 14);
    EXPECT_EQ(Fl_Input_::was_up_down, 1);
    in.up_down_position(7);
    EXPECT_EQ(in.position(), 9);
}

} // namespace
