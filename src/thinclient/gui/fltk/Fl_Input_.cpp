#include "thinclient/gui/fltk/FL/Fl_Input_.H"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adt/adt_buffer.h"
#include "thinclient/core/toolkit_text.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2_events.h"
#include "thinclient/gui/fltk/input_services.h"

int Fl_Input_::was_up_down = 0;
int Fl_Input_::up_down_pos = 0;

namespace {

// The undo record and cut buffer shared by all inputs.
Fl_Undo_Record record;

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
    if (record.undowidget == editedWidget())
        record.undowidget = nullptr;
    free(buffer);
}

void Fl_Input_::reset_shared_state()
{
    record.reset();
    was_up_down = 0;
    up_down_pos = 0;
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

// --- The engine's views.

const Fl_Widget* Fl_Input_::editedWidget() const { return this; }

Fl_Input_Text Fl_Input_::textView() const { return Fl_Input_Text(value_, size_); }

Fl_Input_Edit Fl_Input_::editor()
{
    return Fl_Input_Edit(*this, value_, buffer, size_, bufferSize, position_, mark_, updateFrom, eraseCursorOnly);
}

Fl_Input_Lines Fl_Input_::displayLines() const
{
    Fl_Input_Lines l;
    l.secret = input_type() == FL_SECRET_INPUT;
    l.multiline = input_type() == FL_MULTILINE_INPUT;
    l.wrap = l.multiline && wrap();
    if (l.wrap)
        l.wrapWidth = w() - Fl::box_dw(box()) - vScrollbarW - marginLeft() - marginRight();
    l.font = textFont;
    l.size = textSize;
    return l;
}

// --- Characters.

int Fl_Input_::nextCharStart(int i) const { return textView().nextCharStart(i); }

int Fl_Input_::previousCharStart(int i) const { return textView().previousCharStart(i); }

Fl_Char Fl_Input_::index(int i) const { return textView().index(i); }

// --- Expanding and measuring display lines.

Fl_Input_::LineEnd Fl_Input_::expandLine(const char* p, char* buf, bool crlf) const
{
    return textView().expandLine(p, buf, displayLines(), crlf);
}

bool Fl_Input_::hasNextLine(const LineEnd& l, const char* start) const { return textView().hasNextLine(l, start); }

const char* Fl_Input_::expand(const char* p, char* buf, bool crlf) const
{
    return textView().expandLine(p, buf, displayLines(), crlf).end;
}

double Fl_Input_::expandpos(const char* p, const char* e, const char* buf, int* n) const
{
    return textView().expandWidth(p, e, buf, displayLines(), n);
}

double Fl_Input_::expandpos1(const char* p, const char* e, const char* buf, int* n) const
{
    return textView().expandWidth(p, e, buf, displayLines(), nullptr, n);
}

// --- Words and lines.

int Fl_Input_::word_end(int i) const
{
    if (input_type() == FL_SECRET_INPUT)
        return size_;
    // A position past the text stays where it is, as in FLTK.
    if (i >= size_)
        return i;
    return textView().wordEnd(i);
}

int Fl_Input_::word_start(int i) const
{
    if (input_type() == FL_SECRET_INPUT)
        return 0;
    return textView().wordStart(i);
}

int Fl_Input_::line_start(int i) const
{
    if (input_type() != FL_MULTILINE_INPUT)
        return 0;
    return textView().lineStart(i, displayLines());
}

int Fl_Input_::line_end(int i, bool crlf) const
{
    if (input_type() != FL_MULTILINE_INPUT)
        return size_;
    const int result = textView().lineEnd(i, displayLines());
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

const char* Fl_Input_::lineValue(int line, int& length)
{
    char buf[Fl_Input_Text::BUFFER_SIZE];
    const Fl_Input_Text t = textView();
    const char* p = value_;
    for (int n = 0;; ++n) {
        const LineEnd l = t.expandLine(p, buf, displayLines());
        if (n == line) {
            length = int(l.end - p);
            return p;
        }
        if (!t.hasNextLine(l, p))
            break;
        p = l.next;
    }
    length = 0;
    return value_;
}

// --- Cursor and selection.

void Fl_Input_::minimal_update(int p) { editor().minimalUpdate(p); }

void Fl_Input_::minimal_update(int p, int q) { minimal_update(std::min(p, q)); }

int Fl_Input_::position(int p, int m)
{
    was_up_down = 0;
    if (!editor().position(p, m))
        return 0;
    updateMTextScroll();
    return 1;
}

int Fl_Input_::up_down_position(int i, int keepmark)
{
    const int j = textView().columnPosition(i, up_down_pos, displayLines());
    const int result = position(j, keepmark ? mark_ : j);
    was_up_down = 1;
    return result;
}

// --- Text.

void Fl_Input_::put_in_buffer(int len) { editor().putInBuffer(len); }

int Fl_Input_::static_value(const char* text, int length)
{
    clear_changed();
    if (record.undowidget == editedWidget())
        record.undowidget = nullptr;
    if (!editor().setText(text, length, xscroll, yscroll))
        return 0;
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
    const int oldMark = mark_;
    const int oldPosition = position_;
    const Fl_Input_Edit::Undo undo =
        input_type() == FL_SECRET_INPUT ? Fl_Input_Edit::RecordNoYank : Fl_Input_Edit::Record;
    if (!editor().replace(record, b, e, text, ilen, maximumSize, undo, b))
        return 0;
    if (wrap()) {
        const bool insertedSpace = text && memchr(text, ' ', size_t(position_ - b));
        while (b > 0 && value_[b] != '\n' && (insertedSpace || !Fl_Input_Text::isSpaceByte(value_[b])))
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
    int b = 0;
    if (!editor().undo(record, input_type() != FL_SECRET_INPUT, b))
        return 0;
    minimal_update(textView().paragraphStart(b));
    calcMTextProps(false);
    set_changed();
    if (when() & FL_WHEN_CHANGED)
        do_callback();
    return 1;
}

bool Fl_Input_::canUndo() { return record.canUndo(editedWidget()); }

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

int Fl_Input_::copyClipboardData(const char* data, int length) { return Fl_Input_Clipboard::copy(data, length); }

int Fl_Input_::copy(int clipboard)
{
    return Fl_Input_Clipboard::copySelection(textView(), position_, mark_, input_type() == FL_SECRET_INPUT,
                                             clipboard != 0);
}

int Fl_Input_::copy_cuts() { return Fl_Input_Clipboard::copyCuts(record, input_type() == FL_SECRET_INPUT); }

void Fl_Input_::beginPasteText(bool keep)
{
    if (Fl_Input_Clipboard::beginPaste(keep))
        pasteStep(false);
}

void Fl_Input_::pasteStep(bool)
{
    adt::MemoryBuffer data;
    const int answer = Fl_Input_Clipboard::loadText(data);
    if (answer == 2)
        Fl::repeat_timeout(0, beginPasteTextTimeout, this);
    else if (answer == 1)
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

int Fl_Input_::pasteText(const char* text, size_t length)
{
    Fl_Input_Clipboard::Rules rules;
    rules.multiline = input_type() == FL_MULTILINE_INPUT;
    rules.stripLineBreaks = pasteStripsLineBreaks;
    if (input_type() == FL_INT_INPUT)
        rules.number = Fl_Input_Clipboard::Rules::Integer;
    else if (input_type() == FL_FLOAT_INPUT)
        rules.number = Fl_Input_Clipboard::Rules::Float;
    std::string kept;
    bool whole = false;
    if (!Fl_Input_Clipboard::filterPaste(text, length, rules, kept, whole))
        return 1;
    if (whole)
        return replace(0, size_, kept.data(), int(kept.size()));
    return replace(position_, mark_, kept.data(), int(kept.size()));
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
    char buf[Fl_Input_Text::BUFFER_SIZE];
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

    char buf[Fl_Input_Text::BUFFER_SIZE];
    int line = 0;
    LineEnd l{};
    const char* p = textView().lineOf(position_, buf, displayLines(), line, l);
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
    char buf[Fl_Input_Text::BUFFER_SIZE];

    // The cursor's line and x.
    int cursorLine = 0;
    double cursorX = 0;
    {
        LineEnd l{};
        const char* p = textView().lineOf(position_, buf, displayLines(), cursorLine, l);
        cursorX = expandpos(p, value_ + position_, buf, nullptr);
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
        if (top >= Y + H)
            break;
        bottom = top + L;
        lastStart = lineStart;
        if (top + L > Y) {
            bool drawLine = true;
            if (minimal) {
                double xx = X;
                drawLine = textView().repaintsLine(p, l, buf, displayLines(), updateFrom, eraseOnly, X, lineX, xx);
                if (drawLine) {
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
            if (drawLine)
                textView().drawLine(p, l, buf, displayLines(), X, W, lineX, top, L, top + L - descent, selstart,
                                    selend, textColorNow, selection_color());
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
    char buf[Fl_Input_Text::BUFFER_SIZE];
    int wanted = 0;
    if (input_type() == FL_MULTILINE_INPUT && L > 0) {
        const int dy = Fl::e_y - Y + yscroll;
        wanted = dy < 0 ? 0 : dy / L;
    }
    const Fl_Input_Text t = textView();
    LineEnd l{};
    const char* p = t.lineNumbered(wanted, buf, displayLines(), l);
    int newpos = t.pointerPosition(p, l, buf, displayLines(), X - xscroll, Fl::e_x);
    if (newpos > 0 && newpos < size_ && value_[newpos] == '\n' && value_[newpos - 1] == '\r')
        --newpos;

    int newmark = drag ? mark_ : newpos;
    if (Fl::e_clicks == 1) {
        if (input_type() == FL_SECRET_INPUT) {
            position(size_, 0);
            return;
        }
        t.selectWords(newpos, newmark);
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
        editor().unfocusUpdate();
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
