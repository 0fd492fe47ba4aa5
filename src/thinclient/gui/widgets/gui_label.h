// The static text widget: rows of plain text, or simple HTML, with an
// optional icon in front, an optional edge and background from its style,
// and an auto-size step that fits the widget to its content within what its
// alignment, its size constraints and its layout parent allow. LinkLabel is
// a label drawn as a link that runs its callback when clicked.
#pragma once

#include <cstdint>

#include "adt/adt_rc.h"
#include "thinclient/gui/fltk/FL/Fl_Box.H"
#include "thinclient/gui/gui_image_size.h"
#include "thinclient/gui/gui_simple_html.h"
#include "thinclient/gui/widgets/gui_text_widget.h"
#include "thinclient/gui/widgets/label_style.h"

namespace gui {

class Label : public TextWidget<Fl_Box> {
public:
    // Bits of labelFlags.
    enum : uint8_t {
        // The label sizes itself in layout.
        autoSize = 0x01,
        // Read and set through htmlFormatted.
        htmlFormat = 0x02,
        // Auto-sizing may leave the width at 0 instead of keeping it.
        freeWidth = 0x04,
    };

    // Keeps the text pointer; not added to any group.
    Label(const char* text, WidgetSize size);
    // Copies the text; added to parent when one is given.
    Label(Fl_Group* parent, const char* text, WidgetSize size);
    ~Label() override;

    // Takes the style (an empty one means the default label style) and
    // copies its colours, font and size into the widget.
    void style(adt::SharedPtr<LabelStyle>&& s);
    // The label's style, or the default label style.
    const LabelStyle& styleRef() const;

    // Requests a relayout only when the id changed.
    void imageId(int id);
    int imageId() const { return _imageId; }

    bool htmlFormatted() const { return (labelFlags & htmlFormat) != 0; }
    // Parses the text anew whenever the setting changes.
    void htmlFormatted(bool on);
    // For HTML text: parses the current text again (after a text change).
    void applyHtml();
    // For plain text: counts the rows and measures the widest one.
    void estimateRowSize();

    // Draws the plain text in the client area.
    virtual void insertNewLines();
    // 0 means no constraint; the label itself has none.
    virtual void sizeConstraints(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);

    void layout() override;
    void draw() override;
    int calc_w() override;
    int calc_h() override;
    int client_dx() const override;
    int client_dy() const override;
    int client_dw() const override;
    int client_dh() const override;

    // Icon of the icon set; 0 or less for none.
    int32_t _imageId = 0;
    ImageSize imageSize = 0;
    uint8_t labelFlags = 0;
    int32_t maxRowWidth = 0;
    int32_t rowHeight = 0;
    int32_t rowCount = 1;
    SimpleHTMLRender html;

private:
    void initFields();
    // The icon's edge, 0 without an icon or for a size outside the classes.
    int iconEdge() const;
    unsigned htmlAlign() const;
    void refreshHtmlColor();

    adt::SharedPtr<LabelStyle> _style;
};

class LinkLabel : public Label {
public:
    // Blue, underlined, with a hand cursor while it has a callback.
    LinkLabel(const char* text, WidgetSize size);

    int handle(int event) override;
};

} // namespace gui
