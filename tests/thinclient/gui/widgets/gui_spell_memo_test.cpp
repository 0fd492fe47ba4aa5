// Spelling: a text split into tokens by the highlight settings, words judged
// by the test server's word list over TCP, suggestions fetched for the
// misspelled word under a point of a spell memo and put in its place, and
// the red mark of a misspelled word on the memo's drawing.
#include "thinclient/gui/widgets/gui_spell_memo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "colour_painter.h"
#include "measuring_font_services.h"
#include "net_test_support.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/widgets/spell_check.h"

namespace {

#define MOLOKO "\xD0\xBC\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE"
#define MALOKO "\xD0\xBC\xD0\xB0\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE"

std::string kinds(const adt::Array<spell::Token>& tokens)
{
    std::string out;
    for (const spell::Token& t : tokens)
        out += (out.empty() ? "" : " ") + std::string(t.text.c_str(), size_t(t.text.Length())) + ":" +
               std::to_string(t.kind);
    return out;
}

TEST(SpellSplit, TokensFollowTheHighlightSettings)
{
    struct Row {
        const char* text;
        bool check, digits;
        spell::LetterHighlight mode;
        const char* result;
    } rows[] = {
        {"ab, cd\nef", true, false, spell::sclhNone, "ab:4 ,:3  :2 cd:4 \n:1 ef:4"},
        {"x12 7", true, true, spell::sclhNone, "x:4 12:7  :2 7:7"},
        {"x12", true, false, spell::sclhNone, "x:4 12:0"},
        {"x12", false, false, spell::sclhNone, "x12:0"},
        // In the automatic mode the first word's alphabet is the text's.
        {MOLOKO " ok", true, false, spell::sclhAuto, MOLOKO ":4  :2 ok:8"},
        {"ok " MOLOKO, false, false, spell::sclhCyrillic, "ok:0  :2 " MOLOKO ":9"},
        {"a\n\nb", false, false, spell::sclhNone, "a:0 \n:1 \n:1 b:0"},
    };
    for (const Row& r : rows) {
        adt::Array<spell::Token> tokens;
        spell::split(adt::LongString(r.text), tokens, r.check, r.digits, r.mode);
        EXPECT_EQ(kinds(tokens), r.result) << r.text;
    }
}

TEST(SpellSplit, NoConnectionLeavesWordsWaiting)
{
    adt::Array<spell::Token> tokens;
    spell::split(adt::LongString("abc"), tokens, true, false, spell::sclhNone);
    EXPECT_FALSE(spell::check(tokens));
    EXPECT_EQ(tokens[0].kind, spell::tkWord);
}

class SpellServerTest : public net_test::ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        gui::resetTimeouts();
        fl_font(0, 14);
        server = net_test::startServer();
        net_test::Login login;
        login.server = net_test::localServer(server->port());
        connectTo(login);
        ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();
    }
    void TearDown() override
    {
        spell::globalSpellCache.reset();
        gui::resetTimeouts();
        ConnectionFixture::TearDown();
    }
    void draw(gui::SpellMemo& memo)
    {
        rec.calls().clear();
        memo.damage(FL_DAMAGE_ALL);
        memo.draw();
    }

    fltk_test::MeasuringFonts fonts;
    widgets_test::ColourRecording rec;
    std::unique_ptr<testserver_test::ServerProcess> server;
};

TEST_F(SpellServerTest, WordsAreJudgedByTheServer)
{
    adt::Array<spell::Token> tokens;
    spell::split(adt::LongString(MOLOKO " " MALOKO " hello"), tokens, true, false, spell::sclhNone);
    EXPECT_TRUE(spell::check(tokens)) << "the verdicts come later";
    EXPECT_EQ(tokens[0].kind, spell::tkWord);
    ASSERT_TRUE(pump([&] { return !spell::check(tokens); })) << log.text();
    EXPECT_EQ(kinds(tokens), MOLOKO ":5  :2 " MALOKO ":6  :2 hello:5");
}

TEST_F(SpellServerTest, MisspelledWordIsMarkedSuggestedAndReplaced)
{
    gui::SpellMemo memo;
    memo.resize(0, 0, 300, 100);
    memo.value(MALOKO " " MOLOKO);
    int calls = 0;
    memo.callback([](Fl_Widget*, void* d) { ++*static_cast<int*>(d); }, &calls);
    draw(memo);
    // The first drawing asked; the verdicts arrive over the next frames.
    ASSERT_TRUE(pump([&] {
        adt::Array<spell::Token> tokens;
        spell::split(adt::LongString(MALOKO), tokens, true, false, spell::sclhNone);
        return !spell::check(tokens);
    })) << log.text();
    draw(memo);
    int redLines = 0;
    for (const std::string& c : rec.calls())
        redLines += c.rfind("FF0000/FF fillRect", 0) == 0;
    EXPECT_EQ(redLines, 1) << "only the misspelled word";


    // A point over the first word, 6 pixels a byte.
    const int px = memo.x() + memo.marginLeft() + 1 + 20;
    const int py = memo.y() + memo.marginTop() + 4;
    adt::Array<adt::LongString> suggestions;
    suggestions.pushBack(adt::LongString("stale"));
    ASSERT_TRUE(memo.hasSuggest(px, py, suggestions));
    EXPECT_TRUE(suggestions.count() == 0);
    EXPECT_STREQ(memo.suggestWord.c_str(), MALOKO);
    // A correct word and a point below the text find nothing.
    EXPECT_FALSE(memo.hasSuggest(px + 12 * 6 + 12, py, suggestions));
    EXPECT_FALSE(memo.hasSuggest(px, memo.y() + 95, suggestions));
    EXPECT_STREQ(memo.suggestWord.c_str(), MALOKO);

    EXPECT_EQ(memo.getSuggestBegin(), 1);
    EXPECT_EQ(memo.getSuggestBegin(), 0) << "one request at a time";
    ASSERT_TRUE(pump([&] { return memo.getSuggest(suggestions) != 1; })) << log.text();
    ASSERT_EQ(suggestions.count(), 1u);
    EXPECT_STREQ(suggestions[0].c_str(), MOLOKO);
    EXPECT_EQ(memo.getSuggestBegin(), 1) << "the same word is not asked again";

    memo.position(4);
    memo.replaceSuggestWord(MOLOKO);
    EXPECT_EQ(std::string(memo.value()), MOLOKO " " MOLOKO);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(memo.position(), 4);
    memo.replaceSuggestWord(MOLOKO);
    EXPECT_EQ(calls, 1) << "nothing changed";
}

TEST_F(SpellServerTest, WordBeingTypedIsNotJudgedUntilTheCursorLeaves)
{
    gui::SpellMemo memo;
    memo.resize(0, 0, 300, 100);
    memo.value(MOLOKO " ");
    Fl::focus(&memo);
    Fl::e_keysym = 'q';
    Fl::e_state = 0;
    static char typed[] = "q";
    Fl::e_text = typed;
    Fl::e_length = 1;
    memo.handle(FL_KEYBOARD);
    EXPECT_TRUE(memo.typing);
    EXPECT_EQ(std::string(memo.value()), MOLOKO " q");
    for (int i = 0; i < 20; ++i) {
        draw(memo);
        frame();
    }
    int redLines = 0;
    for (const std::string& c : rec.calls())
        redLines += c.rfind("FF0000/FF fillRect", 0) == 0;
    EXPECT_EQ(redLines, 0);
    Fl::e_keysym = FL_Left;
    Fl::e_length = 0;
    typed[0] = 0;
    memo.handle(FL_KEYBOARD);
    EXPECT_FALSE(memo.typing);
    ASSERT_TRUE(pump([&] {
        draw(memo);
        for (const std::string& c : rec.calls())
            if (c.rfind("FF0000/FF fillRect", 0) == 0)
                return true;
        return false;
    })) << log.text();
    Fl::focus(nullptr);
}

} // namespace
