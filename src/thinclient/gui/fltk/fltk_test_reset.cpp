#include "thinclient/gui/fltk/fltk_test_reset.h"

#include <array>
#include <cstdlib>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "thinclient/gui/fltk/FL/Fl_Input.H"
#include "thinclient/gui/fltk/FL/Fl_Input_.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/x.H"
#include "thinclient/gui/fltk/Gl_Texture.h"
#include "thinclient/gui/fltk/core_clipboard_unix.h"
#include "thinclient/gui/fltk/fl_boxtype.h"
#include "thinclient/gui/fltk/fl_labeltype.h"
#include "thinclient/gui/fltk/fl_symbols.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_events.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/input_services.h"
#include "thinclient/gui/fltk/main_window_services.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/fltk/test_services.h"

namespace gui {

namespace {

// The colour map is constant-initialised, so this copy, made before main,
// holds the colours a process starts with.
const std::array<unsigned, 256> startColors = [] {
    std::array<unsigned, 256> colors{};
    for (unsigned i = 0; i < colors.size(); ++i)
        colors[i] = Fl::get_color(Fl_Color(i));
    return colors;
}();

// The settings below are constant-initialised too: these copies are their
// values at start.
const auto startWarning = Fl::warning;
const auto startError = Fl::error;
const auto startFatal = Fl::fatal;
const int32_t startCursorHintShift = Fl_X::cursor_hint_shift;
const char* const startLocalNames[4] = {fl_local_ctrl, fl_local_alt, fl_local_shift, fl_local_meta};

} // namespace

void resetToolkitForTests()
{
    // The window state below is only cleared, never torn down: close first.
    if (fl_window)
        CloseGuiSystem();
    resetXClipboardForTests();
    installMainWindowServices(nullptr);
    installInputServices(nullptr);
    installTooltipServices(nullptr);
    paint::installToolkitFontServices(nullptr);
    paint::installToolkitPaintServices(nullptr);
    paint::installToolkitTextServices(nullptr);
    resetGuiSystemState();
    // The next context's first texture asks GL for the largest side again.
    Gl_Texture::max_texture_size = 0;
    resetTimeouts();
    resetEventState();
    resetInputServices();
    mouse::resetMouseState();
    Fl::reset_dispatch_state();
    Fl_Widget::reset_widget_globals();
    Fl_Tooltip::reset_hooks();
    Fl_Group::current(nullptr);
    Fl_Input_::reset_shared_state();
    Fl_Input::reset_event_state();
    // The plain look, and no scheme handed down to child processes.
    Fl::scheme("none");
    unsetenv("FLTK_SCHEME");
    for (unsigned i = 0; i < startColors.size(); ++i)
        Fl::set_color(Fl_Color(i), startColors[i]);
    fl_reset_boxtypes();
    fl_reset_labeltypes();
    fl_reset_symbols();
    Fl::warning = startWarning;
    Fl::error = startError;
    Fl::fatal = startFatal;
    Fl_X::cursor_hint_shift = startCursorHintShift;
    fl_local_ctrl = startLocalNames[0];
    fl_local_alt = startLocalNames[1];
    fl_local_shift = startLocalNames[2];
    fl_local_meta = startLocalNames[3];
    fl_draw_shortcut = 0;
    // Drawing goes to the display again, whatever surface a test made current.
    Fl_Display_Device::display_device()->set_current();
    test::needRunTest = false;
    paint::draw = &backEnd_Painter;
    fl_font_scale = 1.0;
    renderer_BlendMode = SDL_BLENDMODE_NONE;
}

} // namespace gui
