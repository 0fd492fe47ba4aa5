// The tooltip manager and its one shared tooltip window. The manager keeps
// which widget the mouse is over, arms a timer when that widget or one of
// its parents has a tooltip text, and then shows Fl_TooltipBox near the
// mouse, plain or as simple HTML. The toolkit reaches the manager through
// Fl_Tooltip once installTooltips() has given it the manager's table.
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/gui_simple_html.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/gui/widgets/window_style.h"

class Fl_TooltipBox : public gui::Window {
public:
    Fl_TooltipBox();

    void draw() override;
    int handle(int event) override;
    void calc_size(int& w, int& h) override;

    // The tip is simple HTML, laid out by html.
    bool htmlTip = false;
    gui::SimpleHTMLRender html;

private:
    const gui::TooltipWindowStyle& tooltipStyle() const;
};

namespace gui {
namespace tooltips {

// The hooks the toolkit calls.
void enter_(Fl_Widget* w);
void exit_(Fl_Widget* w);
bool has_tooltip_(Fl_Widget* w);
void current(Fl_Widget* w);
// Arms the tooltip for w at the mouse, or placed at (userX + 9, userY + 9).
void enter_area(Fl_Widget* w, const char* text);
void enter_area(Fl_Widget* w, const char* text, int userX, int userY);
// The show step and the end of the short-delay period, run from timers.
void tooltip_timeout(void*);
void recent_timeout(void*);
// Empty stands for the tooltip window style's default.
void set_tooltip_window_style(adt::SharedPtr<TooltipWindowStyle> style);

// The tooltip window, once a tooltip has been shown; null before.
Fl_TooltipBox* window();
// Whether a tooltip was shown recently (the next one comes sooner).
bool recent();

} // namespace tooltips

// Gives the toolkit the manager's hooks; the program calls it once at
// start-up. Answers the table installed before.
const TooltipServices* installTooltips();
// For tests: no tooltip window, no current widget, nothing armed.
void resetTooltipsForTests();

} // namespace gui
