// The look of navigator bars and their buttons: paddings, the interval
// between buttons, the divider colour and the boxes of the bar and of a
// button in each state.
#pragma once

#include <SDL_rect.h>

#include "adt/adt_rc.h"

namespace gui {

class NavigatorStyle : public adt::RcObject {
public:
    // Button box states, built by the bar.
    enum NavButtonStateType : unsigned short {
        Inactive = 0x01,
        Hover = 0x02,
        Pushed = 0x04,
        Checked = 0x08,
        FirstButton = 0x10,
        LastButton = 0x20,
        VerticalBar = 0x40,
    };

    NavigatorStyle() = default;
    NavigatorStyle(const NavigatorStyle& other) : adt::RcObject() { copyFrom(other); }
    ~NavigatorStyle() override = default;

    static NavigatorStyle& defaultStyleRef();

    int left() const { return _left; }
    int right() const { return _right; }
    int top() const { return _top; }
    int bottom() const { return _bottom; }
    int buttonsInterval() const { return _interval; }
    unsigned dividerLineColor() const { return _dividerColor; }
    bool isBoldFontForCheckedButtons() const { return _boldChecked; }
    int font() const { return 0; }
    int fontSize() const;
    unsigned fontColor() const { return _fontColor; }

    void setPaddings(int left, int top, int right, int bottom);
    void setButtonsInterval(int v) { _interval = v; }

    // Bits: 0x01 vertical, 0x02 first button cut, 0x04 single button, 0x08
    // and 0x10 space left after the buttons horizontally or vertically.
    virtual void drawNavigatorBox(const SDL_Rect& r, unsigned char state);
    virtual void drawNavigatorButtonBox(const SDL_Rect& r, unsigned short state);

    bool isCopy = false;

private:
    void copyFrom(const NavigatorStyle& o);

    int _left = 2;
    int _right = 2;
    int _top = 1;
    int _bottom = 1;
    int _interval = 1;
    unsigned _dividerColor = 0xC0C0C000;
    bool _boldChecked = false;
    unsigned _fontColor = 0x00000000;
    unsigned _hoverColor = 0xDCEBFC00;
    unsigned _pushedColor = 0xC1DCFC00;
    unsigned _checkedColor = 0xCCE4F700;
    unsigned _edgeColor = 0x7F9DB900;
};

} // namespace gui
