// The editing engine on its own, where the two kinds of input pass it
// different rules: how a secret text shows stray bytes, how an edit is
// recorded for undo, and what a pasted text becomes. The algorithms both
// share are tested through the inputs (Fl_Input__test, Fl_Input_test and the
// program's field's tests).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "input_test_support.h"
#include "thinclient/gui/fltk/FL/Fl_Box.H"
#include "thinclient/gui/fltk/fl_input_engine.h"

namespace {

using EngineTest = fltk_test::InputTest;

// A text and the fields an input keeps for it, edited through the engine.
struct Field {
    explicit Field(const char* initial) : text(initial), size(int(std::string(initial).size())) {}
    ~Field() { free(buffer); }

    Fl_Input_Edit edit()
    {
        return Fl_Input_Edit(widget, text, buffer, size, bufferSize, position, mark, updateFrom, eraseCursorOnly);
    }
    std::string value() const { return std::string(text, size_t(size)); }

    Fl_Box widget{0, 0, 10, 10};
    const char* text;
    char* buffer = nullptr;
    int size;
    int bufferSize = 0;
    int position = 0;
    int mark = 0;
    int updateFrom = 0;
    bool eraseCursorOnly = false;
};

TEST_F(EngineTest, SecretTextShowsStrayBytesOnlyWhereAsked)
{
    // a, a stray continuation byte, я: three characters to the program's
    // field, two to the toolkit's input.
    const char text[] = "a\x80\xD1\x8F";
    const Fl_Input_Text view(text, 4);
    char buf[Fl_Input_Text::BUFFER_SIZE];
    for (const bool stray : {false, true}) {
        Fl_Input_Lines lines;
        lines.secret = true;
        lines.bulletStrayBytes = stray;
        const Fl_Input_Text::LineEnd l = view.expandLine(text, buf, lines);
        const std::string bullets = stray ? "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2" : "\xE2\x80\xA2\xE2\x80\xA2";
        EXPECT_EQ(std::string(buf, size_t(l.bytes)), bullets) << stray;
        EXPECT_EQ(l.end, text + 4) << stray;
        int bytes = 0;
        view.expandWidth(text, text + 4, buf, lines, &bytes);
        EXPECT_EQ(bytes, int(bullets.size())) << stray;
    }
}

TEST_F(EngineTest, UndoModesRecordKeepTheCutOrForgetEverything)
{
    struct Row {
        const char* name;
        Fl_Input_Edit::Undo undo;
        bool recorded;
        int yankcut;
    } rows[] = {
        {"record", Fl_Input_Edit::Record, true, 2},
        {"record without a cut to copy", Fl_Input_Edit::RecordNoYank, true, 0},
        {"forget", Fl_Input_Edit::Forget, false, 0},
    };
    for (const Row& row : rows) {
        Fl_Undo_Record record;
        // Another input's record, which a forgetting edit must end and wipe.
        Field other("xyz");
        int start = 0;
        ASSERT_EQ(other.edit().replace(record, 0, 1, nullptr, 0, 100, Fl_Input_Edit::Record, start), 1);
        ASSERT_EQ(record.undobuffer[0], 'x');

        Field field("abcd");
        ASSERT_EQ(field.edit().replace(record, 1, 3, nullptr, 0, 100, row.undo, start), 1) << row.name;
        EXPECT_EQ(field.value(), "ad") << row.name;
        EXPECT_EQ(start, 1) << row.name;
        EXPECT_EQ(record.yankcut, row.yankcut) << row.name;
        EXPECT_EQ(record.canUndo(&field.widget), row.recorded) << row.name;
        EXPECT_FALSE(record.canUndo(&other.widget)) << row.name;
        if (row.recorded) {
            EXPECT_EQ(std::string(record.undobuffer, 2), "bc") << row.name;
            ASSERT_EQ(field.edit().undo(record, row.yankcut != 0, start), 1) << row.name;
            EXPECT_EQ(field.value(), "abcd") << row.name;
            EXPECT_EQ(field.position, 3) << row.name;
        } else {
            EXPECT_EQ(record.undobuffer[0], 0) << row.name;
            EXPECT_EQ(field.edit().undo(record, true, start), 0) << row.name;
        }
        record.reset();
    }
}

TEST_F(EngineTest, UndoBufferTakesNinePlusAndThenDoubles)
{
    Fl_Undo_Record record;
    record.reserve(4);
    EXPECT_EQ(record.undobufferlength, 13);
    record.reserve(13);
    EXPECT_EQ(record.undobufferlength, 13);
    record.reserve(14);
    EXPECT_EQ(record.undobufferlength, 26);
    record.reserve(60);
    EXPECT_EQ(record.undobufferlength, 104);
    record.reset();
    EXPECT_EQ(record.undobuffer, nullptr);
    EXPECT_EQ(record.undobufferlength, 0);
}

TEST_F(EngineTest, PastedTextFollowsTheInputsRules)
{
    using Rules = Fl_Input_Clipboard::Rules;
    struct Row {
        const char* name;
        bool multiline;
        bool strip;
        Rules::Number number;
        bool comma;
        std::string data;
        bool inserted;
        std::string kept;
        bool whole;
    } rows[] = {
        {"single line trims trailing blanks", false, false, Rules::NotNumber, false, "ab \t\n", true, "ab", false},
        {"only blanks", false, false, Rules::NotNumber, false, " \n", false, "", false},
        {"line breaks dropped", false, true, Rules::NotNumber, false, "a\r\nb\n", true, "ab", false},
        {"multi-line keeps all", true, true, Rules::NotNumber, false, "a\r\nb \n", true, "a\r\nb \n", false},
        {"integer whole", false, false, Rules::Integer, false, "  -0x1F ", true, "-0x1F", true},
        {"integer refused", false, false, Rules::Integer, false, "12a", false, "", false},
        {"float with exponent", false, false, Rules::Float, false, "+1 000.5e-3", true, "+1 000.5e-3", true},
        {"comma refused", false, false, Rules::Float, false, "1,5", false, "", false},
        {"comma taken where asked", false, false, Rules::Float, true, "1,5", true, "1,5", true},
        {"nothing", false, false, Rules::NotNumber, false, "", false, "", false},
    };
    for (const Row& row : rows) {
        Rules rules;
        rules.multiline = row.multiline;
        rules.stripLineBreaks = row.strip;
        rules.number = row.number;
        rules.decimalComma = row.comma;
        std::string kept = "stale";
        bool whole = !row.whole;
        EXPECT_EQ(Fl_Input_Clipboard::filterPaste(row.data.data(), row.data.size(), rules, kept, whole), row.inserted)
            << row.name;
        if (row.inserted) {
            EXPECT_EQ(kept, row.kept) << row.name;
            EXPECT_EQ(whole, row.whole) << row.name;
        }
    }
}

} // namespace
