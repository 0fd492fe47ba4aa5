#include "thinclient/gui/fltk/fl_input_engine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "adt/adt_buffer.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/fl_utf8.h"

namespace {

const char emptyText[] = "";
const char bullet[] = "\xE2\x80\xA2";
constexpr int bulletBytes = 3;

// Whether s..e is a whole integer: an optional sign, then "0x" and hex
// digits or decimal digits.
bool isIntegerText(const char* s, const char* e)
{
    if (s < e && (*s == '+' || *s == '-'))
        ++s;
    if (e - s >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s += 2;
        while (s < e && isxdigit(static_cast<unsigned char>(*s)))
            ++s;
    } else {
        while (s < e && isdigit(static_cast<unsigned char>(*s)))
            ++s;
    }
    return s == e;
}

// An optional sign, digits and blanks in any mix, then optionally the point
// with digits and an exponent.
bool isFloatText(const char* s, const char* e, bool decimalComma)
{
    if (s < e && (*s == '+' || *s == '-'))
        ++s;
    while (s < e && (isdigit(static_cast<unsigned char>(*s)) || *s == ' '))
        ++s;
    if (s < e && (*s == '.' || (decimalComma && *s == ','))) {
        ++s;
        while (s < e && isdigit(static_cast<unsigned char>(*s)))
            ++s;
        if (s < e && (*s == 'e' || *s == 'E')) {
            ++s;
            if (s < e && (*s == '+' || *s == '-'))
                ++s;
            while (s < e && isdigit(static_cast<unsigned char>(*s)))
                ++s;
        }
    }
    return s == e;
}

} // namespace

bool Fl_Input_Text::isSpaceByte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x80 && isspace(u);
}

int Fl_Input_Text::leadLength(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0xC0)
        return 1;
    if (u < 0xE0)
        return 2;
    if (u < 0xF0)
        return 3;
    if (u < 0xF8)
        return 4;
    return 1;
}

// --- The undo record.

void Fl_Undo_Record::reserve(int n)
{
    if (n <= undobufferlength)
        return;
    if (undobufferlength == 0) {
        undobufferlength = n + 9;
        undobuffer = static_cast<char*>(malloc(size_t(undobufferlength)));
        return;
    }
    int grown = undobufferlength;
    do
        grown *= 2;
    while (grown < n);
    if (char* moved = static_cast<char*>(realloc(undobuffer, size_t(grown)))) {
        undobuffer = moved;
        undobufferlength = grown;
        return;
    }
    char* fresh = static_cast<char*>(malloc(size_t(n + 9)));
    memcpy(fresh, undobuffer, size_t(undobufferlength));
    free(undobuffer);
    undobuffer = fresh;
    undobufferlength = n + 9;
}

void Fl_Undo_Record::wipe()
{
    if (undobuffer)
        memset(undobuffer, 0, size_t(undobufferlength));
    undocut = undoinsert = yankcut = 0;
}

void Fl_Undo_Record::reset()
{
    free(undobuffer);
    *this = Fl_Undo_Record();
}

// --- Characters.

int Fl_Input_Text::nextCharStart(int i) const
{
    if (i >= size_)
        return size_;
    int len = 1;
    fl_utf8decode(text_ + i, text_ + size_, &len);
    return std::min(size_, i + std::max(len, 1));
}

int Fl_Input_Text::previousCharStart(int i) const
{
    if (i <= 0)
        return 0;
    return int(fl_utf8back(text_ + i - 1, text_, text_ + size_) - text_);
}

unsigned Fl_Input_Text::index(int i) const
{
    if (i < 0 || i >= size_)
        return 0;
    int len = 1;
    return fl_utf8decode(text_ + i, text_ + size_, &len);
}

bool Fl_Input_Text::isWordChar(int i) const
{
    const unsigned char c = static_cast<unsigned char>(text_[i]);
    if (c < 0x80)
        return isalnum(c) || (c && strchr("#%-@_~", c));
    int len = 1;
    const unsigned ucs = fl_utf8decode(text_ + i, text_ + size_, &len);
    if (len != 2)
        return false;
    return ucs == 0x401 || ucs == 0x451 || (ucs >= 0x410 && ucs <= 0x44F);
}

int Fl_Input_Text::snap(int p, int from) const
{
    if (p < from)
        return int(fl_utf8back(text_ + p, text_, text_ + size_) - text_);
    if (p > from)
        return int(fl_utf8fwd(text_ + p, text_, text_ + size_) - text_);
    return p;
}

// --- Words.

int Fl_Input_Text::wordStart(int i) const
{
    i = std::clamp(i, 0, size_);
    while (i > 0 && !isWordChar(previousCharStart(i)))
        i = previousCharStart(i);
    while (i > 0 && isWordChar(previousCharStart(i)))
        i = previousCharStart(i);
    return i;
}

int Fl_Input_Text::wordEnd(int i) const
{
    i = std::clamp(i, 0, size_);
    while (i < size_ && isWordChar(i))
        i = nextCharStart(i);
    while (i < size_ && !isWordChar(i))
        i = nextCharStart(i);
    return i;
}

void Fl_Input_Text::selectWords(int& pos, int& mark) const
{
    if (pos < mark) {
        while (pos > 0 && isWordChar(previousCharStart(pos)))
            pos = previousCharStart(pos);
        while (mark < size_ && isWordChar(mark))
            mark = nextCharStart(mark);
    } else {
        while (pos < size_ && isWordChar(pos))
            pos = nextCharStart(pos);
        while (mark > 0 && isWordChar(previousCharStart(mark)))
            mark = previousCharStart(mark);
    }
}

// --- Display lines.

Fl_Input_Text::LineEnd Fl_Input_Text::expandLine(const char* p, char* buf, const Fl_Input_Lines& lines,
                                                 bool crlf) const
{
    const char* const end = text_ + size_;
    int o = 0;
    if (lines.secret) {
        const char* q = p;
        while (q < end) {
            const bool shown = fl_utf8len(*q) >= 1 || lines.bulletStrayBytes;
            if (shown) {
                if (o + bulletBytes > MAXBUF)
                    break;
                memcpy(buf + o, bullet, bulletBytes);
                o += bulletBytes;
            }
            q = shown ? text_ + nextCharStart(int(q - text_)) : q + 1;
        }
        buf[o] = 0;
        return LineEnd{q, q, o, false};
    }

    const bool wrapping = lines.multiline && lines.wrap;
    if (wrapping)
        fl_font(lines.font, lines.size);
    // The line start counts as a point just before its first byte, so that
    // a first word of one byte is a word too.
    const char* lastPoint = p;
    ptrdiff_t sinceLastPoint = 1;
    int lastOut = 0;
    bool wordSeen = false;

    const char* q = p;
    for (;; ++q, ++sinceLastPoint) {
        if (wrapping && (q == end || isSpaceByte(*q))) {
            if (sinceLastPoint > 1) {
                if (wordSeen && fl_width(buf, o) > lines.wrapWidth && lastPoint > p) {
                    buf[lastOut] = 0;
                    return LineEnd{lastPoint, lastPoint + 1, lastOut, false};
                }
                wordSeen = true;
            }
            lastPoint = q;
            sinceLastPoint = 0;
            lastOut = o;
        }
        if (q >= end)
            break;
        const unsigned char c = static_cast<unsigned char>(*q);
        if (c == '\n' && lines.multiline) {
            buf[o] = 0;
            const char* lineEnd = (crlf && q > p && q[-1] == '\r') ? q - 1 : q;
            return LineEnd{lineEnd, q + 1, o, true};
        }
        if (c == '\n' || c == '\r')
            continue;
        if (c == '\t' && lines.multiline) {
            const int chars = fl_utf_nb_char(reinterpret_cast<const unsigned char*>(buf), o);
            const int spaces = 8 - chars % 8;
            if (o + spaces > MAXBUF)
                break;
            memset(buf + o, ' ', size_t(spaces));
            o += spaces;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            if (o + 2 > MAXBUF)
                break;
            buf[o++] = '^';
            buf[o++] = char(c ^ 0x40);
            continue;
        }
        if (o + 1 > MAXBUF)
            break;
        buf[o++] = char(c);
    }
    buf[o] = 0;
    return LineEnd{q, q, o, false};
}

double Fl_Input_Text::expandWidth(const char* p, const char* e, const char* buf, const Fl_Input_Lines& lines,
                                  int* bytes, int* chars) const
{
    int n = 0;
    int count = 0;
    if (lines.secret) {
        while (p < e) {
            const bool shown = fl_utf8len(*p) >= 1 || lines.bulletStrayBytes;
            if (shown) {
                n += bulletBytes;
                ++count;
            }
            p = shown ? text_ + nextCharStart(int(p - text_)) : p + 1;
        }
    } else {
        for (; p < e; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '\r' || (c == '\n' && !lines.multiline))
                continue;
            if (c == '\t' && lines.multiline) {
                const int spaces = 8 - fl_utf_nb_char(reinterpret_cast<const unsigned char*>(buf), n) % 8;
                n += spaces;
                count += spaces;
            } else if (c < 0x20 || c == 0x7F) {
                n += 2;
                count += 2;
            } else {
                ++n;
                if (fl_utf8len(char(c)) >= 1)
                    ++count;
            }
        }
    }
    // The expanded line never holds more.
    n = std::min(n, MAXBUF);
    if (bytes)
        *bytes = n;
    if (chars)
        *chars = count;
    fl_font(lines.font, lines.size);
    return fl_width(buf, n);
}

bool Fl_Input_Text::hasNextLine(const LineEnd& l, const char* start) const
{
    if (l.next == start && !l.newline)
        return false;
    return l.next < text_ + size_ || l.newline;
}

int Fl_Input_Text::paragraphStart(int i) const
{
    while (i > 0 && text_[i - 1] != '\n')
        --i;
    return i;
}

int Fl_Input_Text::lineStart(int i, const Fl_Input_Lines& lines) const
{
    i = std::clamp(i, 0, size_);
    const int j = paragraphStart(i);
    if (!lines.wrap)
        return j;
    char buf[BUFFER_SIZE];
    const char* p = text_ + j;
    for (;;) {
        const LineEnd l = expandLine(p, buf, lines);
        if (l.end >= text_ + i || !hasNextLine(l, p))
            return int(p - text_);
        p = l.next;
    }
}

int Fl_Input_Text::lineEnd(int i, const Fl_Input_Lines& lines) const
{
    i = std::clamp(i, 0, size_);
    if (!lines.wrap) {
        while (i < size_ && text_[i] != '\n')
            ++i;
        return i;
    }
    char buf[BUFFER_SIZE];
    const char* p = text_ + paragraphStart(i);
    for (;;) {
        const LineEnd l = expandLine(p, buf, lines);
        if (l.end >= text_ + i || !hasNextLine(l, p))
            return int(l.end - text_);
        p = l.next;
    }
}

const char* Fl_Input_Text::lineOf(int position, char* buf, const Fl_Input_Lines& lines, int& number,
                                  LineEnd& l) const
{
    const char* p = text_;
    for (number = 0;; ++number) {
        l = expandLine(p, buf, lines);
        if (text_ + position <= l.end || !hasNextLine(l, p))
            return p;
        p = l.next;
    }
}

const char* Fl_Input_Text::lineNumbered(int number, char* buf, const Fl_Input_Lines& lines, LineEnd& l) const
{
    const char* p = text_;
    for (int n = 0;; ++n) {
        l = expandLine(p, buf, lines);
        if (n == number || !hasNextLine(l, p))
            return p;
        p = l.next;
    }
}

int Fl_Input_Text::columnPosition(int i, int column, const Fl_Input_Lines& lines) const
{
    char buf[BUFFER_SIZE];
    const char* p = text_ + std::clamp(i, 0, size_);
    const char* e = expandLine(p, buf, lines, true).end;
    // The character starts of the line; widths grow along them.
    int starts[MAXBUF + 2];
    int count = 0;
    for (const char* q = p; q < e && count < MAXBUF + 1; q = text_ + nextCharStart(int(q - text_)))
        starts[count++] = int(q - text_);
    starts[count++] = int(e - text_);
    int lo = 0;
    int hi = count - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (expandWidth(p, text_ + starts[mid], buf, lines, nullptr) <= column)
            lo = mid;
        else
            hi = mid - 1;
    }
    return starts[lo];
}

int Fl_Input_Text::pointerPosition(const char* p, const LineEnd& l, char* buf, const Fl_Input_Lines& lines,
                                   int originX, int x) const
{
    const char* q = p;
    while (q < l.end) {
        const char* next = std::min(text_ + nextCharStart(int(q - text_)), l.end);
        const double right = originX + expandWidth(p, next, buf, lines, nullptr);
        if (right <= x) {
            q = next;
            continue;
        }
        const double left = originX + expandWidth(p, q, buf, lines, nullptr);
        if (right - x < x - left)
            q = next;
        break;
    }
    return int(q - text_);
}

bool Fl_Input_Text::repaintsLine(const char* p, const LineEnd& l, const char* buf, const Fl_Input_Lines& lines,
                                 int from, bool caretOnly, int X, int lineX, double& left) const
{
    const int lineStart = int(p - text_);
    if (int(l.end - text_) < from || (caretOnly && lineStart > from))
        return false;
    left = lineStart < from ? lineX + expandWidth(p, text_ + from, buf, lines, nullptr) : X;
    return true;
}

void Fl_Input_Text::drawLine(const char* p, const LineEnd& l, const char* buf, const Fl_Input_Lines& lines, int X,
                             int W, int lineX, int top, int height, int baseline, int selstart, int selend,
                             Fl_Color textColor, Fl_Color selectionColor) const
{
    const int lineStart = int(p - text_);
    const int lineEnd = int(l.end - text_);
    fl_color(textColor);
    fl_draw(buf, l.bytes, lineX, baseline);
    if (selstart >= selend || selstart > lineEnd || selend <= lineStart)
        return;
    const int x1 = selstart > lineStart ? lineX + int(expandWidth(p, text_ + selstart, buf, lines, nullptr)) : X;
    int x2 = X + W;
    int shown = l.bytes;
    if (selend <= lineEnd)
        x2 = lineX + int(expandWidth(p, text_ + selend, buf, lines, &shown));
    fl_color(selectionColor);
    fl_rectf(x1, top, x2 - x1, height);
    fl_push_clip(x1, top, x2 - x1, height);
    fl_color(FL_WHITE);
    fl_draw(buf, shown, lineX, baseline);
    fl_pop_clip();
}

// --- Editing.

void Fl_Input_Edit::putInBuffer(int len)
{
    if (text_ == buffer_ && bufferSize_ > len) {
        buffer_[size_] = 0;
        return;
    }
    if (!bufferSize_) {
        bufferSize_ = len + 1 + (len > size_ ? 9 : 0);
        buffer_ = static_cast<char*>(malloc(size_t(bufferSize_)));
    } else if (bufferSize_ <= len) {
        const bool inside = text_ >= buffer_ && text_ < buffer_ + bufferSize_;
        if (len > size_) {
            do
                bufferSize_ *= 2;
            while (bufferSize_ <= len);
        } else {
            bufferSize_ = len + 1;
        }
        char* moved = static_cast<char*>(realloc(buffer_, size_t(bufferSize_)));
        if (inside)
            text_ = moved + (text_ - buffer_);
        buffer_ = moved;
    }
    memmove(buffer_, text_, size_t(size_));
    buffer_[size_] = 0;
    text_ = buffer_;
}

void Fl_Input_Edit::minimalUpdate(int p)
{
    if (widget_.damage() & FL_DAMAGE_ALL)
        return;
    if (widget_.damage() & FL_DAMAGE_EXPOSE)
        updateFrom_ = std::min(updateFrom_, p);
    else
        updateFrom_ = p;
    widget_.damage(FL_DAMAGE_EXPOSE);
    eraseCursorOnly_ = false;
}

int Fl_Input_Edit::position(int p, int m)
{
    const Fl_Input_Text text = view();
    p = std::clamp(p, 0, size_);
    m = std::clamp(m, 0, size_);
    const bool collapsed = p == m;
    p = text.snap(p, position_);
    m = collapsed ? p : text.snap(m, mark_);
    if (p == position_ && m == mark_)
        return 0;
    if (p != m) {
        if (p != position_)
            minimalUpdate(std::min(position_, p));
        if (m != mark_)
            minimalUpdate(std::min(mark_, m));
    } else if (position_ == mark_) {
        if (Fl::focus() == &widget_ && !(widget_.damage() & FL_DAMAGE_EXPOSE)) {
            minimalUpdate(position_);
            eraseCursorOnly_ = true;
        }
    } else {
        minimalUpdate(std::min(position_, mark_));
    }
    position_ = p;
    mark_ = m;
    return 1;
}

int Fl_Input_Edit::setText(const char* s, int n, int& xscroll, int& yscroll)
{
    if (s == text_ && n == size_)
        return 0;
    if (s && n > 0) {
        if (xscroll || yscroll) {
            xscroll = yscroll = 0;
            minimalUpdate(0);
        } else {
            int i = 0;
            // The first byte that differs.
            for (; i < size_ && i < n; ++i)
                if (s[i] != text_[i])
                    break;
            if (i == size_ && i == n)
                return 0;
            minimalUpdate(i);
        }
        text_ = s;
        size_ = n;
        return 1;
    }
    if (!size_)
        return 0;
    size_ = 0;
    text_ = emptyText;
    xscroll = yscroll = 0;
    minimalUpdate(0);
    return 1;
}

int Fl_Input_Edit::replace(Fl_Undo_Record& record, int b, int e, const char* s, int ilen, int maxChars, Undo undo,
                           int& start)
{
    b = std::clamp(b, 0, size_);
    e = std::clamp(e, 0, size_);
    if (e < b)
        std::swap(b, e);
    // An empty range inside a character snaps forward as a whole, so that it
    // never cuts the character in two.
    const bool emptyRange = b == e;
    while (b != e && b > 0 && b < size_ && (text_[b] & 0xC0) == 0x80)
        --b;
    while (e > 0 && e < size_ && (text_[e] & 0xC0) == 0x80)
        ++e;
    if (emptyRange)
        b = e;
    if (!s)
        ilen = 0;
    else if (!ilen)
        ilen = int(strlen(s));
    if (e <= b && !ilen)
        return 0;

    // Whole characters of the new text while the count stays below the maximum.
    int nchars = 0;
    for (int i = 0; i < size_;) {
        if (i == b) {
            i = e;
            if (i >= size_)
                break;
        }
        i += Fl_Input_Text::leadLength(text_[i]);
        ++nchars;
    }
    int taken = 0;
    while (taken < ilen && nchars < maxChars) {
        taken += std::min(Fl_Input_Text::leadLength(s[taken]), ilen - taken);
        ++nchars;
    }
    ilen = taken;
    if (e <= b && !ilen)
        return 0;

    const bool recorded = undo != Forget;
    if (!recorded && record.undowidget) {
        record.undowidget = nullptr;
        record.wipe();
    }
    const void* const owner = &widget_;
    putInBuffer(size_ + ilen);
    if (e > b) {
        const int removed = e - b;
        if (recorded) {
            if (record.undowidget == owner && b == record.undoat) {
                record.reserve(record.undocut + removed);
                memcpy(record.undobuffer + record.undocut, text_ + b, size_t(removed));
                record.undocut += removed;
            } else if (record.undowidget == owner && e == record.undoat && !record.undoinsert) {
                record.reserve(record.undocut + removed);
                memmove(record.undobuffer + removed, record.undobuffer, size_t(record.undocut));
                memcpy(record.undobuffer, text_ + b, size_t(removed));
                record.undocut += removed;
            } else if (record.undowidget == owner && e == record.undoat && removed < record.undoinsert) {
                record.undoinsert -= removed;
            } else {
                record.reserve(removed);
                memcpy(record.undobuffer, text_ + b, size_t(removed));
                record.undocut = removed;
                record.undoinsert = 0;
            }
        }
        memmove(buffer_ + b, buffer_ + e, size_t(size_ - e + 1));
        size_ -= removed;
        if (recorded) {
            record.undowidget = owner;
            record.undoat = b;
            record.yankcut = undo == RecordNoYank ? 0 : record.undocut;
        }
    }
    if (ilen) {
        if (recorded) {
            if (record.undowidget == owner && b == record.undoat) {
                record.undoinsert += ilen;
            } else {
                record.undocut = 0;
                record.undoinsert = ilen;
            }
        }
        memmove(buffer_ + b + ilen, buffer_ + b, size_t(size_ - b + 1));
        memcpy(buffer_ + b, s, size_t(ilen));
        size_ += ilen;
    }
    position_ = mark_ = b + ilen;
    if (recorded) {
        record.undowidget = owner;
        record.undoat = b + ilen;
    }
    start = b;
    return 1;
}

int Fl_Input_Edit::undo(Fl_Undo_Record& record, bool yank, int& start)
{
    if (!record.canUndo(&widget_))
        return 0;
    const int ilen = record.undocut;
    const int xlen = record.undoinsert;
    int b = record.undoat - xlen;
    start = b;
    putInBuffer(size_ + ilen);
    if (ilen) {
        memmove(buffer_ + b + ilen, buffer_ + b, size_t(size_ - b + 1));
        memcpy(buffer_ + b, record.undobuffer, size_t(ilen));
        size_ += ilen;
        b += ilen;
    }
    if (xlen) {
        record.reserve(xlen);
        memcpy(record.undobuffer, buffer_ + b, size_t(xlen));
        memmove(buffer_ + b, buffer_ + b + xlen, size_t(size_ - xlen - b + 1));
        size_ -= xlen;
        record.yankcut = yank ? xlen : 0;
    }
    record.undocut = xlen;
    record.undoinsert = ilen;
    record.undoat = b;
    position_ = mark_ = b;
    return 1;
}

void Fl_Input_Edit::unfocusUpdate()
{
    if (mark_ != position_) {
        minimalUpdate(std::min(mark_, position_));
        return;
    }
    if (!(widget_.damage() & FL_DAMAGE_EXPOSE)) {
        minimalUpdate(position_);
        eraseCursorOnly_ = true;
    }
}

// --- Clipboard.

int Fl_Input_Clipboard::copy(const char* data, int length)
{
    core::globalClipboard.copy(data, size_t(std::max(length, 0)));
    return 1;
}

int Fl_Input_Clipboard::copySelection(const Fl_Input_Text& text, int position, int mark, bool secret,
                                      bool toClipboard)
{
    if (position == mark)
        return 0;
    if (toClipboard) {
        const int b = std::min(position, mark);
        const int e = std::max(position, mark);
        if (secret)
            copy("", 0);
        else
            copy(text.text() + b, e - b);
    }
    return 1;
}

int Fl_Input_Clipboard::copyCuts(const Fl_Undo_Record& record, bool secret)
{
    if (!record.yankcut || secret)
        return 0;
    return copy(record.undobuffer, record.yankcut);
}

bool Fl_Input_Clipboard::beginPaste(bool keep)
{
    core::ProxyClipboard& clipboard = core::globalClipboard;
    if (!clipboard.readyLoadFromClipboard())
        return false;
    if (!keep && clipboard._state == core::ProxyClipboard::Idle)
        clipboard.clear();
    return true;
}

int Fl_Input_Clipboard::loadText(adt::MemoryBuffer& data)
{
    core::ProxyClipboard& clipboard = core::globalClipboard;
    adt::Array<core::Clipboard::Format, true> formats;
    formats.pushBack(core::Clipboard::Text);
    core::Clipboard::Format loaded = core::Clipboard::NoFormat;
    const int answer = clipboard.loadFromClipboard(formats, loaded, false);
    if (answer == 2)
        return 2;
    if (answer == 0 || loaded != core::Clipboard::Text)
        return 0;
    const adt::MemoryBuffer& text = clipboard.read(core::Clipboard::Text);
    data.Assign(text.Data(), text.Size());
    return 1;
}

bool Fl_Input_Clipboard::filterPaste(const char* data, size_t length, const Rules& rules, std::string& kept,
                                     bool& whole)
{
    whole = false;
    kept.clear();
    if (!data || !length)
        return false;
    if (rules.stripLineBreaks && !rules.multiline) {
        kept.reserve(length);
        for (size_t i = 0; i < length; ++i)
            if (data[i] < 10 || data[i] > 13)
                kept += data[i];
    } else {
        kept.assign(data, length);
    }
    if (rules.multiline)
        return !kept.empty();
    while (!kept.empty() && Fl_Input_Text::isSpaceByte(kept.back()))
        kept.pop_back();
    if (kept.empty())
        return false;
    if (rules.number == Rules::NotNumber)
        return true;
    size_t skip = 0;
    while (skip < kept.size() && Fl_Input_Text::isSpaceByte(kept[skip]))
        ++skip;
    const char* s = kept.data() + skip;
    const char* e = kept.data() + kept.size();
    if (!(rules.number == Rules::Integer ? isIntegerText(s, e) : isFloatText(s, e, rules.decimalComma)))
        return false;
    kept.erase(0, skip);
    whole = true;
    return true;
}
