// The look of the analytics control: current, selected and per-kind cell
// colours, per-side borders, paddings and fonts of header, row and data
// cells, the field-region panels' colour and the gap between descriptors.
// Every colour starts unset so that the control keeps its grid's own look
// until a form style sets a value; the style draws nothing.
#pragma once

#include "thinclient/gui/widgets/generic_style.h"

namespace gui {

class PivotStyle : public GenericStyle {
public:
    // Nothing is read from the theme.
    PivotStyle();
    PivotStyle(const PivotStyle& other) = default;

    static PivotStyle& defaultStyleRef();
    static adt::SharedPtr<PivotStyle> defaultStyle();
    const PivotStyle& getDefaultStyleRef() const override;

    // Colors::clNone stores the default style's field.
    void setCurrentBorderColor(unsigned value);
    void setCurrentCellColor(unsigned value);
    void setCurrentCellTextColor(unsigned value);
    void setCurrentRowColor(unsigned value);
    void setCurrentRowTextColor(unsigned value);
    void setSelectedRowColor(unsigned value);
    void setSelectedRowTextColor(unsigned value);
    void setDataCellColor(unsigned value);
    void setRowCellColor(unsigned value);
    void setHeaderCellColor(unsigned value);
    void setHeaderLeftBorderColor(unsigned value);
    void setHeaderTopBorderColor(unsigned value);
    void setHeaderRightBorderColor(unsigned value);
    void setHeaderBottomBorderColor(unsigned value);
    void setDataLeftBorderColor(unsigned value);
    void setDataTopBorderColor(unsigned value);
    void setDataRightBorderColor(unsigned value);
    void setDataBottomBorderColor(unsigned value);
    void setRowLeftBorderColor(unsigned value);
    void setRowTopBorderColor(unsigned value);
    void setRowRightBorderColor(unsigned value);
    void setRowBottomBorderColor(unsigned value);
    void setRegionsColor(unsigned value);
    // A negative value stores the default style's field.
    void setDescriptorGap(int value);
    void setHeaderPaddingLeft(int value);
    void setHeaderPaddingTop(int value);
    void setHeaderPaddingRight(int value);
    void setHeaderPaddingBottom(int value);
    void setDataPaddingLeft(int value);
    void setDataPaddingTop(int value);
    void setDataPaddingRight(int value);
    void setDataPaddingBottom(int value);
    void setRowPaddingLeft(int value);
    void setRowPaddingTop(int value);
    void setRowPaddingRight(int value);
    void setRowPaddingBottom(int value);
    // Stored as given.
    void setHeaderFont(int value) { headerFont = value; }
    void setHeaderFontSize(int value) { headerFontSize = value; }
    void setHeaderFontColor(unsigned value) { headerFontColor = value; }
    void setDataFont(int value) { dataFont = value; }
    void setDataFontSize(int value) { dataFontSize = value; }
    void setDataFontColor(unsigned value) { dataFontColor = value; }
    void setRowFont(int value) { rowFont = value; }
    void setRowFontSize(int value) { rowFontSize = value; }
    void setRowFontColor(unsigned value) { rowFontColor = value; }

    int descriptorGap = 0;
    unsigned currentBorderColor;
    unsigned currentCellColor;
    unsigned currentCellTextColor;
    unsigned currentRowColor;
    unsigned currentRowTextColor;
    unsigned selectedRowColor;
    unsigned selectedRowTextColor;
    unsigned dataCellColor;
    unsigned rowCellColor;
    unsigned headerCellColor;
    unsigned headerLeftBorderColor;
    unsigned headerTopBorderColor;
    unsigned headerRightBorderColor;
    unsigned headerBottomBorderColor;
    unsigned dataLeftBorderColor;
    unsigned dataTopBorderColor;
    unsigned dataRightBorderColor;
    unsigned dataBottomBorderColor;
    unsigned rowLeftBorderColor;
    unsigned rowTopBorderColor;
    unsigned rowRightBorderColor;
    unsigned rowBottomBorderColor;
    int headerPaddingLeft = 0;
    int headerPaddingTop = 0;
    int headerPaddingRight = 0;
    int headerPaddingBottom = 0;
    int dataPaddingLeft = 0;
    int dataPaddingTop = 0;
    int dataPaddingRight = 0;
    int dataPaddingBottom = 0;
    int rowPaddingLeft = 0;
    int rowPaddingTop = 0;
    int rowPaddingRight = 0;
    int rowPaddingBottom = 0;
    // Font 0, the normal size (-1) and an unset colour until a form style
    // sets them.
    int headerFont = 0;
    int headerFontSize = -1;
    unsigned headerFontColor;
    int dataFont = 0;
    int dataFontSize = -1;
    unsigned dataFontColor;
    int rowFont = 0;
    int rowFontSize = -1;
    unsigned rowFontColor;
    unsigned regionsColor;
};

} // namespace gui
