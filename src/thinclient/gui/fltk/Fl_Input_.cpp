#include "thinclient/gui/fltk/FL/Fl_Input_.H"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "thinclient/core/core_clipboard.h"
#include "thinclient/core/toolkit_text.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/fl_utf8.h"
#include "thinclient/gui/fltk/fltk_sdl2_events.h"
#include "thinclient/gui/fltk/input_services.h"

int Fl_Input_::was_up_down = 0;
int Fl_Input_::up_down_pos = 0;

namespace {

// The undo record and cut buffer shared by all inputs.
Fl_Input_* undowidget = nullptr;
int undoat = 0;
int undocut = 0;
int undoinsert = 0;
char* undobuffer = nullptr;
int undobufferlength = 0;
int yankcut = 0;
// Bytes of the masking character of secret inputs.
int l_secret = 3;

const char bullet[] = "\xE2\x80\xA2";

void undobuffersize(int n)
{
    if (n <= undobufferlength)
        return;
    if (undobufferlength == 0) {
        undobufferlength = n + 9;
        undobuffer = static_cast<char*>(malloc(size_t(undobufferlength)));
        return;
    }
    do
        undobufferlength *= 2;
    while (undobufferlength < n);
    undobuffer = static_cast<char*>(realloc(undobuffer, size_t(undobufferlength)));
}

bool isSpaceByte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x80 && isspace(u);
}

int margin(int value) { return value < 0 ? 0 : value; }

// The mouse cursor over an input; only an active input in a window shows it.
void inputCursor(Fl_Widget* input, Fl_Cursor c)
{
    if (!input->active_r())
        return;
    if (Fl_Window* w = input->window())
        w->cursor(c);
}

} // namespace

Fl_Input_::Fl_Input_(int x, int y, int w, int h, const char* label)
    : Fl_Widget(x, y, w, h, label), value_(""), textSize(FL_NORMAL_SIZE)
{
    set_flag(SHORTCUT_LABEL | MAC_USE_ACCENTS_MENU);
    color(FL_BACKGROUND2_COLOR, FL_SELECTION_COLOR);
    box(FL_VURO_BORDER_BOX);
    align(FL_ALIGN_LEFT);
}

Fl_Input_::~Fl_Input_()
{
    // A paste still waiting for the clipboard must never reach a freed input.
    Fl::remove_timeout(beginPasteTextTimeout, this);
    Fl::remove_timeout(prebeginPasteTextTimeout, this);
    gui::endInputMethod(this);
    if (undowidget == this)
        undowidget = nullptr;
    free(buffer);
}

void Fl_Input_::reset_shared_state()
{
    undowidget = nullptr;
    undoat = undocut = undoinsert = yankcut = 0;
    free(undobuffer);
    undobuffer = nullptr;
    undobufferlength = 0;
    was_up_down = 0;
    up_down_pos = 0;
    l_secret = 3;
}

int Fl_Input_::drawSpell(int, int, int, int) { return 0; }
bool Fl_Input_::isPopup() { return false; }
int Fl_Input_::marginLeft() const { return margin(theme::editMarginLeft); }
int Fl_Input_::marginRight() const { return margin(theme::editMarginRight); }
int Fl_Input_::marginTop() const { return margin(theme::editMarginTop); }
int Fl_Input_::marginBottom() const { return margin(theme::editMarginBottom); }

void Fl_Input_::setfont() const { fl_font(textFont, textSize); }

int Fl_Input_::lineHeight() const
{
    setfont();
    return fl_height();
}

// --- Characters.

int Fl_Input_::nextCharStart(int i) const
{
    if (i >= size_)
        return size_;
    int len = 1;
    fl_utf8decode(value_ + i, value_ + size_, &len);
    return std::min(size_, i + std::max(len, 1));
}

int Fl_Input_::previousCharStart(int i) const
{
    if (i <= 0)
        return 0;
    return int(fl_utf8back(value_ + i - 1, value_, value_ + size_) - value_);
}

Fl_Char Fl_Input_::index(int i) const
{
    if (i < 0 || i >= size_)
        return 0;
    int len = 1;
    return fl_utf8decode(value_ + i, value_ + size_, &len);
}

bool Fl_Input_::isWordChar(int i) const
{
    const unsigned char c = static_cast<unsigned char>(value_[i]);
    if (c < 0x80)
        return isalnum(c) || (c && strchr("#%-@_~", c));
    int len = 1;
    const unsigned ucs = fl_utf8decode(value_ + i, value_ + size_, &len);
    if (len != 2)
        return false;
    return ucs == 0x401 || ucs == 0x451 || (ucs >= 0x410 && ucs <= 0x44F);
}

// --- Expanding and measuring display lines.

Fl_Input_::LineEnd Fl_Input_::expandLine(const char* p, char* buf, bool crlf) const
{
    const char* const end = value_ + size_;
    const bool multiline = input_type() == FL_MULTILINE_INPUT;
    int o = 0;
    if (input_type() == FL_SECRET_INPUT) {
        const char* q = p;
        for (; q < end; ++q) {
            if (fl_utf8len(*q) < 1)
                continue;
            if (o + 3 > MAXBUF)
                break;
            memcpy(buf + o, bullet, 3);
            o += 3;
            l_secret = 3;
        }
        buf[o] = 0;
        return LineEnd{q, q, o, false};
    }

    const bool wrapping = multiline && wrap();
    double wrapWidth = 0;
    if (wrapping) {
        setfont();
        wrapWidth = w() - Fl::box_dw(box()) - vScrollbarW - marginLeft() - marginRight();
    }
    // The line start counts as a point just before its first byte, so that
    // a first word of one byte is a word too.
    const char* lastPoint = p;
    ptrdiff_t sinceLastPoint = 1;
    int lastOut = 0;
    double running = 0;
    bool wordSeen = false;

    const char* q = p;
    for (;; ++q, ++sinceLastPoint) {
        if (wrapping && (q == end || isSpaceByte(*q))) {
            running = fl_width(buf, o);
            if (sinceLastPoint > 1) {
                if (wordSeen && running > wrapWidth && lastPoint > p) {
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
        if (c == '\n' && multiline) {
            buf[o] = 0;
            const char* lineEnd = (crlf && q > p && q[-1] == '\r') ? q - 1 : q;
            return LineEnd{lineEnd, q + 1, o, true};
        }
        if (c == '\n' || c == '\r')
            continue;
        if (c == '\t' && multiline) {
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

const char* Fl_Input_::expand(const char* p, char* buf, bool crlf) const { return expandLine(p, buf, crlf).end; }

double Fl_Input_::expandWidth(const char* p, const char* e, const char* buf, int* bytes, int* chars) const
{
    const bool multiline = input_type() == FL_MULTILINE_INPUT;
    int n = 0;
    int count = 0;
    if (input_type() == FL_SECRET_INPUT) {
        while (p < e) {
            const int len = fl_utf8len(*p);
            if (len < 1) {
                ++p;
                continue;
            }
            n += l_secret;
            ++count;
            p += len;
        }
    } else {
        for (; p < e; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '\r' || (c == '\n' && !multiline))
                continue;
            if (c == '\t' && multiline) {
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
    if (bytes)
        *bytes = n;
    if (chars)
        *chars = count;
    setfont();
    return fl_width(buf, n);
}

double Fl_Input_::expandpos(const char* p, const char* e, const char* buf, int* n) const
{
    return expandWidth(p, e, buf, n, nullptr);
}

double Fl_Input_::expandpos1(const char* p, const char* e, const char* buf, int* n) const
{
    return expandWidth(p, e, buf, nullptr, n);
}

// --- Words and lines.

int Fl_Input_::word_end(int i) const
{
    if (input_type() == FL_SECRET_INPUT)
        return size_;
    if (i >= size_)
        return i;
    i = std::max(i, 0);
    while (i < size_ && isWordChar(i))
        i = nextCharStart(i);
    while (i < size_ && !isWordChar(i))
        i = nextCharStart(i);
    return i;
}

int Fl_Input_::word_start(int i) const
{
    if (input_type() == FL_SECRET_INPUT)
        return 0;
    i = std::clamp(i, 0, size_);
    while (i > 0 && !isWordChar(previousCharStart(i)))
        i = previousCharStart(i);
    while (i > 0 && isWordChar(previousCharStart(i)))
        i = previousCharStart(i);
    return i;
}

int Fl_Input_::line_start(int i) const
{
    if (input_type() != FL_MULTILINE_INPUT)
        return 0;
    i = std::clamp(i, 0, size_);
    int j = i;
    while (j > 0 && value_[j - 1] != '\n')
        --j;
    if (!wrap())
        return j;
    char buf[MAXBUF + 1];
    const char* p = value_ + j;
    for (;;) {
        const LineEnd l = expandLine(p, buf, false);
        if (l.end >= value_ + i || !hasNextLine(l, p))
            return int(p - value_);
        p = l.next;
    }
}

int Fl_Input_::line_end(int i, bool crlf) const
{
    if (input_type() != FL_MULTILINE_INPUT)
        return size_;
    i = std::clamp(i, 0, size_);
    int result;
    if (!wrap()) {
        result = i;
        while (result < size_ && value_[result] != '\n')
            ++result;
    } else {
        int j = i;
        while (j > 0 && value_[j - 1] != '\n')
            --j;
        char buf[MAXBUF + 1];
        const char* p = value_ + j;
        for (;;) {
            const LineEnd l = expandLine(p, buf, false);
            if (l.end >= value_ + i || !hasNextLine(l, p)) {
                result = int(l.end - value_);
                break;
            }
            p = l.next;
        }
    }
    if (crlf && result < size_ && value_[result] == '\n' && result > 0 && value_[result - 1] == '\r')
        return result - 1;
    return result;
}

int Fl_Input_::linesPerPage()
{
    if (input_type() != FL_MULTILINE_INPUT)
        return 1;
    const int l = lineHeight();
    return std::max(1, l > 0 ? h() / l : 1);
}

bool Fl_Input_::hasNextLine(const LineEnd& l, const char* start) const
{
    if (l.next == start && !l.newline)
        return false;
    return l.next < value_ + size_ || l.newline;
}

const char* Fl_Input_::lineValue(int line, int& length)
{
    char buf[MAXBUF + 1];
    const char* p = value_;
    for (int n = 0;; ++n) {
        const LineEnd l = expandLine(p, buf, false);
        if (n == line) {
            length = int(l.end - p);
            return p;
        }
        if (!hasNextLine(l, p))
            break;
        p = l.next;
    }
    length = 0;
    return value_;
}

// --- Cursor and selection.

void Fl_Input_::minimal_update(int p)
{
    if (damage() & FL_DAMAGE_ALL)
        return;
    if (damage() & FL_DAMAGE_EXPOSE) {
        if (p < updateFrom)
            updateFrom = p;
    } else {
        updateFrom = p;
    }
    damage(FL_DAMAGE_EXPOSE);
    eraseCursorOnly = false;
}

void Fl_Input_::minimal_update(int p, int q) { minimal_update(std::min(p, q)); }

int Fl_Input_::position(int p, int m)
{
    was_up_down = 0;
    p = std::clamp(p, 0, size_);
    m = std::clamp(m, 0, size_);
    const bool same = p == m;
    if (p < position_)
        p = int(fl_utf8back(value_ + p, value_, value_ + size_) - value_);
    else if (p > position_)
        p = int(fl_utf8fwd(value_ + p, value_, value_ + size_) - value_);
    if (m < mark_)
        m = int(fl_utf8back(value_ + m, value_, value_ + size_) - value_);
    else if (m > mark_)
        m = int(fl_utf8fwd(value_ + m, value_, value_ + size_) - value_);
    if (same)
        m = p;
    if (p == position_ && m == mark_)
        return 0;
    if (p != m) {
        if (p != position_)
            minimal_update(position_, p);
        if (m != mark_)
            minimal_update(mark_, m);
    } else if (position_ == mark_) {
        if (Fl::focus() == this && !(damage() & FL_DAMAGE_EXPOSE)) {
            minimal_update(position_);
            eraseCursorOnly = true;
        }
    } else {
        minimal_update(position_, mark_);
    }
    position_ = p;
    mark_ = m;
    updateMTextScroll();
    return 1;
}

int Fl_Input_::up_down_position(int i, int keepmark)
{
    char buf[MAXBUF + 1];
    const char* p = value_ + std::clamp(i, 0, size_);
    const char* e = expand(p, buf, true);
    // The character starts of the line; widths grow along them.
    int starts[MAXBUF + 2];
    int count = 0;
    for (const char* q = p; q < e && count < MAXBUF + 1; q = value_ + nextCharStart(int(q - value_)))
        starts[count++] = int(q - value_);
    starts[count++] = int(e - value_);
    int lo = 0;
    int hi = count - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (expandpos(p, value_ + starts[mid], buf, nullptr) <= up_down_pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    const int j = starts[lo];
    const int result = position(j, keepmark ? mark_ : j);
    was_up_down = 1;
    return result;
}

// --- Text.

void Fl_Input_::put_in_buffer(int len)
{
    if (value_ == buffer && bufferSize > len) {
        buffer[size_] = 0;
        return;
    }
    if (!bufferSize) {
        if (len > size_)
            len += 9;
        bufferSize = len + 1;
        buffer = static_cast<char*>(malloc(size_t(bufferSize)));
    } else if (bufferSize <= len) {
        const bool inside = value_ >= buffer && value_ < buffer + bufferSize;
        if (len > size_) {
            do
                bufferSize *= 2;
            while (bufferSize <= len);
        } else {
            bufferSize = len + 1;
        }
        char* moved = static_cast<char*>(realloc(buffer, size_t(bufferSize)));
        if (inside)
            value_ = moved + (value_ - buffer);
        buffer = moved;
    }
    memmove(buffer, value_, size_t(size_));
    buffer[size_] = 0;
    value_ = buffer;
}

int Fl_Input_::static_value(const char* text, int length)
{
    clear_changed();
    if (undowidget == this)
        undowidget = nullptr;
    if (text == value_ && length == size_)
        return 0;
    if (length > 0) {
        if (xscroll || yscroll) {
            xscroll = yscroll = 0;
            minimal_update(0);
        } else {
            int i = 0;
            // The first byte that differs.
            for (; i < size_ && i < length; ++i)
                if (text[i] != value_[i])
                    break;
            if (i == size_ && i == length)
                return 0;
            minimal_update(i);
        }
        value_ = text;
        size_ = length;
    } else {
        if (!size_)
            return 0;
        xscroll = yscroll = 0;
        size_ = 0;
        value_ = "";
        minimal_update(0);
    }
    position(readonly() ? 0 : size_);
    calcMTextProps(false);
    return 1;
}

int Fl_Input_::static_value(const char* text) { return static_value(text, text ? int(strlen(text)) : 0); }

int Fl_Input_::value(const char* text, int length)
{
    const int r = static_value(text, length);
    if (size_)
        put_in_buffer(size_);
    return r;
}

int Fl_Input_::value(const char* text) { return value(text, text ? int(strlen(text)) : 0); }

int Fl_Input_::replace(int b, int e, const char* text, int ilen)
{
    was_up_down = 0;
    b = std::clamp(b, 0, size_);
    e = std::clamp(e, 0, size_);
    if (e < b)
        std::swap(b, e);
    if (b != e)
        b = int(fl_utf8back(value_ + b, value_, value_ + size_) - value_);
    e = int(fl_utf8fwd(value_ + e, value_, value_ + size_) - value_);
    if (text && !ilen)
        ilen = int(strlen(text));
    if (!text)
        ilen = 0;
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
        i += std::max(fl_utf8len(value_[i]), 1);
        ++nchars;
    }
    int taken = 0;
    while (taken < ilen && nchars < maximumSize) {
        const int ul = std::min(std::max(fl_utf8len(text[taken]), 1), ilen - taken);
        taken += ul;
        ++nchars;
    }
    ilen = taken;

    put_in_buffer(size_ + ilen);
    if (e > b) {
        const int cut = e - b;
        if (undowidget == this && b == undoat) {
            undobuffersize(undocut + cut);
            memcpy(undobuffer + undocut, value_ + b, size_t(cut));
            undocut += cut;
        } else if (undowidget == this && e == undoat && !undoinsert) {
            undobuffersize(undocut + cut);
            memmove(undobuffer + cut, undobuffer, size_t(undocut));
            memcpy(undobuffer, value_ + b, size_t(cut));
            undocut += cut;
        } else if (undowidget == this && e == undoat && cut < undoinsert) {
            undoinsert -= cut;
        } else {
            undobuffersize(cut);
            memcpy(undobuffer, value_ + b, size_t(cut));
            undocut = cut;
            undoinsert = 0;
        }
        memmove(buffer + b, buffer + e, size_t(size_ - e + 1));
        size_ -= cut;
        undowidget = this;
        undoat = b;
        yankcut = input_type() == FL_SECRET_INPUT ? 0 : undocut;
    }
    if (ilen) {
        if (undowidget == this && b == undoat) {
            undoinsert += ilen;
        } else {
            undocut = 0;
            undoinsert = ilen;
        }
        memmove(buffer + b + ilen, buffer + b, size_t(size_ - b + 1));
        memcpy(buffer + b, text, size_t(ilen));
        size_ += ilen;
    }
    undowidget = this;
    const int oldMark = mark_;
    const int oldPosition = position_;
    mark_ = position_ = undoat = b + ilen;

    if (wrap()) {
        const bool insertedSpace = text && memchr(text, ' ', size_t(ilen));
        while (b > 0 && value_[b] != '\n' && (insertedSpace || !isSpaceByte(value_[b])))
            --b;
    }
    minimal_update(std::min({b, oldPosition, oldMark}));
    calcMTextProps(false);
    set_changed();
    if (when() & FL_WHEN_CHANGED)
        do_callback();
    return 1;
}

int Fl_Input_::undo()
{
    was_up_down = 0;
    if (undowidget != this || (!undocut && !undoinsert))
        return 0;
    const int ilen = undocut;
    const int xlen = undoinsert;
    int b = undoat - xlen;
    int b1 = b;
    put_in_buffer(size_ + ilen);
    if (ilen) {
        memmove(buffer + b + ilen, buffer + b, size_t(size_ - b + 1));
        memcpy(buffer + b, undobuffer, size_t(ilen));
        size_ += ilen;
        b += ilen;
    }
    if (xlen) {
        undobuffersize(xlen);
        memcpy(undobuffer, buffer + b, size_t(xlen));
        memmove(buffer + b, buffer + b + xlen, size_t(size_ - xlen - b + 1));
        size_ -= xlen;
    }
    undocut = xlen;
    if (xlen)
        yankcut = input_type() == FL_SECRET_INPUT ? 0 : xlen;
    undoinsert = ilen;
    undoat = b;
    mark_ = position_ = b;
    while (b1 > 0 && value_[b1 - 1] != '\n')
        --b1;
    minimal_update(b1);
    calcMTextProps(false);
    set_changed();
    if (when() & FL_WHEN_CHANGED)
        do_callback();
    return 1;
}

bool Fl_Input_::canUndo() { return undowidget == this && (undocut || undoinsert); }

void Fl_Input_::maybe_do_callback()
{
    if (changed() || (when() & FL_WHEN_NOT_CHANGED))
        do_callback();
}

void Fl_Input_::resize(int x, int y, int w, int h)
{
    if (w != this->w())
        xscroll = 0;
    if (h != this->h())
        yscroll = 0;
    Fl_Widget::resize(x, y, w, h);
    calcMTextProps(false);
}

// --- Clipboard.

int Fl_Input_::copyClipboardData(const char* data, int length)
{
    core::globalClipboard.copy(data, size_t(std::max(length, 0)));
    return 1;
}

int Fl_Input_::copy(int clipboard)
{
    if (position_ == mark_)
        return 0;
    if (clipboard) {
        const int b = std::min(position_, mark_);
        const int e = std::max(position_, mark_);
        // A secret text never leaves the input.
        if (input_type() == FL_SECRET_INPUT)
            copyClipboardData("", 0);
        else
            copyClipboardData(value_ + b, e - b);
    }
    return 1;
}

int Fl_Input_::copy_cuts()
{
    if (!yankcut || input_type() == FL_SECRET_INPUT)
        return 0;
    copyClipboardData(undobuffer, yankcut);
    return 1;
}

void Fl_Input_::beginPasteText(bool keep)
{
    core::ProxyClipboard& clipboard = core::globalClipboard;
    if (!clipboard.readyLoadFromClipboard())
        return;
    if (!keep && clipboard._state == core::ProxyClipboard::Idle)
        clipboard.clear();
    pasteStep(false);
}

void Fl_Input_::pasteStep(bool)
{
    core::ProxyClipboard& clipboard = core::globalClipboard;
    adt::Array<core::Clipboard::Format, true> formats;
    formats.pushBack(core::Clipboard::Text);
    core::Clipboard::Format loaded = core::Clipboard::NoFormat;
    const int answer = clipboard.loadFromClipboard(formats, loaded, false);
    if (answer == 2) {
        Fl::repeat_timeout(0, beginPasteTextTimeout, this);
        return;
    }
    if (answer == 0 || loaded != core::Clipboard::Text)
        return;
    const adt::MemoryBuffer& data = clipboard.read(core::Clipboard::Text);
    pasteText(reinterpret_cast<const char*>(data.Data()), data.Size());
}

void Fl_Input_::beginPasteTextTimeout(void* input)
{
    if (input)
        static_cast<Fl_Input_*>(input)->beginPasteText(true);
}

void Fl_Input_::prebeginPasteTextTimeout(void* input)
{
    if (input)
        static_cast<Fl_Input_*>(input)->beginPasteText(false);
}

namespace {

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

// An optional sign, digits and blanks in any mix, then optionally "." with
// digits and an exponent.
bool isFloatText(const char* s, const char* e)
{
    if (s < e && (*s == '+' || *s == '-'))
        ++s;
    while (s < e && (isdigit(static_cast<unsigned char>(*s)) || *s == ' '))
        ++s;
    if (s < e && *s == '.') {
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

int Fl_Input_::pasteText(const char* text, size_t length)
{
    if (!text || !length)
        return 1;
    std::string kept;
    const bool multiline = input_type() == FL_MULTILINE_INPUT;
    if (pasteStripsLineBreaks && !multiline) {
        kept.reserve(length);
        for (size_t i = 0; i < length; ++i)
            if (text[i] < 10 || text[i] > 13)
                kept += text[i];
    } else {
        kept.assign(text, length);
    }
    if (multiline)
        return kept.empty() ? 1 : replace(position_, mark_, kept.data(), int(kept.size()));
    while (!kept.empty() && isSpaceByte(kept.back()))
        kept.pop_back();
    if (kept.empty())
        return 1;
    const char* s = kept.data();
    const char* e = s + kept.size();
    const int kind = input_type();
    if (kind == FL_INT_INPUT || kind == FL_FLOAT_INPUT) {
        while (s < e && isSpaceByte(*s))
            ++s;
        if (!(kind == FL_INT_INPUT ? isIntegerText(s, e) : isFloatText(s, e)))
            return 1;
        return replace(0, size_, s, int(e - s));
    }
    return replace(position_, mark_, s, int(e - s));
}

// --- Line metrics and scroll offsets.

void Fl_Input_::calcMTextProps(bool again)
{
    if (input_type() != FL_MULTILINE_INPUT)
        return;
    lineCount = maxLineChars = maxLineWidth = 0;
    avgCharWidth = 0;
    if (!again)
        vScrollbarW = 0;
    char buf[MAXBUF + 1];
    const char* p = value_;
    for (;;) {
        const LineEnd l = expandLine(p, buf, false);
        ++lineCount;
        int chars = 0;
        const int width = int(expandpos1(p, l.end, buf, &chars));
        maxLineWidth = std::max(maxLineWidth, width);
        maxLineChars = std::max(maxLineChars, chars);
        if (!hasNextLine(l, p))
            break;
        p = l.next;
    }
    avgCharWidth = maxLineChars ? double(maxLineWidth) / maxLineChars : 0;

    const int L = lineHeight();
    int W = w() - Fl::box_dw(box()) - marginLeft() - marginRight();
    int H = h() - Fl::box_dh(box()) - marginTop() - marginBottom();
    const int T = lineCount * L;
    vScrollbarW = hScrollbarH = 0;
    if (hScrollAllowed && !wrap()) {
        if (W < maxLineWidth) {
            hScrollbarH = scrollbarSize;
            H -= scrollbarSize;
            if (vScrollAllowed && T > H) {
                vScrollbarW = scrollbarSize;
                W -= scrollbarSize;
            }
        } else {
            if (vScrollAllowed && T > H) {
                vScrollbarW = scrollbarSize;
                W -= scrollbarSize;
            }
            if (W < maxLineWidth) {
                hScrollbarH = scrollbarSize;
                H -= scrollbarSize;
            }
        }
    } else if (vScrollAllowed && T > H) {
        vScrollbarW = scrollbarSize;
        W -= scrollbarSize;
    }
    visibleChars = avgCharWidth > 0 ? int(W / avgCharWidth) : 0;
    visibleLines = L > 0 ? H / L : 0;
    firstVisibleLine = 0;
    hScrollRange = maxLineWidth - W;
    vScrollRange = T - H;
    if (T <= H)
        visibleLineCount = lineCount;
    else
        visibleLineCount = visibleLines + (L > 0 && H % L ? 1 : 0);
    updateMTextScroll();
    if (!again && vScrollbarW && wrap())
        calcMTextProps(true);
}

void Fl_Input_::updateMTextScroll()
{
    if (scrollSuspended || input_type() != FL_MULTILINE_INPUT)
        return;
    const int L = lineHeight();
    const int half = L / 2;
    auto redrawAll = [this]() {
        updateFrom = 0;
        eraseCursorOnly = false;
    };
    if (hScrollRange <= 0) {
        xscroll = 0;
        redrawAll();
    }
    if (vScrollRange <= 0) {
        yscroll = 0;
        redrawAll();
    }
    if (hScrollRange <= 0 && vScrollRange <= 0)
        return;

    char buf[MAXBUF + 1];
    const char* p = value_;
    int line = 0;
    LineEnd l{};
    for (;;) {
        l = expandLine(p, buf, false);
        if (value_ + position_ <= l.end || !hasNextLine(l, p))
            break;
        p = l.next;
        ++line;
    }
    const int top = line * L;
    const int cursorX = int(expandpos(p, value_ + position_, buf, nullptr) + 0.5);

    if (hScrollRange > 0) {
        const int W = w() - Fl::box_dw(box()) - marginLeft() - marginRight() - vScrollbarW;
        const int lineWidth = int(expandpos(p, l.end, buf, nullptr));
        int nx;
        if (W + xscroll - half < cursorX)
            nx = std::min(cursorX + half, lineWidth + 4) - W;
        else if (xscroll + half <= cursorX)
            nx = xscroll;
        else
            nx = cursorX - half;
        nx = std::max(nx, 0);
        if (nx != xscroll) {
            xscroll = nx;
            redrawAll();
        }
    }
    if (vScrollRange > 0) {
        const int H = h() - Fl::box_dh(box()) - marginTop() - marginBottom() - hScrollbarH;
        int ny = std::min(yscroll, top);
        if (ny + H - L < top)
            ny = top - H + L;
        if (ny < 0)
            ny = -1;
        if (ny != yscroll) {
            yscroll = ny;
            redrawAll();
        }
        firstVisibleLine = L > 0 ? yscroll / L : 0;
    }
}

// --- Drawing.

void Fl_Input_::drawtext(int X, int Y, int W, int H)
{
    if (W < 1 || H < 1)
        return;
    const bool minimal = !(damage() & FL_DAMAGE_ALL);
    const bool focused = Fl::focus() == this;
    const Fl_Boxtype b = box();
    const int bx = X - Fl::box_dx(b), by = Y - Fl::box_dy(b);
    const int bw = W + Fl::box_dw(b), bh = H + Fl::box_dh(b);
    if (!focused && !size_) {
        if (minimal)
            draw_box(b, bx, by, bw, bh, color());
        return;
    }
    int selstart = 0, selend = 0;
    if (focused || Fl::pushed() == this || isPopup()) {
        selstart = std::min(position_, mark_);
        selend = std::max(position_, mark_);
    }

    setfont();
    const int L = fl_height();
    const int descent = fl_descent();
    char buf[MAXBUF + 1];

    // The cursor's line and x.
    int cursorLine = 0;
    double cursorX = 0;
    {
        const char* p = value_;
        for (int n = 0;; ++n) {
            const LineEnd l = expandLine(p, buf, false);
            if (value_ + position_ <= l.end || !hasNextLine(l, p)) {
                cursorLine = n;
                cursorX = expandpos(p, value_ + position_, buf, nullptr);
                break;
            }
            p = l.next;
        }
    }
    if (focused && !was_up_down)
        up_down_pos = int(cursorX + 0.5);
    if (input_type() != FL_MULTILINE_INPUT)
        yscroll = (L - H) / 2;

    const Fl_Color textColorNow = active_r() ? textColor : fl_inactive(textColor);
    if (drawSpell(X, Y, W, H))
        return;

    fl_push_clip(X, Y, W, H);
    const bool eraseOnly = eraseCursorOnly && !readonly();
    const int lineX = X - xscroll + 1;
    int caretX = lineX, caretY = Y;
    int bottom = Y - yscroll;
    int lastStart = 0;
    const char* p = value_;
    for (int n = 0;; ++n) {
        const LineEnd l = expandLine(p, buf, false);
        const int top = Y - yscroll + n * L;
        const int lineStart = int(p - value_);
        const int lineEnd = int(l.end - value_);
        if (top >= Y + H)
            break;
        bottom = top + L;
        lastStart = lineStart;
        if (top + L > Y) {
            bool drawLine = true;
            if (minimal) {
                if (lineEnd < updateFrom || (eraseOnly && lineStart > updateFrom)) {
                    drawLine = false;
                } else {
                    double xx = X;
                    if (lineStart < updateFrom)
                        xx = lineX + expandpos(p, value_ + updateFrom, buf, nullptr);
                    double r = X + W;
                    if (eraseOnly)
                        r = (lineStart == updateFrom ? lineX : xx) + 2;
                    if (readonly())
                        xx -= 3;
                    fl_push_clip(int(xx - 1 - L / 8), top, int(r - xx + 2 + L / 4), L);
                    draw_box(b, bx, by, bw, bh, color());
                    fl_pop_clip();
                }
            }
            if (drawLine) {
                const int baseline = top + L - descent;
                fl_color(textColorNow);
                fl_draw(buf, l.bytes, lineX, baseline);
                if (selstart < selend && selstart <= lineEnd && selend > lineStart) {
                    const int x1 =
                        selstart > lineStart ? lineX + int(expandpos(p, value_ + selstart, buf, nullptr)) : X;
                    int x2 = X + W;
                    int shown = l.bytes;
                    if (selend <= lineEnd)
                        x2 = lineX + int(expandpos(p, value_ + selend, buf, &shown));
                    fl_color(selection_color());
                    fl_rectf(x1, top, x2 - x1, L);
                    fl_push_clip(x1, top, x2 - x1, L);
                    fl_color(FL_WHITE);
                    fl_draw(buf, shown, lineX, baseline);
                    fl_pop_clip();
                }
            }
            if (focused && position_ == mark_ && n == cursorLine) {
                const int offset = int(cursorX + 0.5);
                caretX = int(lineX + offset + 0.5);
                caretY = top;
                fl_color(cursorColor);
                fl_rectf(caretX, top, 2, L);
            }
        }
        if (!hasNextLine(l, p))
            break;
        p = l.next;
    }
    if (input_type() == FL_MULTILINE_INPUT && minimal && bottom < Y + H &&
        !(eraseOnly && lastStart > updateFrom)) {
        fl_push_clip(X, bottom, W, Y + H - bottom);
        draw_box(b, bx, by, bw, bh, color());
        fl_pop_clip();
    }
    fl_pop_clip();
    eraseCursorOnly = false;
    if (focused)
        fl_set_spot(textFont, textSize, caretX, caretY, W, H, window());
}

// --- Mouse.

void Fl_Input_::handle_mouse(int X, int Y, int, int, int drag)
{
    was_up_down = 0;
    if (!size_)
        return;
    setfont();
    const int L = fl_height();
    char buf[MAXBUF + 1];
    int wanted = 0;
    if (input_type() == FL_MULTILINE_INPUT && L > 0) {
        const int dy = Fl::e_y - Y + yscroll;
        wanted = dy < 0 ? 0 : dy / L;
    }
    const char* p = value_;
    LineEnd l{};
    for (int n = 0;; ++n) {
        l = expandLine(p, buf, false);
        if (n == wanted || !hasNextLine(l, p))
            break;
        p = l.next;
    }
    const char* q = p;
    while (q < l.end) {
        const char* next = value_ + nextCharStart(int(q - value_));
        if (next > l.end)
            next = l.end;
        const double right = X - xscroll + expandpos(p, next, buf, nullptr);
        if (right <= Fl::e_x) {
            q = next;
            continue;
        }
        const double left = X - xscroll + expandpos(p, q, buf, nullptr);
        if (right - Fl::e_x < Fl::e_x - left)
            q = next;
        break;
    }
    int newpos = int(q - value_);
    if (newpos > 0 && newpos < size_ && value_[newpos] == '\n' && value_[newpos - 1] == '\r')
        --newpos;

    int newmark = drag ? mark_ : newpos;
    if (Fl::e_clicks == 1) {
        if (input_type() == FL_SECRET_INPUT) {
            position(size_, 0);
            return;
        }
        if (newpos < newmark) {
            while (newpos > 0 && isWordChar(previousCharStart(newpos)))
                newpos = previousCharStart(newpos);
            while (newmark < size_ && isWordChar(newmark))
                newmark = nextCharStart(newmark);
        } else {
            const int from = newmark;
            while (newpos < size_ && isWordChar(newpos))
                newpos = nextCharStart(newpos);
            newmark = from;
            while (newmark > 0 && isWordChar(previousCharStart(newmark)))
                newmark = previousCharStart(newmark);
        }
    } else if (Fl::e_clicks >= 2) {
        if (input_type() != FL_MULTILINE_INPUT) {
            if (newpos < newmark)
                newpos = 0, newmark = size_;
            else
                newpos = size_, newmark = 0;
        } else {
            const bool down = newpos >= newmark;
            int lower = std::min(newpos, newmark);
            int upper = std::max(newpos, newmark);
            if (lower == upper)
                ++upper;
            lower = line_start(lower);
            if (wrap()) {
                upper = line_end(upper, true);
            } else {
                upper = std::min(upper, size_);
                while (upper < size_ && value_[upper] != '\n')
                    ++upper;
            }
            newpos = down ? upper : lower;
            newmark = down ? lower : upper;
        }
    }
    position(newpos, newmark);
}

// --- Events.

int Fl_Input_::handletext(int event, int X, int Y, int W, int H)
{
    switch (event) {
    case FL_PUSH:
        inputCursor(this, FL_CURSOR_INSERT);
        was_up_down = 0;
        if (size_)
            handle_mouse(X, Y, W, H, Fl::event_state(FL_SHIFT));
        if (Fl::focus() != this) {
            Fl::focus(this);
            handle(FL_FOCUS);
        }
        if (active())
            gui::beginInputMethod(this);
        return 1;
    case FL_RELEASE:
        return 1;
    case FL_ENTER:
    case FL_MOVE:
        inputCursor(this, FL_CURSOR_INSERT);
        return 1;
    case FL_LEAVE:
        inputCursor(this, FL_CURSOR_DEFAULT);
        return 1;
    case FL_DRAG:
        was_up_down = 0;
        if (size_)
            handle_mouse(X, Y, W, H, 1);
        return 1;
    case FL_FOCUS:
        fl_set_spot(textFont, textSize, x(), y(), w(), h(), window());
        if (mark_ == position_)
            minimal_update(size_ + 1);
        else
            minimal_update(mark_, position_);
        return 1;
    case FL_UNFOCUS:
        inputCursor(this, FL_CURSOR_DEFAULT);
        if (mark_ == position_) {
            if (!(damage() & FL_DAMAGE_EXPOSE)) {
                minimal_update(position_);
                eraseCursorOnly = true;
            }
        } else {
            minimal_update(mark_, position_);
        }
        [[fallthrough]];
    case FL_HIDE:
        fl_reset_spot();
        if (!readonly() && (when() & FL_WHEN_RELEASE))
            maybe_do_callback();
        gui::endInputMethod(this);
        return 1;
    case FL_SHORTCUT: {
        const bool matches = shortcut_ ? Fl::test_shortcut(unsigned(shortcut_)) != 0 : test_shortcut() != 0;
        if (!matches)
            return 0;
        if (Fl::option(Fl::OPTION_VISIBLE_FOCUS) && handle(FL_FOCUS)) {
            Fl::focus(this);
            return 1;
        }
        [[fallthrough]];
    }
    case FL_KEYUP:
        if (!readonly())
            maybe_do_callback();
        return 0;
    case FL_PASTE:
        if (!readonly())
            beginPasteText(false);
        return 1;
    default:
        return 0;
    }
}
