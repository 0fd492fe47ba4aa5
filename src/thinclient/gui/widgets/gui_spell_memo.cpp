#include "thinclient/gui/widgets/gui_spell_memo.h"

#include <algorithm>
#include <cstring>

#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace gui {

SpellMemo::SpellMemo(const char* label) : Memo(label), highlighter(true, false, spell::sclhNone) {}

SpellMemo::~SpellMemo() = default;

int SpellMemo::firstVisibleLineStart() const
{
    const char* text = value();
    int pos = 0;
    for (int line = 0; line < firstVisibleLine && pos < size(); ++pos)
        if (text[pos] == '\n')
            ++line;
    return pos;
}

int SpellMemo::offsetIntoFirstLine(int lineHeight) const
{
    if (firstVisibleLine == 0)
        return std::max(yscroll, 0);
    return std::max(yscroll - firstVisibleLine * lineHeight, 0);
}

int SpellMemo::drawSpell(int x, int y, int w, int h)
{
    if (!highlighter.checkSpelling && !highlighter.digitHighlight && highlighter.letterHighlight == spell::sclhNone)
        return 0;
    if (size() == 0 || lineCount <= 0)
        return 0;
    if (hasHorzBar())
        h -= scrollSize();
    if (hasVertBar())
        w -= scrollSize();
    const int L = fl_height();
    const int x0 = x + 1 - xscroll;
    const int y0 = y - offsetIntoFirstLine(L);
    if (!tokensRender)
        tokensRender = std::make_unique<forms::SpellTokensRender>();
    const bool focused = Fl::focus() == this;
    const bool showSelection = focused || Fl::pushed() == this || isPopup();
    const int selA = showSelection ? std::min(position(), mark()) : 0;
    const int selB = showSelection ? std::max(position(), mark()) : 0;
    const bool selected = selA != selB;
    tokensRender->setFont(textfont(), uchar(textsize()));
    tokensRender->setColor(fl_color());

    fl_push_clip(x + 1, y, w - 1, h);
    const char* text = value();
    int start = firstVisibleLineStart();
    bool cursorPlaced = false;
    for (int top = y0; top < y + h && start <= size(); top += L) {
        const char* lf = static_cast<const char*>(memchr(text + start, '\n', size_t(size() - start)));
        const int end = lf ? int(lf - text) : size();
        const adt::LongString line = end > start ? adt::LongString(text + start, end - start) : adt::LongString(" ");
        int selStart = 0, selEnd = 0;
        if (selected) {
            if (selA >= start && selA <= end) {
                selStart = selA - start;
                selEnd = selB <= end ? selB - start : -1;
            } else if (selA < start && selB >= start && selB <= end) {
                selEnd = selB - start;
            } else if (selA < start && selB > end) {
                selEnd = -1;
            }
        }
        int cursorColumn = -1;
        if (focused && !cursorPlaced && position() >= start && position() <= end) {
            cursorColumn = position() - start;
            cursorPlaced = true;
        }
        const int bottom = std::min(top + L, y0 + h);
        tokensRender->split(line, highlighter.checkSpelling, highlighter.digitHighlight, highlighter.letterHighlight,
                            nullptr);
        if (focused && !readonly() && typing)
            tokensRender->checkWithoutCurrent(cursorColumn, true, forms::SpellTokensRender::alignTopLeft,
                                              w + xscroll, bottom - top);
        else
            tokensRender->check();
        tokensRender->draw(x0, top, w + xscroll, bottom - top, forms::SpellTokensRender::alignTopLeft,
                           selection_color(), selStart, selEnd, cursorColumn);
        if (!lf)
            break;
        start = end + 1;
    }
    fl_pop_clip();
    return 1;
}

bool SpellMemo::hasSuggest(int px, int py, adt::Array<adt::LongString>& suggestions)
{
    if (!tokensRender || lineCount <= 0 || !highlighter.checkSpelling)
        return false;
    fl_font(textfont(), textsize());
    const int L = fl_height();
    int areaW = w() - marginLeft() - marginRight();
    int areaH = h() - marginTop() - marginBottom();
    if (hasVertBar())
        areaW -= scrollSize();
    if (hasHorzBar())
        areaH -= scrollSize();
    const int areaBottom = y() + marginTop() + areaH;
    const char* text = value();
    int start = firstVisibleLineStart();
    int top = y() + marginTop() - offsetIntoFirstLine(L);
    for (;;) {
        const char* lf = static_cast<const char*>(memchr(text + start, '\n', size_t(size() - start)));
        const int end = lf ? int(lf - text) : size();
        if (std::min(top + L, areaBottom) >= py) {
            const adt::LongString line(text + start, end - start);
            forms::SpellTokensRender render;
            render.split(line, true, highlighter.digitHighlight, highlighter.letterHighlight, nullptr);
            spell::check(render.tokens);
            render.setFont(textfont(), uchar(textsize()));
            int mw = 0, mh = 0;
            render.measure(mw, mh, forms::SpellTokensRender::alignTopLeft, areaW + xscroll, areaH);
            int offset = 0;
            const spell::Token* t = render.currentToken(px + xscroll - marginLeft() - x() - 1, 0, offset, false);
            if (!t || t->kind != spell::tkMisspelled)
                return false;
            wordLineStart = start;
            wordOffset = offset;
            if (!t->text.Equals(suggestWord)) {
                suggestWord = t->text;
                suggestions.clear();
            }
            return true;
        }
        if (!lf || top >= areaBottom)
            return false;
        start = end + 1;
        top += L;
    }
}

int SpellMemo::getSuggestBegin()
{
    return highlighter.getSuggestBegin(suggestWord);
}

int SpellMemo::getSuggest(adt::Array<adt::LongString>& suggestions)
{
    return highlighter.getSuggest(suggestions);
}

void SpellMemo::replaceSuggestWord(const char* word)
{
    const int savedCursor = position();
    const int at = std::clamp(wordLineStart + wordOffset, 0, size());
    const int after = std::min(at + suggestWord.Length(), size());
    adt::LongString replaced(value(), at);
    replaced.Add(word);
    replaced.Add(value() + after, size() - after);
    if (replaced.Length() != size() || memcmp(replaced.c_str(), value(), size_t(size())) != 0) {
        value(replaced.c_str(), replaced.Length());
        position(0);
        do_callback();
    }
    position(savedCursor, savedCursor);
}

int SpellMemo::handle(int event)
{
    if (event == FL_PUSH) {
        typing = false;
    } else if (event == FL_KEYBOARD) {
        const int key = Fl::event_key();
        if (key != FL_BackSpace && key != FL_Delete && key != FL_Shift_L && key != FL_Shift_R)
            typing = Fl::event_length() > 0 && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META));
    }
    return Memo::handle(event);
}

} // namespace gui
