// The program's own text field: UTF-8 text with a cursor and a selection,
// edited through one primitive (replace) with one undo record shared by the
// whole program; single-line, multi-line (optionally wrapped), secret,
// integer, float, hidden and read-only kinds chosen by the type byte; drawn
// in its edit style with placeholder and substitute texts; driven by the
// pointer and the key table; typed against a value format's mask; copied and
// pasted through the program's clipboard proxy. GUI thread only.
#pragma once

#include <cstddef>

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/fltk/fl_input_engine.h"
#include "thinclient/gui/fltk/gui_copyable.h"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/gui_inplace_list.h"
#include "thinclient/gui/widgets/gui_paste_input_receiver.h"
#include "thinclient/gui/widgets/gui_widget.h"

namespace core {
class BaseFormat;
}

template <class Input>
class Fl_Input_Keys;
template <class Input>
class Fl_Input_Drag;

namespace gui {

// Characters that start in the first n bytes of s, stopping at a 0 byte.
int getPositionUtf8(const char* s, int n);

class InputGroup;

class Input : public Widget<Fl_Widget>, public ICopyable, public InplaceListHost, public IPasteInputReceiver {
public:
    // The low three bits of the type byte.
    enum Kind : unsigned char {
        Normal = 0,
        Float = 1,
        Integer = 2,
        Hidden = 3,
        Multiline = 4,
        Secret = 5,
        KindMask = 7,
        ReadOnlyFlag = 8,
        WrapFlag = 16,
    };

    explicit Input(const char* label = nullptr);
    ~Input() override;

    // --- Virtual operations added by the field, in this order.
    virtual int handle_key();
    virtual bool useVirtualKeyboard();
    // Asks the owner to open its drop-down after a paste or typing; true
    // when the owner took the key.
    virtual bool autoDropDown(bool open);

    // --- ICopyable.
    bool canCopyText() override;
    adt::LongString copyingText() override;
    int copyAllFormats() override;
    // --- IPasteInputReceiver.
    void getPasteInputRect(int& x, int& y, int& w, int& lineHeight, int& caretX, int& caretY) override;
    // --- InplaceListHost.
    void inplaceListHostAttachInputCallback(Fl_Callback* cb, void* data) override;
    void inplaceListHostDetachInputCallback() override;
    void inplaceListHostGetValue(adt::LongString& value) override;
    int inplaceListHostHandle(int event) override;

    void layout() override;
    void draw() override;
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;

    // --- Kind.
    int inputKind() const { return type() & KindMask; }
    bool isReadOnly() const { return (type() & ReadOnlyFlag) != 0; }
    bool isWrapped() const { return (type() & WrapFlag) != 0; }
    bool isMultiline() const { return inputKind() == Multiline; }
    // Not read-only, or a pick list attached.
    bool isEditable() const { return !isReadOnly() || listHostAttached; }

    // --- Text.
    int static_value(const char* s, int n);
    int static_value(const char* s);
    int value(const char* s, int n, bool repaintViewport = false);
    int value(const char* s, bool repaintViewport = false);
    const char* value() const { return text; }
    int size() const { return textLength; }
    // The code point starting at byte i (0 outside the text).
    unsigned index(int i) const;
    bool textContainsChar(unsigned c) const;
    void put_in_buffer(int len);

    // --- Cursor and selection.
    int position() const { return cursorPos; }
    int mark() const { return markPos; }
    int position(int p, int m);
    int position(int p) { return position(p, p); }
    int shift_position(int p);
    int shift_up_down_position(int p);
    int up_down_position(int i, int keepMark = 0);

    // --- Editing.
    int replace(int b, int e, const char* s, int ilen, bool doCallback = true);
    int cut(int a, int b) { return replace(a, b, nullptr, 0); }
    int insert(const char* s, int l = 0) { return replace(cursorPos, markPos, s, l); }
    int undo();
    bool canUndo() const;
    void notifyChanged();
    void maybe_do_callback();

    // --- Words and lines.
    int word_start(int i) const;
    int word_end(int i) const;
    int line_start(int i) const;
    int line_end(int i) const;
    int linesPerPage();

    // --- Drawing.
    void drawBox();
    void drawtext(int X, int Y, int W, int H);
    void drawTempText(int X, int Y, int W, int H, const char* s);
    int calcTextMargin(int W, const char* s) const;
    void setfont() const;
    void minimal_update(int p);
    void minimal_update(int p, int q);
    void adjustHeight();
    bool isPopup();
    void draw_focus_ex(Fl_Boxtype b, int x, int y, int w, int h) const;
    const EditStyle& styleRef() const;
    // The area text is drawn in, and the one pointer and paste use.
    void textArea(int& X, int& Y, int& W, int& H) const;
    void pointerArea(int& X, int& Y, int& W, int& H) const;

    // --- Pointer.
    void handle_mouse(int X, int Y, int W, int H, int drag = 0);
    int handletext(int event, int X, int Y, int W, int H);
    void startPushTimeout();
    void stopPushTimeout();
    static void handlePushTimeout(void* field);

    // --- Pick list.
    void setListData(adt::SharedPtr<InplaceListData> data, const char* s, int len, adt::LongString lastText);
    void resetListData(bool restoreCurrent);
    // Also commits the matched row as the list's accepted row.
    bool isListDataModified();
    bool handleKeyListData();

    // --- Keys.
    bool isValidInputChar(const char* s) const;
    static bool isPointChar(const char* s, int len);
    bool handleKeyFormat();
    bool correctValueByFormat();
    // Steps a date or time value under the cursor; true when handled.
    bool handleMouseWheel(bool down);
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
    int kf_clear_eol();
    int kf_move_sol();
    int kf_move_eol();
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
    int kf_copy_cut();
    int kf_paste();
    void showVirtualKeyboard();

    // --- Clipboard.
    int copy(int clipboard);
    int copy_cuts();
    int copyClipboardData(const char* data, int len);
    int pasteText(const char* data, size_t len);
    void beginPasteText(bool keep);
    static void beginPasteTextTimeout(void* field);

    // For tests: no undo record, no vertical move, no drag under way.
    static void resetSharedStateForTests();

    // Expanded display lines hold at most this many bytes.
    static constexpr int MAXBUF = Fl_Input_Text::MAXBUF;
    static int was_up_down;
    static int up_down_pos;

    const char* text;
    char* ownBuffer = nullptr;
    int textLength = 0;
    int bufferSize = 0;
    int cursorPos = 0;
    int markPos = 0;
    int tabNavigation = 1;
    int scrollX = 0;
    int scrollY = 0;
    int redrawFrom = 0;
    int maxChars = 32767;
    int shortcutKey = 0;
    bool eraseCursorOnly = false;
    int textFont = 0;
    int textSize;
    Fl_Color textColor = 0;
    int completionMode = 0;
    const char* allowedChars;
    bool keepTextOnSearchClear = false;
    Fl_Color cursorColor = 0;
    bool hovered = false;
    bool selectAllOnFocus = false;
    bool listHostAttached = false;
    // 1 left, 2 right, 3 centre.
    unsigned char textAlign = 1;
    Fl_Callback* savedCallback = nullptr;
    void* savedUserData = nullptr;
    char* placeholderText = nullptr;
    bool ownsPlaceholder = false;
    bool suppressTooltip = false;
    const char* unfocusedText;
    const char* emptyText;
    bool showPlaceholder = false;
    // The edit control holding the field; its hooks are called.
    InputGroup* owner = nullptr;
    adt::SharedPtr<EditStyle> style;
    adt::LongString listText;
    adt::LongString typedText;
    adt::LongString completedText;
    // Typed text that matched no row; shown instead of the value.
    adt::LongString searchText;
    // -1 none, -2 cleared by the user, else the matched row.
    int matchedIndex = -1;
    adt::SharedPtr<InplaceListData> listData;
    bool restrictToList = true;
    bool caseSensitiveSearch = false;
    bool keepTypedCase = false;
    bool completeOnBackspace = false;
    adt::SharedPtr<core::BaseFormat> format;
    bool useZeroMask = false;
    void (*listMatchCallback)(Input* field, void* data) = nullptr;
    void* listMatchUserData = nullptr;
    int pasteSelStart = 0;
    int pasteSelEnd = 0;
    int pasteSelChars = 0;
    bool pastePending = false;

protected:
    using LineEnd = Fl_Input_Text::LineEnd;
    // The editing engine's views of this field.
    Fl_Input_Text textView() const;
    Fl_Input_Edit editor();
    Fl_Input_Lines displayLines() const;
    // Copies the display line starting at p into buf (Fl_Input_Text::BUFFER_SIZE bytes).
    LineEnd expandLine(const char* p, char* buf) const;
    const char* expand(const char* p, char* buf) const { return expandLine(p, buf).end; }
    // Pixel width of the display text of p..e; n receives its bytes.
    double expandpos(const char* p, const char* e, const char* buf, int* n) const;
    bool hasNextLine(const LineEnd& l, const char* start) const;
    int nextCharStart(int i) const;
    int previousCharStart(int i) const;
    int lineHeight() const;
    int wrapWidth() const;
    int textMarginLeft() const;
    int textMarginRight() const;

private:
    friend class Fl_Input_Keys<Input>;
    friend class Fl_Input_Drag<Input>;
    Fl_Input_Keys<Input> keys();
    // The field as the owner of the undo record.
    const Fl_Widget* editedWidget() const;
    int typeNumber(const char* s, int len);
    void pasteStep();
    adt::LongString currentMask() const;
    void dropUndoRecord();
    void completeTo(int row, const adt::LongString& rowText, const adt::LongString& typed, bool selectRest);
    void showListText(bool selectAll);
};

} // namespace gui
