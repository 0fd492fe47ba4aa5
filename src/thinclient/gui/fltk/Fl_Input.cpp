#include "thinclient/gui/fltk/FL/Fl_Input.H"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/fltk/input_services.h"

namespace {

// The offset pressed inside the selection, or -1, and the offset the press
// test found.
int drag_start = -1;
int newpos = 0;
// The input a text drag started from, and what a drop target saved of the
// focus, cursor and mark on entering.
Fl_Widget* dndSource = nullptr;
Fl_Widget* dnd_save_focus = nullptr;
int dnd_save_position = 0;
int dnd_save_mark = 0;
bool dndWatched = false;

// Both widget pointers become null when their widget is deleted.
void watchDndPointers()
{
    if (dndWatched)
        return;
    Fl::watch_widget_pointer(dndSource);
    Fl::watch_widget_pointer(dnd_save_focus);
    dndWatched = true;
}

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

void Fl_Input::reset_event_state()
{
    drag_start = -1;
    newpos = 0;
    dndSource = nullptr;
    dnd_save_focus = nullptr;
    dnd_save_position = dnd_save_mark = 0;
    dndWatched = false;
}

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

int Fl_Input::moveResult() const { return Fl::option(Fl::OPTION_ARROW_FOCUS) ? 0 : 1; }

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

int Fl_Input::kf_move_up_and_sol()
{
    int i = line_start(position_);
    if (i == position_ && i > 0)
        i = line_start(i - 1);
    return shift_position(i) + moveResult();
}

int Fl_Input::kf_move_down_and_eol()
{
    int i = line_end(position_, true);
    if (i == position_ && i < size_)
        i = line_end(i + (value_[i] == '\r' && i + 1 < size_ && value_[i + 1] == '\n' ? 2 : 1), true);
    return shift_position(i) + moveResult();
}

int Fl_Input::kf_lines_up(int n)
{
    int i = line_start(position_);
    if (i == 0)
        return moveResult();
    while (n-- > 0 && i > 0)
        i = line_start(i - 1);
    shift_up_down_position(i);
    return 1;
}

int Fl_Input::kf_lines_down(int n)
{
    int i = line_end(position_);
    if (i >= size_)
        return moveResult();
    while (n-- > 0) {
        i = line_end(i);
        if (i >= size_)
            break;
        ++i;
    }
    shift_up_down_position(line_start(i));
    return 1;
}

int Fl_Input::kf_page_up() { return kf_lines_up(linesPerPage()); }

int Fl_Input::kf_page_down() { return kf_lines_down(linesPerPage()); }

int Fl_Input::kf_insert_toggle() { return 1; }

int Fl_Input::kf_move_word_left()
{
    shift_position(word_start(position_));
    return 1;
}

int Fl_Input::kf_move_word_right()
{
    shift_position(word_end(position_));
    return 1;
}

int Fl_Input::kf_top()
{
    shift_position(0);
    return 1;
}

int Fl_Input::kf_bottom()
{
    shift_position(size_);
    return 1;
}

int Fl_Input::kf_select_all()
{
    position(0, size_);
    return 1;
}

int Fl_Input::deleteSelectionOr(int other)
{
    if (readonly())
        return 1;
    if (position_ != mark_)
        cut(position_, mark_);
    else
        cut(position_, other);
    return 1;
}

int Fl_Input::kf_delete_char_right() { return deleteSelectionOr(nextCharStart(position_)); }

int Fl_Input::kf_delete_char_left() { return deleteSelectionOr(previousCharStart(position_)); }

int Fl_Input::kf_delete_word_right() { return deleteSelectionOr(word_end(position_)); }

int Fl_Input::kf_delete_word_left() { return deleteSelectionOr(word_start(position_)); }

int Fl_Input::kf_delete_sol() { return deleteSelectionOr(line_start(position_)); }

int Fl_Input::kf_delete_eol() { return deleteSelectionOr(line_end(position_)); }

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

int Fl_Input::kf_undo()
{
    if (readonly())
        return 1;
    return undo();
}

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

    const int mods = Fl::event_state() & (FL_META | FL_CTRL | FL_ALT);
    const bool shift = Fl::event_state(FL_SHIFT) != 0;
    const bool plain = mods == 0;
    const bool ctrl = mods == FL_CTRL;
    switch (Fl::event_key()) {
    case FL_Left:
        return plain || mods == FL_META ? kf_move_char_left() : ctrl ? kf_move_word_left() : 0;
    case FL_Right:
        return plain || mods == FL_META ? kf_move_char_right() : ctrl ? kf_move_word_right() : 0;
    case FL_Up:
        return plain ? kf_lines_up(1) : ctrl ? kf_move_up_and_sol() : 0;
    case FL_Down:
        return plain ? kf_lines_down(1) : ctrl ? kf_move_down_and_eol() : 0;
    case FL_Page_Up:
        return plain || ctrl || mods == FL_ALT ? kf_page_up() : 0;
    case FL_Page_Down:
        return plain || ctrl || mods == FL_ALT ? kf_page_down() : 0;
    case FL_Home:
        return plain ? kf_move_sol() : ctrl ? kf_top() : 0;
    case FL_End:
        return plain ? kf_move_eol() : ctrl ? kf_bottom() : 0;
    case FL_Insert:
        if (plain)
            return shift ? kf_paste() : kf_insert_toggle();
        return ctrl ? kf_copy() : 0;
    case FL_Delete:
        if (plain) {
            if (shift && position_ != mark_) {
                if (readonly())
                    return 1;
                kf_copy_cut();
                return 1;
            }
            return kf_delete_char_right();
        }
        return ctrl ? kf_delete_word_right() : 0;
    case FL_BackSpace:
        return plain ? kf_delete_char_left() : ctrl ? kf_delete_word_left() : 0;
    case FL_Enter:
    case FL_KP_Enter:
        if (when() & FL_WHEN_ENTER_KEY) {
            position(size_, 0);
            maybe_do_callback();
            return 1;
        }
        if (input_type() == FL_MULTILINE_INPUT && !readonly())
            return replace(position_, mark_, "\n", 1);
        return 0;
    case FL_Tab:
        return 0;
    case 'a':
        return ctrl ? kf_select_all() : 0;
    case 'c':
        return ctrl ? kf_copy() : 0;
    case 'v':
        return ctrl ? kf_paste() : 0;
    case 'x':
        return ctrl ? kf_copy_cut() : 0;
    case 'z':
        return ctrl ? kf_undo() : 0;
    default:
        return 0;
    }
}

// --- Events.

int Fl_Input::handle(int event)
{
    int X, Y, W, H;
    textRect(X, Y, W, H);
    switch (event) {
    case FL_PUSH:
        gui::waitDoubleClick();
        if (Fl::option(Fl::OPTION_DND_TEXT)) {
            const int oldPosition = position_;
            const int oldMark = mark_;
            scrollSuspended = true;
            handle_mouse(X, Y, W, H, 0);
            newpos = position_;
            position(oldPosition, oldMark);
            scrollSuspended = false;
            if (Fl::focus() == this && !Fl::event_state(FL_SHIFT) && input_type() != FL_SECRET_INPUT &&
                newpos >= std::min(position_, mark_) && newpos < std::max(position_, mark_)) {
                drag_start = newpos;
                return 1;
            }
            drag_start = -1;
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
        } else if (drag_start >= 0) {
            if (!(Fl::event_state() & FL_BUTTON3)) {
                position(drag_start, drag_start);
                drag_start = -1;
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
        if (Fl::option(Fl::OPTION_DND_TEXT) && drag_start >= 0) {
            if (Fl::event_is_click())
                return 1;
            watchDndPointers();
            dndSource = this;
            dnd_save_position = position_;
            dnd_save_mark = mark_;
            copy(0);
            Fl::dnd();
            return 1;
        }
        break;
    case FL_FOCUS:
        switch (Fl::event_key()) {
        case FL_Right:
            position(0);
            break;
        case FL_Left:
            position(size_);
            break;
        case FL_Down:
            up_down_position(0);
            break;
        case FL_Up:
            up_down_position(line_start(size_));
            break;
        case FL_Tab:
            position(size_, 0);
            break;
        default:
            position(position_, mark_);
            break;
        }
        break;
    case FL_KEYBOARD:
        if (Fl::event_key() == FL_Tab && !Fl::event_state(FL_SHIFT) && input_type() == FL_MULTILINE_INPUT &&
            !tab_nav() && size_ && std::min(position_, mark_) == 0 && std::max(position_, mark_) == size_) {
            position(size_);
            return 1;
        }
        // Typing hides the mouse pointer until it moves.
        if (active_r() && window() && Fl::belowmouse() == this)
            window()->cursor(FL_CURSOR_NONE);
        return handle_key();
    case FL_DND_ENTER:
        Fl::belowmouse(this);
        if (dndSource != this) {
            watchDndPointers();
            dnd_save_focus = Fl::focus();
            dnd_save_position = position_;
            dnd_save_mark = mark_;
            Fl::focus(this);
            handle(FL_FOCUS);
        }
        [[fallthrough]];
    case FL_DND_DRAG:
        handle_mouse(X, Y, W, H, 0);
        return 1;
    case FL_DND_LEAVE:
        position(dnd_save_position, dnd_save_mark);
        if (dnd_save_focus && dnd_save_focus != this) {
            Fl::focus(dnd_save_focus);
            handle(FL_UNFOCUS);
        }
        if (Fl_Window* first = Fl::first_window())
            first->cursor(FL_CURSOR_MOVE);
        dndSource = nullptr;
        return 1;
    case FL_DND_RELEASE:
        if (dndSource == this) {
            // A read-only input keeps its text whatever was dragged out of it.
            if (!readonly()) {
                const int b = std::min(dnd_save_position, dnd_save_mark);
                const int e = std::max(dnd_save_position, dnd_save_mark);
                int keep = position_;
                if (keep >= e)
                    keep -= e - b;
                else if (keep > b)
                    keep = b;
                cut(b, e);
                position(keep);
            }
        } else if (dndSource) {
            dndSource->handle(FL_UNFOCUS);
        }
        dndSource = nullptr;
        take_focus();
        return 1;
    default:
        break;
    }
    return handletext(event, X, Y, W, H);
}
