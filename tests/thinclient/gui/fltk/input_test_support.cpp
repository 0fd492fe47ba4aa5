#include "input_test_support.h"

#include <cstring>

#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2_events.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/input_services.h"

namespace fltk_test {

bool FakeDesktopClipboard::publishText(const char* t, size_t length)
{
    text.assign(t, length);
    hasText = true;
    published.push_back(text);
    return true;
}

int FakeDesktopClipboard::fetchText(adt::MemoryBuffer& out)
{
    ++fetches;
    if (pending > 0) {
        --pending;
        return 2;
    }
    if (!hasText || text.empty())
        return 0;
    out.Assign(text.data(), text.size());
    return 1;
}

std::string TestInput::expanded(int from, bool crlf) const
{
    char buf[MAXBUF + 1];
    expand(value() + from, buf, crlf);
    return buf;
}

namespace {

char noText[] = "";

FakeDesktopClipboard* currentDesktop = nullptr;
const core::ClipboardServices fakeDesktop{
    .publishText = [](const char* text, size_t length) { return currentDesktop->publishText(text, length); },
    .fetchText = [](adt::MemoryBuffer& out) { return currentDesktop->fetchText(out); },
};

} // namespace

void InputTest::SetUp()
{
    currentDesktop = &desktop;
    savedDesktop = core::installClipboardServices(&fakeDesktop);
    core::frameTick = uint32_t(adt::Clock());
    fl_font(0, 14);
}

void InputTest::TearDown()
{
    core::installClipboardServices(savedDesktop);
    currentDesktop = nullptr;
}

void InputTest::frame()
{
    GuiMainLoopProcessTimers();
    clock.advance(16);
    core::frameTick = uint32_t(adt::Clock());
    GuiMainLoopProcessTimers();
}

int InputTest::key(Fl_Widget& w, int keysym, int state)
{
    Fl::e_keysym = keysym;
    Fl::e_state = state;
    Fl::e_text = noText;
    Fl::e_length = 0;
    return w.handle(FL_KEYBOARD);
}

int InputTest::type(Fl_Widget& w, const char* text)
{
    static char buffer[32];
    strncpy(buffer, text, sizeof buffer - 1);
    Fl::e_keysym = 0;
    Fl::e_state = 0;
    Fl::e_text = buffer;
    Fl::e_length = int(strlen(buffer));
    const int r = w.handle(FL_KEYBOARD);
    Fl::e_text = noText;
    Fl::e_length = 0;
    return r;
}

} // namespace fltk_test
