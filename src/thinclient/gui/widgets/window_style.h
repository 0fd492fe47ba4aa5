// The look of the program's windows drawn inside the application window:
// margins of the client area, corner radius and edge colour, and the
// painting of the frame (edge shadow, caption box and body box) for the
// frame bits the window passes. The tooltip box has a variant of its own.
#pragma once

#include <SDL_rect.h>

#include "thinclient/gui/widgets/generic_style.h"

namespace gui {

class WindowStyle : public GenericStyle {
public:
    // Frame bits read by the painting, besides the window flags passed through.
    enum FrameBits : unsigned {
        PopupFlag = 0x2,
        GreyEdge = 0x400,
        Highlighted = 0x800,
        PopupAbove = 0x4000,
        DockedLeft = 0x10000,
        DockedRight = 0x20000,
        DockedBottom = 0x40000,
        DockedTop = 0x80000,
        InplacePopup = 0x100000,
        ShortBody = 0x200000,
    };

    // White, the theme's form margin at the sides, no radius, the theme's
    // edge colour.
    WindowStyle();
    WindowStyle(const WindowStyle& other) = default;

    static WindowStyle& defaultStyleRef();
    static adt::SharedPtr<WindowStyle> defaultStyle();
    const WindowStyle& getDefaultStyleRef() const override;

    // Colors::clNone stores the default window style's edge colour.
    void setEdgeColor(unsigned value);

    // n rings of rising alpha outside the window, in the theme's form edge
    // colour itself.
    void drawWindowEdgeShadow(const SDL_Rect& r, int n) const;
    void drawWindowHeaderBox(const SDL_Rect& r, unsigned bits) const;
    void drawWindowBodyBox(const SDL_Rect& r, unsigned bits) const;

    // The frame colour for the bits: the style's own, else grey for grey-edge
    // frames, else the theme's (tinted towards the selection colour when
    // highlighted).
    unsigned frameEdgeColor(unsigned bits) const;
    unsigned captionFillColor(unsigned bits) const;

    int leftMargin;
    int horizontalMargin;
    int topMargin = 0;
    int verticalMargin = 0;
    unsigned edgeColor;
    int radius = 0;
};

class TooltipWindowStyle : public WindowStyle {
public:
    // FEFEFE with a C7CCD0 edge whatever the theme says.
    TooltipWindowStyle();
    TooltipWindowStyle(const TooltipWindowStyle& other) = default;

    static TooltipWindowStyle& defaultStyleRef();
    static adt::SharedPtr<TooltipWindowStyle> defaultStyle();
    const TooltipWindowStyle& getDefaultStyleRef() const override;

    void drawBox(const SDL_Rect& r) const;
};

} // namespace gui
