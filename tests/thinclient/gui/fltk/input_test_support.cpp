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
// The text handed over while a store runs; published when the formats are
// announced, empty when the store had none to hand over.
std::string handedText;

const core::ClipboardServices fakeDesktop{
    .clear = [] { handedText.clear(); },
    .copyText = [](const adt::LongString& text) {
        handedText.assign(text.c_str(), size_t(text.Length()));
        return 1;
    },
    .copyFormats = [](const adt::Array<core::Clipboard::Format, true>& formats) {
        for (core::Clipboard::Format f : formats)
            if (f == core::Clipboard::Text) {
                currentDesktop->publishText(handedText.data(), handedText.size());
                return 1;
            }
        return 0;
    },
    .pasteText = [](core::Clipboard::Format format, adt::LongString& text) {
        if (format != core::Clipboard::Text)
            return core::AsyncNo;
        adt::MemoryBuffer out;
        const int answer = currentDesktop->fetchText(out);
        if (answer == 1)
            text.Assign(reinterpret_cast<const char*>(out.Data()), out.SizeI());
        return core::AsyncBool(answer);
    },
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
