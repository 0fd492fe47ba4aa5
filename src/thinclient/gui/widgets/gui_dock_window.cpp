#include "thinclient/gui/widgets/gui_dock_window.h"

#include <algorithm>

#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/gui_draw_helpers.h"

namespace gui {

GenericDockWindow::GenericDockWindow(DockHost* h, const adt::LongString& title, unsigned style)
    : DockableWindow(title, style), host(h), dockingTab(dynamic_cast<DockingTab*>(h))
{
    position(std::max(0, viewport_w() - w() - 20), 40);
    if (host)
        host->registerFloatingWindow(this);
}

GenericDockWindow::~GenericDockWindow()
{
    if (host)
        host->unregisterFloatingWindow(this);
    disposeOverFrame();
}

void GenericDockWindow::disposeOverFrame()
{
    if (adt::SharedPtr<DockableOverFrame> frame = std::move(overFrame))
        frame->dispose();
}

void GenericDockWindow::dockTo(Docking d)
{
    if (!host)
        return;
    Dock* target = nullptr;
    Docking state = DockFloating;
    if (d > DockFloating) {
        target = host->dockSite(d);
        if (!target)
            return;
        state = d;
    }
    setDockState(state);
    DockableWindow::dockTo(state);
    setDock(target);
    _state &= ~unsigned(Maximized);
}

void GenericDockWindow::setDock(Dock* target)
{
    if (shownBeforeHide && target == dock)
        return;
    resizeableOnlyW(false);
    resizeableOnlyH(false);
    if (dock) {
        if (dock->children() <= 1)
            dock->hide();
    } else {
        floatingX = x();
        floatingY = y();
        if (dockWidth <= 0)
            dockWidth = calc_w();
        if (dockHeight <= 0)
            dockHeight = calc_h();
    }
    if (parent() && parent() != target)
        parent()->remove(this);
    set_visible();
    dock = target;
    if (dock) {
        if (!dock->visible())
            dock->show();
        dock->insert(this, InsertAppend, nullptr);
    } else {
        if (Fl_Window* top = Fl::first_window())
            top->add(this);
        resize(floatingX, floatingY, dockWidth, dockHeight);
    }
}

bool GenericDockWindow::updatePosition(int nx, int ny)
{
    bool result = true;
    if (!dock)
        result = DockableWindow::updatePosition(nx, ny);
    // Disposed at the end unless the drag still shows it.
    adt::SharedPtr<DockableOverFrame> taken = std::move(overFrame);
    if (!host || !isRepositionState()) {
        if (taken)
            taken->dispose();
        return result;
    }
    const int px = Fl::event_x();
    const int py = Fl::event_y();
    const bool docked = dock != nullptr;
    dragInfo.x = px;
    dragInfo.y = py;
    if (dragInfo.state == 0) {
        dragInfo.startX = px;
        dragInfo.startY = py;
        dragInfo.startDocking = dockState();
        dragInfo.state = docked ? 1 : 3;
    } else {
        dragInfo.state = docked ? 2 : 3;
    }
    const int ch = _captionHeight;
    if (docked) {
        dragInfo.left = px - ch;
        dragInfo.top = py - ch;
        dragInfo.right = dragInfo.left + dragBoxSize(dockW());
        dragInfo.bottom = dragInfo.top + dragBoxSize(dockH());
    } else {
        dragInfo.left = x();
        dragInfo.top = y();
        dragInfo.right = x() + w();
        dragInfo.bottom = y() + h();
    }
    const int mask = dockingTab ? dockingTab->dockable() : dockable();
    const Docking d = host->determineDockingEx(dragInfo);
    if (d != 0 && d == dockState()) {
        if (docked) {
            if (!taken) {
                taken = adt::SharedPtr<DockableOverFrame>(new DockableOverFrame(this));
                globalRegisterOverFrame(adt::SharedPtr<OverFrame>(taken));
            }
            taken->x = px - ch;
            taken->y = py - ch;
            taken->w = dragBoxSize(dockW());
            taken->h = dragBoxSize(dockH());
            overFrame = std::move(taken);
            dock->relocate(this);
            Fl::pushed(this);
            Fl::belowmouse(this);
        }
    } else if (d != 0 && (d & mask)) {
        dockTo(d);
        if (d == DockFloating)
            position(px - ch, py - ch);
        dragInfo.state = 0;
        _state &= ~unsigned(ZoneMask);
        Fl::pushed(this);
        Fl::belowmouse(this);
    }
    if (taken)
        taken->dispose();
    return docked ? true : result;
}

int GenericDockWindow::handle(int event)
{
    switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
        disposeOverFrame();
        dragInfo.state = 0;
        break;
    case FL_MOVE:
    case FL_SHORTCUT:
        disposeOverFrame();
        break;
    default:
        break;
    }
    return DockableWindow::handle(event);
}

void GenericDockWindow::hide()
{
    DockableWindow::hide();
    if (parent())
        parent()->remove(this);
    shownBeforeHide = false;
}

int GenericDockWindow::dockHandle(int event)
{
    return shownBeforeHide ? handle(event) : 0;
}

void GenericDockWindow::dockShow()
{
    if (!shownBeforeHide || dock)
        return;
    if (Fl_Group* p = parent())
        DockableWindow::show(p);
    else
        DockableWindow::show();
}

void GenericDockWindow::dockHide()
{
    shownBeforeHide = visible();
    if (!dock)
        DockableWindow::hide();
}

void GenericDockWindow::dockFree()
{
    host = nullptr;
    dockingTab = nullptr;
}

void GenericDockWindow::DockableOverFrame::draw()
{
    set_full_color(Fl_Color(0x7F9DB900u), 143);
    fl_rectf(x - 2, y - 2, w + 4, 2);
    fl_rectf(x - 2, y - 2, 2, h + 4);
    fl_rectf(x + w, y - 2, 2, h + 4);
    fl_rectf(x - 2, y + h, w + 4, 2);
    const unsigned rings[] = {0xDBEAFD00u, 0xEBF4FD00u};
    for (int i = 0; i < 2; ++i) {
        const int d = 2 * i;
        set_full_color(Fl_Color(rings[i]), 95);
        fl_rectf(x + d, y + d, w - 2 * d, 2);
        fl_rectf(x + d, y + h - d - 2, w - 2 * d, 2);
        fl_rectf(x + d, y + d + 2, 2, h - 2 * d - 4);
        fl_rectf(x + w - d - 2, y + d + 2, 2, h - 2 * d - 4);
    }
    if (!window)
        return;
    set_full_color(Fl_Color(0x7F9DB900u), 143);
    fl_font(window->labelfont(), window->labelsize());
    draw_text(window->title().c_str(), x + 4, y + 4, w - 8, window->_captionHeight, FL_ALIGN_LEFT, false);
}

DockWindow::DockWindow(DockHost* h, const adt::LongString& title, Docking d, unsigned style)
    : GenericDockWindow(h, title, style), docking(uint8_t(d))
{
}

} // namespace gui
