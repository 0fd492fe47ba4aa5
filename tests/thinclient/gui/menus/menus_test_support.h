// The fixture of the menu library's tests: a headless application window of
// 800 x 600 with fonts that measure a fixed width per byte, built key and
// mouse events, and an owner widget that records what its popup reports.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "main_window_host.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/widgets/gui_widget.h"
#include "measuring_font_services.h"
#include "widgets_test_support.h"

namespace menus_test {

gui::MenuItem item(int id, const char* caption, uint8_t flags = 0, gui::MenuItem* submenu = nullptr);

// Takes the focus and records the ids its handlers receive.
class Owner : public gui::Widget<Fl_Widget> {
public:
    Owner();
    void draw() override {}
    int handle(int event) override;

    static void chosen(core::Signal& s);
    static void cancelled(core::Signal& s);
    static void own(core::Signal& s);

    std::vector<int> log;
};

class MenusTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void viewport(int w, int h);
    int key(int keysym, const char* text = "", int state = 0);
    int mouse(int event, int x, int y, int button = FL_LEFT_MOUSE);
    // Advances the frame clock by ms and runs the timeouts then due.
    void advance(unsigned ms);
    // Lays out and moves the root window where its anchor puts it.
    void settle();

    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    Owner* owner = nullptr;

private:
    int _saved[3] = {};
};

} // namespace menus_test
