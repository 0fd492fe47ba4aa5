// The text-editing engine under both kinds of text input: the toolkit's
// (Fl_Input_ and Fl_Input) and the program's own field (gui::Input). Each
// input keeps its text, cursor and mark in its own fields and hands the
// engine a view of them; the engine holds the algorithms once: character
// steps, words, display lines (expansion, measuring, wrapping, drawing a
// line with its selection), positions, the undo record, replace and undo,
// and copy and paste. The key table and the drag handling, which call the
// inputs' own operations, are fl_input_keys.h and fl_input_drag.h. What the
// two kinds do differently is passed in (Fl_Input_Lines, Fl_Input_Edit::Undo,
// Fl_Input_Clipboard::Rules) or stays in the input. GUI thread only.
#pragma once

#include <cstddef>
#include <string>

#include "thinclient/gui/fltk/FL/Enumerations.H"

class Fl_Widget;

namespace adt {
class MemoryBuffer;
}

// The undo record and cut buffer that all inputs of one kind share: the
// input that owns it, where the recorded edit ends, the removed bytes it
// holds, the bytes inserted before `undoat`, and the length of the last cut.
struct Fl_Undo_Record {
    const void* undowidget = nullptr;
    char* undobuffer = nullptr;
    int undobufferlength = 0;
    int undoat = 0;
    int undocut = 0;
    int undoinsert = 0;
    int yankcut = 0;

    // Room for n bytes: n + 9 the first time, then doubling; when the block
    // cannot grow in place, a new one of n + 9 bytes takes the contents.
    void reserve(int n);
    // Zeroes the buffer, so that no secret text lingers there, and empties
    // the record.
    void wipe();
    // Frees the buffer and forgets everything (tests).
    void reset();
    bool canUndo(const void* input) const { return undowidget == input && (undocut || undoinsert); }
};

// How an input cuts its text into display lines.
struct Fl_Input_Lines {
    bool secret = false;
    bool multiline = false;
    // Word wrap, with the width lines wrap at.
    bool wrap = false;
    double wrapWidth = 0;
    // Whether a byte that starts no character is shown as a bullet of its
    // own in a secret text (the program's field) or not at all (the toolkit).
    bool bulletStrayBytes = false;
    Fl_Font font = 0;
    Fl_Fontsize size = 14;
};

// A read-only view of an input's text: characters, words and display lines.
class Fl_Input_Text {
public:
    // Expanded display lines hold at most this many bytes.
    static constexpr int MAXBUF = 1020;
    // What a buffer for one expanded line needs (MAXBUF and a terminator,
    // with room to spare).
    static constexpr int BUFFER_SIZE = 1024;

    // How a display line ended, and where the next one starts.
    struct LineEnd {
        const char* end;
        const char* next;
        int bytes;
        // Ended at a line feed, so another line follows even at the end.
        bool newline;
    };

    Fl_Input_Text(const char* text, int size) : text_(text), size_(size) {}

    // A blank of ASCII (the bytes isspace knows below 0x80).
    static bool isSpaceByte(char c);
    // Bytes of the character a lead byte starts, for counting characters: a
    // stray or invalid byte is a character of its own.
    static int leadLength(char c);

    // --- Characters.
    int nextCharStart(int i) const;
    int previousCharStart(int i) const;
    // The code point starting at byte i (0 outside the text).
    unsigned index(int i) const;
    // ASCII letters and digits, "#%-@_~", and the Cyrillic letters of the
    // basic block with Ё and ё.
    bool isWordChar(int i) const;
    // A position moved off a continuation byte towards where it came from.
    int snap(int p, int from) const;

    // --- Words: the start of the word at or before i; the start of the next
    // word after i (or the end of the text).
    int wordStart(int i) const;
    int wordEnd(int i) const;
    // The word characters around a double click: pos moves away from mark
    // to the edge of its word, mark to the other edge of its own.
    void selectWords(int& pos, int& mark) const;

    // --- Display lines.
    LineEnd expandLine(const char* p, char* buf, const Fl_Input_Lines& lines, bool crlf = false) const;
    // The width of what p..e becomes; bytes and chars receive its output
    // bytes and characters (a tab counting as its spaces).
    double expandWidth(const char* p, const char* e, const char* buf, const Fl_Input_Lines& lines, int* bytes,
                       int* chars = nullptr) const;
    bool hasNextLine(const LineEnd& l, const char* start) const;
    // Just after the line feed before i.
    int paragraphStart(int i) const;
    // Start and end of the display line that holds i, in a multi-line text.
    int lineStart(int i, const Fl_Input_Lines& lines) const;
    int lineEnd(int i, const Fl_Input_Lines& lines) const;
    // The display line that holds the position, its start and its number.
    const char* lineOf(int position, char* buf, const Fl_Input_Lines& lines, int& number, LineEnd& l) const;
    // The display line numbered `number` (or the last one).
    const char* lineNumbered(int number, char* buf, const Fl_Input_Lines& lines, LineEnd& l) const;
    // The last character start of the display line starting at i whose x is
    // at most `column`.
    int columnPosition(int i, int column, const Fl_Input_Lines& lines) const;
    // The position of pointer x on the display line p..l.end drawn from
    // originX: the edge of the character nearest to it.
    int pointerPosition(const char* p, const LineEnd& l, char* buf, const Fl_Input_Lines& lines, int originX,
                        int x) const;
    // A partial repaint from byte `from` on the display line p..l.end drawn
    // at lineX: false when the line is untouched (it ends before `from`, or
    // starts after it when only the caret is erased); otherwise `left` is
    // where the repaint begins on the line (X when it covers the line).
    bool repaintsLine(const char* p, const LineEnd& l, const char* buf, const Fl_Input_Lines& lines, int from,
                      bool caretOnly, int X, int lineX, double& left) const;
    // Draws the display line p..l.end (expanded in buf) at lineX with its
    // baseline, and the part of selstart..selend on it white on the
    // selection colour, up to the right edge X + W where the selection goes
    // on past the line.
    void drawLine(const char* p, const LineEnd& l, const char* buf, const Fl_Input_Lines& lines, int X, int W,
                  int lineX, int top, int height, int baseline, int selstart, int selend, Fl_Color textColor,
                  Fl_Color selectionColor) const;

    const char* text() const { return text_; }
    int size() const { return size_; }

private:
    const char* text_;
    int size_;
};

// A view of an input's editing state for the operations that change it.
class Fl_Input_Edit {
public:
    // How an input records its edits: in the shared record; in it, but
    // never as a cut to copy out (the toolkit's secret input); or not at all,
    // ending and wiping whatever record another input held (the program's
    // secret field, whose text must not linger in the shared buffer).
    enum Undo { Record, RecordNoYank, Forget };

    Fl_Input_Edit(Fl_Widget& widget, const char*& text, char*& buffer, int& size, int& bufferSize, int& position,
                  int& mark, int& updateFrom, bool& eraseCursorOnly)
        : widget_(widget), text_(text), buffer_(buffer), size_(size), bufferSize_(bufferSize), position_(position),
          mark_(mark), updateFrom_(updateFrom), eraseCursorOnly_(eraseCursorOnly)
    {
    }

    Fl_Input_Text view() const { return Fl_Input_Text(text_, size_); }

    // Makes the own buffer hold the text with room for len bytes.
    void putInBuffer(int len);
    // Schedules a partial repaint from byte p.
    void minimalUpdate(int p);
    // Sets cursor and mark, kept on character starts; a collapsed pair
    // stays collapsed. 0 when nothing changed.
    int position(int p, int m);
    // Shows the caller's text: 0 when it is the same as shown; otherwise the
    // text is taken, the scroll offsets reset where needed and the repaint
    // scheduled. The caller places the cursor.
    int setText(const char* s, int n, int& xscroll, int& yscroll);
    // Replaces b..e by s: the range widened to whole characters, the new text
    // cut to whole characters within maxChars, the edit merged into the undo
    // record where it continues it. 0 for a null operation; otherwise the
    // cursor and mark are after the insertion and `start` is b.
    int replace(Fl_Undo_Record& record, int b, int e, const char* s, int ilen, int maxChars, Undo undo, int& start);
    // Takes back the recorded edit and swaps the record, so that a second
    // undo redoes it. 0 when there is nothing to undo; `start` receives
    // where the change begins.
    int undo(Fl_Undo_Record& record, bool yank, int& start);
    // Repaint on losing the focus: the caret, or the selection.
    void unfocusUpdate();

private:
    Fl_Widget& widget_;
    const char*& text_;
    char*& buffer_;
    int& size_;
    int& bufferSize_;
    int& position_;
    int& mark_;
    int& updateFrom_;
    bool& eraseCursorOnly_;
};

// Copy and paste of both inputs through the program's clipboard proxy.
struct Fl_Input_Clipboard {
    // Puts any bytes on the clipboard; 1.
    static int copy(const char* data, int length);
    // The selection to the clipboard when `toClipboard` (an empty text for a
    // secret input, whose text never leaves it); 1 when something is
    // selected.
    static int copySelection(const Fl_Input_Text& text, int position, int mark, bool secret, bool toClipboard);
    // The last cut to the clipboard; 0 when there is none or the input is
    // secret.
    static int copyCuts(const Fl_Undo_Record& record, bool secret);
    // Whether a paste may start now; a new paste (not `keep`) drops what
    // the proxy held.
    static bool beginPaste(bool keep);
    // The clipboard's text: 1 with the text in `data`, 2 when the desktop
    // has not answered yet (ask again on a later frame), 0 for none.
    static int loadText(adt::MemoryBuffer& data);

    // What a pasted text becomes in an input.
    struct Rules {
        bool multiline = false;
        // A single-line input drops the bytes 10 to 13.
        bool stripLineBreaks = false;
        enum Number { NotNumber, Integer, Float } number = NotNumber;
        // A float input takes "," for the point too.
        bool decimalComma = false;
    };
    // The bytes of `data` to insert: a single-line input trims trailing
    // blanks; an integer or float input takes the whole text (leading
    // blanks dropped) or nothing, and it then replaces the whole value
    // (`whole`). False when nothing is to be inserted.
    static bool filterPaste(const char* data, size_t length, const Rules& rules, std::string& kept, bool& whole);
};
