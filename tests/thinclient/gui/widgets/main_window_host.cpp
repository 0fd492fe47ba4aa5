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

void ModalWindowHost::openModalHost()
{
    saved[0] = fl_viewport_w;
    saved[1] = fl_viewport_h;
    fl_viewport_w = 800;
    fl_viewport_h = 600;
    fonts = std::make_unique<fltk_test::MeasuringFonts>();
    gui::modal_window(nullptr);
    root = std::make_unique<MainWindow>(0, 0, 800, 600);
    root->end();
    root->show();
}

void ModalWindowHost::hideModalWindows()
{
    while (gui::modal_window())
        gui::modal_window()->hide();
}

void ModalWindowHost::closeModalHost()
{
    root.reset();
    gui::modal_window(nullptr);
    fonts.reset();
    fl_viewport_w = saved[0];
    fl_viewport_h = saved[1];
}

} // namespace widgets_test
