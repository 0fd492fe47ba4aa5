#include "thinclient/gui/widgets/theme.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "adt/adt_array.h"
#include "adt/adt_assert.h"
#include "adt/adt_buffer.h"
#include "adt/adt_encoding.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_string_view.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/gui/fltk/FL/Fl.H"

Fl_Color COLOR_HEADER_BACKGROUND;
Fl_Color COLOR_INDICATOR_BACKGROUND;
adt::LongString defaultFontStyleString;

namespace theme {

namespace {

constexpr Fl_Color unset = colorNotSet;

// The server's theme is the content of this metadata node.
constexpr double ThemeNodeId = 12;

} // namespace

int formScale;
int formCaptionFontSize;
Fl_Color formEdgeColor;
int formMargin;
Fl_Color labelTextColor;
Fl_Color panelColor;
Fl_Color buttonColor;
Fl_Color buttonHoverColor;
Fl_Color buttonHoverEdgeColor;
Fl_Color buttonPushColor;
Fl_Color buttonPushEdgeColor;
Fl_Color buttonFocusColor;
Fl_Color buttonFocusEdgeColor;
Fl_Color checkBoxColor;
Fl_Color checkFlagColor;
Fl_Color checkEdgeColor;
int checkBoxRound;
Fl_Color editDisabledColor;
Fl_Color editReadOnlyColor;
Fl_Color gridColor;
Fl_Color currentCellColor;
Fl_Color currentRowColor;
int hilightCurrentCell;
int hiligthCurrentRow;
int gridSelectedGradient;
adt::LongString fastFilterText;
Fl_Color fastFilterColor;
Fl_Color fastFilterTextColor;
adt::LongString fastFilterBooleanHint;
int cellMarginLeft;
int cellMarginRight;
int cellMarginTop;
int cellMarginBottom;
Fl_Color treeColor;
Fl_Color pageColor;
Fl_Color pageHeaderColor;
Fl_Color pageDisabledHeaderColor;
Fl_Color pageEdgeColor;
Fl_Color pageLineColor;
Fl_Color pageTopMarginHeaderColor;
int pageLineWidth;
int pageAllcaps;
int pageBoldActive;
int pageTopMarginHeader;
Fl_Color pageHeaderBottomLineColor;
int pageHeaderBottomLineWidth;
int pageBorderRadius;
int pagePaddingLeft;
int pagePaddingRight;
int pagePaddingTop;
int pagePaddingBottom;
Fl_Color tabColor;
Fl_Color tabHeaderColor;
Fl_Color tabDisabledHeaderColor;
Fl_Color tabEdgeColor;
Fl_Color tabLineColor;
Fl_Color tabTopMarginHeaderColor;
int tabLineWidth;
int tabAllcaps;
int tabBoldActive;
int tabTopMarginHeader;
Fl_Color tabHeaderBottomLineColor;
int tabHeaderBottomLineWidth;
int tabBorderRadius;
int tabPaddingLeft;
int tabPaddingRight;
int tabPaddingTop;
int tabPaddingBottom;
Fl_Color defaultFontColor;
int defaultFontSize;
adt::LongString defaultFontName;
Fl_Color navColor;
Fl_Color navHoverColor;
Fl_Color navHoverEdgeColor;
Fl_Color navPushColor;
Fl_Color navPushEdgeColor;
Fl_Color navCheckColor;
Fl_Color navCheckEdgeColor;
Fl_Color navSeparatorColor;
int navPaddingLeft;
int navPaddingRight;
int navPaddingTop;
int navPaddingBottom;
Fl_Color splitterColor;
Fl_Color splitterHoverColor;
Fl_Color splitterGrabColor;
int splitterSize;
Fl_Color scrollColor;
Fl_Color scrollButtonColor;
Fl_Color scrollSliderColor;
int scrollWidth;
int scrollButtonWidth;
int scrollTriangleWidth;
int scrollSliderRound;
int scrollAlwaysVisible;

double formScaleFactor;
int cellMarginW;
int cellMarginH;
Fl_Color borderInCellColor;
uint8_t defaultFontStyle;
int scrollLineCountScrolledByMouseWheel;

const Fl_Color& rowIndicatorColor = COLOR_INDICATOR_BACKGROUND;
const Fl_Color& columnTitleColor = COLOR_HEADER_BACKGROUND;
const Fl_Color& currentBorderColor = COLOR_ACTIVE_CELL_BORDER;

namespace {

bool initialized = false;
adt::Array<StyleClearCallback, true> StyleClearCallbacks;
adt::Array<bool*, true> registeredFlags;

void setBuiltInValues()
{
    formScale = 100;
    formCaptionFontSize = 0;
    formEdgeColor = 0xC7CCD000u;
    formMargin = 2;
    labelTextColor = unset;
    panelColor = unset;
    buttonColor = buttonHoverColor = buttonHoverEdgeColor = unset;
    buttonPushColor = buttonPushEdgeColor = buttonFocusColor = buttonFocusEdgeColor = unset;
    checkBoxColor = checkFlagColor = checkEdgeColor = unset;
    checkBoxRound = 0;
    editColor = editDisabledColor = editReadOnlyColor = unset;
    editEdgeColor = editHoverEdgeColor = editFocusEdgeColor = unset;
    editMarginLeft = editMarginRight = 1;
    editMarginTop = editMarginBottom = 2;
    gridColor = unset;
    COLOR_HEADER_BACKGROUND = 0xF9F9F900u;
    COLOR_INDICATOR_BACKGROUND = 0xF5F5F500u;
    COLOR_ACTIVE_CELL_BORDER = 0x0083FF00u;
    currentCellColor = 0xDCEBFC00u;
    currentRowColor = fl_color_average(FL_WHITE, 0xBCE1FF00u, 0.75f);
    hilightCurrentCell = hiligthCurrentRow = gridSelectedGradient = 1;
    fastFilterText = "Введите текст для поиска и фильтра";
    fastFilterColor = fastFilterTextColor = unset;
    fastFilterBooleanHint = "Введите 0/1/пробел или да/нет/пробел";
    cellMarginLeft = cellMarginRight = cellMarginTop = cellMarginBottom = 2;
    treeColor = unset;
    for (Fl_Color* c : {&pageColor, &pageHeaderColor, &pageDisabledHeaderColor, &pageEdgeColor, &pageLineColor,
                        &pageTopMarginHeaderColor, &pageHeaderBottomLineColor, &tabColor, &tabHeaderColor,
                        &tabDisabledHeaderColor, &tabEdgeColor, &tabLineColor, &tabTopMarginHeaderColor,
                        &tabHeaderBottomLineColor})
        *c = unset;
    for (int* v : {&pageLineWidth, &pageAllcaps, &pageBoldActive, &pageTopMarginHeader, &pageBorderRadius,
                   &pagePaddingLeft, &pagePaddingRight, &pagePaddingTop, &pagePaddingBottom, &tabLineWidth,
                   &tabAllcaps, &tabBoldActive, &tabTopMarginHeader, &tabBorderRadius, &tabPaddingLeft,
                   &tabPaddingRight, &tabPaddingTop, &tabPaddingBottom})
        *v = 0;
    pageHeaderBottomLineWidth = tabHeaderBottomLineWidth = 1;
    defaultFontColor = 0;
    defaultFontSize = 0;
    defaultFontStyleString.Clear();
    defaultFontName = "MS Sans Serif";
    navColor = navHoverColor = navHoverEdgeColor = navPushColor = unset;
    navPushEdgeColor = navCheckColor = navCheckEdgeColor = navSeparatorColor = unset;
    navPaddingLeft = navPaddingRight = navPaddingTop = navPaddingBottom = 0;
    splitterColor = splitterHoverColor = splitterGrabColor = unset;
    splitterSize = 0;
    scrollColor = scrollButtonColor = scrollSliderColor = unset;
    scrollWidth = scrollButtonWidth = 0;
    scrollTriangleWidth = 8;
    scrollSliderRound = 0;
    scrollAlwaysVisible = 0;

    formScaleFactor = 1.0;
    cellMarginW = cellMarginH = 4;
    borderInCellColor = 0xDBEAFC00u;
    defaultFontStyle = 0;
    scrollLineCountScrolledByMouseWheel = 1;
}

// Values are in place before any other start-up code can read them.
const bool builtInValuesSet = (setBuiltInValues(), true);

common::IniParam intParam(const char* name, int* target, const char* help)
{
    return {name, common::IniInt, target, nullptr, nullptr, help};
}
common::IniParam boolParam(const char* name, int* target, const char* help)
{
    return {name, common::IniBool, target, nullptr, nullptr, help};
}
common::IniParam colorParam(const char* name, Fl_Color* target, const char* help)
{
    return {name, common::IniColor, nullptr, target, nullptr, help};
}
common::IniParam stringParam(const char* name, adt::LongString* target, const char* help)
{
    return {name, common::IniString, nullptr, nullptr, target, help};
}

std::vector<common::IniParam> paddingParams(int* left, int* right, int* top, int* bottom)
{
    return {intParam("left", left, "Слева"), intParam("right", right, "Справа"), intParam("top", top, "Сверху"),
            intParam("bottom", bottom, "Снизу")};
}

// The thirteen keys of a page control and of a tab strip; the help texts
// name the one or the other.
struct PagesKeys {
    Fl_Color *color, *headerColor, *disabledHeaderColor, *edgeColor, *lineColor, *topMarginHeaderColor;
    int *lineWidth, *allcaps, *boldActive, *topMarginHeader;
    Fl_Color* headerBottomLineColor;
    int *headerBottomLineWidth, *borderRadius;
};

std::vector<common::IniParam> pagesParams(const PagesKeys& k, bool tabs)
{
    return {
        colorParam("color", k.color, tabs ? "Цвет панели закладки" : "Цвет панели вкладки"),
        colorParam("headerColor", k.headerColor,
                   tabs ? "Цвет заголовка активной закладки" : "Цвет заголовка активной вкладки"),
        colorParam("disabledHeaderColor", k.disabledHeaderColor,
                   tabs ? "Цвет заголовка неактивной закладки" : "Цвет заголовка неактивной вкладки"),
        colorParam("edgeColor", k.edgeColor, tabs ? "Цвет рамки закладки" : "Цвет рамки вкладки"),
        colorParam("lineColor", k.lineColor,
                   tabs ? "Цвет линии заголовка открытой закладки" : "Цвет линии заголовка открытой вкладки"),
        colorParam("topMarginHeaderColor", k.topMarginHeaderColor, "Цвет фона над ярлыками"),
        intParam("lineWidth", k.lineWidth, "Толщина линии заголовка"),
        boolParam("allcaps", k.allcaps, "Заглавные буквы заголовка"),
        boolParam("boldActive", k.boldActive,
                  tabs ? "Жирный шрифт заголовка открытой закладки" : "Жирный шрифт заголовка открытой вкладки"),
        intParam("topMarginHeader", k.topMarginHeader, "Высота над ярлыками"),
        colorParam("headerBottomLineColor", k.headerBottomLineColor, "Цвет линии под ярлыками"),
        intParam("headerBottomLineWidth", k.headerBottomLineWidth, "Толщина линии под ярлыками"),
        intParam("borderRadius", k.borderRadius, tabs ? "Радиус скругления закладок" : "Радиус скругления вкладок"),
    };
}

} // namespace

std::vector<common::IniParam> THEME_FORM_PARAMS = {
    intParam("scale", &formScale, "Масштаб формы в процентах"),
    intParam("captionFontSize", &formCaptionFontSize, "Высота шрифта заголовка формы"),
    colorParam("edgeColor", &formEdgeColor, "Цвет рамки формы"),
    intParam("margin", &formMargin, "Отступ от края формы до элементов по горизонтали"),
};
std::vector<common::IniParam> THEME_LABEL_PARAMS = {colorParam("textColor", &labelTextColor, "Цвет шрифта")};
std::vector<common::IniParam> THEME_PANEL_PARAMS = {colorParam("color", &panelColor, "Цвет")};
std::vector<common::IniParam> THEME_BUTTON_PARAMS = {
    colorParam("color", &buttonColor, "Цвет"),
    colorParam("hoverColor", &buttonHoverColor, "Цвет при наведении указателя"),
    colorParam("hoverEdgeColor", &buttonHoverEdgeColor, "Цвет рамки при наведении указателя"),
    colorParam("pushColor", &buttonPushColor, "Цвет нажатой кнопки"),
    colorParam("pushEdgeColor", &buttonPushEdgeColor, "Цвет рамки нажатой кнопки"),
    colorParam("focusColor", &buttonFocusColor, "Цвет в фокусе"),
    colorParam("focusEdgeColor", &buttonFocusEdgeColor, "Цвет рамки в фокусе"),
};
std::vector<common::IniParam> THEME_CHECKBOX_PARAMS = {
    colorParam("boxColor", &checkBoxColor, "Цвет фона"),
    colorParam("markColor", &checkFlagColor, "Цвет маркера"),
    colorParam("edgeColor", &checkEdgeColor, "Цвет рамки"),
    boolParam("boxRound", &checkBoxRound, "Скругление углов рамки"),
};
std::vector<common::IniParam> THEME_EDIT_PARAMS = {
    colorParam("color", &editColor, "Цвет фона"),
    colorParam("disabledColor", &editDisabledColor, "Цвет фона в неактивном состоянии"),
    colorParam("readOnlyColor", &editReadOnlyColor, "Цвет фона в состоянии только для чтения"),
    colorParam("edgeColor", &editEdgeColor, "Цвет рамки"),
    colorParam("hoverEdgeColor", &editHoverEdgeColor, "Цвет рамки при наведении указателя"),
    colorParam("focusEdgeColor", &editFocusEdgeColor, "Цвет рамки в фокусе"),
};
std::vector<common::IniParam> THEME_EDIT_PADDING_PARAMS =
    paddingParams(&editMarginLeft, &editMarginRight, &editMarginTop, &editMarginBottom);
std::vector<common::IniParam> THEME_GRID_PARAMS = {
    colorParam("color", &gridColor, "Цвет"),
    colorParam("headerColor", &COLOR_HEADER_BACKGROUND, "Цвет заголовка"),
    colorParam("indicatorColor", &COLOR_INDICATOR_BACKGROUND, "Цвет индикатора"),
    colorParam("currentBorderColor", &COLOR_ACTIVE_CELL_BORDER, "Цвет рамки текущей ячейки"),
    colorParam("currentCellColor", &currentCellColor, "Цвет текущей ячейки"),
    colorParam("currentRowColor", &currentRowColor, "Цвет текущей строки"),
    boolParam("hilightCurrentCell", &hilightCurrentCell, "Подсветка текущей ячейки"),
    boolParam("hiligthCurrentRow", &hiligthCurrentRow, "Подсветка текущей строки"),
    boolParam("selectedGradient", &gridSelectedGradient, "Градиентная заливка цветом выделенной строки"),
    stringParam("fastFilterText", &fastFilterText, "Текст строки быстрого фильтра"),
    colorParam("fastFilterColor", &fastFilterColor, "Цвет заливки ячеек быстрого фильтра"),
    colorParam("fastFilterTextColor", &fastFilterTextColor, "Цвет текста ячеек быстрого фильтра"),
    stringParam("fastFilterBooleanHint", &fastFilterBooleanHint,
                "Текст подсказки быстрого фильтра для логического поля"),
};
std::vector<common::IniParam> THEME_CELL_PADDING_PARAMS =
    paddingParams(&cellMarginLeft, &cellMarginRight, &cellMarginTop, &cellMarginBottom);
std::vector<common::IniParam> THEME_TREE_PARAMS = {colorParam("color", &treeColor, "Цвет")};
std::vector<common::IniParam> THEME_PAGE_PARAMS =
    pagesParams({&pageColor, &pageHeaderColor, &pageDisabledHeaderColor, &pageEdgeColor, &pageLineColor,
                 &pageTopMarginHeaderColor, &pageLineWidth, &pageAllcaps, &pageBoldActive, &pageTopMarginHeader,
                 &pageHeaderBottomLineColor, &pageHeaderBottomLineWidth, &pageBorderRadius},
                false);
std::vector<common::IniParam> THEME_PAGE_PADDING_PARAMS =
    paddingParams(&pagePaddingLeft, &pagePaddingRight, &pagePaddingTop, &pagePaddingBottom);
std::vector<common::IniParam> THEME_TAB_PARAMS =
    pagesParams({&tabColor, &tabHeaderColor, &tabDisabledHeaderColor, &tabEdgeColor, &tabLineColor,
                 &tabTopMarginHeaderColor, &tabLineWidth, &tabAllcaps, &tabBoldActive, &tabTopMarginHeader,
                 &tabHeaderBottomLineColor, &tabHeaderBottomLineWidth, &tabBorderRadius},
                true);
std::vector<common::IniParam> THEME_TAB_PADDING_PARAMS =
    paddingParams(&tabPaddingLeft, &tabPaddingRight, &tabPaddingTop, &tabPaddingBottom);
std::vector<common::IniParam> THEME_FONT_PARAMS = {
    colorParam("color", &defaultFontColor, "Цвет"),
    intParam("size", &defaultFontSize, "Размер (пункты)"),
    stringParam("style", &defaultFontStyleString, "Начертание (bold, italic)"),
    stringParam("name", &defaultFontName,
                "Наименование (Arial, Courier New, MS Sans Serif, Tahoma, Times New Roman)"),
};
std::vector<common::IniParam> THEME_NAV_PARAMS = {
    colorParam("color", &navColor, "Цвет кнопки"),
    colorParam("hoverColor", &navHoverColor, "Цвет кнопки при наведении указателя"),
    colorParam("hoverEdgeColor", &navHoverEdgeColor, "Цвет рамки кнопки при наведении указателя"),
    colorParam("pushColor", &navPushColor, "Цвет нажатой кнопки"),
    colorParam("pushEdgeColor", &navPushEdgeColor, "Цвет рамки нажатой кнопки"),
    colorParam("checkColor", &navCheckColor, "Цвет отмеченной кнопки"),
    colorParam("checkEdgeColor", &navCheckEdgeColor, "Цвет рамки отмеченной кнопки"),
    colorParam("separatorColor", &navSeparatorColor, "Цвет линии разделителя"),
};
std::vector<common::IniParam> THEME_NAV_PADDING_PARAMS =
    paddingParams(&navPaddingLeft, &navPaddingRight, &navPaddingTop, &navPaddingBottom);
std::vector<common::IniParam> THEME_SPLITTER_PARAMS = {
    colorParam("color", &splitterColor, "Цвет"),
    colorParam("hoverColor", &splitterHoverColor, "Цвет при наведении указателя"),
    colorParam("grabColor", &splitterGrabColor, "Цвет при захвате мышкой"),
    intParam("size", &splitterSize, "Размер (толщина) "),
};
std::vector<common::IniParam> THEME_SCROLLBAR_PARAMS = {
    colorParam("color", &scrollColor, "Цвет поля прокрутки"),
    colorParam("buttonColor", &scrollButtonColor, "Цвет навигационной кнопки (вверх-вниз/вправо-влево)"),
    colorParam("sliderColor", &scrollSliderColor, "Цвет бегунка"),
    intParam("width", &scrollWidth, "Ширина скроллбара"),
    intParam("buttonWidth", &scrollButtonWidth, "Ширина навигационной кнопки"),
    intParam("triangleWidth", &scrollTriangleWidth, "Ширина треугольника"),
    intParam("sliderRound", &scrollSliderRound, "Скругление бегунка"),
    boolParam("alwaysVisible", &scrollAlwaysVisible, "Всегда показывать бегунок"),
};

const std::vector<common::IniSection> THEME_INI_SECTIONS = {
    {"form", THEME_FORM_PARAMS, "Форма"},
    {"label", THEME_LABEL_PARAMS, "Надпись"},
    {"panel", THEME_PANEL_PARAMS, "Панель"},
    {"button", THEME_BUTTON_PARAMS, "Кнопка"},
    {"checkbox", THEME_CHECKBOX_PARAMS, "Флажок"},
    {"edit", THEME_EDIT_PARAMS, "Поле ввода"},
    {"edit.padding", THEME_EDIT_PADDING_PARAMS, "Поле ввода отступы в пикселах"},
    {"grid", THEME_GRID_PARAMS, "Таблица"},
    {"cell.padding", THEME_CELL_PADDING_PARAMS, "Отступы ячейки таблицы и дерева"},
    {"tree", THEME_TREE_PARAMS, "Дерево"},
    {"page", THEME_PAGE_PARAMS, "Набор вкладок"},
    {"page.padding", THEME_PAGE_PADDING_PARAMS, "Отступы заголовка вкладки"},
    {"tab", THEME_TAB_PARAMS, "Закладки"},
    {"tab.padding", THEME_TAB_PADDING_PARAMS, "Отступы заголовка закладки"},
    {"defaultFont", THEME_FONT_PARAMS, "Шрифт формы по - умолчанию"},
    {"nav", THEME_NAV_PARAMS, "Навигатор"},
    {"nav.padding", THEME_NAV_PADDING_PARAMS, "Внутренние отступы кнопки навигатора"},
    {"splitter", THEME_SPLITTER_PARAMS, "Разделитель"},
    {"scrollbar", THEME_SCROLLBAR_PARAMS, "Скроллер"},
};

namespace {

bool isStyleSeparator(char c)
{
    return c == ' ' || c == ',' || c == ';' || c == '[' || c == ']';
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether the word is a beginning of the name, ignoring letter case.
bool selects(adt::StringView word, const char* name)
{
    size_t i = 0;
    for (const char* p = word.begin(); p != word.end(); ++p, ++i)
        if (name[i] == 0 || lowerAscii(*p) != name[i])
            return false;
    return true;
}

uint8_t fontStyleBits(adt::StringView text)
{
    uint8_t bits = 0;
    const char* p = text.begin();
    while (p != text.end()) {
        while (p != text.end() && isStyleSeparator(*p))
            ++p;
        const char* start = p;
        while (p != text.end() && !isStyleSeparator(*p))
            ++p;
        if (p == start)
            break;
        adt::StringView word(start, size_t(p - start));
        if (selects(word, "bold"))
            bits |= 1;
        if (selects(word, "italic"))
            bits |= 2;
    }
    return bits;
}

Fl_Color lightenedThird(Fl_Color color)
{
    Fl_Color out = 0;
    for (int shift = 24; shift >= 8; shift -= 8) {
        const unsigned c = (color >> shift) & 0xFF;
        out |= (c + (255 - c) / 3) << shift;
    }
    return out;
}

// The styles add, subtract and scale the theme's sizes in int arithmetic; a
// value such as 2147483647 for a padding overflowed it. No screen element
// needs a size, padding or scale beyond this many pixels or per cent.
constexpr int32_t MaxThemeSize = 1000;

void keepSizesInRange()
{
    for (const common::IniSection& section : THEME_INI_SECTIONS)
        for (const common::IniParam& param : section.params)
            if (param.kind == common::IniInt && param.intTarget)
                *param.intTarget = std::clamp(*param.intTarget, -MaxThemeSize, MaxThemeSize);
}

void initTimeOut(void*)
{
    initFromServer();
}

void retryLater()
{
    Fl::add_timeout(0, initTimeOut);
}

} // namespace

void parseIniContent(const char* text)
{
    common::IniFile reader(adt::StringView(text ? text : ""), common::IniOptions{'=', true, true});
    reader.parse(THEME_INI_SECTIONS);
    keepSizesInRange();
    if (defaultFontStyleString.Length() != 0)
        defaultFontStyle = fontStyleBits(adt::StringView(defaultFontStyleString));
    formScaleFactor = formScale / 100.0;
    cellMarginW = cellMarginRight + cellMarginLeft;
    cellMarginH = cellMarginBottom + cellMarginTop;
    borderInCellColor = lightenedThird(currentCellColor);
    if (formMargin < 0 || formMargin > 3)
        formMargin = 0;
}

void initFromFile(const char* folder)
{
    std::string path = folder ? folder : "";
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += "theme.ini";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return;
    std::string bytes;
    char chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // A folder or an unreadable file counts as no file.
    if (failed)
        return;
    initialized = true;
    parseIniContent(bytes.c_str());
    clearGlobalStyles();
}

int initFromServer()
{
    if (initialized)
        return 0;
    if (!core::connection_active) {
        retryLater();
        return 1;
    }
    adt::MemoryBuffer content;
    long stamp = 0;
    const int state = core::globalRuntimeContentCache.getContent(ThemeNodeId, content, &stamp);
    if (state == 1) {
        retryLater();
        return 1;
    }
    initialized = true;
    if (state == 2)
        return 0;
    adt::LongString utf8;
    adt::AnsiStringViewToUtf8LongString(
        adt::StringView(reinterpret_cast<const char*>(content.Data()), content.Size()), utf8);
    parseIniContent(utf8.c_str());
    clearGlobalStyles();
    return 0;
}

const core::WidgetServices* installThemeInit()
{
    static const core::WidgetServices services{.themeInit = [] { initFromServer(); }};
    return core::installWidgetServices(&services);
}

adt::LongString helpText()
{
    adt::StringBuffer out;
    for (const common::IniSection& section : THEME_INI_SECTIONS) {
        out.Append("[");
        out.Append(section.name);
        out.Append("] //");
        out.Append(section.caption ? section.caption : "");
        out.Append("\n");
        for (const common::IniParam& param : section.params) {
            out.Append(param.name);
            switch (param.kind) {
            case common::IniInt:
                out.Append(" // int ");
                break;
            case common::IniBool:
                out.Append(" // bool ");
                break;
            case common::IniColor:
                out.Append(" // color RRGGBB ");
                break;
            default:
                out.Append(" // string ");
                break;
            }
            out.Append(param.description ? param.description : "");
            out.Append("\n");
        }
        out.Append("\n");
    }
    return adt::LongString(out);
}

void printHelp()
{
    const adt::LongString text = helpText();
    std::fwrite(text.c_str(), 1, size_t(text.Length()), stdout);
    std::fflush(stdout);
}

void registerStyleClear(StyleClearCallback styleClearCallback)
{
    bool found = false;
    for (StyleClearCallback c : StyleClearCallbacks)
        found = found || c == styleClearCallback;
    ADT_ASSERT_TEXT(!found, "!StyleClearCallbacks.find(styleClearCallback)");
    StyleClearCallbacks.pushBack(styleClearCallback);
}

void clearGlobalStyles()
{
    // A callback may build and register another default style meanwhile.
    for (size_t i = 0; i < StyleClearCallbacks.count(); ++i) {
        StyleClearCallback clearCallback = StyleClearCallbacks[i];
        ADT_ASSERT(clearCallback);
        clearCallback();
    }
}

void load(const char* text)
{
    parseIniContent(text);
    clearGlobalStyles();
}

void resetForTests()
{
    Fl::remove_timeout(initTimeOut);
    setBuiltInValues();
    initialized = false;
    for (StyleClearCallback c : StyleClearCallbacks)
        if (c)
            c();
    StyleClearCallbacks.clear();
    for (bool* registered : registeredFlags)
        *registered = false;
    registeredFlags.clear();
}

namespace detail {

void rememberRegisteredFlag(bool* registered)
{
    registeredFlags.pushBack(registered);
}

} // namespace detail

} // namespace theme
