// The look of every edit box: background and edge per state, inner margins,
// corner radius, cursor width, hint-text and mark colours; and the look of
// the small buttons an edit group shows at its right end, fitted to the
// edit style that owns them.
#pragma once

#include <SDL_rect.h>

#include <cstdint>

#include "thinclient/gui/widgets/navigator_style.h"

namespace gui {

class EditNavigatorStyle;

class EditStyle : public GenericStyle {
public:
    // State bits of drawBox, combined by the edit widgets.
    enum EditState : uint16_t {
        Hovered = 0x0001,
        // Focused, or the edit's popup is open.
        Focused = 0x0002,
        Disabled = 0x0004,
        ReadOnly = 0x0008,
        // Buttons are attached on the right: only the left corners round.
        LeftCornersOnly = 0x0010,
        NoEdge = 0x0020,
        // Set with NoEdge by frameless edit groups; no effect of its own.
        Frameless = 0x0040,
        Invalid = 0x0080,
        SquareCorners = 0x0100,
    };

    // Built from the theme's edit values as they are now.
    EditStyle();
    // Shares the navigator style.
    EditStyle(const EditStyle& other);
    ~EditStyle() override;

    static EditStyle& defaultStyleRef();
    static adt::SharedPtr<EditStyle> defaultStyle();
    const GenericStyle& getDefaultStyleRef() const override;

    // The field, or the main colour while the field is unset.
    unsigned disabledColor() const;
    unsigned readOnlyColor() const;

    // Colors::clNone stores the default style's field; the disabled and
    // read-only colours then resolve to the default's main colour.
    void setDisabledColor(unsigned value);
    void setReadOnlyColor(unsigned value);
    void setEdgeColor(unsigned value);
    void setHoverEdgeColor(unsigned value);
    void setFocusEdgeColor(unsigned value);
    void setBackTextColor(unsigned value);
    void setDisabledEdgeColor(unsigned value);
    void setMarkColor(unsigned value);

    void drawBox(const SDL_Rect& r, uint16_t state) const;
    // The button look fitted to this style, built on the first call; later
    // changes of this style's colours do not reach it.
    adt::SharedPtr<EditNavigatorStyle> navigatorStyle() const;

    int marginLeft;
    int marginRight;
    int marginTop;
    int marginBottom;
    mutable adt::SharedPtr<EditNavigatorStyle> _navigatorStyle;
    unsigned _disabledColor;
    unsigned _readOnlyColor;
    unsigned edgeColor;
    unsigned hoverEdgeColor;
    unsigned focusEdgeColor;
    // The hint text of an empty edit.
    unsigned backTextColor;
    // Unset: disabled edits take edgeColor.
    unsigned disabledEdgeColor;
    unsigned markColor;
    // Negative: the navigator style keeps the navigator's own radii.
    int borderRadius = 0;
    // The text cursor is a bar this wide and one line high.
    int cursorWidth = 2;
};

class EditNavigatorStyle : public NavigatorStyle {
public:
    // Bits of editNavigatorFlags.
    enum Flags : uint8_t {
        noLeftEdge = 0x01,
        handCursor = 0x04,
        handCursorOnPush = 0x10,
        inactiveIcons = 0x20,
    };
    // State bits added to those of NavigatorStyle.
    enum EditButtonState : unsigned short {
        EditFocused = 0x0080,
        EditHovered = 0x0100,
        SpinUp = 0x0200,
        SpinDown = 0x0400,
        LastButton = 0x0800,
        // Without LastButton: square corners.
        InnerButton = 0x1000,
    };

    EditNavigatorStyle();
    EditNavigatorStyle(const EditNavigatorStyle& other) = default;

    // Built once per process from the default edit style of that moment.
    static EditNavigatorStyle& defaultStyleRef();
    static adt::SharedPtr<EditNavigatorStyle> defaultStyle();
    const GenericStyle& getDefaultStyleRef() const override;

    // Colors::clNone stores the default edit navigator style's field.
    void setDisabledColor(unsigned value);
    void setDisabledEdgeColor(unsigned value);

    void drawNavigatorButtonBox(const SDL_Rect& r, unsigned short state) const override;

    uint8_t editNavigatorFlags = 0;
    unsigned disabledColor;
    unsigned disabledEdgeColor;
};

// A spin button: square on the left, its outer right corner rounded by
// min(radius, h); the edge is open towards the other spin button.
void drawEditNavigatorButton(const SDL_Rect& r, int radius, unsigned fill, unsigned edge, bool upper);

// For tests: the process-wide default edit navigator style is dropped.
void resetEditNavigatorStyleForTests();

} // namespace gui
