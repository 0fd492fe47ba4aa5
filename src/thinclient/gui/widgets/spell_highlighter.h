// The spelling settings of an edit with its suggestion request, and the
// renderer that splits one line into spelling tokens, has them judged, lays
// them out and draws them with their marks: misspelled words underlined in
// red, digits and letters of the other alphabet in colour.
#pragma once

#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/spell_check.h"

namespace forms {

class SpellHighlighter {
public:
    SpellHighlighter(bool checkSpelling, bool digitHighlight, spell::LetterHighlight letterHighlight);
    ~SpellHighlighter();

    // 0 for an empty word or while a request runs; 1 at once for the word
    // last asked; otherwise a new request replaces the old one and 1.
    int getSuggestBegin(const adt::LongString& word);
    // 1 while the request runs; otherwise the suggestions (none without a
    // request) and 0.
    int getSuggest(adt::Array<adt::LongString>& suggestions);

    bool checkSpelling;
    bool digitHighlight;
    spell::LetterHighlight letterHighlight;

private:
    std::unique_ptr<spell::SuggestReceiver> _request;
};

class SpellTokensRender {
public:
    // Alignment bits of measure and draw; only top-left is laid out.
    static constexpr unsigned alignTopLeft = 5;

    bool split(const adt::LongString& text, bool checkSpelling, bool digitHighlight,
               spell::LetterHighlight letterHighlight, const char* delimiters);
    // 1 while verdicts are outstanding.
    int check();
    // The same, leaving the word at the cursor column (a byte offset) unjudged.
    int checkWithoutCurrent(int column, bool, unsigned align, int w, int h);
    void setFont(int face, unsigned char size);
    void setColor(unsigned color) { _color = color; }
    // Places the tokens in one row from the left; w and h receive the extent.
    void measure(int& w, int& h, unsigned align, int width, int height);
    // The token at x (relative to the row's start) and its byte offset; null
    // past the row.
    const spell::Token* currentToken(int x, int y, int& start, bool);
    // Selection offsets in bytes, end -1 to the row's end; cursor -1 for none.
    void draw(int x, int y, int w, int h, unsigned align, unsigned selectionColor, int selStart, int selEnd,
              int cursor);

    adt::Array<spell::Token> tokens;

private:
    int _font = 0;
    unsigned char _size = 14;
    unsigned _color = 0;
};

} // namespace forms
