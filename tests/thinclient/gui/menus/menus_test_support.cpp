#include "menus_test_support.h"

#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/menus/menus_reset.h"

namespace menus_test {

gui::MenuItem item(int id, const char* caption, uint8_t flags, gui::MenuItem* submenu)
{
    gui::MenuItem m{};
    m.id = id;
    m.caption = caption;
    m.flags = flags;
    m.submenu = submenu;
    return m;
}

Owner::Owner() : gui::Widget<Fl_Widget>(nullptr, gui::ws0x0)
{
    resize(10, 10, 40, 20);
}

int Owner::handle(int event)
{
    return event == FL_FOCUS || event == FL_UNFOCUS ? 1 : 0;
}

void Owner::chosen(core::Signal& s)
{
    static_cast<Owner*>(s.receiver)->log.push_back(static_cast<gui::MenuItem*>(s.data)->id);
}

void Owner::cancelled(core::Signal& s)
{
    static_cast<Owner*>(s.receiver)->log.push_back(-1000);
}

void Owner::own(core::Signal& s)
{
    static_cast<Owner*>(s.receiver)->log.push_back(1000 + static_cast<gui::MenuItem*>(s.data)->id);
}

void MenusTest::SetUp()
{
    WidgetsTest::SetUp();
    _saved[0] = fl_viewport_w;
    _saved[1] = fl_viewport_h;
    _saved[2] = fl_pixel_width;
    fonts = std::make_unique<fltk_test::MeasuringFonts>();
    viewport(800, 600);
    fl_pixel_width = 1;
    gui::modal_window(nullptr);
    root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
    owner = new Owner;
    root->add(owner);
    root->end();
    root->show();
}

void MenusTest::TearDown()
{
    // The menus' own windows sit inside the root window this fixture owns:
    // they go first, while it still exists.
    gui::menusResetForTests();
    root.reset();
    gui::modal_window(nullptr);
    fonts.reset();
    fl_viewport_w = _saved[0];
    fl_viewport_h = _saved[1];
    fl_pixel_width = _saved[2];
    WidgetsTest::TearDown();
}

void MenusTest::viewport(int w, int h)
{
    fl_viewport_w = w;
    fl_viewport_h = h;
}

int MenusTest::key(int keysym, const char* text, int state)
{
    // As in the frame loop: layout before the frame's events.
    settle();
    Fl::e_keysym = Fl::e_original_keysym = keysym;
    Fl::e_state = state;
    Fl::e_text = const_cast<char*>(text);
    Fl::e_length = int(strlen(text));
    ++core::globalFrameNo;
    return Fl::handle(FL_KEYBOARD, root.get());
}

int MenusTest::mouse(int event, int x, int y, int button)
{
    settle();
    Fl::e_x = Fl::e_x_root = x;
    Fl::e_y = Fl::e_y_root = y;
    Fl::e_keysym = FL_Button + button;
    const int held = button == FL_RIGHT_MOUSE ? FL_BUTTON3 : FL_BUTTON1;
    Fl::e_state = event == FL_RELEASE || event == FL_MOVE ? 0 : held;
    Fl::e_clicks = 0;
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
    ++core::globalFrameNo;
    return Fl::handle(event, root.get());
}

void MenusTest::advance(unsigned ms)
{
    core::frameTick += ms;
    GuiMainLoopProcessTimers();
    core::frameTick += 1;
    GuiMainLoopProcessTimers();
}

void MenusTest::settle()
{
    for (int i = 0; i < 3 && root->layoutFlags; ++i)
        root->layout();
    for (int i = 0; i < root->children(); ++i)
        if (root->child(i)->layoutFlags)
            root->child(i)->layout();
}

} // namespace menus_test
