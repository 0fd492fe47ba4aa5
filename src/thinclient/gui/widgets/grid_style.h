// The look of grids and trees: cell background and alternate rows, header,
// footer and row indicator colours, current cell and row highlighting,
// selection and fast-filter colours, outer and per-cell borders, paddings,
// header and footer fonts and the outer corner radius. The grid widgets read
// the fields; the style itself draws the background and the outer border.
// GridColumnStyle is one column's look, taken from a grid style.
#pragma once

#include <SDL_rect.h>

#include <cstdint>

#include "adt/adt_string.h"
#include "thinclient/gui/widgets/button_style.h"
#include "thinclient/gui/widgets/generic_style.h"
#include "thinclient/gui/widgets/gui_text_align.h"

namespace gui {

class GridColumnStyle;

class GridStyle : public GenericStyle {
public:
    class FilterButtonStyle;
    class PageFetchButtonStyle;

    enum Flags : uint8_t {
        HilightCurrentCell = 0x01,
        HilightCurrentRow = 0x02,
        SelectedGradient = 0x04,
        Color2Set = 0x08,
        Tree = 0x10,
    };
    // Sides of drawGridBorders.
    enum Sides : unsigned char { Left = 0x01, Right = 0x02, Top = 0x04, Bottom = 0x08, AllSides = 0x0F };

    // From the theme's grid section; tree picks the tree's colour and makes
    // the default tree style the source of unset values.
    explicit GridStyle(bool tree = false);
    GridStyle(const GridStyle& other) = default;

    static adt::SharedPtr<GridStyle> defaultGridStyle();
    static GridStyle& defaultGridStyleRef();
    static adt::SharedPtr<GridStyle> defaultTreeStyle();
    static GridStyle& defaultTreeStyleRef();
    const GridStyle& getDefaultStyleRef() const override;

    // Colors::clNone stores the same field of the default tree style when
    // this is a tree style, else of the default grid style.
    void setHeaderColor(unsigned value);
    void setIndicatorColor(unsigned value);
    void setCurrentBorderColor(unsigned value);
    void setCurrentCellColor(unsigned value);
    void setCurrentRowColor(unsigned value);
    void setCurrentCellTextColor(unsigned value);
    void setCurrentRowTextColor(unsigned value);
    void setFastFilterColor(unsigned value);
    void setFastFilterTextColor(unsigned value);
    void setSelectedRowColor(unsigned value);
    void setSelectedRowTextColor(unsigned value);
    void setBorderInCellColor(unsigned value);
    void setGridBorderColor(unsigned value);
    void setHeaderCellLeftBorderColor(unsigned value);
    void setHeaderCellTopBorderColor(unsigned value);
    void setHeaderCellRightBorderColor(unsigned value);
    void setHeaderCellBottomBorderColor(unsigned value);
    void setCellLeftBorderColor(unsigned value);
    void setCellTopBorderColor(unsigned value);
    void setCellRightBorderColor(unsigned value);
    void setCellBottomBorderColor(unsigned value);
    void setFooterColor(unsigned value);
    // Colors::clNone turns alternate rows off.
    void setColor2(unsigned value);
    void setFooterAlign(TextAlign value) { footerAlign = value; }
    // A negative size stores the toolkit's normal size.
    void setFooterFontSize(int value);
    // Colors::clNone stores the default style's font colour.
    void setFooterFontColor(unsigned value);

    int headerPaddingLeft() const { return _headerPaddingLeft; }
    int headerPaddingRight() const { return _headerPaddingRight; }
    int headerPaddingTop() const { return _headerPaddingTop; }
    int headerPaddingBottom() const { return _headerPaddingBottom; }

    // The rectangle in the main colour; nothing when it is unset.
    void drawGridBox(const SDL_Rect& r) const;
    // The requested sides (Sides bits) in gridBorderColor and, with a
    // radius, the corners between two drawn sides rounded against
    // outsideColor (white when unset).
    void drawGridBorders(const SDL_Rect& r, unsigned outsideColor, unsigned char sides) const;

    adt::SharedPtr<GridColumnStyle> columnStyle;
    adt::SharedPtr<FilterButtonStyle> filterButtonStyle;
    unsigned color2;
    unsigned headerColor;
    unsigned indicatorColor;
    unsigned currentBorderColor;
    unsigned currentCellColor;
    unsigned currentRowColor;
    unsigned currentCellTextColor;
    unsigned currentRowTextColor;
    unsigned fastFilterColor;
    unsigned fastFilterTextColor;
    unsigned selectedRowColor;
    unsigned selectedRowTextColor;
    unsigned borderInCellColor;
    unsigned gridBorderColor;
    unsigned headerCellLeftBorderColor;
    unsigned headerCellTopBorderColor;
    unsigned headerCellRightBorderColor;
    unsigned headerCellBottomBorderColor;
    unsigned cellLeftBorderColor;
    unsigned cellTopBorderColor;
    unsigned cellRightBorderColor;
    unsigned cellBottomBorderColor;
    int cellMarginLeft;
    int cellMarginRight;
    int cellMarginTop;
    int cellMarginBottom;
    int cellMarginW;
    int cellMarginH;
    int _headerPaddingLeft;
    int _headerPaddingRight;
    int _headerPaddingTop;
    int _headerPaddingBottom;
    int headerPaddingW;
    int headerPaddingH;
    uint8_t flags;
    adt::LongString fastFilterText;
    adt::LongString fastFilterBooleanHint;
    int borderRadius = 0;
    int headerFont;
    int headerFontSize;
    unsigned headerFontColor;
    unsigned footerColor;
    // Left, the normal size and an unset colour until set: a column style
    // reads an unset colour and a negative size as its own defaults.
    TextAlign footerAlign = TextAlign::Left;
    int footerFont = 0;
    int footerFontSize = -1;
    unsigned footerFontColor;
};

class GridStyle::FilterButtonStyle : public ButtonStyle {
public:
    // Main colour from the indicator colour, font from the grid style.
    explicit FilterButtonStyle(const GridStyle& grid);
    FilterButtonStyle();
    FilterButtonStyle(const FilterButtonStyle& other) = default;

    // Built once per process.
    static FilterButtonStyle& defaultStyle();
};

class GridStyle::PageFetchButtonStyle : public ButtonStyle {
public:
    PageFetchButtonStyle();
    PageFetchButtonStyle(const PageFetchButtonStyle& other) = default;

    // Built once per process.
    static PageFetchButtonStyle& defaultStyle();
};

class GridColumnStyle : public GenericStyle {
public:
    // From the default grid style.
    GridColumnStyle();
    // From grid, which the column style keeps.
    explicit GridColumnStyle(adt::SharedPtr<GridStyle>&& grid);
    GridColumnStyle(const GridColumnStyle& other) = default;

    static adt::SharedPtr<GridColumnStyle> defaultStyle();
    static GridColumnStyle& defaultStyleRef();
    const GridColumnStyle& getDefaultStyleRef() const override;

    // Colors::clNone stores the default column style's field.
    void setHeaderColor(unsigned value);
    void setFooterColor(unsigned value);
    void setHeaderCellLeftBorderColor(unsigned value);
    void setHeaderCellTopBorderColor(unsigned value);
    void setHeaderCellRightBorderColor(unsigned value);
    void setHeaderCellBottomBorderColor(unsigned value);
    void setCellLeftBorderColor(unsigned value);
    void setCellTopBorderColor(unsigned value);
    void setCellRightBorderColor(unsigned value);
    void setCellBottomBorderColor(unsigned value);
    // Colors::clNone stores the default column style's font colour.
    void setHeaderFontColor(unsigned value);
    void setFooterFontColor(unsigned value);
    // A negative size stores the toolkit's normal size.
    void setHeaderFontSize(int value);
    void setFooterFontSize(int value);

    adt::SharedPtr<GridStyle> gridStyle;
    unsigned headerColor;
    unsigned footerColor;
    unsigned headerCellLeftBorderColor;
    unsigned headerCellTopBorderColor;
    unsigned headerCellRightBorderColor;
    unsigned headerCellBottomBorderColor;
    unsigned cellLeftBorderColor;
    unsigned cellTopBorderColor;
    unsigned cellRightBorderColor;
    unsigned cellBottomBorderColor;
    int headerFont;
    int headerFontSize;
    unsigned headerFontColor;
    int footerFont;
    int footerFontSize;
    unsigned footerFontColor;

private:
    void init(const GridStyle& g);
};

} // namespace gui
