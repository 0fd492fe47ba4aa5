#include "main_window_host.h"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace widgets_test {

int MainWindow::handle(int event)
{
    gui::Window* modal = gui::modal_window();
    if (!modal || !modal->visible() || event == FL_HIDE || event == FL_SHOW)
        return Fl_Window::handle(event);
    if (modal->skipModalModeEvent(event))
        return Fl_Window::handle(event);
    const int used = modal->handle(event);
    if (event != FL_PUSH || used)
        return used;
    if (!gui::modal_window())
        return Fl_Window::handle(event);
    Fl::pushed(gui::modal_window());
    return 1;
}

} // namespace widgets_test
