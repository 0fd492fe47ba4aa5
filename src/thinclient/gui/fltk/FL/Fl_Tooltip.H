// What the toolkit core calls of the tooltip code. The tooltip code of the
// basic widgets installs its table here (gui::TooltipServices); until it
// does, the tooltips do nothing and the current tooltip widget is only
// remembered.
#pragma once

class Fl_Widget;

class Fl_Tooltip {
public:
    Fl_Tooltip() = delete;

    // The mouse entered w (null: left every widget).
    static void enter(Fl_Widget* w);
    // w is going away: its tooltip and the tooltip timeouts end.
    static void exit(Fl_Widget* w);
    // Whether w is the current tooltip widget.
    static bool has_tooltip(Fl_Widget* w);

    static Fl_Widget* current() { return widget_; }
    // Makes w the current tooltip widget, through the installed table.
    static void current(Fl_Widget* w);

    // Arms the tooltip text for w at the mouse; widgets with many hint
    // areas call it themselves. The rectangle is not used.
    static void enter_area(Fl_Widget* w, int x, int y, int width, int height, const char* text);
    // The same with the tooltip placed at (userX + 9, userY + 9).
    static void enter_area(Fl_Widget* w, int x, int y, int width, int height, const char* text, int userX,
                           int userY);

    static Fl_Widget* widget_;
    // Seconds before a tooltip shows, and right after another was shown.
    static float delay_;
    static float hoverdelay_;

    // For tests: the defaults as at start-up, the standard delays and no
    // current widget.
    static void reset_hooks();
};

namespace gui {

// The tooltip code's operations behind Fl_Tooltip.
struct TooltipServices {
    void (*enter)(Fl_Widget* w) = noTooltip;
    void (*exit)(Fl_Widget* w) = noTooltip;
    bool (*has_tooltip)(Fl_Widget* w) = noCurrentTooltip;
    void (*current)(Fl_Widget* w) = rememberCurrent;
    void (*enterArea)(Fl_Widget* w, const char* text) = noArea;
    void (*enterAreaAt)(Fl_Widget* w, const char* text, int userX, int userY) = noAreaAt;

    static void noTooltip(Fl_Widget* w);
    static bool noCurrentTooltip(Fl_Widget* w);
    static void noArea(Fl_Widget* w, const char* text);
    static void noAreaAt(Fl_Widget* w, const char* text, int userX, int userY);
    // Sets Fl_Tooltip::widget_.
    static void rememberCurrent(Fl_Widget* w);
};

// Installs the tooltip code's table, which must stay alive while installed;
// null puts the defaults back. Answers the table installed before (null for
// the defaults).
const TooltipServices* installTooltipServices(const TooltipServices* services);

} // namespace gui
