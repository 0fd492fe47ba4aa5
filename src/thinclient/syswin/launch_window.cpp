#include "thinclient/syswin/launch_panel.h"

#include "thinclient/gui/widgets/gui_grid_layout.h"
#include "thinclient/gui/widgets/gui_layout.h"

namespace gui {

LaunchWindow::LaunchWindow() : Window("", 0x74), _group(nullptr, ws0x0)
{
    auto* grid = new GridLayout();
    grid->newLayout(1, 1, 0, 0);
    grid->columnRanging(0, lrStretch);
    grid->rowRanging(0, lrStretch);
    _group.setLayout(grid);
    _panel = new LaunchPanel();
    Ranking* cell = _panel->rank();
    cell->horzRanging = lrStretch;
    cell->vertRanging = lrStretch;
    _group << *_panel;
    add(&_group);
}

LaunchWindow::~LaunchWindow()
{
    _group.remove(_panel);
    delete _panel;
    remove(&_group);
}

void LaunchWindow::layout()
{
    _group.resize(x() + client_dx(), y() + client_dy(), w() - client_dw(), h() - client_dh());
    Window::layout();
}

} // namespace gui
