// The analytics control's style: everything starts unset or zero, and the
// setters' three rules.
#include "thinclient/gui/widgets/pivot_style.h"

#include <gtest/gtest.h>

#include "thinclient/gui/gui_colors.h"

namespace {

using gui::PivotStyle;
constexpr unsigned None = gui::Colors::clNone;

class PivotStyleTest : public ::testing::Test {
protected:
    void SetUp() override { theme::resetForTests(); }
    void TearDown() override { theme::resetForTests(); }
};

TEST_F(PivotStyleTest, NewStyleIsUnset)
{
    const PivotStyle s;
    for (unsigned c : {s.color, s.currentBorderColor, s.currentCellColor, s.currentCellTextColor, s.currentRowColor,
                       s.currentRowTextColor, s.selectedRowColor, s.selectedRowTextColor, s.dataCellColor,
                       s.rowCellColor, s.headerCellColor, s.headerLeftBorderColor, s.headerTopBorderColor,
                       s.headerRightBorderColor, s.headerBottomBorderColor, s.dataLeftBorderColor,
                       s.dataTopBorderColor, s.dataRightBorderColor, s.dataBottomBorderColor, s.rowLeftBorderColor,
                       s.rowTopBorderColor, s.rowRightBorderColor, s.rowBottomBorderColor, s.regionsColor,
                       s.headerFontColor, s.dataFontColor, s.rowFontColor})
        EXPECT_EQ(c, None);
    for (int v : {s.descriptorGap, s.headerPaddingLeft, s.headerPaddingTop, s.headerPaddingRight,
                  s.headerPaddingBottom, s.dataPaddingLeft, s.dataPaddingTop, s.dataPaddingRight,
                  s.dataPaddingBottom, s.rowPaddingLeft, s.rowPaddingTop, s.rowPaddingRight, s.rowPaddingBottom})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(s.fontColor, 0u);
    EXPECT_EQ(s.headerFontSize, -1);
}

TEST_F(PivotStyleTest, SettersRestoreDefaultsOrStoreAsGiven)
{
    PivotStyle::defaultStyleRef().dataPaddingTop = 6;
    PivotStyle::defaultStyleRef().rowCellColor = 0x01010100u;
    PivotStyle s(PivotStyle::defaultStyleRef());
    s.setDataPaddingTop(3);
    EXPECT_EQ(s.dataPaddingTop, 3);
    s.setDataPaddingTop(-1);
    EXPECT_EQ(s.dataPaddingTop, 6);
    s.setDescriptorGap(-5);
    EXPECT_EQ(s.descriptorGap, 0);
    s.setRowCellColor(0x02020200u);
    s.setRowCellColor(None);
    EXPECT_EQ(s.rowCellColor, 0x01010100u);
    s.setHeaderFontSize(-1);
    EXPECT_EQ(s.headerFontSize, -1);
    s.setRowFontColor(None);
    EXPECT_EQ(s.rowFontColor, None);
    s.setDataFont(3);
    EXPECT_EQ(s.dataFont, 3);
}

} // namespace
