#include "thinclient/gui/widgets/gui_inplace_list.h"

#include "thinclient/gui/fltk/FL/fl_utf8.h"

namespace gui {

namespace {

bool startsWith(const adt::LongString& text, const adt::LongString& prefix, bool caseSensitive)
{
    const char* t = text.c_str();
    const char* tEnd = t + text.Length();
    const char* p = prefix.c_str();
    const char* pEnd = p + prefix.Length();
    while (p < pEnd) {
        if (t >= tEnd)
            return false;
        int tl = 1, pl = 1;
        const unsigned tc = fl_utf8decode(t, tEnd, &tl);
        const unsigned pc = fl_utf8decode(p, pEnd, &pl);
        if (caseSensitive ? tc != pc : fl_toupper(tc) != fl_toupper(pc))
            return false;
        t += tl > 0 ? tl : 1;
        p += pl > 0 ? pl : 1;
    }
    return true;
}

} // namespace

int InplaceListData::indexOfTextStart(const adt::LongString& prefix, adt::LongString& rowText, bool caseSensitive)
{
    const int count = getRowCount();
    const int from = currentRow > 0 && currentRow < count ? currentRow : 0;
    adt::LongString text;
    for (int k = 0; k < count; ++k) {
        const int row = (from + k) % count;
        getRowText(row, text);
        if (startsWith(text, prefix, caseSensitive)) {
            rowText = text;
            return row;
        }
    }
    return -1;
}

void TextInplaceListData::getRowText(int row, adt::LongString& text)
{
    text = row >= 0 && row < int(rows.count()) ? rows[row] : adt::LongString();
}

} // namespace gui
