// The concrete text input: the edit look of the own theme with hover and
// focus frames, keys mapped to editing operations, selection and the start
// of a text drag with the mouse, the context menu and the on-screen
// keyboard, and the selection offered to the program's copy command.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Input_.H"
#include "thinclient/gui/fltk/gui_copyable.h"

template <class Input>
class Fl_Input_Keys;
template <class Input>
class Fl_Input_Drag;

class Fl_Input : public Fl_Input_, public gui::ICopyable {
public:
    Fl_Input(int x, int y, int w, int h, const char* label = nullptr);

    void draw() override;
    int handle(int event) override;

    // --- Virtual operations added to those of Fl_Input_, in this order.
    virtual bool isHover();
    virtual bool useVirtualKeyboard();
    // The program's widgets open their context menu here.
    virtual void doPopup(int x, int y);
    bool canCopyText() override;
    adt::LongString copyingText() override;
    int copyAllFormats() override;

    void draw_focus_ex(Fl_Boxtype b, int x, int y, int w, int h) const;
    void showVirtualKeyboard();

    int shift_position(int p);
    int shift_up_down_position(int p);

    int kf_lines_up(int n);
    int kf_lines_down(int n);
    int kf_page_up();
    int kf_page_down();
    int kf_insert_toggle();
    int kf_delete_word_right();
    int kf_delete_word_left();
    int kf_delete_sol();
    int kf_delete_eol();
    int kf_delete_char_right();
    int kf_delete_char_left();
    int kf_move_sol();
    int kf_move_eol();
    int kf_clear_eol();
    int kf_move_char_left();
    int kf_move_char_right();
    int kf_move_word_left();
    int kf_move_word_right();
    int kf_move_up_and_sol();
    int kf_move_down_and_eol();
    int kf_top();
    int kf_bottom();
    int kf_select_all();
    int kf_undo();
    int kf_redo();
    int kf_copy();
    int kf_paste();
    int kf_copy_cut();

    // For tests: no press inside a selection and no drag source.
    static void reset_event_state();

    bool hover = false;
    Fl_Color editColor;
    Fl_Color edgeColor;
    Fl_Color hoverEdgeColor;
    Fl_Color focusEdgeColor;
    Fl_Color disabledColor;
    Fl_Color readOnlyColor;

protected:
    int handle_key();

private:
    friend class Fl_Input_Keys<Fl_Input>;
    friend class Fl_Input_Drag<Fl_Input>;
    Fl_Input_Keys<Fl_Input> keys();
    // The result of a cursor move that did not move: 0 lets the arrow-focus
    // navigation take the key.
    int moveResult() const;
    bool textRect(int& x, int& y, int& w, int& h) const;
};
