// The least of the application window that the windows' tests need: the
// routing of events to the top modal window. The application shell has the
// real one.
#pragma once

#include <memory>

#include "measuring_font_services.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"

namespace widgets_test {

class MainWindow : public Fl_Window {
public:
    MainWindow(int x, int y, int w, int h) : Fl_Window(x, y, w, h) {}

    // While a visible top modal window exists it gets every event but hide
    // and show, unless it lets the event through; a push it does not use is
    // handled here only when it closed the last modal window.
    int handle(int event) override;
};

// An 800x600 viewport with measuring fonts and the stand-in main window
// shown, no modal window: what the tests of modal windows run in.
class ModalWindowHost {
public:
    // Takes over the viewport's size and shows root.
    void openModalHost();
    // Hides the modal windows still shown, the top one first.
    static void hideModalWindows();
    // Destroys root and the fonts and gives the viewport its size back.
    void closeModalHost();

    std::unique_ptr<MainWindow> root;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;

private:
    int saved[2] = {};
};

} // namespace widgets_test
