// Text inputs without a window: fonts that measure 6 pixels per byte with
// the line height 16 (size 14), a desktop clipboard of the test's own, the
// frame clock on a FakeClock, and the shared input state reset around each
// test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measuring_font_services.h"
#include "support/fake_clock.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/fltk/FL/Fl_Input.H"

namespace fltk_test {

// The desktop side of the clipboard: holds a text, and answers "still on its
// way" for the first `pending` fetches.
class FakeDesktopClipboard {
public:
    bool publishText(const char* text, size_t length);
    int fetchText(adt::MemoryBuffer& out);

    std::string text;
    bool hasText = false;
    int pending = 0;
    int fetches = 0;
    std::vector<std::string> published;
};

// Opens the protected parts of the input to the tests.
class TestInput : public Fl_Input {
public:
    TestInput(int x, int y, int w, int h, uchar kind = FL_NORMAL_INPUT) : Fl_Input(x, y, w, h) { type(kind); }
    using Fl_Input::handle_key;
    using Fl_Input_::expand;
    using Fl_Input_::handle_mouse;

    void doPopup(int x, int y) override { popups.push_back({x, y}); }

    std::string text() const { return std::string(value(), size_t(size())); }
    std::string expanded(int from = 0, bool crlf = false) const;

    std::vector<std::pair<int, int>> popups;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame: the clock moves on and the timeouts are stepped.
    void frame();
    // A key-down without text, with the modifier bits.
    static int key(Fl_Widget& w, int keysym, int state = 0);
    // A text-input event.
    static int type(Fl_Widget& w, const char* text);

    vuro_test::FakeClock clock;
    MeasuringFonts fonts;
    FakeDesktopClipboard desktop;
    const core::ClipboardServices* savedDesktop = nullptr;
};

} // namespace fltk_test
