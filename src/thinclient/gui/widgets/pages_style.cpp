#include "thinclient/gui/widgets/pages_style.h"

#include <algorithm>
#include <vector>

#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/draw_box.h"

namespace gui {

namespace {

constexpr unsigned White = 0xFFFFFF00u;
constexpr unsigned EdgeGrey = 0xB1B1B100u;
constexpr unsigned HoverEdge = 0x3399FF00u;

bool isSet(unsigned c)
{
    return c != Colors::clNone;
}

unsigned orDefault(unsigned value, unsigned defaultValue)
{
    return isSet(value) ? value : defaultValue;
}

int notNegative(int v)
{
    return v < 0 ? 0 : v;
}

// The class of the default tabs style.
class TabsStyle : public PagesStyle {
public:
    TabsStyle() : PagesStyle(true) {}
    TabsStyle(const TabsStyle& other) = default;
};

} // namespace

PagesStyle::PagesStyle(bool tabs)
    : GenericStyle(orDefault(tabs ? theme::tabColor : theme::pageColor, White), 0),
      paddingLeft(notNegative(tabs ? theme::tabPaddingLeft : theme::pagePaddingLeft)),
      paddingRight(notNegative(tabs ? theme::tabPaddingRight : theme::pagePaddingRight)),
      paddingTop(notNegative(tabs ? theme::tabPaddingTop : theme::pagePaddingTop)),
      paddingBottom(notNegative(tabs ? theme::tabPaddingBottom : theme::pagePaddingBottom)),
      headerColor(orDefault(tabs ? theme::tabHeaderColor : theme::pageHeaderColor, White)),
      disabledHeaderColor(orDefault(tabs ? theme::tabDisabledHeaderColor : theme::pageDisabledHeaderColor, White)),
      activePageEdgeColor(EdgeGrey), lineColor(orDefault(tabs ? theme::tabLineColor : theme::pageLineColor, White)),
      topMarginHeaderColor(
          orDefault(tabs ? theme::tabTopMarginHeaderColor : theme::pageTopMarginHeaderColor, White)),
      headerBottomLineColor(
          orDefault(tabs ? theme::tabHeaderBottomLineColor : theme::pageHeaderBottomLineColor, EdgeGrey)),
      disabledEdgeColor(Colors::clNone), _activePageTextColor(Colors::clNone),
      _hoveredPageEdgeColor(Colors::clNone), flags(0),
      lineWidth(notNegative(tabs ? theme::tabLineWidth : theme::pageLineWidth)),
      topMarginHeader(notNegative(tabs ? theme::tabTopMarginHeader : theme::pageTopMarginHeader)),
      headerBottomLineWidth(notNegative(tabs ? theme::tabHeaderBottomLineWidth : theme::pageHeaderBottomLineWidth)),
      borderRadius(notNegative(tabs ? theme::tabBorderRadius : theme::pageBorderRadius))
{
    if (tabs ? theme::tabAllcaps : theme::pageAllcaps)
        flags |= AllCaps;
    if (tabs ? theme::tabBoldActive : theme::pageBoldActive)
        flags |= BoldActive;
    if (tabs)
        flags |= Tabs;
}

adt::SharedPtr<PagesStyle> PagesStyle::defaultPagesStyle()
{
    return DefaultStyle<PagesStyle, true>::defaultStyle();
}

PagesStyle& PagesStyle::defaultPagesStyleRef()
{
    return DefaultStyle<PagesStyle, true>::defaultStyleRef();
}

adt::SharedPtr<PagesStyle> PagesStyle::defaultTabsStyle()
{
    return adt::SharedPtr<PagesStyle>(&DefaultStyle<TabsStyle, true>::defaultStyleRef());
}

PagesStyle& PagesStyle::defaultTabsStyleRef()
{
    return DefaultStyle<TabsStyle, true>::defaultStyleRef();
}

const PagesStyle& PagesStyle::getDefaultStyleRef() const
{
    return (flags & Tabs) ? defaultTabsStyleRef() : defaultPagesStyleRef();
}

unsigned PagesStyle::activePageTextColor() const
{
    return orDefault(_activePageTextColor, fontColor);
}

unsigned PagesStyle::hoveredPageEdgeColor() const
{
    return orDefault(_hoveredPageEdgeColor, activePageEdgeColor);
}

#define VURO_PAGES_SETTER(Name, field)                                                                                \
    void PagesStyle::Name(unsigned value) { field = orDefault(value, getDefaultStyleRef().field); }

VURO_PAGES_SETTER(setHeaderColor, headerColor)
VURO_PAGES_SETTER(setDisabledHeaderColor, disabledHeaderColor)
VURO_PAGES_SETTER(setActivePageEdgeColor, activePageEdgeColor)
VURO_PAGES_SETTER(setLineColor, lineColor)
VURO_PAGES_SETTER(setTopMarginHeaderColor, topMarginHeaderColor)
VURO_PAGES_SETTER(setHeaderBottomLineColor, headerBottomLineColor)
VURO_PAGES_SETTER(setDisabledEdgeColor, disabledEdgeColor)
VURO_PAGES_SETTER(setActivePageTextColor, _activePageTextColor)

#undef VURO_PAGES_SETTER

void PagesStyle::setHoveredPageEdgeColor(unsigned value)
{
    _hoveredPageEdgeColor = orDefault(value, activePageEdgeColor);
}

void PagesStyle::drawPagePanel(const SDL_Rect& r, unsigned state) const
{
    if (isSet(color)) {
        fl_color(color);
        paint::draw->fillRect(r);
    }
    const unsigned sideBits = NoLeft | NoRight | NoTop | NoBottom;
    if (!isSet(activePageEdgeColor) || (state & sideBits) == sideBits)
        return;
    fl_color(activePageEdgeColor);
    const int right = r.x + r.w;
    const int bottom = r.y + r.h;
    if ((state & sideBits) == (NoLeft | NoTop | NoBottom)) {
        fl_line(right, bottom, right, r.y);
        return;
    }
    // The corners clockwise from the top left; side i runs from corner i to
    // corner i + 1: top, right, bottom, left.
    const SDL_Point corners[4] = {{r.x, r.y}, {right, r.y}, {right, bottom}, {r.x, bottom}};
    const bool kept[4] = {!(state & NoTop), !(state & NoRight), !(state & NoBottom), !(state & NoLeft)};
    if (kept[0] && kept[1] && kept[2] && kept[3]) {
        const SDL_Point loop[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
        paint::draw->polylineStrip(loop, 5);
        return;
    }
    // Start right after a left-out side so that the kept sides form runs
    // that are each drawn as one connected polyline.
    int first = 0;
    while (kept[(first + 3) % 4])
        ++first;
    std::vector<SDL_Point> run;
    auto flush = [&]() {
        if (run.size() >= 2) {
            if (state & PanelStartAtEnd)
                std::reverse(run.begin(), run.end());
            paint::draw->polylineStrip(run.data(), int(run.size()));
        }
        run.clear();
    };
    for (int k = 0; k < 4; ++k) {
        const int side = (first + k) % 4;
        if (!kept[side]) {
            flush();
            continue;
        }
        if (run.empty())
            run.push_back(corners[side]);
        run.push_back(corners[(side + 1) % 4]);
    }
    flush();
}

void PagesStyle::drawPagesTabButton(SDL_Rect r, unsigned state, unsigned fillColor) const
{
    unsigned fill;
    unsigned edge;
    if (state & Active) {
        fill = orDefault(fillColor, headerColor);
        edge = activePageEdgeColor;
    } else if (state & Hovered) {
        fill = orDefault(fillColor, headerColor);
        edge = hoveredPageEdgeColor();
        if (edge == getDefaultStyleRef().activePageEdgeColor)
            edge = HoverEdge;
    } else {
        fill = orDefault(fillColor, disabledHeaderColor);
        edge = disabledEdgeColor;
    }

    const int radius = borderRadius;
    SDL_Rect box = r;
    BorderRadius corners;
    corners.verticalOrientation = true;
    DrawEdges edges;
    const bool vertical = state & Vertical;
    if (vertical) {
        corners.leftSideRadius = radius;
        box.h += (state & NotExtended) ? -1 : radius;
        edges = DrawEdges::NoBottom;
    } else {
        corners.rightSideRadius = radius;
        if (!(state & NotExtended)) {
            box.y -= radius;
            box.h += radius;
        }
        edges = DrawEdges::NoTop;
    }
    drawBox(box, corners, fill, edge, DrawCorners::All, edges, 255, false);

    if ((flags & NoOpenTabLine) || lineWidth == 0)
        return;
    if ((state & Marked) && !(state & Hovered))
        return;
    if (vertical && !(state & NotExtended))
        return;
    const unsigned lineCol = (state & Hovered) ? headerBottomLineColor : lineColor;
    if (!isSet(lineCol))
        return;
    const int t = std::min(lineWidth, box.h / 2);
    const int inset = radius > 0 ? radius : 1;
    // The band hugs the tab's outer edge: the rounded one.
    const int bandY = vertical ? box.y : box.y + box.h - t;
    fl_color(lineCol);
    paint::draw->fillRect(SDL_Rect{box.x + inset, bandY, box.w - 2 * inset, t});
    if (isSet(edge)) {
        fl_color(edge);
        const int edgeY = vertical ? bandY + t : bandY - 1;
        fl_line(box.x + radius, edgeY, box.x + box.w - radius, edgeY);
    }
}

} // namespace gui
