#include "thinclient/gui/fltk/FL/Fl_Input.H"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_input_drag.h"
#include "thinclient/gui/fltk/fl_input_keys.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/fltk/input_services.h"

namespace {

// The drag state of the toolkit's inputs.
Fl_Input_Drag_State dragState;

bool isSet(Fl_Color c) { return c != theme::colorNotSet; }

bool isUnframed(Fl_Boxtype b) { return b == 0 || b == 1 || b == 6 || b == 7 || b == 64 || b == 65; }

} // namespace

Fl_Input::Fl_Input(int x, int y, int w, int h, const char* label)
    : Fl_Input_(x, y, w, h, label),
      editColor(theme::editColor),
      edgeColor(theme::editEdgeColor),
      hoverEdgeColor(theme::editHoverEdgeColor),
      focusEdgeColor(theme::editFocusEdgeColor),
      disabledColor(theme::colorNotSet),
      readOnlyColor(theme::colorNotSet)
{
}

void Fl_Input::reset_event_state() { dragState = Fl_Input_Drag_State(); }

bool Fl_Input::textRect(int& X, int& Y, int& W, int& H) const
{
    X = x() + marginLeft();
    Y = y() + marginTop();
    W = w() - marginLeft() - marginRight();
    H = h() - marginTop() - marginBottom();
    return true;
}

bool Fl_Input::isHover() { return hover; }

bool Fl_Input::useVirtualKeyboard() { return gui::use_virtual_keyboard() && !readonly(); }

void Fl_Input::doPopup(int, int) {}

bool Fl_Input::canCopyText() { return mark_ != position_; }

adt::LongString Fl_Input::copyingText()
{
    if (mark_ == position_ || input_type() == FL_SECRET_INPUT)
        return adt::LongString();
    const int b = std::min(position_, mark_);
    return adt::LongString(value_ + b, std::max(position_, mark_) - b);
}

int Fl_Input::copyAllFormats() { return copy(1); }

void Fl_Input::showVirtualKeyboard()
{
    if (useVirtualKeyboard())
        gui::virtual_keyboard_form(this, Fl::e_x - 20, Fl::e_y + 10);
}

// --- Drawing.

void Fl_Input::draw()
{
    if (input_type() == FL_HIDDEN_INPUT)
        return;
    Fl_Boxtype b = box();
    const bool framed = !isUnframed(b);
    if (framed && type() != FL_NORMAL_OUTPUT)
        b = isHover() ? FL_VURO_HOVER_BORDER_BOX : FL_VURO_BORDER_BOX;
    if (damage() & FL_DAMAGE_ALL) {
        const bool active = active_r() != 0;
        if (isSet(disabledColor) && !active) {
            draw_box(b, disabledColor, true);
        } else if (isSet(readOnlyColor) && readonly() && active) {
            draw_box(b, readOnlyColor, true);
        } else {
            const Fl_Color edge = hover ? hoverEdgeColor : edgeColor;
            if (!isSet(edge) || b < 2) {
                draw_box(b, color());
            } else {
                fl_color(active ? edge : fl_inactive(edge));
                fl_rect(x(), y(), w(), h());
                fl_color(active ? color() : fl_inactive(color()));
                fl_rectf(x() + 1, y() + 1, w() - 2, h() - 2);
            }
        }
    }
    int X, Y, W, H;
    textRect(X, Y, W, H);
    drawtext(X, Y, W, H);
    if (framed && (Fl::focus() == this || isPopup()))
        draw_focus_ex(b, x(), y(), w(), h());
}

void Fl_Input::draw_focus_ex(Fl_Boxtype, int X, int Y, int W, int H) const
{
    if (!Fl::option(Fl::OPTION_VISIBLE_FOCUS) || !Fl::scheme() || strcmp(Fl::scheme(), "vuro_theme") != 0)
        return;
    Fl_Color c = hover && isSet(hoverEdgeColor) ? hoverEdgeColor : focusEdgeColor;
    if (!isSet(c))
        c = fl_color_average(FL_SELECTION_COLOR, FL_BLACK, 0.8f);
    fl_color(c);
    fl_rect(X, Y, W, H);
}

// --- Key operations.

Fl_Input_Keys<Fl_Input> Fl_Input::keys() { return Fl_Input_Keys<Fl_Input>(*this, !readonly(), input_type() == FL_MULTILINE_INPUT); }

int Fl_Input::moveResult() const { return Fl_Input_Keys<Fl_Input>::moveResult(); }

int Fl_Input::shift_position(int p) { return position(p, Fl::event_state(FL_SHIFT) ? mark_ : p); }

int Fl_Input::shift_up_down_position(int p) { return up_down_position(p, Fl::event_state(FL_SHIFT)); }

int Fl_Input::kf_move_char_left()
{
    int i = position_ - 1;
    if (position_ >= 2 && value_[position_ - 1] == '\n' && value_[position_ - 2] == '\r')
        i = position_ - 2;
    const int moved = shift_position(i);
    return Fl::option(Fl::OPTION_ARROW_FOCUS) ? moved : 1;
}

int Fl_Input::kf_move_char_right()
{
    const int limit = int(strnlen(value_, size_t(size_)));
    int i = position_ + 1;
    if (position_ + 1 < limit && value_[position_] == '\r' && value_[position_ + 1] == '\n')
        i = position_ + 2;
    const int moved = shift_position(i);
    return Fl::option(Fl::OPTION_ARROW_FOCUS) ? moved : 1;
}

int Fl_Input::kf_move_sol() { return shift_position(line_start(position_)) + moveResult(); }

int Fl_Input::kf_move_eol() { return shift_position(line_end(position_, true)) + moveResult(); }

int Fl_Input::kf_move_up_and_sol() { return shift_position(keys().upAndStartOfLine()) + moveResult(); }

int Fl_Input::kf_move_down_and_eol()
{
    int i = line_end(position_, true);
    if (i == position_ && i < size_)
        i = line_end(i + (value_[i] == '\r' && i + 1 < size_ && value_[i + 1] == '\n' ? 2 : 1), true);
    return shift_position(i) + moveResult();
}

int Fl_Input::kf_lines_up(int n) { return keys().linesUp(n); }

int Fl_Input::kf_lines_down(int n) { return keys().linesDown(n); }

int Fl_Input::kf_page_up() { return kf_lines_up(linesPerPage()); }

int Fl_Input::kf_page_down() { return kf_lines_down(linesPerPage()); }

int Fl_Input::kf_insert_toggle() { return 1; }

int Fl_Input::kf_move_word_left() { return keys().moveTo(word_start(position_)); }

int Fl_Input::kf_move_word_right() { return keys().moveTo(word_end(position_)); }

int Fl_Input::kf_top() { return keys().moveTo(0); }

int Fl_Input::kf_bottom() { return keys().moveTo(size_); }

int Fl_Input::kf_select_all() { return keys().selectAll(); }

int Fl_Input::kf_delete_char_right() { return keys().deleteSelectionOr(nextCharStart(position_)); }

int Fl_Input::kf_delete_char_left() { return keys().deleteSelectionOr(previousCharStart(position_)); }

int Fl_Input::kf_delete_word_right() { return keys().deleteSelectionOr(word_end(position_)); }

int Fl_Input::kf_delete_word_left() { return keys().deleteSelectionOr(word_start(position_)); }

int Fl_Input::kf_delete_sol() { return keys().deleteSelectionOr(line_start(position_)); }

int Fl_Input::kf_delete_eol() { return keys().deleteSelectionOr(line_end(position_)); }

int Fl_Input::kf_clear_eol()
{
    if (readonly())
        return 1;
    if (position_ >= size_)
        return 0;
    int e = line_end(position_);
    if (e == position_)
        e = position_ + 1;
    cut(position_, e);
    copy_cuts();
    return 1;
}

int Fl_Input::kf_undo() { return keys().undo(); }

int Fl_Input::kf_redo() { return kf_undo(); }

int Fl_Input::kf_copy() { return copy(1); }

int Fl_Input::kf_paste()
{
    if (readonly())
        return 1;
    if (core::globalClipboard.hasText())
        handle(FL_PASTE);
    return 1;
}

int Fl_Input::kf_copy_cut()
{
    if (readonly())
        return 1;
    copy(1);
    return cut(position_, mark_);
}

// --- Keys.

int Fl_Input::handle_key()
{
    int del = 0;
    if (Fl::compose(del)) {
        const int kind = input_type();
        if (kind != FL_INT_INPUT && kind != FL_FLOAT_INPUT) {
            if (readonly())
                return 1;
            if (del)
                replace(position_ - del, position_, Fl::event_text(), Fl::event_length());
            else
                replace(position_, mark_, Fl::event_text(), Fl::event_length());
            return 1;
        }
        Fl::compose_reset();
        const char c = Fl::event_text()[0];
        const int ip = std::min(position_, mark_);
        const unsigned char u = static_cast<unsigned char>(c);
        const bool hex = size_ >= 2 && value_[0] == '0' && (value_[1] == 'x' || value_[1] == 'X');
        const bool accepted = ((c == '+' || c == '-') && ip == 0) || (u < 0x80 && isdigit(u)) ||
                              ((c == 'x' || c == 'X') && ip == 1 && size_ >= 1 && value_[0] == '0') ||
                              (ip >= 2 && hex && u < 0x80 && isxdigit(u)) ||
                              (kind == FL_FLOAT_INPUT && c && strchr(".eE+-", c));
        if (accepted && !readonly())
            replace(position_, mark_, &c, 1);
        return 1;
    }
    // Tab passes, so that focus navigation can take it; so does any other
    // key the table does not hold.
    const int used = keys().dispatch();
    return used < 0 ? 0 : used;
}

// --- Events.

int Fl_Input::handle(int event)
{
    int X, Y, W, H;
    textRect(X, Y, W, H);
    Fl_Input_Drag<Fl_Input> drag(*this, dragState);
    switch (event) {
    case FL_PUSH:
        gui::waitDoubleClick();
        if (Fl::option(Fl::OPTION_DND_TEXT)) {
            const int oldPosition = position_;
            const int oldMark = mark_;
            scrollSuspended = true;
            handle_mouse(X, Y, W, H, 0);
            dragState.newpos = position_;
            position(oldPosition, oldMark);
            scrollSuspended = false;
            if (drag.pressInSelection(input_type() == FL_SECRET_INPUT))
                return 1;
        }
        if (Fl::focus() != this) {
            Fl::focus(this);
            handle(FL_FOCUS);
        }
        break;
    case FL_RELEASE:
        if (Fl::event_button() == 2) {
            Fl::event_is_click(0);
            return 1;
        }
        if (!Fl::event_is_click()) {
            copy(0);
        } else if (dragState.drag_start >= 0) {
            if (!(Fl::event_state() & FL_BUTTON3)) {
                position(dragState.drag_start, dragState.drag_start);
                dragState.drag_start = -1;
            } else if (Fl::event_clicks()) {
                copy(0);
            } else {
                doPopup(Fl::e_x, Fl::e_y);
            }
        } else if (Fl::event_clicks()) {
            copy(0);
        } else if (Fl::event_state() & FL_BUTTON3) {
            doPopup(Fl::e_x, Fl::e_y);
        }
        if (useVirtualKeyboard())
            gui::virtual_keyboard_form(this, Fl::e_x - 20, Fl::e_y + 10);
        return 1;
    case FL_ENTER:
    case FL_MOVE:
        hover = active_r() != 0;
        break;
    case FL_LEAVE:
        hover = false;
        break;
    case FL_DRAG:
        if (drag.drag(true) > 0)
            return 1;
        break;
    case FL_FOCUS:
        drag.focusByKey();
        break;
    case FL_KEYBOARD:
        if (drag.tabCollapsesSelection(input_type() == FL_MULTILINE_INPUT, tab_nav() != 0))
            return 1;
        drag.hidePointer();
        return handle_key();
    case FL_DND_ENTER:
        drag.dndEnter(dragState.dndSource != this);
        [[fallthrough]];
    case FL_DND_DRAG:
        handle_mouse(X, Y, W, H, 0);
        return 1;
    case FL_DND_LEAVE:
        return drag.dndLeave(dragState.dndSource);
    case FL_DND_RELEASE:
        // A read-only input keeps its text whatever was dragged out of it.
        return drag.dndRelease(!readonly(), false);
    default:
        break;
    }
    return handletext(event, X, Y, W, H);
}
