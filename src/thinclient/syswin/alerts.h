// The common dialogs with which every part of the client tells the user
// something or asks a question: error boxes, information and warning boxes,
// confirmations with two to four buttons, the save and close questions, the
// prompt for a line of text, the deferred error window and the debug alert.
// Every box is a gui::Window shown in the framework's modal mode: the
// functions return at once and the answer arrives through the window's close
// signal, whose integer is the result (1 OK/Yes/Save, 7 No, 4 Retry, 2
// Cancel, Escape, close button or closed by its owner). GUI thread only.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/base_format.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/icon_def.h"
#include "thinclient/gui/fltk/FL/Fl_Input.H"
#include "thinclient/gui/widgets/gui_edit.h"
#include "thinclient/gui/widgets/gui_memo.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_spacer.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace adt {
class StringBuffer;
}

namespace core {
// A text carrying this marker anywhere is never shown in an error box.
inline constexpr char SILENT_SIG_TEXT[] = "[$!|@#2]";
}

namespace gui {

// Button sets of a confirmation; OK is always there.
enum AlertBtn : unsigned {
    AlertOkNoCancel = 0,
    AlertNoNo = 1,
    AlertNoCancel = 2,
    AlertOkOnly = 3,
};
inline bool isAlertBtn(unsigned buttons, AlertBtn bit) { return (buttons & unsigned(bit)) != 0; }

// Bits of the flag word of createMessageBox.
enum MessageBoxType : unsigned {
    mbOkCancelBase = 0x1,
    mbYesNoCancel = 0x2,
    mbYesNo = 0x4,
    mbIconError = 0x10,
    mbIconQuestion = 0x20,
    mbIconInformation = 0x40,
    mbDefButton2 = 0x100,
    mbDefButton3 = 0x200,
    mbHelp = 0x4000,
};

// The message size: the toolkit's normal size plus 1.
int alertFontSize();

struct FontDesc;

// One of the built-in dialog icons, 48 pixels at pixel width 1, else 24.
class AlertIcon : public Widget<Fl_Widget> {
public:
    explicit AlertIcon(core::IconType type);
    ~AlertIcon() override;
    void draw() override;

    core::IconType type;
};

// The width the text takes in the toolkit's text input: tabs expanded to
// multiples of 8 columns, control characters shown as a caret and a letter,
// carriage returns dropped; the widest line wins.
int measureTextWidthByEditV1(const char* text);

// A dialog's push button: Enter goes to the dialog, which knows which
// button has the focus.
class AlertButton : public Button {
public:
    using Button::Button;
    int handle(int event) override;
};

// A confirmation with OK, No and Cancel. The caller owns it.
class ConfirmDialog : public Window {
public:
    ConfirmDialog(const char* caption, const char* text, const char* okCaption, const char* noCaption,
                  core::IconType icon, unsigned buttons, unsigned defaultButton, const FontDesc* font);
    ~ConfirmDialog() override;
    int handle(int event) override;

    // Shows modal with the default close handler when asked, then focuses
    // the default button.
    void execute(bool modal);
    // Replaces what OK does: the callback then ends the dialog itself.
    void setOkCallback(Fl_Callback* cb, void* data);
    void setOwner(const void* o) { owner = o; }
    const void* getOwner() const { return owner; }
    void changeButtonFocus(bool left);
    bool placed(const Fl_Widget* b) const;

    static void cancelCallback(core::Signal& s);
    static void okCallback(Fl_Widget*, void*);
    static void noCallback(Fl_Widget*, void*);
    static void cancelCallback(Fl_Widget*, void*);

    adt::LongString text;
    adt::LongString okCaption;
    AlertIcon icon;
    Memo textMemo;
    Group buttonRow1;
    Group iconColumn;
    Group textArea;
    Group iconBox;
    Group iconGap;
    Group buttonRow2;
    Group buttonRow3;
    adt::Array<Spacer*, true> spacers;
    AlertButton okButton;
    AlertButton noButton;
    AlertButton cancelButton;
    Fl_Widget* buttonOrder[3] = {nullptr, nullptr, nullptr};
    const void* owner = nullptr;
    bool narrow = false;
    bool veryNarrow = false;
    unsigned defaultButton;

private:
    void initSizes(unsigned buttons);
    void placeButton(Fl_Widget* b, int slot);
    void focusDefault();
    int rowCount = 1;
    adt::LongString noCaptionText;
};

// A confirmation with OK, No, Retry and Cancel. The caller owns it.
class ConfirmFourButtonDialog : public Window {
public:
    ConfirmFourButtonDialog(const char* caption, const char* text, const char* okCaption, const char* noCaption,
                            const char* retryCaption, core::IconType icon, unsigned defaultButton,
                            const FontDesc* font);
    ~ConfirmFourButtonDialog() override;
    int handle(int event) override;

    void focusDefault();
    void changeButtonFocus(bool left);
    bool placed(const Fl_Widget* b) const;

    static void cancelCallback(core::Signal& s);
    static void okCallback(Fl_Widget*, void*);
    static void noCallback(Fl_Widget*, void*);
    static void retryCallback(Fl_Widget*, void*);
    static void cancelCallback(Fl_Widget*, void*);

    adt::LongString text;
    adt::LongString okCaption;
    AlertIcon icon;
    Memo textMemo;
    Group buttonRow1;
    Group iconColumn;
    Group textArea;
    Group iconBox;
    Group iconGap;
    Group buttonRow2;
    Group buttonRow3;
    adt::Array<Spacer*, true> spacers;
    AlertButton okButton;
    AlertButton noButton;
    AlertButton retryButton;
    AlertButton cancelButton;
    Fl_Widget* buttonOrder[4] = {nullptr, nullptr, nullptr, nullptr};
    bool narrow = false;
    bool veryNarrow = false;
    unsigned defaultButton;

private:
    void placeButton(Fl_Widget* b, int slot);
    adt::LongString captions[2];
};

// The error box: icon, message, details opened by a button, a copy button,
// "Ok" and the version line at the right of the caption.
class ErrorMessageBox : public Window {
public:
    static constexpr int detailsHeight = 100;
    static constexpr int baseHeight = 95;
    static constexpr int iconGap = 15;
    static constexpr int textTopGap = 6;
    static constexpr int textRightGap = 10;
    static constexpr int minWidth = 280;

    enum Command { DetailsCommand = 1, CopyCommand = 2 };

    // Built and shown modal at once; with selfDelete the box deletes itself
    // when it closes, else the creator owns it.
    ErrorMessageBox(const char* caption, const char* text, const char* details, core::IconType icon,
                    bool selfDelete);
    ~ErrorMessageBox() override;
    void draw() override;
    int handle(int event) override;
    void show() override;
    using Window::show;

    void toolbarCommand(int command);
    // The message, the details and the version line as the copy button
    // puts them on the clipboard.
    adt::LongString copiedText() const;
    bool detailsShown() const { return _detailsShown; }

    static void okCallback(Fl_Widget*, void*);
    static void freeCallback(core::Signal& s);
    static void toolbarCallback(Fl_Widget* w, void* data);

    adt::LongString text;
    adt::LongString details;
    adt::LongString okCaption;
    AlertIcon icon;
    Memo textMemo;
    Memo detailsMemo;
    adt::LongString versionLine;
    Group buttonBar;
    Group iconColumn;
    Group textArea;
    Group topBand;
    Group toolbarBox;
    Group okBox;
    adt::Array<Spacer*, true> spacers;
    Button* detailsButton;
    Button* copyButton;
    AlertButton okButton;

private:
    void initSizes();
    bool _detailsShown = false;
};

// The plain message window: the text with an expander for details; no
// buttons of its own. Deletes itself when it closes.
class MessageDialog : public Window {
public:
    MessageDialog(const char* caption, const char* text, const char* details, unsigned flags);
    ~MessageDialog() override;
    int handle(int event) override;
    void calc_size(int& w, int& h) override;
    int client_dy() const override;
    int client_dh() const override;
    void layout() override;

    static void expandCallback(Fl_Widget*, void*);
    static void freeCallback(core::Signal& s);

    adt::LongString text;
    adt::LongString details;
    Group content;
    Edit textEdit;
    Button expandButton;
    Edit detailsEdit;
    bool escapeCloses;

private:
    void placeContent();
    bool _sized = false;
    int _contentW = 0;
    int _textH = 0;
    int _detailsH = 0;
    int _gapH = 0;
};

// Prompt flags.
enum PromptFlags : uint8_t {
    pfSelectText = 0x1,
    pfCancelButton = 0x2,
    pfLabelAbove = 0x4,
};

struct PromptArgs {
    const char* caption = nullptr;
    const char* label = nullptr;
    const char* value = nullptr;
    adt::SharedPtr<core::BaseFormat> format;
    uint8_t flags = 0;
};

class PromptWindow : public Window {
public:
    PromptWindow(const char* caption, const char* label, const char* value, unsigned windowFlags, uint8_t flags);
    ~PromptWindow() override;
    int handle(int event) override;

    static void okCallback(Fl_Widget*, void*);
    static void cancelCallback(Fl_Widget*, void*);
    static void cancelCallback(core::Signal& s);

    // Set only when the user confirms.
    adt::LongString enteredText;
    bool entered = false;
    Group content;
    Label label;
    Fl_Input input;
    Group buttonRow;
    Spacer buttonGap;
    Spacer rowGap;
    AlertButton okButton;
    AlertButton cancelButton;

private:
    void setSizes(uint8_t flags);
    void confirm();
};

// --- Entry points.

void error_dialog(const char* text, const char* details, int icon, bool);
void error_dialog(const char* text, const char* caption, const char* details, int icon, bool);
// create_error_dialog (the core's forwarder) builds the error box here once
// installSyswinServices ran: the box stays after closing; null for a silent
// text.
void alert_dialog(const char* text, const char* details);
void warning_dialog(const char* text, const char* details);
// warning_dialog_ext (the core's forwarder) shows its box here once
// installSyswinServices ran; bit 0 of flags lets Escape close the box.
Window* confirm(const char* caption, const char* text, bool modal, const char* okCaption, const char* noCaption,
                core::IconType icon, unsigned buttons, unsigned defaultButton, Fl_Callback* callback, void* data);
Window* createMessageBox(const char* caption, const char* text, unsigned flags, bool modal);
Window* confirmSave(const char* text);
Window* confirmClose(const char* text);
Window* confirm4Btns(const char* caption, const char* text, bool modal, const char* okCaption,
                     const char* noCaption, const char* retryCaption, core::IconType icon, unsigned defaultButton);
void addConfirmOwner(Window* window, const void* owner);
void disposeConfirmOwner(Window* window, const void* owner);

Window* createPrompt(const char* caption, const char* label, const char* value, bool modal, unsigned windowFlags,
                     uint8_t flags);
Window* showPrompt(const PromptArgs& args);
void getPromptBuffer(Window* window, adt::LongString& out);

// Moves the deferred errors collected since the last call into the one
// error window; the main loop calls it once per pass.
void update_async_error_window();
// The deferred error window, null before the first call.
Window* asyncErrorWindow();

// A listing of names and values shown in a fixed-width font.
class DebugAlert {
public:
    struct Item {
        adt::LongString name;
        adt::LongString value;
        int32_t width = 0;
    };

    void add(const char* name, const char* value);
    void add(const char* name, double number);
    void addIf(const char* name, const char* value);
    void addHex(const char* name, uint32_t number);
    void getText(adt::StringBuffer& out, const char* separator);
    // False, showing nothing, when the fixed-width font is not available.
    bool alert();

    adt::LongString caption;
    adt::LongString text;
    adt::LongString header;
    adt::Array<Item> items;
    adt::LongString footer;
};

// Installs the real dialogs behind the core's forwarders.
void installSyswinServices();

} // namespace gui
