// The lighter text field: the toolkit's own input with the widget mix-in and
// the copy interface, for places that need no formats, masks, pick lists or
// edit style.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Input.H"
#include "thinclient/gui/widgets/gui_widget.h"

namespace gui {

// The toolkit input already offers the copy interface; the edit answers it.
class Edit : public Widget<Fl_Input> {
public:
    explicit Edit(const char* label = nullptr);

    bool canCopyText() override;
    // The selection; empty for a secret edit.
    adt::LongString copyingText() override;
    int copyAllFormats() override;

    void adjustHeight();
    void textProps(int font, int size, unsigned color);
    // 0 or less allows the most the input takes, 32767.
    void maximumSize(int n);
    int input_size() const { return size(); }
    bool htmlInput() const { return false; }
    void htmlInput(bool) {}
    bool allowHtmlInput() const { return false; }
    void allowHtmlInput(bool) {}
};

} // namespace gui
