#include "thinclient/syswin/login_window.h"

#include "thinclient/core/icon_def.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/syswin/login_window_services.h"

namespace gui {

LoginStateWindow::LoginStateWindow() : Window(adt::LongString("Подключение"), 0)
{
    // Wide enough for four fifths of the longest text, which wraps; four
    // lines high.
    fl_font(labelfont(), labelsize());
    size(client_dw() + int(fl_width(reconnectingText) * 4 / 5), client_dh() + 4 * fl_height());
}

LoginStateWindow::~LoginStateWindow() = default;

const char* LoginStateWindow::stateText()
{
    const int state = serverConnection ? serverConnection->getConnectionState() : CS_CLOSED;
    const char* text = getConnectionStateText(state);
    if (state == CS_ERROR) {
        if (reconnecting)
            text = reconnectingText;
        else
            modalResult(ModalResult::Cancel);
    } else if (state == CS_CONNECTED || state == CS_ERROR_CLOSED) {
        modalResult(ModalResult::OK);
    }
    return text;
}

void LoginStateWindow::draw()
{
    Window::draw();
    const int cx = x() + client_dx();
    const int cy = y() + client_dy();
    const int cw = w() - client_dw();
    const int ch = h() - client_dh();
    const char* text = stateText();
    fl_font(labelfont(), labelsize());
    fl_color(FL_BLACK);
    fl_push_clip(cx, cy, cw, ch);
    fl_draw(text, cx, cy, cw, ch, Fl_Align(FL_ALIGN_CENTER | FL_ALIGN_WRAP | FL_ALIGN_CLIP));
    fl_pop_clip();
    // The state is read while painting: the next frame must paint again.
    damage_viewport();
}

void LoginStateWindow::askClose()
{
    _confirmation.free();
    _confirmation = confirm(S_PRODUCT_TITLE, "Закрыть приложение?", true, "Закрыть", "Отмена", core::Question,
                            AlertNoCancel, 2, nullptr, nullptr);
}

bool LoginStateWindow::processing()
{
    if (!_confirmation)
        return false;
    const int answer = _confirmation->modalResult();
    if (answer == 0)
        return true;
    if (answer == ModalResult::OK || answer == ModalResult::Yes) {
        if (mainWindow_quitting())
            return false;
        mainWindow_quit(1);
        if (serverConnection)
            serverConnection->logout();
        return false;
    }
    _confirmation.free();
    return false;
}

} // namespace gui
