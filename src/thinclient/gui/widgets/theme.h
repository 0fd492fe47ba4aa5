// The theme: the process-wide appearance values (colours, sizes, paddings,
// flags, the default form font) from which the widget styles build their
// shared default styles. Every value has a built-in default; theme text in
// ini form overlays them, from theme.ini beside the executable at start-up,
// else once after login from the server's theme node, and from scripts at
// any time. After each overlay every cached default style is dropped so that
// the next use rebuilds it. GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "adt/adt_string.h"
#include "common/ini_file.h"
#include "thinclient/core/widget_services.h"
#include "thinclient/gui/fltk/input_services.h"
#include "thinclient/gui/gui_theme_colors.h"

// The grid colours keep their global names: the grid and tree controls read
// them directly. COLOR_ACTIVE_CELL_BORDER lives in the paint layer.
extern Fl_Color COLOR_HEADER_BACKGROUND;
extern Fl_Color COLOR_INDICATOR_BACKGROUND;

// The text of the "style" key of "defaultFont"; its words give
// theme::defaultFontStyle after every parse.
extern adt::LongString defaultFontStyleString;

namespace theme {

// Colours are toolkit colours (0xRRGGBB00); colorNotSet (-225) means that
// the style reading the value keeps its own built-in colour. An int of 0 in
// a size, width or radius means the same to the styles that read it.

// form
extern int formScale;
extern int formCaptionFontSize;
extern Fl_Color formEdgeColor;
// 0 to 3; anything else becomes 0 when parsed.
extern int formMargin;
// label
extern Fl_Color labelTextColor;
// panel
extern Fl_Color panelColor;
// button
extern Fl_Color buttonColor;
extern Fl_Color buttonHoverColor;
extern Fl_Color buttonHoverEdgeColor;
extern Fl_Color buttonPushColor;
extern Fl_Color buttonPushEdgeColor;
extern Fl_Color buttonFocusColor;
extern Fl_Color buttonFocusEdgeColor;
// checkbox
extern Fl_Color checkBoxColor;
extern Fl_Color checkFlagColor;
extern Fl_Color checkEdgeColor;
extern int checkBoxRound;
// edit: editColor, the edge colours and the paddings live in the toolkit's
// input services, which the text inputs read.
extern Fl_Color editDisabledColor;
extern Fl_Color editReadOnlyColor;
// grid
extern Fl_Color gridColor;
extern Fl_Color currentCellColor;
extern Fl_Color currentRowColor;
extern int hilightCurrentCell;
extern int hiligthCurrentRow;
extern int gridSelectedGradient;
extern adt::LongString fastFilterText;
extern Fl_Color fastFilterColor;
extern Fl_Color fastFilterTextColor;
extern adt::LongString fastFilterBooleanHint;
// cell.padding
extern int cellMarginLeft;
extern int cellMarginRight;
extern int cellMarginTop;
extern int cellMarginBottom;
// tree
extern Fl_Color treeColor;
// page
extern Fl_Color pageColor;
extern Fl_Color pageHeaderColor;
extern Fl_Color pageDisabledHeaderColor;
extern Fl_Color pageEdgeColor;
extern Fl_Color pageLineColor;
extern Fl_Color pageTopMarginHeaderColor;
extern int pageLineWidth;
extern int pageAllcaps;
extern int pageBoldActive;
extern int pageTopMarginHeader;
extern Fl_Color pageHeaderBottomLineColor;
extern int pageHeaderBottomLineWidth;
extern int pageBorderRadius;
// page.padding
extern int pagePaddingLeft;
extern int pagePaddingRight;
extern int pagePaddingTop;
extern int pagePaddingBottom;
// tab
extern Fl_Color tabColor;
extern Fl_Color tabHeaderColor;
extern Fl_Color tabDisabledHeaderColor;
extern Fl_Color tabEdgeColor;
extern Fl_Color tabLineColor;
extern Fl_Color tabTopMarginHeaderColor;
extern int tabLineWidth;
extern int tabAllcaps;
extern int tabBoldActive;
extern int tabTopMarginHeader;
extern Fl_Color tabHeaderBottomLineColor;
extern int tabHeaderBottomLineWidth;
extern int tabBorderRadius;
// tab.padding
extern int tabPaddingLeft;
extern int tabPaddingRight;
extern int tabPaddingTop;
extern int tabPaddingBottom;
// defaultFont
extern Fl_Color defaultFontColor;
extern int defaultFontSize;
extern adt::LongString defaultFontName;
// nav
extern Fl_Color navColor;
extern Fl_Color navHoverColor;
extern Fl_Color navHoverEdgeColor;
extern Fl_Color navPushColor;
extern Fl_Color navPushEdgeColor;
extern Fl_Color navCheckColor;
extern Fl_Color navCheckEdgeColor;
extern Fl_Color navSeparatorColor;
// nav.padding
extern int navPaddingLeft;
extern int navPaddingRight;
extern int navPaddingTop;
extern int navPaddingBottom;
// splitter
extern Fl_Color splitterColor;
extern Fl_Color splitterHoverColor;
extern Fl_Color splitterGrabColor;
extern int splitterSize;
// scrollbar
extern Fl_Color scrollColor;
extern Fl_Color scrollButtonColor;
extern Fl_Color scrollSliderColor;
extern int scrollWidth;
extern int scrollButtonWidth;
extern int scrollTriangleWidth;
extern int scrollSliderRound;
extern int scrollAlwaysVisible;

// Derived after every parse.
extern double formScaleFactor;
extern int cellMarginW;
extern int cellMarginH;
extern Fl_Color borderInCellColor;
// Bit 0 bold, bit 1 italic.
extern uint8_t defaultFontStyle;

// Lines per mouse-wheel step; the application shell sets it from the user's
// settings and then calls clearGlobalStyles.
extern int scrollLineCountScrolledByMouseWheel;

extern const Fl_Color& rowIndicatorColor;
extern const Fl_Color& columnTitleColor;
extern const Fl_Color& currentBorderColor;

// The key tables, one per section, and the 19 sections in file order.
extern std::vector<common::IniParam> THEME_FORM_PARAMS;
extern std::vector<common::IniParam> THEME_LABEL_PARAMS;
extern std::vector<common::IniParam> THEME_PANEL_PARAMS;
extern std::vector<common::IniParam> THEME_BUTTON_PARAMS;
extern std::vector<common::IniParam> THEME_CHECKBOX_PARAMS;
extern std::vector<common::IniParam> THEME_EDIT_PARAMS;
extern std::vector<common::IniParam> THEME_EDIT_PADDING_PARAMS;
extern std::vector<common::IniParam> THEME_GRID_PARAMS;
extern std::vector<common::IniParam> THEME_CELL_PADDING_PARAMS;
extern std::vector<common::IniParam> THEME_TREE_PARAMS;
extern std::vector<common::IniParam> THEME_PAGE_PARAMS;
extern std::vector<common::IniParam> THEME_PAGE_PADDING_PARAMS;
extern std::vector<common::IniParam> THEME_TAB_PARAMS;
extern std::vector<common::IniParam> THEME_TAB_PADDING_PARAMS;
extern std::vector<common::IniParam> THEME_FONT_PARAMS;
extern std::vector<common::IniParam> THEME_NAV_PARAMS;
extern std::vector<common::IniParam> THEME_NAV_PADDING_PARAMS;
extern std::vector<common::IniParam> THEME_SPLITTER_PARAMS;
extern std::vector<common::IniParam> THEME_SCROLLBAR_PARAMS;
extern const std::vector<common::IniSection> THEME_INI_SECTIONS;

using StyleClearCallback = void (*)();

// Applies "theme.ini" of the folder, when there is one that can be read;
// silently nothing otherwise. The application shell calls it once at
// start-up with the executable's folder, before the GUI system starts.
void initFromFile(const char* folder);
// Applies the server's theme (the content of node 12) once after login,
// unless a theme was applied already. 0 when done or nothing is left to do;
// 1 when it waits for the connection or the content and has armed a
// zero-delay timeout that calls it again.
int initFromServer();
// Puts initFromServer behind the connection's theme::init. Called at start-up
// by the program; returns the handler that was installed before.
const core::WidgetServices* installThemeInit();
// Prints every section and key with its type and help text to standard
// output (the "-?" "theme.ini" command line).
void printHelp();
// The same text, for printHelp and its callers.
adt::LongString helpText();

void registerStyleClear(StyleClearCallback styleClearCallback);
// Drops every cached default style.
void clearGlobalStyles();
// What the script method Theme.load does: overlays the text and drops every
// cached default style. initialized is neither read nor changed.
void load(const char* text);

// Overlays theme text (UTF-8 ini text) onto the values and recomputes the
// derived values; cached styles are not dropped.
void parseIniContent(const char* text);

// For tests: the built-in values back, not initialized, no retry armed,
// every default style dropped and no clearing callback registered.
void resetForTests();

namespace detail {
// A default style's Registered flag, cleared again by resetForTests so that
// the style registers its callback anew.
void rememberRegisteredFlag(bool* registered);
} // namespace detail

} // namespace theme
