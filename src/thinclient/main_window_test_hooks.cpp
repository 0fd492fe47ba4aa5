// What the main window does for a scripted GUI test: it logs left clicks
// with their coordinates so that a recorded run can be replayed exactly, and
// marks the point the script says it clicks and the last logged click.

#include <string>

#include "adt/adt_log.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/main_window.h"
#include "thinclient/net/server_connection.h"

namespace {

constexpr Fl_Color SCRIPT_POINT_COLOR = 88;
constexpr Fl_Color LOGGED_CLICK_COLOR = 216;

bool isSet(const std::pair<int, int>& p)
{
    return p.first != -1 && p.second != -1;
}

void drawMarker(const std::pair<int, int>& p, Fl_Color color)
{
    const int x = p.first;
    const int y = p.second;
    fl_color(color);
    fl_rect(x - 3, y - 3, 7, 7);
    fl_rect(x - 4, y - 4, 9, 9);
    fl_rect(x - 7, y - 7, 15, 15);
    fl_rect(x - 8, y - 8, 17, 17);
}

} // namespace

void MainWindow::testHandle(int event)
{
    if (!test::needRunTest || !test::mouseClickFeature || !serverConnection)
        return;
    if (serverConnection->getConnectionState() != CS_CONNECTED)
        return;
    if (event != FL_PUSH || Fl::event_key() != FL_Button + 1)
        return;
    const int x = Fl::event_x();
    const int y = Fl::event_y();
    const std::string line = "Test mouse click: ( " + std::to_string(x) + " , " + std::to_string(y) + " )";
    adt::WriteLog(adt::LogDebug, line.c_str());
    _lastTestClickPoint = {x, y};
}

void MainWindow::setDrawClickPoint(int x, int y)
{
    _currentClickPoint = {x, y};
}

void MainWindow::drawTestCurrentClickPoint()
{
    if (!test::needRunTest)
        return;
    if (isSet(_currentClickPoint))
        drawMarker(_currentClickPoint, SCRIPT_POINT_COLOR);
    if (isSet(_lastTestClickPoint))
        drawMarker(_lastTestClickPoint, LOGGED_CLICK_COLOR);
}

