#include "thinclient/gui/widgets/fl_tooltip_box.h"

#include <cstring>

#include "thinclient/core/interface_strings.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/x.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace gui {
namespace tooltips {
namespace {

// Alignment of the tip inside the box: left, wrapped.
constexpr unsigned TipAlign = 132;
// Placement of the window against its anchor, like a popup, without caption.
constexpr unsigned TooltipWindowFlags = 0x60A;
constexpr int AnyMouseButton = 0x7f000000;

struct Manager {
    const char* tipPointer = nullptr;
    adt::LongString tipCache;
    const char* tip = nullptr;
    bool html = false;
    bool explicitPosition = false;
    int userX = 0;
    int userY = 0;
    bool recent = false;
    bool showing = false;
    Fl_TooltipBox* window = nullptr;
    adt::SharedPtr<TooltipWindowStyle> style;
};

Manager state;

void hideWindow()
{
    if (state.window && state.window->visible())
        state.window->hide();
}

void removeTimers()
{
    Fl::remove_timeout(tooltip_timeout);
    Fl::remove_timeout(recent_timeout);
}

void arm(Fl_Widget* w, const char* text)
{
    removeTimers();
    Fl_Tooltip::widget_ = w;
    state.tipPointer = text;
    state.tipCache = text;
    state.tip = state.tipCache.c_str();
    // Both entries read the flag from the widget: a positioned tooltip must
    // not show its text with the previous tooltip's formatting.
    state.html = w && w->tooltipHtml;
}

void schedule()
{
    double delay;
    if (state.recent) {
        hideWindow();
        delay = Fl_Tooltip::hoverdelay_;
    } else {
        delay = Fl_Tooltip::delay_;
        if (delay < 0.1) {
            tooltip_timeout(nullptr);
            return;
        }
        hideWindow();
    }
    Fl::add_timeout(delay, tooltip_timeout);
}

bool refused(const char* text)
{
    if (!text || !*text || !Fl::option(Fl::OPTION_SHOW_TOOLTIPS)) {
        exit_(nullptr);
        return true;
    }
    return false;
}

void place(Fl_TooltipBox& box)
{
    if (state.explicitPosition) {
        const int x = state.userX + 9;
        const int y = state.userY + 9;
        box._anchorRect = core::Rect{x, y, x, y};
    } else {
        const int shift = Fl_X::cursor_hint_shift;
        const int mx = Fl::event_x_root();
        const int my = Fl::event_y_root();
        if (box.h() + my + shift < viewport_h()) {
            box._anchorRect = core::Rect{mx + 6, my + shift, mx + 6, my + shift};
        } else {
            box._anchorRect = core::Rect{0, 0, -1, -1};
            box.resize(mx, my - box.h() - 3, box.w(), box.h());
        }
    }
    box._state = Window::PositionSettled;
    box.relayout(Fl_Widget::LAYOUT_SELF);
    box.Window::show(nullptr);
    box.activate();
}

void show()
{
    if (!state.window) {
        state.window = new Fl_TooltipBox();
        if (state.style)
            state.window->style(adt::SharedPtr<WindowStyle>(state.style));
    }
    Fl_TooltipBox& box = *state.window;
    box.label(state.tip);
    box.htmlTip = state.html;
    if (state.html) {
        box.html.setFont(box.labelfont(), box.labelsize(), box.labelcolor());
        box.html.clear();
        box.html.source = state.tip;
        box.html.parse(false);
    }
    box.set_calc_size();
    place(box);
}

} // namespace

void enter_area(Fl_Widget* w, const char* text)
{
    if (state.showing || refused(text))
        return;
    if (w == Fl_Tooltip::widget_ && text == state.tipPointer)
        return;
    arm(w, text);
    state.explicitPosition = false;
    schedule();
}

void enter_area(Fl_Widget* w, const char* text, int userX, int userY)
{
    if (state.showing || refused(text))
        return;
    if (w == Fl_Tooltip::widget_ && text == state.tipPointer)
        return;
    arm(w, text);
    state.explicitPosition = true;
    state.userX = userX;
    state.userY = userY;
    schedule();
}

void tooltip_timeout(void*)
{
    if (state.showing)
        return;
    state.showing = true;
    Fl_Widget* w = Fl_Tooltip::widget_;
    Fl_Window* top = w ? w->top_window() : nullptr;
    const bool minimised = top && !top->visible();
    if (!minimised) {
        if (!state.tip || !*state.tip)
            hideWindow();
        else if (!Fl::grab())
            show();
    }
    Fl::remove_timeout(recent_timeout);
    state.recent = true;
    state.showing = false;
}

void recent_timeout(void*)
{
    state.recent = false;
}

void exit_(Fl_Widget* w)
{
    hideWindow();
    if (!Fl_Tooltip::widget_ || (w && w == state.window))
        return;
    Fl_Tooltip::widget_ = nullptr;
    removeTimers();
    if (state.recent) {
        if (Fl::event_state() & AnyMouseButton)
            state.recent = false;
        else
            Fl::add_timeout(Fl_Tooltip::hoverdelay_, recent_timeout);
    }
}

void enter_(Fl_Widget* w)
{
    if (!w) {
        exit_(nullptr);
        return;
    }
    if (w == state.window) {
        // The mouse reached the tooltip: it places itself again, and goes
        // when that moved it.
        const int oldX = w->x();
        const int oldY = w->y();
        state.window->_state = 0;
        state.window->relayout(Fl_Widget::LAYOUT_SELF);
        state.window->layout();
        if (w->x() == oldX && w->y() == oldY)
            return;
    }
    for (Fl_Widget* p = w; p; p = p->parent()) {
        if (p == Fl_Tooltip::widget_)
            return;
        const char* text = p->tooltip();
        if (text && *text) {
            enter_area(w, text);
            return;
        }
    }
    exit_(nullptr);
}

bool has_tooltip_(Fl_Widget* w)
{
    return w == Fl_Tooltip::widget_;
}

void current(Fl_Widget* w)
{
    exit_(nullptr);
    for (Fl_Widget* p = w; p; p = p->parent())
        if (p->tooltip()) {
            Fl_Tooltip::widget_ = w;
            return;
        }
}

void set_tooltip_window_style(adt::SharedPtr<TooltipWindowStyle> style)
{
    state.style = std::move(style);
    if (state.window)
        state.window->style(state.style ? adt::SharedPtr<WindowStyle>(state.style)
                                        : adt::SharedPtr<WindowStyle>(TooltipWindowStyle::defaultStyle()));
}

Fl_TooltipBox* window()
{
    return state.window;
}

bool recent()
{
    return state.recent;
}

} // namespace tooltips

namespace {

void enterAreaHook(Fl_Widget* w, const char* text)
{
    tooltips::enter_area(w, text);
}

void enterAreaAtHook(Fl_Widget* w, const char* text, int userX, int userY)
{
    tooltips::enter_area(w, text, userX, userY);
}

const TooltipServices tooltipManager = [] {
    TooltipServices s;
    s.enter = tooltips::enter_;
    s.exit = tooltips::exit_;
    s.has_tooltip = tooltips::has_tooltip_;
    s.current = tooltips::current;
    s.enterArea = enterAreaHook;
    s.enterAreaAt = enterAreaAtHook;
    return s;
}();

} // namespace

const TooltipServices* installTooltips()
{
    return installTooltipServices(&tooltipManager);
}

void resetTooltipsForTests()
{
    tooltips::removeTimers();
    delete tooltips::state.window;
    tooltips::state = tooltips::Manager();
}

} // namespace gui

Fl_TooltipBox::Fl_TooltipBox() : gui::Window(core::getString(core::String(0)), gui::tooltips::TooltipWindowFlags)
{
    align(FL_ALIGN_INSIDE);
}

const gui::TooltipWindowStyle& Fl_TooltipBox::tooltipStyle() const
{
    if (auto* own = dynamic_cast<const gui::TooltipWindowStyle*>(&styleRef()))
        return *own;
    return gui::TooltipWindowStyle::defaultStyleRef();
}

void Fl_TooltipBox::calc_size(int& w, int& h)
{
    const gui::TooltipWindowStyle& t = tooltipStyle();
    const int r = t.radius;
    fl_font(t.font, t.fontSize);
    int mw = gui::viewport_w() - 2 * r - 6;
    int mh = 0;
    if (htmlTip)
        html.measure(mw, mh, gui::tooltips::TipAlign);
    else
        fl_measure(label(), mw, mh);
    w = mw + 2 * r + 6;
    h = mh + 6;
}

void Fl_TooltipBox::draw()
{
    const gui::TooltipWindowStyle& t = tooltipStyle();
    const int r = t.radius;
    t.drawBox(SDL_Rect{x(), y(), w(), h()});
    fl_color(t.fontColor);
    fl_font(t.font, t.fontSize);
    const int tx = x() + r + 3;
    const int ty = y() + 3;
    const int tw = w() - 2 * r - 6;
    const int th = h() - 6;
    if (htmlTip)
        html.draw(tx, ty, tw, th, gui::tooltips::TipAlign, false);
    else
        fl_draw(label(), tx, ty, tw, th, Fl_Align(gui::tooltips::TipAlign));
}

int Fl_TooltipBox::handle(int event)
{
    switch (event) {
    case FL_PUSH:
    case FL_KEYDOWN:
        hide();
        return 1;
    case FL_FOCUS:
        return 0;
    default:
        return gui::Window::handle(event);
    }
}
