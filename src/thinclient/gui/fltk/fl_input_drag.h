// The pointer and drag-and-drop handling both kinds of text input share (the
// toolkit's Fl_Input and the program's gui::Input), written once over the
// input's own operations: a press inside the selection that may start a
// text drag, the start of the drag, the focus arriving by a key, the Tab
// that collapses a whole selection, and the drop target's events. Included
// only by the two inputs' sources; each input befriends it, keeps its own
// drag state (one per kind of input) and passes in where its rules differ.
#pragma once

#include <algorithm>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"

// The drag state of one kind of input: the offset pressed inside the
// selection (or -1) and the offset the press test found; the input a text
// drag started from; what a drop target saved of the focus, cursor and mark
// on entering.
struct Fl_Input_Drag_State {
    int drag_start = -1;
    int newpos = 0;
    Fl_Widget* dndSource = nullptr;
    Fl_Widget* dnd_save_focus = nullptr;
    int dnd_save_position = 0;
    int dnd_save_mark = 0;
    bool watched = false;

    // Both widget pointers become null when their widget is deleted.
    void watch()
    {
        if (watched)
            return;
        Fl::watch_widget_pointer(dndSource);
        Fl::watch_widget_pointer(dnd_save_focus);
        watched = true;
    }
};

template <class Input>
class Fl_Input_Drag {
public:
    Fl_Input_Drag(Input& input, Fl_Input_Drag_State& state) : in_(input), s_(state) {}

    // After the press test put the offset under the pointer in `newpos`: a
    // press inside the selection of the focused input, without Shift and in
    // a text that is not secret, may start a drag and is taken.
    bool pressInSelection(bool secret)
    {
        const int lo = std::min(in_.position(), in_.mark());
        const int hi = std::max(in_.position(), in_.mark());
        if (Fl::focus() == &in_ && !Fl::event_state(FL_SHIFT) && !secret && s_.newpos >= lo && s_.newpos < hi) {
            s_.drag_start = s_.newpos;
            return true;
        }
        s_.drag_start = -1;
        return false;
    }

    // A drag after a press inside the selection: 1 when it is one (still a
    // click, or the start of a text drag), -1 when the text part is to
    // extend the selection.
    int drag(bool copySelection)
    {
        if (!Fl::option(Fl::OPTION_DND_TEXT) || s_.drag_start < 0)
            return -1;
        if (Fl::event_is_click())
            return 1;
        s_.watch();
        s_.dndSource = &in_;
        s_.dnd_save_position = in_.position();
        s_.dnd_save_mark = in_.mark();
        if (copySelection)
            in_.copy(0);
        Fl::dnd();
        return 1;
    }

    // The focus arrived by this key.
    void focusByKey()
    {
        switch (Fl::event_key()) {
        case FL_Right:
            in_.position(0);
            break;
        case FL_Left:
            in_.position(in_.size());
            break;
        case FL_Down:
            in_.up_down_position(0);
            break;
        case FL_Up:
            in_.up_down_position(in_.line_start(in_.size()));
            break;
        case FL_Tab:
            in_.position(in_.size(), 0);
            break;
        default:
            in_.position(in_.position(), in_.mark());
            break;
        }
    }

    // Tab without Shift in a multi-line input that takes tabs, with the
    // whole text selected (either way): the selection collapses to the end.
    bool tabCollapsesSelection(bool multiline, bool tabNavigation)
    {
        if (Fl::event_key() != FL_Tab || Fl::event_state(FL_SHIFT) || !multiline || tabNavigation || !in_.size() ||
            std::min(in_.position(), in_.mark()) != 0 || std::max(in_.position(), in_.mark()) != in_.size())
            return false;
        in_.position(in_.size());
        return true;
    }

    // Typing hides the mouse pointer until it moves.
    void hidePointer()
    {
        if (in_.active_r() && in_.window() && Fl::belowmouse() == &in_)
            in_.window()->cursor(FL_CURSOR_NONE);
    }

    // A drag enters: the input takes the focus, saving the focus widget,
    // cursor and mark, when `take`.
    void dndEnter(bool take)
    {
        Fl::belowmouse(&in_);
        if (!take)
            return;
        s_.watch();
        s_.dnd_save_focus = Fl::focus();
        s_.dnd_save_position = in_.position();
        s_.dnd_save_mark = in_.mark();
        Fl::focus(&in_);
        in_.handle(FL_FOCUS);
    }

    // A drag leaves: cursor, mark and focus go back; `forget` is cleared.
    int dndLeave(Fl_Widget*& forget)
    {
        in_.position(s_.dnd_save_position, s_.dnd_save_mark);
        if (s_.dnd_save_focus && s_.dnd_save_focus != &in_) {
            Fl::focus(s_.dnd_save_focus);
            in_.handle(FL_UNFOCUS);
        }
        if (Fl_Window* first = Fl::first_window())
            first->cursor(FL_CURSOR_MOVE);
        forget = nullptr;
        return 1;
    }

    // A drop: on the input the drag came from, the dragged range is deleted
    // (when `editable`) and the cursor stays at the same text; another
    // source loses its focus. The saved focus is forgotten too when
    // `forgetSavedFocus`.
    int dndRelease(bool editable, bool forgetSavedFocus)
    {
        if (s_.dndSource == &in_) {
            if (editable) {
                const int b = std::min(s_.dnd_save_position, s_.dnd_save_mark);
                const int e = std::max(s_.dnd_save_position, s_.dnd_save_mark);
                int keep = in_.position();
                if (keep >= e)
                    keep -= e - b;
                else if (keep > b)
                    keep = b;
                in_.cut(b, e);
                in_.position(keep);
            }
        } else if (s_.dndSource) {
            s_.dndSource->handle(FL_UNFOCUS);
        }
        s_.dndSource = nullptr;
        if (forgetSavedFocus)
            s_.dnd_save_focus = nullptr;
        in_.take_focus();
        return 1;
    }

private:
    Input& in_;
    Fl_Input_Drag_State& s_;
};
