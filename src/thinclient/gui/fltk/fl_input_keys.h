// The key operations and the key table both kinds of text input share (the
// toolkit's Fl_Input and the program's gui::Input), written once over the
// input's own operations. Included only by the two inputs' sources; each
// input befriends it and keeps its own form of the keys whose rules differ
// (character and line-end moves, clearing to the line end, cut, paste, Tab,
// and what a key that is not in the table does).
#pragma once

#include "thinclient/gui/fltk/FL/Fl.H"

template <class Input>
class Fl_Input_Keys {
public:
    // `editable`: the input may change its text by keys.
    Fl_Input_Keys(Input& input, bool editable, bool multiline)
        : in_(input), editable_(editable), multiline_(multiline)
    {
    }

    // The result of a move that did not move: 0 lets the arrow-focus
    // navigation take the key.
    static int moveResult() { return Fl::option(Fl::OPTION_ARROW_FOCUS) ? 0 : 1; }

    int linesUp(int n)
    {
        int i = in_.line_start(in_.position());
        if (i == 0)
            return moveResult();
        while (n-- > 0 && i > 0)
            i = in_.line_start(i - 1);
        in_.shift_up_down_position(i);
        return 1;
    }

    int linesDown(int n)
    {
        int i = in_.line_end(in_.position());
        if (i >= in_.size())
            return moveResult();
        while (n-- > 0) {
            i = in_.line_end(i);
            if (i >= in_.size())
                break;
            ++i;
        }
        in_.shift_up_down_position(in_.line_start(i));
        return 1;
    }

    // The start of the line, or of the previous one when already there.
    int upAndStartOfLine() const
    {
        int i = in_.line_start(in_.position());
        if (i == in_.position() && i > 0)
            i = in_.line_start(i - 1);
        return i;
    }

    // Shift keeps the mark; the key is used.
    int moveTo(int i)
    {
        in_.shift_position(i);
        return 1;
    }

    int selectAll()
    {
        in_.position(0, in_.size());
        return 1;
    }

    // The selection, or the range from the cursor to `other`, deleted.
    int deleteSelectionOr(int other)
    {
        if (!editable_)
            return 1;
        if (in_.position() != in_.mark())
            in_.cut(in_.position(), in_.mark());
        else
            in_.cut(in_.position(), other);
        return 1;
    }

    int undo() { return editable_ ? in_.undo() : 1; }

    // The key table without composed text; -1 for a key the input handles
    // itself (Tab, and anything not in the table).
    int dispatch()
    {
        const int mods = Fl::event_state() & (FL_META | FL_CTRL | FL_ALT);
        const bool shift = Fl::event_state(FL_SHIFT) != 0;
        const bool plain = mods == 0;
        const bool ctrl = mods == FL_CTRL;
        switch (Fl::event_key()) {
        case FL_Left:
            return plain || mods == FL_META ? in_.kf_move_char_left() : ctrl ? in_.kf_move_word_left() : 0;
        case FL_Right:
            return plain || mods == FL_META ? in_.kf_move_char_right() : ctrl ? in_.kf_move_word_right() : 0;
        case FL_Up:
            return plain ? in_.kf_lines_up(1) : ctrl ? in_.kf_move_up_and_sol() : 0;
        case FL_Down:
            return plain ? in_.kf_lines_down(1) : ctrl ? in_.kf_move_down_and_eol() : 0;
        case FL_Page_Up:
            return plain || ctrl || mods == FL_ALT ? in_.kf_page_up() : 0;
        case FL_Page_Down:
            return plain || ctrl || mods == FL_ALT ? in_.kf_page_down() : 0;
        case FL_Home:
            return plain ? in_.kf_move_sol() : ctrl ? in_.kf_top() : 0;
        case FL_End:
            return plain ? in_.kf_move_eol() : ctrl ? in_.kf_bottom() : 0;
        case FL_Insert:
            if (plain)
                return shift ? in_.kf_paste() : in_.kf_insert_toggle();
            return ctrl ? in_.kf_copy() : 0;
        case FL_Delete:
            if (plain) {
                if (shift && in_.position() != in_.mark()) {
                    in_.kf_copy_cut();
                    return 1;
                }
                return in_.kf_delete_char_right();
            }
            return ctrl ? in_.kf_delete_word_right() : 0;
        case FL_BackSpace:
            return plain ? in_.kf_delete_char_left() : ctrl ? in_.kf_delete_word_left() : 0;
        case FL_Enter:
        case FL_KP_Enter:
            if (in_.when() & FL_WHEN_ENTER_KEY) {
                in_.position(in_.size(), 0);
                in_.maybe_do_callback();
                return 1;
            }
            if (multiline_ && editable_)
                return in_.replace(in_.position(), in_.mark(), "\n", 1);
            return 0;
        case 'a':
            return ctrl ? in_.kf_select_all() : 0;
        case 'c':
            return ctrl ? in_.kf_copy() : 0;
        case 'v':
            return ctrl ? in_.kf_paste() : 0;
        case 'x':
            return ctrl ? in_.kf_copy_cut() : 0;
        case 'z':
            return ctrl ? in_.kf_undo() : 0;
        default:
            return -1;
        }
    }

private:
    Input& in_;
    bool editable_;
    bool multiline_;
};
