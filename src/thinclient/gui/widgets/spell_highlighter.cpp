#include "thinclient/gui/widgets/spell_highlighter.h"

#include <algorithm>

#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace forms {

namespace {

constexpr unsigned MisspelledRed = 0xFF000000u;
constexpr unsigned DigitBlue = 0x0000C000u;
constexpr unsigned ForeignLetters = 0xA000A000u;

unsigned markColor(int kind, unsigned plain)
{
    switch (kind) {
    case spell::tkDigits: return DigitBlue;
    case spell::tkLatin:
    case spell::tkCyrillic: return ForeignLetters;
    default: return plain;
    }
}

} // namespace

SpellHighlighter::SpellHighlighter(bool checkSpelling, bool digitHighlight, spell::LetterHighlight letterHighlight)
    : checkSpelling(checkSpelling), digitHighlight(digitHighlight), letterHighlight(letterHighlight)
{
}

SpellHighlighter::~SpellHighlighter() = default;

int SpellHighlighter::getSuggestBegin(const adt::LongString& word)
{
    if (word.Length() == 0 || (_request && _request->inProcess()))
        return 0;
    if (_request && _request->word.Equals(word))
        return 1;
    _request = std::make_unique<spell::SuggestReceiver>(word.c_str(), false);
    _request->execute();
    return 1;
}

int SpellHighlighter::getSuggest(adt::Array<adt::LongString>& suggestions)
{
    if (!_request) {
        suggestions.clear();
        return 0;
    }
    return _request->getSuggest(suggestions);
}

bool SpellTokensRender::split(const adt::LongString& text, bool checkSpelling, bool digitHighlight,
                              spell::LetterHighlight letterHighlight, const char* delimiters)
{
    return spell::split(text, tokens, checkSpelling, digitHighlight, letterHighlight, delimiters);
}

int SpellTokensRender::check()
{
    return spell::check(tokens) ? 1 : 0;
}

int SpellTokensRender::checkWithoutCurrent(int column, bool, unsigned, int, int)
{
    int start = 0;
    int kept = -1;
    for (int i = 0; i < int(tokens.count()); ++i) {
        const int end = start + tokens[i].text.Length();
        if (tokens[i].kind == spell::tkWord && column >= start && column <= end) {
            kept = i;
            break;
        }
        start = end;
    }
    if (kept < 0)
        return check();
    // The word being typed is judged once the cursor leaves it.
    tokens[kept].kind = spell::tkOther;
    const int outstanding = check();
    tokens[kept].kind = spell::tkWord;
    return outstanding;
}

void SpellTokensRender::setFont(int face, unsigned char size)
{
    _font = face;
    _size = size;
}

void SpellTokensRender::measure(int& w, int& h, unsigned, int, int)
{
    fl_font(_font, _size);
    const int lineHeight = fl_height();
    int x = 0;
    for (spell::Token& t : tokens) {
        t.x = x;
        t.y = 0;
        t.width = int(fl_width(t.text.c_str(), t.text.Length()));
        t.height = lineHeight;
        x += t.width;
    }
    w = x;
    h = lineHeight;
}

const spell::Token* SpellTokensRender::currentToken(int x, int, int& start, bool)
{
    start = 0;
    for (const spell::Token& t : tokens) {
        if (x >= t.x && x < t.x + t.width)
            return &t;
        start += t.text.Length();
    }
    return nullptr;
}

void SpellTokensRender::draw(int x, int y, int w, int h, unsigned align, unsigned selectionColor, int selStart,
                             int selEnd, int cursor)
{
    int width = 0, height = 0;
    measure(width, height, align, w, h);
    const int baseline = y + fl_height() - fl_descent();
    // The row's text as one string, for the selection and cursor offsets.
    adt::LongString row;
    for (const spell::Token& t : tokens)
        row.Add(t.text.c_str(), t.text.Length());
    const int rowLength = row.Length();
    const int selEndBytes = selEnd < 0 ? rowLength : std::min(selEnd, rowLength);
    for (const spell::Token& t : tokens) {
        fl_color(markColor(t.kind, _color));
        fl_draw(t.text.c_str(), t.text.Length(), x + t.x, baseline);
        if (t.kind == spell::tkMisspelled) {
            fl_color(MisspelledRed);
            fl_rectf(x + t.x, baseline + 1, t.width, 1);
        }
    }
    if (selStart < selEndBytes) {
        const int x1 = x + int(fl_width(row.c_str(), std::min(selStart, rowLength)));
        const int x2 = selEnd < 0 ? x + w : x + int(fl_width(row.c_str(), selEndBytes));
        fl_color(selectionColor);
        fl_rectf(x1, y, x2 - x1, h);
        fl_push_clip(x1, y, x2 - x1, h);
        fl_color(FL_WHITE);
        fl_draw(row.c_str(), rowLength, x, baseline);
        fl_pop_clip();
    }
    if (cursor >= 0) {
        fl_color(FL_FOREGROUND_COLOR);
        fl_rectf(x + int(fl_width(row.c_str(), std::min(cursor, rowLength))), y, 2, h);
    }
}

} // namespace forms
