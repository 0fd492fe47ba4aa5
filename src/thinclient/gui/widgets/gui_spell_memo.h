// A memo that draws its text word by word so that misspelled words, digits
// and letters of the other alphabet can be marked, and that finds the
// misspelled word under a point, fetches the server's suggestions for it and
// replaces it with the one chosen.
#pragma once

#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/gui_memo.h"
#include "thinclient/gui/widgets/spell_highlighter.h"

namespace gui {

class SpellMemo : public Memo {
public:
    explicit SpellMemo(const char* label = nullptr);
    ~SpellMemo() override;

    int drawSpell(int x, int y, int w, int h) override;
    int handle(int event) override;

    // True when the word under the window point is misspelled; it becomes
    // the suggestion word, and suggestions is emptied when the word changed.
    bool hasSuggest(int x, int y, adt::Array<adt::LongString>& suggestions);
    int getSuggestBegin();
    int getSuggest(adt::Array<adt::LongString>& suggestions);
    // Puts word in place of the suggestion word; the cursor and mark come
    // back to where they were.
    void replaceSuggestWord(const char* word);

    // The last key typed text: the word at the cursor is not judged yet.
    bool typing = false;
    forms::SpellHighlighter highlighter;
    std::unique_ptr<forms::SpellTokensRender> tokensRender;
    adt::LongString suggestWord;
    int32_t wordOffset = 0;
    int32_t wordLineStart = 0;

private:
    // Where the first visible line starts, and the pixel offset into it.
    int firstVisibleLineStart() const;
    int offsetIntoFirstLine(int lineHeight) const;
};

} // namespace gui
