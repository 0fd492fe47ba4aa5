#include "thinclient/gui/widgets/grid_style.h"

#include <algorithm>

#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/gui_theme_colors.h"
#include "thinclient/gui/widgets/theme.h"

namespace gui {

namespace {

constexpr unsigned White = 0xFFFFFF00u;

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

int sizeOrNormal(int size)
{
    return size < 0 ? FL_NORMAL_SIZE : size;
}

// The class of the default tree style.
class TreeStyle : public GridStyle {
public:
    TreeStyle() : GridStyle(true) {}
    TreeStyle(const TreeStyle& other) = default;
};

} // namespace

GridStyle::GridStyle(bool tree)
    : GenericStyle(orDefault(tree ? theme::treeColor : theme::gridColor, White), 0), color2(Colors::clNone),
      headerColor(COLOR_HEADER_BACKGROUND), indicatorColor(COLOR_INDICATOR_BACKGROUND),
      currentBorderColor(COLOR_ACTIVE_CELL_BORDER), currentCellColor(theme::currentCellColor),
      currentRowColor(theme::currentRowColor), currentCellTextColor(Colors::clNone),
      currentRowTextColor(Colors::clNone), fastFilterColor(theme::fastFilterColor),
      fastFilterTextColor(theme::fastFilterTextColor), selectedRowColor(Colors::clNone),
      selectedRowTextColor(Colors::clNone), borderInCellColor(theme::borderInCellColor), gridBorderColor(0xC7CCD000u),
      headerCellLeftBorderColor(Colors::clNone), headerCellTopBorderColor(Colors::clNone),
      headerCellRightBorderColor(Colors::clNone), headerCellBottomBorderColor(Colors::clNone),
      cellLeftBorderColor(Colors::clNone), cellTopBorderColor(Colors::clNone), cellRightBorderColor(Colors::clNone),
      cellBottomBorderColor(Colors::clNone), cellMarginLeft(notNegative(theme::cellMarginLeft)),
      cellMarginRight(notNegative(theme::cellMarginRight)), cellMarginTop(notNegative(theme::cellMarginTop)),
      cellMarginBottom(notNegative(theme::cellMarginBottom)), cellMarginW(cellMarginLeft + cellMarginRight),
      cellMarginH(cellMarginTop + cellMarginBottom), _headerPaddingLeft(cellMarginLeft),
      _headerPaddingRight(cellMarginRight), _headerPaddingTop(cellMarginTop), _headerPaddingBottom(cellMarginBottom),
      headerPaddingW(cellMarginW), headerPaddingH(cellMarginH), flags(0), fastFilterText(theme::fastFilterText),
      headerFont(font), headerFontSize(fontSize), headerFontColor(fontColor),
      footerColor(COLOR_INDICATOR_BACKGROUND), footerFontColor(Colors::clNone)
{
    if (theme::hilightCurrentCell)
        flags |= HilightCurrentCell;
    if (theme::hiligthCurrentRow)
        flags |= HilightCurrentRow;
    if (theme::gridSelectedGradient)
        flags |= SelectedGradient;
    if (tree)
        flags |= Tree;
}

adt::SharedPtr<GridStyle> GridStyle::defaultGridStyle()
{
    return DefaultStyle<GridStyle, true>::defaultStyle();
}

GridStyle& GridStyle::defaultGridStyleRef()
{
    return DefaultStyle<GridStyle, true>::defaultStyleRef();
}

adt::SharedPtr<GridStyle> GridStyle::defaultTreeStyle()
{
    return adt::SharedPtr<GridStyle>(&DefaultStyle<TreeStyle, true>::defaultStyleRef());
}

GridStyle& GridStyle::defaultTreeStyleRef()
{
    return DefaultStyle<TreeStyle, true>::defaultStyleRef();
}

const GridStyle& GridStyle::getDefaultStyleRef() const
{
    return (flags & Tree) ? defaultTreeStyleRef() : defaultGridStyleRef();
}

#define VURO_GRID_SETTER(Name, field)                                                                                 \
    void GridStyle::Name(unsigned value) { field = orDefault(value, getDefaultStyleRef().field); }

VURO_GRID_SETTER(setHeaderColor, headerColor)
VURO_GRID_SETTER(setIndicatorColor, indicatorColor)
VURO_GRID_SETTER(setCurrentBorderColor, currentBorderColor)
VURO_GRID_SETTER(setCurrentCellColor, currentCellColor)
VURO_GRID_SETTER(setCurrentRowColor, currentRowColor)
VURO_GRID_SETTER(setCurrentCellTextColor, currentCellTextColor)
VURO_GRID_SETTER(setCurrentRowTextColor, currentRowTextColor)
VURO_GRID_SETTER(setFastFilterColor, fastFilterColor)
VURO_GRID_SETTER(setFastFilterTextColor, fastFilterTextColor)
VURO_GRID_SETTER(setSelectedRowColor, selectedRowColor)
VURO_GRID_SETTER(setSelectedRowTextColor, selectedRowTextColor)
VURO_GRID_SETTER(setBorderInCellColor, borderInCellColor)
VURO_GRID_SETTER(setGridBorderColor, gridBorderColor)
VURO_GRID_SETTER(setHeaderCellLeftBorderColor, headerCellLeftBorderColor)
VURO_GRID_SETTER(setHeaderCellTopBorderColor, headerCellTopBorderColor)
VURO_GRID_SETTER(setHeaderCellRightBorderColor, headerCellRightBorderColor)
VURO_GRID_SETTER(setHeaderCellBottomBorderColor, headerCellBottomBorderColor)
VURO_GRID_SETTER(setCellLeftBorderColor, cellLeftBorderColor)
VURO_GRID_SETTER(setCellTopBorderColor, cellTopBorderColor)
VURO_GRID_SETTER(setCellRightBorderColor, cellRightBorderColor)
VURO_GRID_SETTER(setCellBottomBorderColor, cellBottomBorderColor)
VURO_GRID_SETTER(setFooterColor, footerColor)

#undef VURO_GRID_SETTER

void GridStyle::setColor2(unsigned value)
{
    color2 = value;
    if (isSet(value))
        flags |= Color2Set;
    else
        flags &= uint8_t(~Color2Set);
}

void GridStyle::setFooterFontSize(int value)
{
    footerFontSize = sizeOrNormal(value);
}

void GridStyle::setFooterFontColor(unsigned value)
{
    footerFontColor = orDefault(value, getDefaultStyleRef().fontColor);
}

void GridStyle::drawGridBox(const SDL_Rect& r) const
{
    if (!isSet(color))
        return;
    fl_color(color);
    paint::draw->fillRect(r);
}

void GridStyle::drawGridBorders(const SDL_Rect& r, unsigned outsideColor, unsigned char sides) const
{
    const int radius = std::min(borderRadius, std::min(r.w, r.h) / 2);
    const unsigned outside = orDefault(outsideColor, White);
    const int right = r.x + r.w - 1;
    const int bottom = r.y + r.h - 1;
    auto corner = [&](Corner c, int cx, int cy) {
        draw_inverted_round_box_corners(cx, cy, radius, c, outside, gridBorderColor, 255);
    };
    auto both = [&](unsigned char a, unsigned char b) { return (sides & a) && (sides & b); };

    if ((sides & AllSides) == AllSides) {
        if (isSet(gridBorderColor)) {
            fl_color(gridBorderColor);
            fl_rect(r.x, r.y, r.w, r.h);
        }
    } else if (isSet(gridBorderColor)) {
        fl_color(gridBorderColor);
        // Two requested sides that meet are drawn as one polyline so that
        // their shared corner pixel is not left out or doubled.
        if (both(Left, Top))
            fl_line(r.x, bottom, r.x, r.y, right, r.y);
        else if (sides & Left)
            fl_line(r.x, r.y, r.x, bottom);
        else if (sides & Top)
            fl_line(r.x, r.y, right, r.y);
        if (both(Right, Bottom))
            fl_line(right, r.y, right, bottom, r.x, bottom);
        else if (sides & Right)
            fl_line(right, r.y, right, bottom);
        else if (sides & Bottom)
            fl_line(r.x, bottom, right, bottom);
    } else {
        return;
    }
    if (radius <= 0)
        return;
    if (both(Left, Top))
        corner(TopLeft, r.x, r.y);
    if (both(Right, Top))
        corner(TopRight, r.x + r.w - radius - 1, r.y);
    if (both(Left, Bottom))
        corner(BottomLeft, r.x, r.y + r.h - radius - 1);
    if (both(Right, Bottom))
        corner(BottomRight, r.x + r.w - radius - 1, r.y + r.h - radius - 1);
}

GridStyle::FilterButtonStyle::FilterButtonStyle(const GridStyle& grid)
{
    color = grid.indicatorColor;
    font = grid.font;
    fontSize = grid.fontSize;
    fontColor = grid.fontColor;
}

GridStyle::FilterButtonStyle::FilterButtonStyle() : FilterButtonStyle(GridStyle::defaultGridStyleRef()) {}

GridStyle::FilterButtonStyle& GridStyle::FilterButtonStyle::defaultStyle()
{
    static adt::SharedPtr<FilterButtonStyle> style(new FilterButtonStyle());
    return *style;
}

GridStyle::PageFetchButtonStyle::PageFetchButtonStyle()
{
    color = COLOR_INDICATOR_BACKGROUND;
}

GridStyle::PageFetchButtonStyle& GridStyle::PageFetchButtonStyle::defaultStyle()
{
    static adt::SharedPtr<PageFetchButtonStyle> style(new PageFetchButtonStyle());
    return *style;
}

GridColumnStyle::GridColumnStyle() : GridColumnStyle(GridStyle::defaultGridStyle()) {}

GridColumnStyle::GridColumnStyle(adt::SharedPtr<GridStyle>&& grid)
    : GenericStyle(grid->color, grid->fontColor), gridStyle(std::move(grid))
{
    init(*gridStyle);
}

void GridColumnStyle::init(const GridStyle& g)
{
    // The default column style is itself built from the default grid style:
    // while it is being built, asking it for its own values would build it
    // again without end, so those values stay as the grid style has them.
    static bool resolvingDefault = false;
    struct Resolving {
        Resolving() { resolvingDefault = true; }
        ~Resolving() { resolvingDefault = false; }
    };
    auto fromDefault = [](unsigned GridColumnStyle::*field, unsigned fallback) {
        if (resolvingDefault)
            return fallback;
        Resolving guard;
        return defaultStyleRef().*field;
    };

    font = g.font;
    fontSize = sizeOrNormal(g.fontSize);
    headerColor = g.headerColor;
    footerColor = isSet(g.footerColor) ? g.footerColor : fromDefault(&GridColumnStyle::footerColor, g.footerColor);
    headerCellLeftBorderColor = g.headerCellLeftBorderColor;
    headerCellTopBorderColor = g.headerCellTopBorderColor;
    headerCellRightBorderColor = g.headerCellRightBorderColor;
    headerCellBottomBorderColor = g.headerCellBottomBorderColor;
    cellLeftBorderColor = g.cellLeftBorderColor;
    cellTopBorderColor = g.cellTopBorderColor;
    cellRightBorderColor = g.cellRightBorderColor;
    cellBottomBorderColor = g.cellBottomBorderColor;
    headerFont = g.headerFont;
    headerFontSize = g.headerFontSize;
    headerFontColor = g.headerFontColor;
    footerFont = g.footerFont;
    footerFontSize = sizeOrNormal(g.footerFontSize);
    footerFontColor =
        isSet(g.footerFontColor) ? g.footerFontColor : fromDefault(&GridColumnStyle::fontColor, fontColor);
}

adt::SharedPtr<GridColumnStyle> GridColumnStyle::defaultStyle()
{
    return DefaultStyle<GridColumnStyle, true>::defaultStyle();
}

GridColumnStyle& GridColumnStyle::defaultStyleRef()
{
    return DefaultStyle<GridColumnStyle, true>::defaultStyleRef();
}

const GridColumnStyle& GridColumnStyle::getDefaultStyleRef() const
{
    return defaultStyleRef();
}

#define VURO_COLUMN_SETTER(Name, field)                                                                               \
    void GridColumnStyle::Name(unsigned value) { field = orDefault(value, defaultStyleRef().field); }

VURO_COLUMN_SETTER(setHeaderColor, headerColor)
VURO_COLUMN_SETTER(setFooterColor, footerColor)
VURO_COLUMN_SETTER(setHeaderCellLeftBorderColor, headerCellLeftBorderColor)
VURO_COLUMN_SETTER(setHeaderCellTopBorderColor, headerCellTopBorderColor)
VURO_COLUMN_SETTER(setHeaderCellRightBorderColor, headerCellRightBorderColor)
VURO_COLUMN_SETTER(setHeaderCellBottomBorderColor, headerCellBottomBorderColor)
VURO_COLUMN_SETTER(setCellLeftBorderColor, cellLeftBorderColor)
VURO_COLUMN_SETTER(setCellTopBorderColor, cellTopBorderColor)
VURO_COLUMN_SETTER(setCellRightBorderColor, cellRightBorderColor)
VURO_COLUMN_SETTER(setCellBottomBorderColor, cellBottomBorderColor)

#undef VURO_COLUMN_SETTER

void GridColumnStyle::setHeaderFontColor(unsigned value)
{
    headerFontColor = orDefault(value, defaultStyleRef().fontColor);
}

void GridColumnStyle::setFooterFontColor(unsigned value)
{
    footerFontColor = orDefault(value, defaultStyleRef().fontColor);
}

void GridColumnStyle::setHeaderFontSize(int value)
{
    headerFontSize = sizeOrNormal(value);
}

void GridColumnStyle::setFooterFontSize(int value)
{
    footerFontSize = sizeOrNormal(value);
}

} // namespace gui
