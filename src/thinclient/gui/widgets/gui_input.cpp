#include "thinclient/gui/widgets/gui_input.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "thinclient/core/base_format.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/core/interval_format.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/fl_utf8.h"
#include "thinclient/gui/fltk/fl_input_drag.h"
#include "thinclient/gui/fltk/fl_input_keys.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_events.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/fltk/input_services.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/gui_input_group.h"

namespace gui {

int Input::was_up_down = 0;
int Input::up_down_pos = 0;

namespace {

const char emptyString[] = "";

// The one undo record of the program, and the length of the last cut.
Fl_Undo_Record record;

// Pointer state of the event dispatcher.
Fl_Input_Drag_State dragState;

bool isDigitByte(char c)
{
    return c >= '0' && c <= '9';
}

void inputCursor(Fl_Widget* input, Fl_Cursor c)
{
    if (!input->active_r())
        return;
    if (Fl_Window* w = input->window())
        w->cursor(c);
}

bool isMaskDigit(char c)
{
    return isDigitByte(c) || c == '_';
}

// Shows another text in place of the value for one drawing pass and puts
// every field it touched back, so that a repaint never changes what the
// field holds.
class SubstituteText {
public:
    SubstituteText(Input& input, const char* s, int cursor) : _input(input)
    {
        _text = input.text;
        _length = input.textLength;
        _cursor = input.cursorPos;
        _mark = input.markPos;
        _scrollX = input.scrollX;
        input.text = s;
        input.textLength = int(strlen(s));
        input.cursorPos = input.markPos = std::min(cursor, input.textLength);
    }
    ~SubstituteText()
    {
        _input.text = _text;
        _input.textLength = _length;
        _input.cursorPos = _cursor;
        _input.markPos = _mark;
        _input.scrollX = _scrollX;
    }

private:
    Input& _input;
    const char* _text;
    int _length, _cursor, _mark, _scrollX;
};

} // namespace

int getPositionUtf8(const char* s, int n)
{
    int count = 0;
    for (int i = 0; i < n && s[i]; i += Fl_Input_Text::leadLength(s[i]))
        ++count;
    return count;
}

Input::Input(const char* label)
    : Widget<Fl_Widget>(label, ws120x20), text(emptyString), textSize(FL_NORMAL_SIZE), allowedChars(emptyString),
      unfocusedText(emptyString), emptyText(emptyString)
{
    box(FL_VURO_BORDER_BOX);
    color(FL_BACKGROUND2_COLOR, FL_SELECTION_COLOR);
    align(FL_ALIGN_LEFT);
    set_flag(SHORTCUT_LABEL | MAC_USE_ACCENTS_MENU);
    when(FL_WHEN_CHANGED);
}

Input::~Input()
{
    Fl::remove_timeout(nullptr, this);
    endInputMethod(this);
    if (inputKind() == Secret && (record.undowidget == editedWidget() || record.undowidget == nullptr))
        record.wipe();
    if (record.undowidget == editedWidget())
        record.undowidget = nullptr;
    free(ownBuffer);
    if (ownsPlaceholder)
        free(placeholderText);
}

void Input::resetSharedStateForTests()
{
    record.reset();
    was_up_down = up_down_pos = 0;
    dragState = Fl_Input_Drag_State();
}

// --- The engine's views.

const Fl_Widget* Input::editedWidget() const
{
    return this;
}

Fl_Input_Text Input::textView() const
{
    return Fl_Input_Text(text, textLength);
}

Fl_Input_Edit Input::editor()
{
    return Fl_Input_Edit(*this, text, ownBuffer, textLength, bufferSize, cursorPos, markPos, redrawFrom,
                         eraseCursorOnly);
}

Fl_Input_Lines Input::displayLines() const
{
    Fl_Input_Lines l;
    l.secret = inputKind() == Secret;
    l.multiline = isMultiline();
    l.wrap = l.multiline && isWrapped();
    if (l.wrap)
        l.wrapWidth = wrapWidth();
    l.bulletStrayBytes = true;
    l.font = textFont;
    l.size = textSize;
    return l;
}

// --- Characters.

int Input::nextCharStart(int i) const
{
    return textView().nextCharStart(i);
}

int Input::previousCharStart(int i) const
{
    return textView().previousCharStart(i);
}

unsigned Input::index(int i) const
{
    return textView().index(i);
}

bool Input::textContainsChar(unsigned c) const
{
    for (int i = 0; i < textLength; ++i)
        if (index(i) == c)
            return true;
    return false;
}

// --- Text.

void Input::put_in_buffer(int len)
{
    editor().putInBuffer(len);
}

// Also for rewrites that bypass replace: the record would no longer match
// the text, and undoing it would splice old bytes into the new value.
void Input::dropUndoRecord()
{
    if (record.undowidget != editedWidget())
        return;
    record.undowidget = nullptr;
    if (inputKind() == Secret)
        record.wipe();
}

int Input::static_value(const char* s, int n)
{
    clear_changed();
    dropUndoRecord();
    if (!editor().setText(s, n, scrollX, scrollY))
        return 0;
    const int p = isReadOnly() && !listHostAttached ? 0 : textLength;
    cursorPos = markPos = p;
    return 1;
}

int Input::static_value(const char* s)
{
    return static_value(s, s ? int(strlen(s)) : 0);
}

int Input::value(const char* s, int n, bool repaintViewport)
{
    // The text may be our own buffer's: keep a copy while it moves in.
    const int r = static_value(s, n);
    if (n > 0)
        put_in_buffer(textLength);
    if (repaintViewport)
        damage_viewport();
    return r;
}

int Input::value(const char* s, bool repaintViewport)
{
    return value(s, s ? int(strlen(s)) : 0, repaintViewport);
}

// --- Cursor and selection.

void Input::minimal_update(int p)
{
    editor().minimalUpdate(p);
}

void Input::minimal_update(int p, int q)
{
    minimal_update(std::min(p, q));
}

int Input::position(int p, int m)
{
    was_up_down = 0;
    return editor().position(p, m);
}

int Input::shift_position(int p)
{
    return position(p, Fl::event_state(FL_SHIFT) ? markPos : p);
}

int Input::shift_up_down_position(int p)
{
    return up_down_position(p, Fl::event_state(FL_SHIFT));
}

int Input::up_down_position(int i, int keepMark)
{
    const int best = textView().columnPosition(i, up_down_pos, displayLines());
    const int result = position(best, keepMark ? markPos : best);
    was_up_down = 1;
    return result;
}

// --- Editing.

int Input::replace(int b, int e, const char* s, int ilen, bool doCallback)
{
    was_up_down = 0;
    const int oldMark = markPos;
    const int oldCursor = cursorPos;
    const Fl_Input_Edit::Undo undo = inputKind() == Secret ? Fl_Input_Edit::Forget : Fl_Input_Edit::Record;
    if (!editor().replace(record, b, e, s, ilen, maxChars, undo, b))
        return 0;
    const int inserted = cursorPos - b;
    int from = b;
    if (isWrapped() && inserted) {
        if (memchr(s, ' ', size_t(inserted)))
            from = textView().paragraphStart(from);
        else
            from = word_start(from);
    }
    minimal_update(std::min({from, oldCursor, oldMark}));
    set_changed();
    if (doCallback && (when() & FL_WHEN_CHANGED))
        do_callback();
    return 1;
}

int Input::undo()
{
    was_up_down = 0;
    int start = 0;
    if (!editor().undo(record, true, start))
        return 0;
    if (isWrapped())
        start = textView().paragraphStart(start);
    minimal_update(start);
    set_changed();
    if (when() & FL_WHEN_CHANGED)
        do_callback();
    return 1;
}

bool Input::canUndo() const
{
    return record.canUndo(editedWidget());
}

void Input::notifyChanged()
{
    if (when() & FL_WHEN_CHANGED)
        do_callback();
}

void Input::maybe_do_callback()
{
    if (changed() || (when() & FL_WHEN_NOT_CHANGED))
        do_callback();
}

// --- Words and lines.

int Input::word_start(int i) const
{
    if (inputKind() == Secret)
        return 0;
    return textView().wordStart(i);
}

int Input::word_end(int i) const
{
    if (inputKind() == Secret)
        return textLength;
    return textView().wordEnd(i);
}

int Input::line_start(int i) const
{
    if (!isMultiline())
        return 0;
    return textView().lineStart(i, displayLines());
}

int Input::line_end(int i) const
{
    if (!isMultiline())
        return textLength;
    return textView().lineEnd(i, displayLines());
}

int Input::linesPerPage()
{
    if (!isMultiline())
        return 1;
    const int l = lineHeight();
    return std::max(1, l > 0 ? h() / l : 1);
}

bool Input::hasNextLine(const LineEnd& l, const char* start) const
{
    return textView().hasNextLine(l, start);
}

// --- Display lines.

void Input::setfont() const
{
    fl_font(textFont, textSize);
}

int Input::lineHeight() const
{
    setfont();
    return fl_height();
}

const EditStyle& Input::styleRef() const
{
    return style ? *style : EditStyle::defaultStyleRef();
}

int Input::textMarginLeft() const
{
    if (owner)
        return 1;
    const EditStyle& s = styleRef();
    return s.marginLeft < 1 && s.borderRadius < 1 ? 1 : s.marginLeft + s.borderRadius;
}

int Input::textMarginRight() const
{
    if (owner)
        return 1;
    const EditStyle& s = styleRef();
    return s.marginRight < 1 && s.borderRadius < 1 ? 1 : s.marginRight + s.borderRadius;
}

int Input::wrapWidth() const
{
    return w() - 2 * Fl::box_dx(box()) - textMarginLeft() - textMarginRight() - 2;
}

Input::LineEnd Input::expandLine(const char* p, char* buf) const
{
    return textView().expandLine(p, buf, displayLines());
}

double Input::expandpos(const char* p, const char* e, const char* buf, int* n) const
{
    return textView().expandWidth(p, e, buf, displayLines(), n);
}

// --- Areas.

void Input::textArea(int& X, int& Y, int& W, int& H) const
{
    const EditStyle& s = styleRef();
    const Fl_Boxtype b = box();
    const bool owned = owner != nullptr;
    const int L = !owned && (s.marginLeft > 0 || s.borderRadius > 0) ? Fl::box_dx(b) + s.borderRadius + s.marginLeft
                                                                      : client_dx();
    const int T = !owned && s.marginTop >= 1 ? Fl::box_dy(b) + s.marginTop : client_dy();
    const int R = !owned && (s.marginRight > 0 || s.borderRadius > 0) ? Fl::box_dx(b) + s.marginRight + s.borderRadius
                                                                       : client_dw() - client_dx();
    const int B = !owned && s.marginBottom >= 1 ? Fl::box_dy(b) + s.marginBottom : client_dh() - client_dy();
    X = x() + L;
    Y = y() + T;
    W = w() - L - R;
    H = h() - T - B;
}

void Input::pointerArea(int& X, int& Y, int& W, int& H) const
{
    const EditStyle& s = styleRef();
    const int ml = textMarginLeft();
    const int mr = textMarginRight();
    const int mt = owner || s.marginTop < 1 ? 2 : s.marginTop;
    const int mb = owner || s.marginBottom < 1 ? 2 : s.marginBottom;
    const Fl_Boxtype b = box();
    X = x() + Fl::box_dx(b) + ml;
    Y = y() + Fl::box_dy(b) + mt;
    W = w() - 2 * Fl::box_dx(b) - ml - mr;
    H = h() - 2 * Fl::box_dy(b) - mt - mb;
}

// --- Drawing.

void Input::layout()
{
    Fl_Widget::layout();
}

bool Input::isPopup()
{
    return owner ? owner->isPopup() : false;
}

void Input::draw_focus_ex(Fl_Boxtype, int X, int Y, int W, int H) const
{
    if (!Fl::option(Fl::OPTION_VISIBLE_FOCUS))
        return;
    fl_color(fl_color_average(FL_SELECTION_COLOR, Fl_Color(56), 0.8f));
    fl_rect(X, Y, W, H);
}

void Input::drawBox()
{
    uint16_t state = 0;
    if (!active_r())
        state |= EditStyle::Disabled;
    if (!(searchText.Length() == 0))
        state |= EditStyle::Invalid;
    if (Fl::focus() == this || isPopup())
        state |= EditStyle::Focused;
    else if (hovered)
        state |= EditStyle::Hovered;
    if (owner && (searchText.Length() != 0))
        state |= EditStyle::SquareCorners;
    if (box() == FL_NO_BOX)
        state |= EditStyle::NoEdge;
    styleRef().drawBox(SDL_Rect{x(), y(), w(), h()}, state);
}

int Input::calcTextMargin(int W, const char* s) const
{
    if (isMultiline() || textAlign <= 1)
        return 0;
    setfont();
    const int width = int(fl_width(s, int(strlen(s)))) + 2;
    if (width >= W)
        return 0;
    const int free = W - width;
    return textAlign == 2 ? free : free / 2;
}

void Input::draw()
{
    if (inputKind() == Hidden)
        return;
    // Inside an edit control the control draws the box, except behind a
    // typed search text shown as an alert.
    if ((damage() & FL_DAMAGE_ALL) && (!owner || searchText.Length() != 0))
        drawBox();
    int X, Y, W, H;
    textArea(X, Y, W, H);
    if (!(searchText.Length() == 0)) {
        drawTempText(X, Y, W, H, searchText.c_str());
        return;
    }
    const bool focused = Fl::focus() == this;
    const char* substitute = nullptr;
    if (unfocusedText[0] && !focused)
        substitute = unfocusedText;
    else if (isEditable() && !textLength && emptyText[0] && !focused)
        substitute = emptyText;
    if (substitute) {
        SubstituteText shown(*this, substitute, 0);
        drawtext(X, Y, W, H);
        return;
    }
    const char* hint = placeholderText ? placeholderText : tooltip();
    if (showPlaceholder && !textLength && hint && hint[0]) {
        const Fl_Color savedColor = textColor;
        const uchar savedType = type();
        textColor = styleRef().backTextColor;
        // The hint is shown in clear even over a secret field.
        if (inputKind() == Secret)
            type(uchar((savedType & ~KindMask) | Normal));
        {
            SubstituteText shown(*this, hint, 0);
            drawtext(X, Y, W, H);
        }
        type(savedType);
        textColor = savedColor;
        return;
    }
    drawtext(X, Y, W, H);
}

void Input::drawTempText(int X, int Y, int W, int H, const char* s)
{
    fl_push_clip(X, Y, W, H);
    setfont();
    const int L = fl_height();
    fl_color(textColor);
    int left = X + 1;
    if (!isMultiline() && (textAlign == 2 || textAlign == 3))
        left = X + calcTextMargin(W, s);
    fl_draw(s, int(strlen(s)), left, Y + (H - L) / 2 + fl_height() - fl_descent());
    fl_pop_clip();
}

void Input::drawtext(int X, int Y, int W, int H)
{
    if (W < 1 || H < 1)
        return;
    bool minimal = !(damage() & FL_DAMAGE_ALL);
    const bool focused = Fl::focus() == this;
    bool showSelection = focused || isPopup();
    if (!showSelection) {
        if (!textLength) {
            if (minimal) {
                fl_push_clip(X, Y, W, H);
                drawBox();
                fl_pop_clip();
            }
            return;
        }
        showSelection = Fl::pushed() == this || listHostAttached;
    }
    const int selstart = showSelection ? std::min(cursorPos, markPos) : 0;
    const int selend = showSelection ? std::max(cursorPos, markPos) : 0;

    setfont();
    const int L = fl_height();
    const int descent = fl_descent();
    char buf[Fl_Input_Text::BUFFER_SIZE];

    int cursorLine = 0;
    int curx = 0;
    int cursorLineWidth = 0;
    {
        LineEnd l{};
        const char* p = textView().lineOf(cursorPos, buf, displayLines(), cursorLine, l);
        curx = int(expandpos(p, text + cursorPos, buf, nullptr) + 0.5);
        cursorLineWidth = int(fl_width(buf, l.bytes));
    }
    if (focused && !was_up_down)
        up_down_pos = curx;
    int newScroll = 0;
    if (showSelection) {
        if (curx < scrollX + W)
            newScroll = std::min(scrollX, curx);
        else
            newScroll = std::min(curx, cursorLineWidth + 4) - W;
        newScroll = std::max(newScroll, 0);
    }
    if (newScroll != scrollX) {
        scrollX = newScroll;
        redrawFrom = 0;
        eraseCursorOnly = false;
    }
    if (!isMultiline())
        scrollY = (L - H) / 2;
    const Fl_Color colorNow = active_r() ? textColor : fl_inactive(textColor);
    if (owner && owner->drawSpell(X, Y, W, H))
        return;

    fl_push_clip(X, Y, W, H);
    int lineX = X - scrollX + 1;
    if (!isMultiline() && (textAlign == 2 || textAlign == 3)) {
        const int margin = calcTextMargin(W, text);
        if (margin > 0)
            lineX = X + margin;
    }
    const int cursorBar = styleRef().cursorWidth;
    int bottom = Y - scrollY;
    const char* p = text;
    for (int n = 0;; ++n) {
        const LineEnd l = expandLine(p, buf);
        const int top = Y - scrollY + n * L;
        if (top >= Y + H)
            break;
        const int lineStart = int(p - text);
        const int lineEnd = int(l.end - text);
        bottom = top + L;
        if (top + L > Y) {
            bool drawLine = true;
            if (minimal) {
                double left = X;
                drawLine =
                    textView().repaintsLine(p, l, buf, displayLines(), redrawFrom, eraseCursorOnly, X, lineX, left);
                if (drawLine) {
                    double right = X + W;
                    if (eraseCursorOnly)
                        right = left + cursorBar + 2;
                    if (isReadOnly() && !listHostAttached)
                        left -= 3;
                    fl_push_clip(int(left - 1), top, int(right - left + 2), L);
                    drawBox();
                    fl_pop_clip();
                }
            }
            if (drawLine)
                textView().drawLine(p, l, buf, displayLines(), X, W, lineX, top, L, top + L - descent, selstart,
                                    selend, colorNow, selection_color());
            if ((focused || listHostAttached) && cursorPos == markPos && n == cursorLine) {
                int cx = int(lineX + curx + 0.5);
                if (cursorPos == lineEnd && lineEnd > lineStart)
                    cx -= 2;
                fl_color(cursorColor);
                fl_rectf(cx, top, cursorBar, L);
            }
        }
        if (!hasNextLine(l, p))
            break;
        p = l.next;
    }
    if (isMultiline() && minimal && bottom < Y + H) {
        fl_push_clip(X, bottom, W, Y + H - bottom);
        drawBox();
        fl_pop_clip();
    }
    fl_pop_clip();
    eraseCursorOnly = false;
    if (focused)
        fl_set_spot(textFont, textSize, lineX + curx, Y + cursorLine * L - scrollY, W, H, window());
}

void Input::adjustHeight()
{
    const EditStyle& s = styleRef();
    const int mt = owner || s.marginTop < 1 ? 2 : s.marginTop;
    const int mb = owner || s.marginBottom < 1 ? 2 : s.marginBottom;
    fl_font(labelfont(), labelsize());
    Fl_Widget::size(w(), fl_height() + Fl::box_dh(box()) + mt + mb);
}

void Input::resize(int X, int Y, int W, int H)
{
    if (W != w())
        scrollX = 0;
    if (H != h())
        scrollY = 0;
    Fl_Widget::resize(X, Y, W, H);
    if (styleRef().color != Colors::clNone)
        color(styleRef().color);
}

// --- Pointer.

void Input::handle_mouse(int X, int Y, int W, int, int drag)
{
    was_up_down = 0;
    if (!textLength)
        return;
    setfont();
    const int L = fl_height();
    char buf[Fl_Input_Text::BUFFER_SIZE];
    int wanted = 0;
    if (isMultiline() && L > 0) {
        const int dy = Fl::e_y + scrollY - Y;
        wanted = dy < 0 ? 0 : dy / L;
    }
    const Fl_Input_Text t = textView();
    LineEnd l{};
    const char* p = t.lineNumbered(wanted, buf, displayLines(), l);
    int originX = X - scrollX;
    if (!isMultiline() && (textAlign == 2 || textAlign == 3))
        originX += calcTextMargin(W, text);
    int pos = t.pointerPosition(p, l, buf, displayLines(), originX, Fl::e_x);
    int newmark = drag ? markPos : pos;
    if (Fl::e_clicks == 1) {
        if (inputKind() == Secret) {
            position(textLength, 0);
            return;
        }
        t.selectWords(pos, newmark);
    } else if (Fl::e_clicks >= 2) {
        if (!isMultiline()) {
            if (pos < newmark) {
                pos = 0;
                newmark = textLength;
            } else {
                pos = textLength;
                newmark = 0;
            }
        } else {
            const bool down = pos >= newmark;
            const int lower = line_start(std::min(pos, newmark));
            const int upper = line_end(std::max(pos, newmark));
            pos = down ? upper : lower;
            newmark = down ? lower : upper;
        }
    }
    position(pos, newmark);
}

void Input::startPushTimeout()
{
    Fl::remove_timeout(handlePushTimeout, this);
    Fl::repeat_timeout(0.5, handlePushTimeout, this);
}

void Input::stopPushTimeout()
{
    Fl::remove_timeout(handlePushTimeout, this);
}

void Input::handlePushTimeout(void* field)
{
    Input* input = static_cast<Input*>(field);
    if (input && input->active_r() && Fl::focus() == input)
        beginInputMethod(input);
}

int Input::handle(int event)
{
    int X, Y, W, H;
    pointerArea(X, Y, W, H);
    Fl_Input_Drag<Input> drag(*this, dragState);
    switch (event) {
    case FL_PUSH:
        if (active_r() && Fl::event_button() == FL_LEFT_MOUSE)
            startPushTimeout();
        searchText.Clear();
        waitDoubleClick();
        if (Fl::option(Fl::OPTION_DND_TEXT)) {
            const int oldCursor = cursorPos;
            const int oldMark = markPos;
            const int oldClicks = Fl::e_clicks;
            Fl::e_clicks = 0;
            handle_mouse(X, Y, W, H, 0);
            Fl::e_clicks = oldClicks;
            dragState.newpos = cursorPos;
            cursorPos = oldCursor;
            markPos = oldMark;
            if (drag.pressInSelection(inputKind() == Secret))
                return 1;
        }
        if (Fl::focus() != this) {
            Fl::focus(this);
            handle(FL_FOCUS);
            if (selectAllOnFocus) {
                position(textLength, 0);
                return 1;
            }
        }
        break;
    case FL_RELEASE:
        if (!(Fl::event_state(FL_BUTTON1) && active_r() && visible_r() && !Fl::event_clicks()))
            stopPushTimeout();
        if (Fl::event_button() == FL_MIDDLE_MOUSE) {
            Fl::event_is_click(0);
            return 1;
        }
        if (Fl::event_is_click()) {
            if ((Fl::event_state() & FL_BUTTON3) && !Fl::event_clicks()) {
                if (owner)
                    owner->doPopup(Fl::e_x, Fl::e_y);
            } else if (dragState.drag_start >= 0 && !(Fl::event_state() & FL_BUTTON3)) {
                position(dragState.drag_start, dragState.drag_start);
                dragState.drag_start = -1;
            }
        }
        showVirtualKeyboard();
        return 1;
    case FL_ENTER:
    case FL_MOVE:
        hovered = active_r() != 0;
        break;
    case FL_LEAVE:
        hovered = false;
        break;
    case FL_DRAG:
        stopPushTimeout();
        if (drag.drag(false) > 0)
            return 1;
        break;
    case FL_FOCUS:
        drag.focusByKey();
        break;
    case FL_KEYBOARD:
        if (handleKeyListData())
            return 1;
        if (handleKeyFormat())
            return 1;
        if (drag.tabCollapsesSelection(isMultiline(), tabNavigation != 0))
            return 1;
        drag.hidePointer();
        return handle_key();
    case FL_DND_ENTER:
        drag.dndEnter(dragState.dnd_save_focus != this);
        [[fallthrough]];
    case FL_DND_DRAG:
        handle_mouse(X, Y, W, H, 0);
        return 1;
    case FL_DND_LEAVE:
        return drag.dndLeave(dragState.dnd_save_focus);
    case FL_DND_RELEASE:
        return drag.dndRelease(isEditable(), true);
    default:
        break;
    }
    return handletext(event, X, Y, W, H);
}

int Input::handletext(int event, int X, int Y, int W, int H)
{
    switch (event) {
    case FL_PUSH:
        inputCursor(this, FL_CURSOR_INSERT);
        waitDoubleClick();
        handle_mouse(X, Y, W, H, Fl::event_state(FL_SHIFT));
        if (Fl::focus() != this) {
            Fl::focus(this);
            handle(FL_FOCUS);
        }
        return 1;
    case FL_RELEASE:
        return 1;
    case FL_ENTER:
    case FL_MOVE:
        inputCursor(this, FL_CURSOR_INSERT);
        if (!showPlaceholder && !suppressTooltip && tooltip())
            Fl_Tooltip::enter(this);
        return 1;
    case FL_LEAVE:
        inputCursor(this, FL_CURSOR_DEFAULT);
        return 1;
    case FL_DRAG:
        handle_mouse(X, Y, W, H, 1);
        return 1;
    case FL_FOCUS:
        fl_set_spot(textFont, textSize, x(), y(), w(), h(), window());
        if (markPos != cursorPos)
            minimal_update(markPos, cursorPos);
        else if (selectAllOnFocus)
            position(textLength, 0);
        else
            minimal_update(cursorPos);
        if (owner)
            owner->inputFocused();
        searchText.Clear();
        return 1;
    case FL_UNFOCUS:
        inputCursor(this, FL_CURSOR_DEFAULT);
        editor().unfocusUpdate();
        if (owner)
            owner->inputUnfocused();
        searchText.Clear();
        stopPushTimeout();
        endInputMethod(this);
        return 1;
    case FL_HIDE:
        fl_reset_spot();
        if (isEditable() && (when() & FL_WHEN_RELEASE))
            maybe_do_callback();
        stopPushTimeout();
        endInputMethod(this);
        return 1;
    case FL_SHORTCUT: {
        const bool matches = shortcutKey ? Fl::test_shortcut(unsigned(shortcutKey)) != 0 : test_shortcut() != 0;
        if (matches && Fl::option(Fl::OPTION_VISIBLE_FOCUS) && handle(FL_FOCUS)) {
            Fl::focus(this);
            return 1;
        }
        return 0;
    }
    case FL_PASTE:
        if (!isEditable())
            return 1;
        pasteSelStart = std::min(cursorPos, markPos);
        pasteSelEnd = std::max(cursorPos, markPos);
        pasteSelChars = getPositionUtf8(text + pasteSelStart, pasteSelEnd - pasteSelStart);
        pastePending = true;
        beginPasteText(false);
        return 1;
    default:
        return 0;
    }
}

// --- Keys.

Fl_Input_Keys<Input> Input::keys()
{
    return Fl_Input_Keys<Input>(*this, isEditable(), isMultiline());
}

bool Input::isPointChar(const char* s, int len)
{
    if (len == 1)
        return *s == '.' || *s == '/' || *s == ',';
    if (len != 2)
        return false;
    int n = 0;
    const unsigned c = fl_utf8decode(s, s + len, &n);
    return n == 2 && (c == 0x411 || c == 0x431 || c == 0x42E || c == 0x44E);
}

adt::LongString Input::currentMask() const
{
    if (!format)
        return adt::LongString();
    return useZeroMask ? format->getZeroMask() : format->getMask();
}

bool Input::isValidInputChar(const char* s) const
{
    if (!s || !s[0])
        return true;
    if (*s == '-' || isDigitByte(*s))
        return true;
    bool numeric = inputKind() == Integer || inputKind() == Float;
    if (!numeric && format) {
        const adt::LongString mask = currentMask();
        numeric = mask.Length() > 0 && isMaskDigit(mask.c_str()[0]);
    }
    return !numeric;
}

int Input::typeNumber(const char* s, int len)
{
    Fl::compose_reset();
    const bool isFloat = inputKind() == Float;
    char c = s[0];
    if (isFloat && isPointChar(s, len))
        c = '.';
    else if (len != 1)
        return 1;
    if (isFloat && c == '.' && memchr(text, '.', size_t(textLength)))
        return 1;
    const int i = std::min(cursorPos, markPos);
    const unsigned char u = static_cast<unsigned char>(c);
    const bool hex = textLength >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const bool accepted = (i == 0 && (c == '+' || c == '-' || isDigitByte(c))) || (i >= 1 && isDigitByte(c)) ||
                          (i == 1 && textLength >= 1 && text[0] == '0' && (c == 'x' || c == 'X')) ||
                          (i >= 2 && hex && u < 0x80 && isxdigit(u)) || (isFloat && c && strchr(".+-", c));
    if (accepted && isEditable())
        replace(cursorPos, markPos, &c, 1);
    return 1;
}

int Input::handle_key()
{
    int del = 0;
    if (Fl::compose(del)) {
        const char* s = Fl::event_text();
        const int len = Fl::event_length();
        const int kind = inputKind();
        if (kind == Integer || kind == Float)
            return len > 0 ? typeNumber(s, len) : 1;
        if (allowedChars[0] && s[0] && !strchr(allowedChars, s[0]))
            return 1;
        if (!isEditable() || len <= 0)
            return 1;
        if (del)
            replace(cursorPos - del, cursorPos, s, len);
        else
            replace(cursorPos, markPos, s, len);
        return 1;
    }

    const int used = keys().dispatch();
    if (used >= 0)
        return used;
    const bool plain = (Fl::event_state() & (FL_META | FL_CTRL | FL_ALT)) == 0;
    if (Fl::event_key() == FL_Tab) {
        if (plain && !Fl::event_state(FL_SHIFT) && isMultiline() && !tabNavigation) {
            if (!isEditable())
                return 1;
            return replace(cursorPos, markPos, "\t", 1);
        }
        return 0;
    }
    if (!plain)
        return 0;
    // A key the table left over is judged by the first byte of its text.
    const char* s = Fl::event_text();
    const int len = Fl::event_length();
    if (len < 1)
        return 0;
    switch (s[0]) {
    case 8:
        return kf_delete_char_left();
    case 9:
    case 10:
    case 12:
    case 13:
        if (inputKind() == Integer || inputKind() == Float)
            return 0;
        if (!isEditable())
            return 1;
        return replace(cursorPos, markPos, s, 1);
    default:
        return 0;
    }
}

int Input::kf_move_char_left()
{
    const int moved = shift_position(previousCharStart(cursorPos));
    return Fl::option(Fl::OPTION_ARROW_FOCUS) ? moved : 1;
}

int Input::kf_move_char_right()
{
    const int moved = shift_position(nextCharStart(cursorPos));
    return Fl::option(Fl::OPTION_ARROW_FOCUS) ? moved : 1;
}

int Input::kf_move_sol()
{
    const int moved = shift_position(line_start(cursorPos));
    return Fl::option(Fl::OPTION_ARROW_FOCUS) ? moved : 1;
}

int Input::kf_move_eol()
{
    const int moved = shift_position(line_end(cursorPos));
    return Fl::option(Fl::OPTION_ARROW_FOCUS) ? moved : 1;
}

int Input::kf_move_up_and_sol()
{
    const int moved = shift_position(keys().upAndStartOfLine());
    return Fl::option(Fl::OPTION_ARROW_FOCUS) ? moved : 1;
}

int Input::kf_move_down_and_eol()
{
    int i = textLength;
    if (isMultiline()) {
        i = line_end(cursorPos);
        if (i == cursorPos && i < textLength)
            i = line_end(i + 1);
    }
    const int moved = shift_position(i);
    return Fl::option(Fl::OPTION_ARROW_FOCUS) ? moved : 1;
}

int Input::kf_lines_up(int n)
{
    return keys().linesUp(n);
}

int Input::kf_lines_down(int n)
{
    return keys().linesDown(n);
}

int Input::kf_page_up()
{
    return kf_lines_up(linesPerPage());
}

int Input::kf_page_down()
{
    return kf_lines_down(linesPerPage());
}

int Input::kf_insert_toggle()
{
    return 1;
}

int Input::kf_move_word_left()
{
    return keys().moveTo(word_start(cursorPos));
}

int Input::kf_move_word_right()
{
    return keys().moveTo(word_end(cursorPos));
}

int Input::kf_top()
{
    return keys().moveTo(0);
}

int Input::kf_bottom()
{
    return keys().moveTo(textLength);
}

int Input::kf_select_all()
{
    return keys().selectAll();
}

int Input::kf_delete_char_right()
{
    return keys().deleteSelectionOr(nextCharStart(cursorPos));
}

int Input::kf_delete_char_left()
{
    return keys().deleteSelectionOr(previousCharStart(cursorPos));
}

int Input::kf_delete_word_right()
{
    return keys().deleteSelectionOr(word_end(cursorPos));
}

int Input::kf_delete_word_left()
{
    return keys().deleteSelectionOr(word_start(cursorPos));
}

int Input::kf_delete_sol()
{
    return keys().deleteSelectionOr(line_start(cursorPos));
}

int Input::kf_delete_eol()
{
    return keys().deleteSelectionOr(line_end(cursorPos));
}

int Input::kf_clear_eol()
{
    if (!isEditable())
        return 1;
    if (cursorPos >= textLength)
        return 0;
    int e = line_end(cursorPos);
    if (e == cursorPos)
        e = cursorPos + 1;
    replace(cursorPos, e, nullptr, 0);
    return copy_cuts();
}

int Input::kf_undo()
{
    return keys().undo();
}

int Input::kf_redo()
{
    return kf_undo();
}

int Input::kf_copy()
{
    return copy(1);
}

int Input::kf_copy_cut()
{
    if (!isEditable())
        return 1;
    copy(1);
    replace(cursorPos, markPos, nullptr, 0);
    return 1;
}

int Input::kf_paste()
{
    if (!isEditable())
        return 1;
    if (core::globalClipboard.hasText())
        handle(FL_PASTE);
    correctValueByFormat();
    notifyChanged();
    return 1;
}

bool Input::useVirtualKeyboard()
{
    return use_virtual_keyboard() && (!isReadOnly() || listHostAttached);
}

void Input::showVirtualKeyboard()
{
    if (useVirtualKeyboard())
        virtual_keyboard_form(this, Fl::e_x - 20, Fl::e_y + 10);
}

bool Input::autoDropDown(bool open)
{
    return owner ? owner->inputBeginEdit(open) : false;
}

// --- Masks.

// --- Pick list.

void Input::setListData(adt::SharedPtr<InplaceListData> data, const char* s, int len, adt::LongString lastText)
{
    listData = nullptr;
    searchText.Clear();
    typedText.Clear();
    completedText.Clear();
    matchedIndex = -1;
    if (!data)
        return;
    listData = data;
    matchedIndex = data->currentRow;
    if (owner)
        listText = owner->inputLastText();
    else if (data->currentRow < 0)
        listText = lastText;
    else
        data->getRowText(data->currentRow, listText);
    if (!s || len <= 0) {
        value(listText.c_str(), listText.Length());
        position(0, textLength);
        return;
    }
    const adt::LongString typed(s, len);
    if (data->freeText) {
        value(typed.c_str(), typed.Length());
        position(textLength);
        return;
    }
    adt::LongString rowText;
    const int row = data->indexOfTextStart(typed, rowText, caseSensitiveSearch);
    if (row >= 0) {
        completeTo(row, rowText, typed, true);
    } else if (restrictToList) {
        searchText = typed;
        typedText.Clear();
        matchedIndex = -1;
        showListText(true);
    } else {
        typedText.Clear();
        searchText.Clear();
        value(typed.c_str(), typed.Length());
        position(textLength);
    }
}

void Input::completeTo(int row, const adt::LongString& rowText, const adt::LongString& typed, bool selectRest)
{
    completedText = rowText;
    if (!caseSensitiveSearch && keepTypedCase && rowText.Length() >= typed.Length()) {
        completedText = typed;
        completedText.Add(rowText.c_str() + typed.Length(), rowText.Length() - typed.Length());
    }
    matchedIndex = row;
    typedText = typed;
    searchText.Clear();
    value(completedText.c_str(), completedText.Length());
    const int typedEnd = std::min(typed.Length(), textLength);
    position(typedEnd, selectRest ? textLength : typedEnd);
}

void Input::showListText(bool selectAll)
{
    value(listText.c_str(), listText.Length());
    if (selectAll)
        position(0, textLength);
}

void Input::resetListData(bool restoreCurrent)
{
    if (!listData)
        return;
    matchedIndex = -1;
    if (restoreCurrent) {
        listData->currentIndex(listData->acceptedRow);
        if (listData->acceptedRow < 0)
            listText.Clear();
        else
            listData->getRowText(listData->acceptedRow, listText);
    } else if (owner) {
        listText = owner->inputLastText();
    }
    searchText.Clear();
    typedText.Clear();
    completedText.Clear();
    static_value(listText.c_str(), listText.Length());
    if (textLength)
        put_in_buffer(textLength);
    position(0);
}

bool Input::isListDataModified()
{
    if (!listData)
        return false;
    if (matchedIndex == -2) {
        listData->acceptedRow = -1;
        return true;
    }
    listData->acceptedRow = matchedIndex;
    return matchedIndex != -1 && matchedIndex != listData->currentRow;
}

bool Input::handleKeyListData()
{
    const int mods = Fl::event_state() & (FL_CTRL | FL_ALT | FL_META);
    const char* keyText = Fl::event_text();
    const int keyLength = Fl::event_length();
    const int keyCode = Fl::event_key();
    if (owner && (owner->groupFlags & (InputGroup::ReadOnly | InputGroup::ListInputOff)))
        return false;
    if (owner && !listData) {
        const bool typedKey = keyLength > 0 && !mods;
        if (owner->inputDirectory()) {
            if (typedKey)
                return owner->inputBeginEdit(false);
            if (keyCode == FL_BackSpace && !keyLength && !keepTextOnSearchClear) {
                typedText.Clear();
                matchedIndex = -2;
                value("", 0);
                owner->inputKeyClear();
                return true;
            }
            return false;
        }
        if (!typedKey)
            return false;
        const bool taken = owner->inputBeginEdit(false);
        if (!listData || taken)
            return taken;
    }
    if (!listData)
        return false;
    if (listData->freeText) {
        if (keyLength > 0 && !mods && static_cast<unsigned char>(keyText[0]) >= 0x20)
            return autoDropDown(false);
        return false;
    }
    if (keyCode == FL_Enter || keyCode == FL_KP_Enter) {
        // Enter finishes a restricted search only for an edit control.
        if (!restrictToList || !owner)
            return false;
        if (searchText.Length() != 0) {
            matchedIndex = listData->currentRow;
            showListText(false);
        }
        searchText.Clear();
        typedText.Clear();
        position(0);
        owner->inputKeyEnter();
        return true;
    }
    if (keyCode == FL_Escape) {
        if (!restrictToList)
            return false;
        matchedIndex = listData->currentRow;
        showListText(false);
        searchText.Clear();
        typedText.Clear();
        position(0);
        return true;
    }
    if (keyCode == FL_BackSpace) {
        if (Fl::event_state() & (FL_ALT | FL_SHIFT | FL_CTRL))
            return false;
        if (searchText.Length() == 0 && completionMode == 1) {
            if (isEditable())
                kf_delete_char_left();
            if (listMatchCallback)
                listMatchCallback(this, listMatchUserData);
            return true;
        }
        if (searchText.Length() == 0)
            searchText.Assign(text, std::min(cursorPos, markPos));
        int cut = searchText.Length();
        if (cut > 0)
            cut = int(fl_utf8back(searchText.c_str() + cut - 1, searchText.c_str(),
                                  searchText.c_str() + searchText.Length()) -
                      searchText.c_str());
        searchText.SetLength(cut);
        if (cut == 0) {
            typedText.Clear();
            searchText.Clear();
            if (keepTextOnSearchClear) {
                matchedIndex = listData->currentRow;
                showListText(true);
            } else {
                matchedIndex = -2;
                value("", 0);
                if (owner)
                    owner->inputKeyClear();
            }
            return true;
        }
        adt::LongString rowText;
        const int row = listData->indexOfTextStart(searchText, rowText, caseSensitiveSearch);
        if (row >= 0) {
            const adt::LongString typed = searchText;
            if (!completeOnBackspace && rowText.Length() != typed.Length()) {
                matchedIndex = -1;
                completedText.Clear();
                typedText = typed;
                searchText.Clear();
                value(typed.c_str(), typed.Length());
                position(textLength);
            } else {
                completeTo(row, rowText, typed, false);
                if (listMatchCallback)
                    listMatchCallback(this, listMatchUserData);
            }
            return true;
        }
        typedText.Clear();
        if (restrictToList) {
            matchedIndex = listData->currentRow;
            showListText(false);
            position(textLength);
        } else {
            matchedIndex = -1;
            const adt::LongString typed = searchText;
            searchText.Clear();
            value(typed.c_str(), typed.Length());
            position(textLength);
        }
        return true;
    }
    if (keyLength <= 0 || mods || static_cast<unsigned char>(keyText[0]) < 0x20)
        return false;
    const int selStart = std::min(cursorPos, markPos);
    if (maxChars > 0 && getPositionUtf8(text, selStart) >= maxChars)
        return true;
    if (searchText.Length() == 0)
        searchText.Assign(text, selStart);
    searchText.Add(keyText, keyLength);
    adt::LongString rowText;
    const int row = listData->indexOfTextStart(searchText, rowText, caseSensitiveSearch);
    if (row >= 0) {
        const adt::LongString typed = searchText;
        completeTo(row, rowText, typed, completionMode == 1);
        if (listMatchCallback)
            listMatchCallback(this, listMatchUserData);
        return true;
    }
    if (restrictToList) {
        matchedIndex = listData->currentRow;
        const adt::LongString kept = searchText;
        showListText(false);
        searchText = kept;
        redraw();
        return true;
    }
    matchedIndex = -1;
    typedText.Clear();
    adt::LongString shown = searchText;
    const int selEnd = std::max(cursorPos, markPos);
    shown.Add(text + selEnd, textLength - selEnd);
    const int cursorAt = searchText.Length();
    searchText.Clear();
    value(shown.c_str(), shown.Length());
    position(cursorAt);
    return true;
}

bool Input::handleKeyFormat()
{
    const int clearKey = Fl::event_key();
    const bool clearing = clearKey == FL_BackSpace || clearKey == FL_Delete;
    if (owner && ((owner->groupFlags & InputGroup::ReadOnly) || !(owner->groupFlags & InputGroup::MaskInput) ||
                  !isEditable())) {
        if (clearing)
            owner->inputClearParam(clearKey);
        return false;
    }
    if (!isEditable() || !format)
        return false;
    if (format->getDataType() == dm::INTERVAL) {
        // A separator typed into an interval becomes its one separator ':';
        // the typed character itself is taken, so that it is not doubled.
        const auto* interval = dynamic_cast<const core::IntervalFormat*>(format.get());
        int del = 0;
        if (interval && Fl::event_length() > 0 && interval->isIntervalValidChar(Fl::event_text()[0]) &&
            Fl::compose(del)) {
            Fl::compose_reset();
            replace(cursorPos, markPos, ":", 1);
            return true;
        }
        return false;
    }
    const adt::LongString maskText = currentMask();
    const char* mask = maskText.c_str();
    const int m = maskText.Length();
    if (m == 0)
        return false;
    const int key = Fl::event_key();
    const int mods = Fl::event_state() & (FL_META | FL_CTRL | FL_ALT);
    const bool shiftOrCtrl = Fl::event_state() & (FL_SHIFT | FL_CTRL);

    if (key == FL_BackSpace || key == FL_Delete) {
        // The correction collapses the selection; what was selected decides.
        const int a = std::min(cursorPos, markPos);
        const int b = std::max(cursorPos, markPos);
        correctValueByFormat();
        if (a < b && b - a >= textLength) {
            replace(0, textLength, nullptr, 0);
            position(a);
            if (owner)
                owner->inputKeyClear();
        } else if (a < b) {
            dropUndoRecord();
            put_in_buffer(textLength);
            for (int i = a; i < b && i < textLength && i < m; ++i)
                ownBuffer[i] = mask[i];
            minimal_update(a);
            set_changed();
            position(a);
        } else if (key == FL_BackSpace && cursorPos > 0) {
            dropUndoRecord();
            put_in_buffer(textLength);
            int i = std::min(cursorPos, textLength);
            while (i > 0) {
                --i;
                if (i < m)
                    ownBuffer[i] = mask[i];
                if (i < m && isMaskDigit(mask[i]))
                    break;
            }
            minimal_update(i);
            set_changed();
            position(i);
        } else if (key == FL_Delete && cursorPos < textLength) {
            if (cursorPos < m) {
                dropUndoRecord();
                put_in_buffer(textLength);
                ownBuffer[cursorPos] = mask[cursorPos];
                minimal_update(cursorPos);
                set_changed();
            }
        }
        notifyChanged();
        return true;
    }
    if ((key == FL_Insert || key == 'v' || key == 'x' || key == 'z') && mods && !shiftOrCtrl)
        return true;
    if (key == FL_Insert && !mods && !shiftOrCtrl)
        return true;

    int del = 0;
    if (!Fl::compose(del))
        return false;
    const char* s = Fl::event_text();
    if (Fl::event_length() < 1)
        return false;
    Fl::compose_reset();
    if (!isDigitByte(s[0]) || Fl::event_length() != 1)
        return true;
    correctValueByFormat();
    int i = std::min(cursorPos, markPos);
    if (i >= m)
        return true;
    dropUndoRecord();
    put_in_buffer(std::max(textLength, m));
    for (; i < m; ++i) {
        if (i >= textLength) {
            ownBuffer[i] = mask[i];
            textLength = i + 1;
            ownBuffer[textLength] = 0;
        }
        if (isMaskDigit(mask[i])) {
            ownBuffer[i] = s[0];
            ++i;
            break;
        }
        ownBuffer[i] = mask[i];
    }
    minimal_update(std::min(cursorPos, markPos));
    set_changed();
    if (i >= m)
        i = textLength;
    cursorPos = markPos = i;
    notifyChanged();
    return true;
}

bool Input::correctValueByFormat()
{
    if (!format)
        return false;
    if (owner && ((owner->groupFlags & InputGroup::ReadOnly) || !(owner->groupFlags & InputGroup::MaskInput)))
        return false;
    const adt::LongString maskText = currentMask();
    const char* mask = maskText.c_str();
    const int m = maskText.Length();
    if (m == 0)
        return false;
    const int a = std::min(std::min(cursorPos, markPos), m);
    const int b = std::max(std::min(std::max(cursorPos, markPos), m), a);
    // Each mask position takes one whole character of the value, so that a
    // letter of several bytes is replaced whole and never cut in two.
    std::string shaped;
    shaped.reserve(size_t(m));
    int j = 0;
    for (int i = 0; i < m; ++i) {
        const char c = mask[i];
        const bool present = j < textLength;
        const int length = present ? nextCharStart(j) - j : 0;
        const bool valueDigit = length == 1 && isDigitByte(text[j]);
        const bool maskDigit = isMaskDigit(c);
        const bool keep = !(i >= a && i < b) && present && length == 1 &&
                          (valueDigit ? maskDigit : (!maskDigit && text[j] == c));
        shaped += keep ? text[j] : c;
        j += length;
    }
    const bool longer = j < textLength;
    const bool changed = longer || textLength != m || memcmp(shaped.data(), text, size_t(m)) != 0;
    if (!changed)
        return false;
    dropUndoRecord();
    put_in_buffer(std::max(textLength, m));
    memcpy(ownBuffer, shaped.data(), size_t(m));
    textLength = m;
    ownBuffer[m] = 0;
    minimal_update(0);
    set_changed();
    cursorPos = markPos = a;
    if (longer)
        notifyChanged();
    return true;
}

bool Input::handleMouseWheel(bool down)
{
    if (!format || format->isReadonly() || format->getDataType() != dm::DATETIME)
        return false;
    const core::FormatID id = format->getID();
    if (id != 403 && id != 404 && id != 405 && id != 407)
        return false;
    adt::DateTime current = adt::CurrentDateTime();
    try {
        dm::DefaultValue parsed;
        format->fromString(adt::LongString(text, textLength), parsed);
        // An empty or incomplete text steps from now.
        if (parsed.kind == dm::DefaultValue::DateTime)
            current = parsed.number;
    } catch (const adt::Exception&) {
    }
    const adt::DateTime next = down ? format->doDownClick(current, cursorPos) : format->doUpClick(current, cursorPos);
    const adt::LongString shown = format->toString(double(next));
    const int keep = cursorPos;
    value(shown.c_str(), shown.Length(), false);
    position(keep);
    return true;
}

// --- Clipboard.

bool Input::canCopyText()
{
    return cursorPos != markPos;
}

adt::LongString Input::copyingText()
{
    if (cursorPos == markPos || inputKind() == Secret)
        return adt::LongString();
    const int b = std::min(cursorPos, markPos);
    return adt::LongString(text + b, std::max(cursorPos, markPos) - b);
}

int Input::copyAllFormats()
{
    const adt::LongString s = copyingText();
    return copyClipboardData(s.c_str(), s.Length());
}

int Input::copyClipboardData(const char* data, int len)
{
    return Fl_Input_Clipboard::copy(data, len);
}

int Input::copy(int clipboard)
{
    return Fl_Input_Clipboard::copySelection(textView(), cursorPos, markPos, inputKind() == Secret, clipboard != 0);
}

int Input::copy_cuts()
{
    return Fl_Input_Clipboard::copyCuts(record, inputKind() == Secret);
}

void Input::beginPasteText(bool keep)
{
    if (Fl_Input_Clipboard::beginPaste(keep))
        pasteStep();
}

void Input::pasteStep()
{
    adt::MemoryBuffer data;
    const int answer = Fl_Input_Clipboard::loadText(data);
    if (answer == 2) {
        Fl::add_timeout(0, beginPasteTextTimeout, this);
        return;
    }
    if (answer == 0 || data.Size() == 0)
        return;
    pasteText(reinterpret_cast<const char*>(data.Data()), data.Size());
    autoDropDown(true);
}

void Input::beginPasteTextTimeout(void* field)
{
    if (field)
        static_cast<Input*>(field)->pasteStep();
}

int Input::pasteText(const char* data, size_t len)
{
    Fl_Input_Clipboard::Rules rules;
    rules.multiline = isMultiline();
    if (inputKind() == Integer)
        rules.number = Fl_Input_Clipboard::Rules::Integer;
    else if (inputKind() == Float)
        rules.number = Fl_Input_Clipboard::Rules::Float;
    rules.decimalComma = true;
    std::string kept;
    bool whole = false;
    if (!Fl_Input_Clipboard::filterPaste(data, len, rules, kept, whole))
        return 1;
    if (whole)
        return replace(0, textLength, kept.data(), int(kept.size()));
    return replace(cursorPos, markPos, kept.data(), int(kept.size()));
}

void Input::getPasteInputRect(int& px, int& py, int& pw, int& lineHeightOut, int& caretX, int& caretY)
{
    px = x();
    py = y();
    pw = w();
    lineHeightOut = lineHeight() + 4;
    char buf[Fl_Input_Text::BUFFER_SIZE];
    const char* p = text + line_start(cursorPos);
    expand(p, buf);
    caretX = int(expandpos(p, text + cursorPos, buf, nullptr)) - scrollX;
    caretY = 0;
}

// --- Pick list host.

void Input::inplaceListHostAttachInputCallback(Fl_Callback* cb, void* data)
{
    if (!listHostAttached) {
        savedCallback = callback();
        savedUserData = user_data();
        listHostAttached = true;
    }
    callback(cb, data);
}

void Input::inplaceListHostDetachInputCallback()
{
    if (!listHostAttached)
        return;
    callback(savedCallback, savedUserData);
    savedCallback = nullptr;
    savedUserData = nullptr;
    listHostAttached = false;
}

void Input::inplaceListHostGetValue(adt::LongString& v)
{
    v.Assign(text, textLength);
}

int Input::inplaceListHostHandle(int event)
{
    return handle(event);
}

} // namespace gui
