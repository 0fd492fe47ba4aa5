// What the toolkit core calls of the tooltip code. The tooltip code of the
// basic widgets installs its functions into these hooks; until it does, the
// tooltips do nothing and the current tooltip widget is only remembered.
#pragma once

class Fl_Widget;

class Fl_Tooltip {
public:
    Fl_Tooltip() = delete;

    // The mouse entered w (null: left every widget).
    static void (*enter)(Fl_Widget* w);
    // w is going away: its tooltip and the tooltip timeouts end.
    static void (*exit)(Fl_Widget* w);
    // Whether w is the current tooltip widget.
    static bool (*has_tooltip)(Fl_Widget* w);

    static Fl_Widget* current() { return widget_; }
    // Makes w the current tooltip widget, through currentHook.
    static void current(Fl_Widget* w);
    static void (*currentHook)(Fl_Widget* w);

    static Fl_Widget* widget_;

    // For tests: the hooks as at start-up and no current widget.
    static void reset_hooks();
};
