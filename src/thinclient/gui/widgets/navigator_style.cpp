#include "thinclient/gui/widgets/navigator_style.h"

#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace gui {

NavigatorStyle& NavigatorStyle::defaultStyleRef()
{
    // Held for the whole run: the shared default is never released.
    static adt::SharedPtr<NavigatorStyle> shared(new NavigatorStyle);
    return *shared;
}

int NavigatorStyle::fontSize() const
{
    return FL_NORMAL_SIZE;
}

void NavigatorStyle::setPaddings(int left, int top, int right, int bottom)
{
    _left = left;
    _top = top;
    _right = right;
    _bottom = bottom;
}

void NavigatorStyle::copyFrom(const NavigatorStyle& o)
{
    _left = o._left;
    _right = o._right;
    _top = o._top;
    _bottom = o._bottom;
    _interval = o._interval;
    _dividerColor = o._dividerColor;
    _boldChecked = o._boldChecked;
    _fontColor = o._fontColor;
    _hoverColor = o._hoverColor;
    _pushedColor = o._pushedColor;
    _checkedColor = o._checkedColor;
    _edgeColor = o._edgeColor;
}

void NavigatorStyle::drawNavigatorBox(const SDL_Rect&, unsigned char) {}

void NavigatorStyle::drawNavigatorButtonBox(const SDL_Rect& r, unsigned short state)
{
    unsigned fill = 0;
    if (state & Pushed)
        fill = _pushedColor;
    else if (state & Hover)
        fill = _hoverColor;
    else if (state & Checked)
        fill = _checkedColor;
    if (!fill || (state & Inactive))
        return;
    fl_color(Fl_Color(fill));
    fl_rectf(r.x, r.y, r.w, r.h);
    fl_color(Fl_Color(_edgeColor));
    fl_rect(r.x, r.y, r.w, r.h);
}

} // namespace gui
