#include "thinclient/gui/widgets/pivot_style.h"

#include "thinclient/gui/gui_colors.h"

namespace gui {

PivotStyle::PivotStyle()
    : GenericStyle(Colors::clNone, 0), currentBorderColor(Colors::clNone), currentCellColor(Colors::clNone), currentCellTextColor(Colors::clNone), currentRowColor(Colors::clNone), currentRowTextColor(Colors::clNone), selectedRowColor(Colors::clNone), selectedRowTextColor(Colors::clNone), dataCellColor(Colors::clNone), rowCellColor(Colors::clNone), headerCellColor(Colors::clNone), headerLeftBorderColor(Colors::clNone), headerTopBorderColor(Colors::clNone), headerRightBorderColor(Colors::clNone), headerBottomBorderColor(Colors::clNone), dataLeftBorderColor(Colors::clNone), dataTopBorderColor(Colors::clNone), dataRightBorderColor(Colors::clNone), dataBottomBorderColor(Colors::clNone), rowLeftBorderColor(Colors::clNone), rowTopBorderColor(Colors::clNone), rowRightBorderColor(Colors::clNone), rowBottomBorderColor(Colors::clNone), headerFontColor(Colors::clNone), dataFontColor(Colors::clNone), rowFontColor(Colors::clNone), regionsColor(Colors::clNone)
{
}

PivotStyle& PivotStyle::defaultStyleRef()
{
    return DefaultStyle<PivotStyle, true>::defaultStyleRef();
}

adt::SharedPtr<PivotStyle> PivotStyle::defaultStyle()
{
    return DefaultStyle<PivotStyle, true>::defaultStyle();
}

const PivotStyle& PivotStyle::getDefaultStyleRef() const
{
    return defaultStyleRef();
}

void PivotStyle::setCurrentBorderColor(unsigned value)
{
    currentBorderColor = value == Colors::clNone ? defaultStyleRef().currentBorderColor : value;
}

void PivotStyle::setCurrentCellColor(unsigned value)
{
    currentCellColor = value == Colors::clNone ? defaultStyleRef().currentCellColor : value;
}

void PivotStyle::setCurrentCellTextColor(unsigned value)
{
    currentCellTextColor = value == Colors::clNone ? defaultStyleRef().currentCellTextColor : value;
}

void PivotStyle::setCurrentRowColor(unsigned value)
{
    currentRowColor = value == Colors::clNone ? defaultStyleRef().currentRowColor : value;
}

void PivotStyle::setCurrentRowTextColor(unsigned value)
{
    currentRowTextColor = value == Colors::clNone ? defaultStyleRef().currentRowTextColor : value;
}

void PivotStyle::setSelectedRowColor(unsigned value)
{
    selectedRowColor = value == Colors::clNone ? defaultStyleRef().selectedRowColor : value;
}

void PivotStyle::setSelectedRowTextColor(unsigned value)
{
    selectedRowTextColor = value == Colors::clNone ? defaultStyleRef().selectedRowTextColor : value;
}

void PivotStyle::setDataCellColor(unsigned value)
{
    dataCellColor = value == Colors::clNone ? defaultStyleRef().dataCellColor : value;
}

void PivotStyle::setRowCellColor(unsigned value)
{
    rowCellColor = value == Colors::clNone ? defaultStyleRef().rowCellColor : value;
}

void PivotStyle::setHeaderCellColor(unsigned value)
{
    headerCellColor = value == Colors::clNone ? defaultStyleRef().headerCellColor : value;
}

void PivotStyle::setHeaderLeftBorderColor(unsigned value)
{
    headerLeftBorderColor = value == Colors::clNone ? defaultStyleRef().headerLeftBorderColor : value;
}

void PivotStyle::setHeaderTopBorderColor(unsigned value)
{
    headerTopBorderColor = value == Colors::clNone ? defaultStyleRef().headerTopBorderColor : value;
}

void PivotStyle::setHeaderRightBorderColor(unsigned value)
{
    headerRightBorderColor = value == Colors::clNone ? defaultStyleRef().headerRightBorderColor : value;
}

void PivotStyle::setHeaderBottomBorderColor(unsigned value)
{
    headerBottomBorderColor = value == Colors::clNone ? defaultStyleRef().headerBottomBorderColor : value;
}

void PivotStyle::setDataLeftBorderColor(unsigned value)
{
    dataLeftBorderColor = value == Colors::clNone ? defaultStyleRef().dataLeftBorderColor : value;
}

void PivotStyle::setDataTopBorderColor(unsigned value)
{
    dataTopBorderColor = value == Colors::clNone ? defaultStyleRef().dataTopBorderColor : value;
}

void PivotStyle::setDataRightBorderColor(unsigned value)
{
    dataRightBorderColor = value == Colors::clNone ? defaultStyleRef().dataRightBorderColor : value;
}

void PivotStyle::setDataBottomBorderColor(unsigned value)
{
    dataBottomBorderColor = value == Colors::clNone ? defaultStyleRef().dataBottomBorderColor : value;
}

void PivotStyle::setRowLeftBorderColor(unsigned value)
{
    rowLeftBorderColor = value == Colors::clNone ? defaultStyleRef().rowLeftBorderColor : value;
}

void PivotStyle::setRowTopBorderColor(unsigned value)
{
    rowTopBorderColor = value == Colors::clNone ? defaultStyleRef().rowTopBorderColor : value;
}

void PivotStyle::setRowRightBorderColor(unsigned value)
{
    rowRightBorderColor = value == Colors::clNone ? defaultStyleRef().rowRightBorderColor : value;
}

void PivotStyle::setRowBottomBorderColor(unsigned value)
{
    rowBottomBorderColor = value == Colors::clNone ? defaultStyleRef().rowBottomBorderColor : value;
}

void PivotStyle::setRegionsColor(unsigned value)
{
    regionsColor = value == Colors::clNone ? defaultStyleRef().regionsColor : value;
}

void PivotStyle::setDescriptorGap(int value)
{
    descriptorGap = value < 0 ? defaultStyleRef().descriptorGap : value;
}

void PivotStyle::setHeaderPaddingLeft(int value)
{
    headerPaddingLeft = value < 0 ? defaultStyleRef().headerPaddingLeft : value;
}

void PivotStyle::setHeaderPaddingTop(int value)
{
    headerPaddingTop = value < 0 ? defaultStyleRef().headerPaddingTop : value;
}

void PivotStyle::setHeaderPaddingRight(int value)
{
    headerPaddingRight = value < 0 ? defaultStyleRef().headerPaddingRight : value;
}

void PivotStyle::setHeaderPaddingBottom(int value)
{
    headerPaddingBottom = value < 0 ? defaultStyleRef().headerPaddingBottom : value;
}

void PivotStyle::setDataPaddingLeft(int value)
{
    dataPaddingLeft = value < 0 ? defaultStyleRef().dataPaddingLeft : value;
}

void PivotStyle::setDataPaddingTop(int value)
{
    dataPaddingTop = value < 0 ? defaultStyleRef().dataPaddingTop : value;
}

void PivotStyle::setDataPaddingRight(int value)
{
    dataPaddingRight = value < 0 ? defaultStyleRef().dataPaddingRight : value;
}

void PivotStyle::setDataPaddingBottom(int value)
{
    dataPaddingBottom = value < 0 ? defaultStyleRef().dataPaddingBottom : value;
}

void PivotStyle::setRowPaddingLeft(int value)
{
    rowPaddingLeft = value < 0 ? defaultStyleRef().rowPaddingLeft : value;
}

void PivotStyle::setRowPaddingTop(int value)
{
    rowPaddingTop = value < 0 ? defaultStyleRef().rowPaddingTop : value;
}

void PivotStyle::setRowPaddingRight(int value)
{
    rowPaddingRight = value < 0 ? defaultStyleRef().rowPaddingRight : value;
}

void PivotStyle::setRowPaddingBottom(int value)
{
    rowPaddingBottom = value < 0 ? defaultStyleRef().rowPaddingBottom : value;
}

} // namespace gui
