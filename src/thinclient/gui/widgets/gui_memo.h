// The multi-line text editor widget: the toolkit's multi-line input with the
// widget mix-in, overlay scroll bars, insets and box from the edit style,
// copying through the clipboard proxy, and an append buffer through which
// owners stream text into it (logs, viewers, messages).
#pragma once

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/gui/fltk/FL/Fl_Input.H"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/gui_paste_input_receiver.h"
#include "thinclient/gui/widgets/gui_scrollable.h"
#include "thinclient/gui/widgets/gui_widget.h"

namespace gui {

class Memo : public Widget<Fl_Input>, public Scrollable, public IPasteInputReceiver {
public:
    explicit Memo(const char* label = nullptr);
    ~Memo() override;

    int marginLeft() const override;
    int marginRight() const override;
    int marginTop() const override;
    int marginBottom() const override;
    bool canCopyText() override;
    adt::LongString copyingText() override;
    int copyAllFormats() override;
    void draw() override;
    int handle(int event) override;
    int client_dx() const override;
    int client_dy() const override;
    int client_dw() const override;
    int client_dh() const override;
    void doHorzScroll(int column) override;
    void doVertScroll(int line) override;
    void getPasteInputRect(int& x, int& y, int& w, int& lineHeight, int& caretX, int& caretY) override;

    // Shown from the next draw on, with the cursor at the end.
    void addTextBuf(const char* text, bool newLine);
    void clearTextBuf();
    int textH();
    // The family name of the text font.
    adt::LongString textFontName() const;
    const EditStyle& styleRef() const;
    void drawBox();
    void updateVertScroll();
    void updateHorzScroll();

    // Left and right arrows are reported as not used, so the owner sees
    // them too.
    bool smartArrows = false;
    adt::SharedPtr<EditStyle> style;
    adt::StringBuffer appendBuffer;
    bool bufferChanged = false;

private:
    // The allowance of the rounded corner.
    int cornerPart() const;
};

} // namespace gui
