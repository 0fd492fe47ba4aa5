// The base of the text inputs: the text, the cursor and the selection, the
// undo and cut buffer shared by all inputs, words and lines, the drawing of
// the text with its selection and caret, selection with the mouse, the line
// metrics and scroll offsets of a multi-line input, and copy and paste
// through the program's clipboard proxy. GUI thread only.
#pragma once

#include <cstddef>

#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/fl_input_engine.h"

// Input types: the low three bits give the kind.
#define FL_NORMAL_INPUT 0
#define FL_FLOAT_INPUT 1
#define FL_INT_INPUT 2
#define FL_HIDDEN_INPUT 3
#define FL_MULTILINE_INPUT 4
#define FL_SECRET_INPUT 5
#define FL_INPUT_TYPE 7
#define FL_INPUT_READONLY 8
#define FL_NORMAL_OUTPUT (FL_NORMAL_INPUT | FL_INPUT_READONLY)
#define FL_MULTILINE_OUTPUT (FL_MULTILINE_INPUT | FL_INPUT_READONLY)
#define FL_INPUT_WRAP 16
#define FL_MULTILINE_INPUT_WRAP (FL_MULTILINE_INPUT | FL_INPUT_WRAP)
#define FL_MULTILINE_OUTPUT_WRAP (FL_MULTILINE_INPUT | FL_INPUT_READONLY | FL_INPUT_WRAP)

typedef unsigned int Fl_Char;

class Fl_Input_ : public Fl_Widget {
public:
    // --- Virtual operations added to those of the widget, in this order.
    // Called before the text is drawn, its colour set; non-zero means the
    // class drew the text itself.
    virtual int drawSpell(int x, int y, int w, int h);
    // Keeps the selection shown without the focus (and the focus frame).
    virtual bool isPopup();
    // The distance of the text from the widget's edges: the default edit
    // style's paddings.
    virtual int marginLeft() const;
    virtual int marginRight() const;
    virtual int marginTop() const;
    virtual int marginBottom() const;

    ~Fl_Input_() override;
    void resize(int x, int y, int w, int h) override;

    // --- Text.
    int value(const char* text);
    int value(const char* text, int length);
    int static_value(const char* text);
    int static_value(const char* text, int length);
    const char* value() const { return value_; }
    Fl_Char index(int i) const;
    int size() const { return size_; }
    void size(int w, int h) { Fl_Widget::size(w, h); }
    int maximum_size() const { return maximumSize; }
    void maximum_size(int m) { maximumSize = m; }

    // --- Cursor and selection.
    int position() const { return position_; }
    int mark() const { return mark_; }
    int position(int p, int m);
    int position(int p) { return position(p, p); }
    int mark(int m) { return position(position(), m); }

    // --- Editing.
    int replace(int b, int e, const char* text, int length = 0);
    int cut() { return replace(0, size(), nullptr, 0); }
    int cut(int n) { return replace(position(), position() + n, nullptr, 0); }
    int cut(int a, int b) { return replace(a, b, nullptr, 0); }
    int insert(const char* t, int l = 0) { return replace(position_, mark_, t, l); }
    int undo();
    // The undo record belongs to this input and holds a cut or an insertion.
    bool canUndo();
    int copy_cuts();
    // The selection to the clipboard when clipboard is non-zero; 1 when
    // something is selected.
    int copy(int clipboard);
    // Any text to the clipboard; 1.
    int copyClipboardData(const char* data, int length);

    // --- Words and lines.
    int word_start(int i) const;
    int word_end(int i) const;
    int line_start(int i) const;
    int line_end(int i, bool crlf = false) const;
    int up_down_position(int i, int keepmark = 0);
    int linesPerPage();
    // The start of display line `line` and its byte length; past the last
    // line the start of the text and 0.
    const char* lineValue(int line, int& length);

    // --- Line metrics and scroll offsets of a multi-line input.
    void calcMTextProps(bool again);
    void updateMTextScroll();

    // --- Paste.
    int pasteText(const char* text, size_t length);
    void beginPasteText(bool keep);
    static void prebeginPasteTextTimeout(void* input);
    static void beginPasteTextTimeout(void* input);

    // --- Look and type.
    int shortcut() const { return shortcut_; }
    void shortcut(int s) { shortcut_ = s; }
    Fl_Font textfont() const { return textFont; }
    void textfont(Fl_Font s) { textFont = s; }
    Fl_Fontsize textsize() const { return textSize; }
    void textsize(Fl_Fontsize s) { textSize = s; }
    Fl_Color textcolor() const { return textColor; }
    void textcolor(Fl_Color n) { textColor = n; }
    Fl_Color cursor_color() const { return cursorColor; }
    void cursor_color(Fl_Color n) { cursorColor = n; }
    int input_type() const { return type() & FL_INPUT_TYPE; }
    void input_type(int t) { type(uchar(t | readonly())); }
    int readonly() const { return type() & FL_INPUT_READONLY; }
    void readonly(int b)
    {
        if (b)
            type(uchar(type() | FL_INPUT_READONLY));
        else
            type(uchar(type() & ~FL_INPUT_READONLY));
    }
    int wrap() const { return type() & FL_INPUT_WRAP; }
    void wrap(int b)
    {
        if (b)
            type(uchar(type() | FL_INPUT_WRAP));
        else
            type(uchar(type() & ~FL_INPUT_WRAP));
    }
    void tab_nav(int val) { tabNav = val; }
    int tab_nav() const { return tabNav; }

    // Whether the last cursor move was vertical, and the x position that
    // vertical moves keep.
    static int was_up_down;
    static int up_down_pos;

    // For tests: no undo record, an empty cut buffer, no vertical move.
    static void reset_shared_state();

    // Expanded display lines hold at most this many bytes.
    static constexpr int MAXBUF = Fl_Input_Text::MAXBUF;

    // --- Line metrics, scroll offsets and scroll bars, read and set by the
    // owning widgets.
    int xscroll = 0;
    int yscroll = 0;
    int lineCount = 0;
    int visibleLines = 0;
    int maxLineChars = 0;
    int maxLineWidth = 0;
    double avgCharWidth = 0;
    int visibleChars = 0;
    int hScrollRange = 0;
    int vScrollRange = 0;
    int scrollbarSize = 0;
    int vScrollbarW = 0;
    int hScrollbarH = 0;
    bool hScrollAllowed = true;
    bool vScrollAllowed = true;
    bool memoFlagH = true;
    bool memoFlagV = true;
    int firstVisibleLine = 0;
    int visibleLineCount = 0;
    bool scrollSuspended = false;
    bool pasteStripsLineBreaks = false;

protected:
    Fl_Input_(int x, int y, int w, int h, const char* label = nullptr);

    void drawtext(int x, int y, int w, int h);
    int handletext(int event, int x, int y, int w, int h);
    void handle_mouse(int x, int y, int w, int h, int drag = 0);
    void maybe_do_callback();
    void minimal_update(int p);
    void minimal_update(int p, int q);
    // Expands the display line starting at p into buf (MAXBUF + 1 bytes);
    // returns where the line ends.
    const char* expand(const char* p, char* buf, bool crlf = false) const;
    // The width of what the text from p to e becomes; n receives its bytes.
    double expandpos(const char* p, const char* e, const char* buf, int* n) const;
    // The same; n receives its characters.
    double expandpos1(const char* p, const char* e, const char* buf, int* n) const;
    void put_in_buffer(int length);
    void setfont() const;

    using LineEnd = Fl_Input_Text::LineEnd;
    // The editing engine's views of this input.
    Fl_Input_Text textView() const;
    Fl_Input_Edit editor();
    Fl_Input_Lines displayLines() const;
    bool hasNextLine(const LineEnd& l, const char* start) const;
    LineEnd expandLine(const char* p, char* buf, bool crlf) const;
    int nextCharStart(int i) const;
    int previousCharStart(int i) const;
    int lineHeight() const;

    const char* value_;
    char* buffer = nullptr;
    int size_ = 0;
    int bufferSize = 0;
    int position_ = 0;
    int mark_ = 0;
    int tabNav = 1;
    int updateFrom = 0;
    int maximumSize = 32767;
    int shortcut_ = 0;
    bool eraseCursorOnly = false;
    Fl_Font textFont = 0;
    Fl_Fontsize textSize;
    Fl_Color textColor = FL_FOREGROUND_COLOR;
    Fl_Color cursorColor = FL_FOREGROUND_COLOR;

private:
    // The input as the owner of the undo record.
    const Fl_Widget* editedWidget() const;
    void pasteStep(bool clear);
};
