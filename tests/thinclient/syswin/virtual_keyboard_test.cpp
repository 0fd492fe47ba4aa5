// The on-screen keyboard typing into a real text field of a headless
// application window of 800 x 600: layouts and modes, shift and caps lock,
// the held Backspace on the frame clock, placement, closing by a click
// elsewhere, and what it remembers between openings.
#include "thinclient/syswin/virtual_keyboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/input_services.h"
#include "thinclient/gui/widgets/gui_input.h"
#include "thinclient/syswin/alerts.h"
#include "widgets_test_support.h"

namespace syswin_test {
namespace {

using gui::VirtualKeyboardButton;
using gui::VirtualKeyboardWindow;

class VirtualKeyboardTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        _saved[0] = fl_viewport_w;
        _saved[1] = fl_viewport_h;
        _saved[2] = fl_pixel_width;
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        fl_viewport_w = 800;
        fl_viewport_h = 600;
        fl_pixel_width = 1;
        core::frameTick = 1000;
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        input = new gui::Input();
        input->resize(20, 20, 200, 24);
        other = new gui::Input();
        other->resize(20, 60, 200, 24);
        root->add(input);
        root->add(other);
        root->end();
        root->show();
        gui::installSyswinServices();
        gui::useVirtualKeyroard = true;
        input->take_focus();
    }
    void TearDown() override
    {
        gui::virtualKeyboardResetForTests();
        root.reset();
        gui::modal_window(nullptr);
        fonts.reset();
        fl_viewport_w = _saved[0];
        fl_viewport_h = _saved[1];
        fl_pixel_width = _saved[2];
        WidgetsTest::TearDown();
    }
    VirtualKeyboardWindow* open(Fl_Widget* target = nullptr, int y = 100)
    {
        gui::virtual_keyboard_form(target ? target : input, 0, y);
        settle();
        return keyboard();
    }
    static VirtualKeyboardWindow* keyboard() { return dynamic_cast<VirtualKeyboardWindow*>(gui::modal_window()); }
    void settle()
    {
        for (int i = 0; i < 4 && root->layoutFlags; ++i)
            root->layout();
        if (VirtualKeyboardWindow* k = keyboard())
            for (int i = 0; i < 4 && k->layoutFlags; ++i)
                k->layout();
    }
    int mouse(int event, int x, int y)
    {
        settle();
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON1;
        Fl::e_clicks = 0;
        ++core::globalFrameNo;
        return Fl::handle(event, root.get());
    }
    // A full press and release at the key's centre.
    void tap(Fl_Widget* key)
    {
        ASSERT_NE(key, nullptr);
        const int x = key->x() + key->w() / 2;
        const int y = key->y() + key->h() / 2;
        mouse(FL_PUSH, x, y);
        mouse(FL_RELEASE, x, y);
    }
    void tapText(const char* latin)
    {
        VirtualKeyboardWindow* k = keyboard();
        ASSERT_NE(k, nullptr);
        for (VirtualKeyboardButton* b : k->chars)
            if (b->latinLower == adt::StringView(latin)) {
                tap(b);
                return;
            }
        FAIL() << "no key " << latin;
    }
    void advance(unsigned ms)
    {
        core::frameTick += ms;
        GuiMainLoopProcessTimers();
    }
    std::string text() const { return std::string(input->value(), size_t(input->size())); }

    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    gui::Input* input = nullptr;
    gui::Input* other = nullptr;

private:
    int _saved[3] = {};
};

TEST_F(VirtualKeyboardTest, FirstOpeningIsLatinLowerCaseAtTheBottomCentre)
{
    EXPECT_TRUE(gui::use_virtual_keyboard());
    VirtualKeyboardWindow* k = open();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(widgets_test::bounds(k), "220,340 360x240");
    EXPECT_FALSE(k->isShiftMode() || k->isSecondMode() || k->isSpecMode() || k->isExtensionMode() || k->isCapsLock());
    EXPECT_STREQ(k->chars[10]->label(), "q");
    EXPECT_STREQ(k->chars[0]->label(), "1");
    EXPECT_FALSE(k->chars[20]->visible()) << "х";
    EXPECT_FALSE(k->chars[30]->visible()) << "ж";
    EXPECT_FALSE(k->chars[32]->active()) << "я";
    EXPECT_STREQ(k->specKey->label(), "!#^*");
    EXPECT_EQ(k->enterKey->x() + k->enterKey->w(), k->x() + k->w() - k->client_dw() + k->client_dx())
        << "Enter at the right edge";
    EXPECT_GE(k->chars[10]->labelsize(), 8);
}

TEST_F(VirtualKeyboardTest, LayoutsAndSymbolsChangeTheLabels)
{
    VirtualKeyboardWindow* k = open();
    tap(k->languageKey);
    EXPECT_TRUE(k->isSecondMode());
    EXPECT_STREQ(k->chars[10]->label(), "й");
    EXPECT_TRUE(k->chars[20]->visible());
    EXPECT_STREQ(k->chars[20]->label(), "х");
    EXPECT_TRUE(k->chars[32]->active());
    tap(k->languageKey);
    tap(k->specKey);
    EXPECT_STREQ(k->chars[10]->label(), "!");
    EXPECT_STREQ(k->chars[22]->label(), "\"");
    EXPECT_STREQ(k->chars[23]->label(), "№");
    EXPECT_STREQ(k->chars[40]->label(), "\\");
    EXPECT_TRUE(k->chars[31]->visible()) << "э shows its symbol too";
    EXPECT_STREQ(k->chars[0]->label(), "1") << "digits have no symbols";
}

TEST_F(VirtualKeyboardTest, ShiftCapsLockAndSymbolsTypeIntoTheField)
{
    VirtualKeyboardWindow* k = open();
    struct Step {
        const char* what;
        const char* typed;
        bool shiftAfter;
        bool capsAfter;
    } steps[] = {
        {"q", "q", false, false},
        {"shift", "q", true, false},
        {"q", "qQ", false, false},
        {"shift", "qQ", true, false},
        {"shift", "qQ", true, true},
        {"w", "qQW", true, true},
        {"shift", "qQW", false, false},
        {"symbols", "qQW", false, false},
        {"shift", "qQW", true, false},
        {"q", "qQW!", true, false},
        {"symbols", "qQW!", true, false},
        {"1", "qQW!1", false, false},
        {"lang", "qQW!1", false, false},
        {"e", "qQW!1у", false, false},
        {"space", "qQW!1у ", false, false},
        {",", "qQW!1у ,", false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const std::string w = s.what;
        if (w == "shift")
            tap(k->shiftKey);
        else if (w == "symbols")
            tap(k->specKey);
        else if (w == "lang")
            tap(k->languageKey);
        else if (w == "space")
            tap(k->spaceKey);
        else
            tapText(s.what);
        EXPECT_EQ(text(), s.typed);
        EXPECT_EQ(k->isShiftMode(), s.shiftAfter);
        EXPECT_EQ(k->isCapsLock(), s.capsAfter);
        EXPECT_EQ(k->shiftKey->value(), s.shiftAfter ? 1 : 0) << "pushed look follows shift";
    }
    EXPECT_EQ(Fl::focus(), input) << "the field keeps the focus";
}

TEST_F(VirtualKeyboardTest, ExtensionDigitsCopyAndPasteOthersDoNothing)
{
    VirtualKeyboardWindow* k = open();
    tapText("a");
    tapText("b");
    tap(k->extensionKey);
    EXPECT_TRUE(k->isExtensionMode());
    tapText("3");
    EXPECT_EQ(text(), "ab");
    tap(k->extensionKey);
    tapText("3");
    EXPECT_EQ(text(), "ab3");
}

// A target that notes what the clipboard proxy holds when the paste event
// comes.
class PasteProbe : public Fl_Widget {
public:
    PasteProbe() : Fl_Widget(20, 100, 50, 20) {}
    int handle(int event) override
    {
        if (event != 17)
            return event == FL_FOCUS ? 1 : 0;
        const adt::MemoryBuffer& text = core::globalClipboard.read(core::Clipboard::Text);
        seen = std::string(reinterpret_cast<const char*>(text.Data()), text.Size());
        records = core::globalClipboard.items.FindKey(core::Clipboard::Records) != nullptr;
        return 1;
    }
    void draw() override {}

    std::string seen;
    bool records = false;
};

// Text from the keyboard's own source replaces the proxy's text before the
// target is told to paste; the other formats of the same copy stay only
// while the text is the same.
TEST_F(VirtualKeyboardTest, TextFromItsOwnClipboardIsFedToTheProxy)
{
    auto* probe = new PasteProbe();
    root->add(probe);
    Fl::focus(probe);
    VirtualKeyboardWindow* k = open(probe);
    ASSERT_NE(k, nullptr);
    Fl::focus(probe);
    core::ProxyClipboard& proxy = core::globalClipboard;
    struct Case {
        const char* fed;
        bool recordsKept;
    };
    for (const Case& c : {Case{"same", true}, Case{"changed", false}}) {
        proxy.clear();
        proxy.write("same", 4);
        proxy.write(core::Clipboard::Records, "R", 1);
        probe->seen = "<no paste>";
        k->callbackPasteText(adt::LongString(c.fed));
        EXPECT_EQ(probe->seen, c.fed);
        EXPECT_EQ(probe->records, c.recordsKept) << c.fed;
    }
    Fl::focus(input);
    probe->seen = "<no paste>";
    k->callbackPasteText(adt::LongString("x"));
    EXPECT_EQ(probe->seen, "<no paste>") << "only a focused target is fed";
    core::resetGlobalClipboard();
}

TEST_F(VirtualKeyboardTest, HeldBackspaceRepeatsAfterASecondThenEveryTenth)
{
    VirtualKeyboardWindow* k = open();
    for (const char* c : {"a", "b", "c", "d", "e", "f", "g"})
        tapText(c);
    const int x = k->backspaceKey->x() + 5;
    const int y = k->backspaceKey->y() + 5;
    mouse(FL_PUSH, x, y);
    EXPECT_EQ(text(), "abcdef");
    advance(999);
    EXPECT_EQ(text(), "abcdef");
    advance(2);
    EXPECT_EQ(text(), "abcde");
    advance(100);
    EXPECT_EQ(text(), "abcd");
    advance(100);
    EXPECT_EQ(text(), "abc");
    mouse(FL_RELEASE, x, y);
    advance(1000);
    EXPECT_EQ(text(), "abc");
}

TEST_F(VirtualKeyboardTest, PlacementFollowsTheClickPoint)
{
    struct Row {
        int y;
        const char* at;
    } rows[] = {
        {100, "220,340 360x240"},
        {400, "220,140 360x240"},
        {200, "220,340 360x240"},
        {250, "220,20 360x240"},
    };
    fl_viewport_h = 600;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.y);
        if (r.y == 250)
            fl_viewport_h = 260;
        VirtualKeyboardWindow* k = open(r.y == 200 ? other : input, r.y);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(widgets_test::bounds(k), r.at);
        gui::virtualKeyboardResetForTests();
        gui::installSyswinServices();
        gui::useVirtualKeyroard = true;
        settle();
    }
}

TEST_F(VirtualKeyboardTest, AClickInTheFieldKeepsItAndAClickElsewhereClosesIt)
{
    VirtualKeyboardWindow* k = open();
    tapText("a");
    mouse(FL_PUSH, 25, 30);
    mouse(FL_RELEASE, 25, 30);
    EXPECT_EQ(keyboard(), k) << "a click in the field keeps the keyboard";
    mouse(FL_PUSH, 600, 50);
    mouse(FL_RELEASE, 600, 50);
    EXPECT_FALSE(k->visible());
    EXPECT_EQ(keyboard(), nullptr);
    advance(1);
    advance(1);

    // A click in another field reaches it, and it opens its own keyboard.
    open();
    mouse(FL_PUSH, 25, 70);
    mouse(FL_RELEASE, 25, 70);
    EXPECT_EQ(Fl::focus(), other) << "the click took effect underneath";
    ASSERT_NE(keyboard(), nullptr);
    EXPECT_EQ(keyboard()->target(), other);
}

TEST_F(VirtualKeyboardTest, ReopeningReplacesOrShowsAgainAndModesAndSizeAreRemembered)
{
    VirtualKeyboardWindow* k = open();
    tap(k->languageKey);
    tap(k->shiftKey);
    tap(k->shiftKey);
    k->size(420, 260);
    settle();
    tap(k->closeKey);
    EXPECT_EQ(keyboard(), nullptr);
    advance(1);
    advance(1);

    VirtualKeyboardWindow* again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isSecondMode());
    EXPECT_TRUE(again->isShiftMode());
    EXPECT_TRUE(again->isCapsLock());
    EXPECT_EQ(again->w(), 420);
    EXPECT_EQ(again->h(), 260);
    EXPECT_STREQ(again->chars[10]->label(), "Й");

    other->take_focus();
    VirtualKeyboardWindow* forOther = open(other);
    EXPECT_NE(forOther, nullptr);
    EXPECT_EQ(forOther->target(), other);
}

} // namespace
} // namespace syswin_test
