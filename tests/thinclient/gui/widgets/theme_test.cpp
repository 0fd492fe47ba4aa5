// Theme text overlays the values key by key, derived values follow every
// parse, the local file and scripts drop the cached default styles, and the
// help printout lists the key table.
#include "thinclient/gui/widgets/theme.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/assert_text.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/gui/widgets/grid_style.h"

namespace {

class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override { cleared = 0; }

    static void countClear() { ++cleared; }
    static int cleared;
};

int ThemeTest::cleared = 0;

TEST_F(ThemeTest, BuiltInValues)
{
    EXPECT_EQ(theme::currentRowColor, 0xEEF7FF00u);
    EXPECT_EQ(theme::formEdgeColor, 0xC7CCD000u);
    EXPECT_EQ(theme::labelTextColor, 0xFFFFFF1Fu);
    EXPECT_EQ(COLOR_HEADER_BACKGROUND, 0xF9F9F900u);
    EXPECT_EQ(theme::columnTitleColor, 0xF9F9F900u);
    EXPECT_EQ(theme::currentBorderColor, 0x0083FF00u);
    EXPECT_EQ(theme::borderInCellColor, 0xDBEAFC00u);
    EXPECT_EQ(theme::scrollTriangleWidth, 8);
    EXPECT_EQ(theme::pageHeaderBottomLineWidth, 1);
    EXPECT_STREQ(theme::defaultFontName.c_str(), "MS Sans Serif");
    EXPECT_STREQ(theme::fastFilterBooleanHint.c_str(), "Введите 0/1/пробел или да/нет/пробел");
    ASSERT_EQ(theme::THEME_INI_SECTIONS.size(), 19u);
    EXPECT_STREQ(theme::THEME_INI_SECTIONS[6].name, "edit.padding");
    EXPECT_STREQ(theme::THEME_INI_SECTIONS[18].name, "scrollbar");
}

TEST_F(ThemeTest, TextOverlaysTheKeysItNames)
{
    struct Row {
        const char* text;
        std::function<unsigned()> value;
        unsigned expected;
    } rows[] = {
        {"[BUTTON]\nHoverColor = #FF0000\n", [] { return theme::buttonHoverColor; }, 0xFF000000u},
        {"[button]\ncolor = 00FF00 // green\n", [] { return theme::buttonColor; }, 0x00FF0000u},
        {"[button]\ncolor = 00FF00\ncolor = default\ncolor =\ncolor\n", [] { return theme::buttonColor; },
         0x00FF0000u},
        {"[checkbox]\nboxRound = yes\n", [] { return unsigned(theme::checkBoxRound); }, 0},
        {"[checkbox]\nboxRound = -1\n", [] { return unsigned(theme::checkBoxRound); }, 0},
        {"[checkbox]\nboxRound = 2\n", [] { return unsigned(theme::checkBoxRound); }, 2},
        {"[checkbox]\nboxRound = TRUE\n", [] { return unsigned(theme::checkBoxRound); }, 1},
        {"[form]\nmargin = 7\n", [] { return unsigned(theme::formMargin); }, 0},
        {"[form]\nmargin = -1\n", [] { return unsigned(theme::formMargin); }, 0},
        {"[form]\nmargin = 3\n", [] { return unsigned(theme::formMargin); }, 3},
        {"[form]\nscale = 12px\n", [] { return unsigned(theme::formScale); }, 12},
        {"[form]\nscale = px\n", [] { return unsigned(theme::formScale); }, 100},
        {"[page]\nheaderBottomLineWidth = 3\n", [] { return unsigned(theme::pageHeaderBottomLineWidth); }, 3},
        {"[page]\nheaderBottomLineWidth = 3\n", [] { return unsigned(theme::tabHeaderBottomLineWidth); }, 1},
        {"[Tab.Padding]\ntop = 5 # five\n", [] { return unsigned(theme::tabPaddingTop); }, 5},
        {"[edit.padding]\r\nleft = 4\r\n", [] { return unsigned(theme::editMarginLeft); }, 4},
        {"[grid]\ncurrentBorderColor = 112233\n", [] { return COLOR_ACTIVE_CELL_BORDER; }, 0x11223300u},
        {"[grid]\nhiligthCurrentRow = false\n", [] { return unsigned(theme::hiligthCurrentRow); }, 0},
        {"# [label]\n[label]\n  textColor = 0000FF\n", [] { return theme::labelTextColor; }, 0x0000FF00u},
        {"[nosuch]\ncolor = 123456\n[panel]\n", [] { return theme::panelColor; }, 0xFFFFFF1Fu},
        {"[panel]\ncolor = 123456\n[grid\n[panel]\ncolor = 654321\n", [] { return theme::panelColor; },
         0x12345600u},
        // Colours by the theme's own rule: not hexadecimal is black, more
        // than six digits keep the low 24 bits, the digits go as far as they reach.
        {"[panel]\ncolor = green\n", [] { return theme::panelColor; }, 0x00000000u},
        {"[panel]\ncolor = #zz\n", [] { return theme::panelColor; }, 0x00000000u},
        {"[panel]\ncolor = 12345678\n", [] { return theme::panelColor; }, 0x34567800u},
        {"[panel]\ncolor = #FFAABBCCDDEE\n", [] { return theme::panelColor; }, 0xCCDDEE00u},
        {"[panel]\ncolor = 12zz\n", [] { return theme::panelColor; }, 0x00001200u},
        {"[panel]\ncolor =   #abcdef\n", [] { return theme::panelColor; }, 0xABCDEF00u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        theme::resetForTests();
        vuro_test::LogCapture log;
        theme::parseIniContent(row.text);
        EXPECT_EQ(row.value(), row.expected);
    }
}

TEST_F(ThemeTest, StringsAndTheFontStyle)
{
    struct Row {
        const char* style;
        int bits;
    } rows[] = {{"Bold, It", 3}, {"underline", 0}, {"[italic]", 2}, {"b;x", 1}, {"BOLDER", 0}};
    for (const Row& row : rows) {
        theme::resetForTests();
        theme::defaultFontStyle = 0x80;
        theme::parseIniContent(("[defaultFont]\nstyle = " + std::string(row.style) + "\n").c_str());
        EXPECT_EQ(theme::defaultFontStyle, row.bits) << row.style;
    }
    // An empty style keeps the bits a previous text gave.
    theme::parseIniContent("[defaultFont]\nstyle = bold\nname = Tahoma // the sans\n");
    EXPECT_STREQ(defaultFontStyleString.c_str(), "bold");
    EXPECT_STREQ(theme::defaultFontName.c_str(), "Tahoma");
    defaultFontStyleString.Clear();
    theme::parseIniContent("");
    EXPECT_EQ(theme::defaultFontStyle, 1);
}

TEST_F(ThemeTest, DerivedValuesFollowEveryParse)
{
    theme::parseIniContent("[form]\nscale = 150\n[cell.padding]\nleft = 1\nright = 5\ntop = 0\nbottom = 7\n");
    EXPECT_DOUBLE_EQ(theme::formScaleFactor, 1.5);
    EXPECT_EQ(theme::cellMarginW, 6);
    EXPECT_EQ(theme::cellMarginH, 7);
    EXPECT_EQ(theme::borderInCellColor, 0xE7F1FD00u);
    theme::parseIniContent("[grid]\ncurrentCellColor = 000000\n");
    EXPECT_EQ(theme::borderInCellColor, 0x55555500u);
}

// Paddings of 2147483647 overflowed the sums of the theme and of the grid
// style; every int key keeps a value from -1000 to 1000.
TEST_F(ThemeTest, SizesAreKeptInASoundRange)
{
    struct Row {
        const char* text;
        const int* value;
        int expected;
    };
    const Row rows[] = {
        {"[cell.padding]\nleft = 2147483647\n", &theme::cellMarginLeft, 1000},
        {"[cell.padding]\ntop = -2147483648\n", &theme::cellMarginTop, -1000},
        {"[cell.padding]\nbottom = 1000\n", &theme::cellMarginBottom, 1000},
        {"[cell.padding]\nbottom = -1000\n", &theme::cellMarginBottom, -1000},
        {"[cell.padding]\nbottom = 1001\n", &theme::cellMarginBottom, 1000},
        {"[form]\nscale = 99999\n", &theme::formScale, 1000},
        {"[defaultFont]\nsize = 2147483647\n", &theme::defaultFontSize, 1000},
        {"[scrollbar]\nwidth = 2147483647\n", &theme::scrollWidth, 1000},
        {"[tab.padding]\nright = 2147483647\n", &theme::tabPaddingRight, 1000},
        {"[page]\nlineWidth = -2147483648\n", &theme::pageLineWidth, -1000},
        {"[splitter]\nsize = 12\n", &theme::splitterSize, 12},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        theme::parseIniContent(r.text);
        EXPECT_EQ(*r.value, r.expected);
    }

    // The finding's theme.ini, from a file as at start-up, and the grid style
    // built from it.
    vuro_test::TempDir dir;
    dir.write("theme.ini", "[cell.padding]\nleft = 2147483647\nright = 2147483647\n");
    theme::initFromFile(dir.path().c_str());
    EXPECT_EQ(theme::cellMarginW, 2000);
    gui::GridStyle grid(false);
    EXPECT_EQ(grid.cellMarginW, 2000);
    gui::GridStyle tree(true);
    EXPECT_EQ(tree.cellMarginW, 2000);
    theme::resetForTests();
}

TEST_F(ThemeTest, UnknownSectionsAndKeysAreLogged)
{
    vuro_test::LogCapture log;
    theme::parseIniContent("[nosuch]\ncolor = 1\n[label]\nsize = 2\ntextColor = 3\n");
    EXPECT_TRUE(log.contains(adt::LogWarning, "int section nosuch not found")) << log.text();
    EXPECT_TRUE(log.contains(adt::LogWarning, "int param color not found")) << log.text();
    EXPECT_TRUE(log.contains(adt::LogWarning, "int param size not found")) << log.text();
    EXPECT_EQ(log.count(), 3u) << log.text();
    EXPECT_EQ(theme::labelTextColor, 0x00000300u);
}

TEST_F(ThemeTest, LoadDropsDefaultStylesEvenForEmptyText)
{
    theme::registerStyleClear(countClear);
    theme::load("");
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(theme::labelTextColor, 0xFFFFFF1Fu);
    theme::load("[label]\ntextColor = 0000FF\n");
    EXPECT_EQ(cleared, 2);
    EXPECT_EQ(theme::labelTextColor, 0x0000FF00u);
    // A script load neither needs nor sets the start-up flag.
    EXPECT_EQ(theme::initFromServer(), 1);
}

TEST_F(ThemeTest, RegisteringACallbackTwiceFails)
{
    theme::registerStyleClear(countClear);
    EXPECT_EQ(vuro_test::assertText([] { theme::registerStyleClear(countClear); }),
              "ASSERT: !StyleClearCallbacks.find(styleClearCallback)");
    theme::clearGlobalStyles();
    EXPECT_EQ(cleared, 1);
}

TEST_F(ThemeTest, LocalFileIsAppliedOnceAndReplacesTheServerTheme)
{
    vuro_test::TempDir folder;
    theme::registerStyleClear(countClear);
    theme::initFromFile(folder.path().c_str());
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(theme::initFromServer(), 1) << "no file: the server theme is still wanted";

    theme::resetForTests();
    cleared = 0;
    theme::registerStyleClear(countClear);
    // UTF-8 as it is, no conversion.
    folder.write("theme.ini", "[grid]\nfastFilterText = Поиск\n[form]\nscale = 125\n");
    theme::initFromFile(folder.path().c_str());
    EXPECT_EQ(cleared, 1);
    EXPECT_STREQ(theme::fastFilterText.c_str(), "Поиск");
    EXPECT_DOUBLE_EQ(theme::formScaleFactor, 1.25);
    EXPECT_EQ(theme::initFromServer(), 0);
}

TEST_F(ThemeTest, UnreadableFileIsSkipped)
{
    vuro_test::TempDir folder;
    folder.write("theme.ini/inner", "x");
    theme::registerStyleClear(countClear);
    theme::initFromFile(folder.path().c_str());
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(theme::initFromServer(), 1);
}

TEST_F(ThemeTest, HelpListsEverySectionAndKeyWithItsType)
{
    const std::string help = theme::helpText().c_str();
    EXPECT_EQ(help.substr(0, help.find("[panel]")),
              "[form] //Форма\n"
              "scale // int Масштаб формы в процентах\n"
              "captionFontSize // int Высота шрифта заголовка формы\n"
              "edgeColor // color RRGGBB Цвет рамки формы\n"
              "margin // int Отступ от края формы до элементов по горизонтали\n"
              "\n"
              "[label] //Надпись\n"
              "textColor // color RRGGBB Цвет шрифта\n"
              "\n");
    EXPECT_NE(help.find("[checkbox] //Флажок\nboxColor // color RRGGBB Цвет фона\n"), std::string::npos);
    EXPECT_NE(help.find("boxRound // bool Скругление углов рамки\n\n[edit] //Поле ввода\n"), std::string::npos);
    EXPECT_NE(help.find("style // string Начертание (bold, italic)\n"), std::string::npos);
    EXPECT_NE(help.find("hiligthCurrentRow // bool Подсветка текущей строки\n"), std::string::npos);
    EXPECT_NE(help.find("borderRadius // int Радиус скругления закладок\n\n[tab.padding]"), std::string::npos);
    const size_t last = help.rfind("[scrollbar] //Скроллер\n");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(help.substr(help.size() - 2), "\n\n");
    size_t sections = 0;
    for (size_t at = help.find("\n["); at != std::string::npos; at = help.find("\n[", at + 1))
        ++sections;
    EXPECT_EQ(sections + 1, 19u);
}

} // namespace
