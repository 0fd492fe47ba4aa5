// The keyboard translation and the event step, driven by SDL events the test
// builds and pushes onto SDL's queue (no window: only SDL's event subsystem).
#include "thinclient/gui/fltk/fltk_sdl2_events.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "adt/adt_string.h"
#include "thinclient/gui/fltk/FL/Fl_Button.H"
#include "support/log_capture.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/fltk/main_window_services.h"
#include "widget_test_support.h"

namespace {

using fltk_test::RecWidget;
using fltk_test::RecWindow;

// --------------------------------------------------------------- translation

struct KeyCase {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    uint16_t mod;
    // Keys held down; SDL_SCANCODE_UNKNOWN fills the rest.
    std::array<SDL_Scancode, 4> down;
    int key;
    int original;
    int state;
};

class KeyTranslationTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslationTest, KeyCodesAndModifierBits)
{
    const KeyCase& c = GetParam();
    uint8_t keyboard[SDL_NUM_SCANCODES] = {};
    for (SDL_Scancode s : c.down) {
        if (s != SDL_SCANCODE_UNKNOWN)
            keyboard[s] = 1;
    }
    SDL_Keysym k{};
    k.sym = c.sym;
    k.scancode = c.scancode;
    k.mod = c.mod;
    // Mouse buttons stay; every other bit is rebuilt.
    Fl::e_state = FL_BUTTON1 | FL_BUTTON3 | FL_SCROLL_LOCK | FL_SHIFT | 0x1234;
    EXPECT_EQ(key_sdl2fltk(k, keyboard), 1);
    EXPECT_EQ(Fl::e_keysym, c.key) << std::hex << Fl::e_keysym;
    EXPECT_EQ(Fl::e_original_keysym, c.original) << std::hex << Fl::e_original_keysym;
    EXPECT_EQ(Fl::e_state, FL_BUTTON1 | FL_BUTTON3 | c.state) << std::hex << Fl::e_state;
}

constexpr int KP = 0xff80;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslationTest,
    ::testing::Values(
        KeyCase{"BackSpace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, {}, 0xff08, 0xff08, 0},
        KeyCase{"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, {}, 0xff09, 0xff09, 0},
        KeyCase{"Return2", SDLK_RETURN2, SDL_SCANCODE_RETURN2, 0, {}, 0xff0d, 0xff0d, 0},
        KeyCase{"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, {}, 0xff1b, 0xff1b, 0},
        KeyCase{"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, {}, 0xffff, 0xffff, 0},
        KeyCase{"CapsLock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, {}, 0xffe5, 0xffe5, FL_CAPS_LOCK},
        KeyCase{"F1", SDLK_F1, SDL_SCANCODE_F1, 0, {}, 0xffbe, 0xffbe, 0},
        KeyCase{"F12", SDLK_F12, SDL_SCANCODE_F12, 0, {}, 0xffc9, 0xffc9, 0},
        KeyCase{"PrintScreen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0, {}, 0xff61, 0xff61, 0},
        KeyCase{"ScrollLock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 0, {}, 0xff14, 0xff14, 0},
        KeyCase{"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, {}, 0xff13, 0xff13, 0},
        KeyCase{"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, {}, 0xff63, 0xff63, 0},
        KeyCase{"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, {}, 0xff50, 0xff50, 0},
        KeyCase{"End", SDLK_END, SDL_SCANCODE_END, 0, {}, 0xff57, 0xff57, 0},
        KeyCase{"PageUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, {}, 0xff55, 0xff55, 0},
        KeyCase{"PageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, {}, 0xff56, 0xff56, 0},
        KeyCase{"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, {}, 0xff51, 0xff51, 0},
        KeyCase{"Up", SDLK_UP, SDL_SCANCODE_UP, 0, {}, 0xff52, 0xff52, 0},
        KeyCase{"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, {}, 0xff53, 0xff53, 0},
        KeyCase{"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, {}, 0xff54, 0xff54, 0},
        KeyCase{"NumLock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM, {}, 0xff7f, 0xff7f, FL_NUM_LOCK},
        KeyCase{"KpDivide", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0, {}, '/', 0xffaf, 0},
        KeyCase{"KpMultiply", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0, {}, '*', 0xffaa, 0},
        KeyCase{"KpMinus", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0, {}, '-', 0xffad, 0},
        KeyCase{"KpPlus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, {}, '+', 0xffab, 0},
        KeyCase{"KpEnter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, {}, 0xff0d, 0xff8d, 0},
        KeyCase{"Kp7NumLock", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, {}, '7', KP + '7', FL_NUM_LOCK},
        KeyCase{"Kp7", SDLK_KP_7, SDL_SCANCODE_KP_7, 0, {}, 0xff50, KP + '7', 0},
        KeyCase{"Kp1", SDLK_KP_1, SDL_SCANCODE_KP_1, 0, {}, 0xff57, KP + '1', 0},
        KeyCase{"Kp2", SDLK_KP_2, SDL_SCANCODE_KP_2, 0, {}, 0xff54, KP + '2', 0},
        KeyCase{"Kp3", SDLK_KP_3, SDL_SCANCODE_KP_3, 0, {}, 0xff56, KP + '3', 0},
        KeyCase{"Kp4", SDLK_KP_4, SDL_SCANCODE_KP_4, 0, {}, 0xff51, KP + '4', 0},
        KeyCase{"Kp5", SDLK_KP_5, SDL_SCANCODE_KP_5, 0, {}, KP + '5', KP + '5', 0},
        KeyCase{"Kp6", SDLK_KP_6, SDL_SCANCODE_KP_6, 0, {}, 0xff53, KP + '6', 0},
        KeyCase{"Kp8", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, {}, 0xff52, KP + '8', 0},
        KeyCase{"Kp9", SDLK_KP_9, SDL_SCANCODE_KP_9, 0, {}, 0xff55, KP + '9', 0},
        KeyCase{"Kp0", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, {}, 0xff63, KP + '0', 0},
        KeyCase{"Kp0NumLock", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, {}, '0', KP + '0', FL_NUM_LOCK},
        KeyCase{"KpPeriod", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, {}, 0xffff, 0xffae, 0},
        KeyCase{"KpPeriodNumLock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, {}, '.', 0xffae, FL_NUM_LOCK},
        KeyCase{"Application", SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0, {}, 0xff67, 0xff67, 0},
        KeyCase{"Menu", SDLK_MENU, SDL_SCANCODE_MENU, 0, {}, 0xff67, 0xff67, 0},
        KeyCase{"Help", SDLK_HELP, SDL_SCANCODE_HELP, 0, {}, 0xff68, 0xff68, 0},
        KeyCase{"LCtrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0, {SDL_SCANCODE_LCTRL}, 0xffe3, 0xffe3, FL_CTRL},
        KeyCase{"RCtrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0, {SDL_SCANCODE_RCTRL}, 0xffe4, 0xffe4, FL_CTRL},
        KeyCase{"LShift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0, {SDL_SCANCODE_LSHIFT}, 0xffe1, 0xffe1, FL_SHIFT},
        KeyCase{"RShift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0, {SDL_SCANCODE_RSHIFT}, 0xffe2, 0xffe2, FL_SHIFT},
        KeyCase{"LAlt", SDLK_LALT, SDL_SCANCODE_LALT, 0, {SDL_SCANCODE_LALT}, 0xffe9, 0xffe9, FL_ALT},
        KeyCase{"RAlt", SDLK_RALT, SDL_SCANCODE_RALT, 0, {SDL_SCANCODE_RALT}, 0xffea, 0xffea, FL_ALT},
        KeyCase{"LGui", SDLK_LGUI, SDL_SCANCODE_LGUI, 0, {SDL_SCANCODE_LGUI}, 0xffe7, 0xffe7, FL_META},
        KeyCase{"RGui", SDLK_RGUI, SDL_SCANCODE_RGUI, 0, {SDL_SCANCODE_RGUI}, 0xffe8, 0xffe8, FL_META},
        KeyCase{"AcBack", SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, 0, {}, 0xef26, 0xef26, 0},
        KeyCase{"PlainLetter", SDLK_c, SDL_SCANCODE_C, 0, {}, 'c', 'c', 0},
        // The Cyrillic letter es lies on the physical C key.
        KeyCase{"CyrillicAlone", 0x441, SDL_SCANCODE_C, 0, {}, 0x441, 0x441, 0},
        KeyCase{"CyrillicCtrl", 0x441, SDL_SCANCODE_C, 0, {SDL_SCANCODE_LCTRL}, 'c', 'c', FL_CTRL},
        KeyCase{"CyrillicAlt", 0x444, SDL_SCANCODE_A, 0, {SDL_SCANCODE_RALT}, 'a', 'a', FL_ALT},
        KeyCase{"CyrillicMeta", 0x44f, SDL_SCANCODE_Z, 0, {SDL_SCANCODE_LGUI}, 'z', 'z', FL_META},
        KeyCase{"CyrillicShiftOnly", 0x421, SDL_SCANCODE_C, 0, {SDL_SCANCODE_LSHIFT}, 0x421, 0x421, FL_SHIFT},
        // Not a letter key: the layout's key code stays.
        KeyCase{"CtrlDigit", SDLK_1, SDL_SCANCODE_1, 0, {SDL_SCANCODE_LCTRL}, '1', '1', FL_CTRL},
        KeyCase{"AllModifiers", SDLK_x, SDL_SCANCODE_X, KMOD_CAPS | KMOD_NUM,
                {{SDL_SCANCODE_RSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_RGUI}}, 'x', 'x',
                FL_SHIFT | FL_CAPS_LOCK | FL_CTRL | FL_ALT | FL_NUM_LOCK | FL_META},
        // The event's own Shift and Ctrl flags are not what counts: the keys are.
        KeyCase{"ModFlagsWithoutKeys", SDLK_y, SDL_SCANCODE_Y, KMOD_SHIFT | KMOD_CTRL | KMOD_ALT, {}, 'y', 'y', 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// --------------------------------------------------------------- event step

// What a widget saw of one event.
struct Seen {
    std::string who;
    int event;
    int key;
    std::string text;
    int state;

    bool operator==(const Seen& o) const
    {
        return who == o.who && event == o.event && key == o.key && text == o.text && state == o.state;
    }
};

std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << "{" << s.who << " " << fltk_test::eventName(s.event) << " key " << s.key << " text \"" << s.text
              << "\" state 0x" << std::hex << s.state << std::dec << "}";
}

class EventStepTest : public fltk_test::WidgetTest {
protected:
    void SetUp() override
    {
        fltk_test::WidgetTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        for (uint32_t type : {SDL_TEXTINPUT, SDL_DROPBEGIN, SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPCOMPLETE})
            SDL_EventState(type, SDL_ENABLE);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_SetModState(KMOD_NONE);
        root = std::make_unique<RecWindow>(0, 0, 400, 300, "root", &log);
        input = record(new RecWidget(10, 10, 100, 20, "input", &log));
        other = record(new RecWidget(10, 40, 100, 20, "other", &log));
        root->end();
        root->show();
        Fl::focus(input);
        fl_viewport_damage = false;
        paintCount = 0;
        log.clear();
    }
    void TearDown() override
    {
        root.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        fltk_test::WidgetTest::TearDown();
    }

    // Key and text events reaching w are listed in seen; it takes them all.
    RecWidget* record(RecWidget* w)
    {
        w->onHandle = [this, w](int event) {
            if (event == FL_KEYBOARD || event == FL_KEYUP || event == FL_NEXT_SHORTCUT) {
                seen.push_back(Seen{w->name, event, Fl::event_key(), std::string(Fl::event_text(), Fl::event_length()),
                                    Fl::event_state()});
                if (onKey)
                    onKey(event);
                return 1;
            }
            return event == FL_FOCUS ? 1 : 0;
        };
        return w;
    }

    static void push(const SDL_Event& e)
    {
        SDL_Event copy = e;
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    }

    static void pushKey(uint32_t type, SDL_Keycode sym, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN)
    {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        push(e);
    }

    static void pushText(const char* text)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        strncpy(e.text.text, text, sizeof e.text.text - 1);
        push(e);
    }

    static void pushDrop(uint32_t type, const char* file = nullptr)
    {
        SDL_Event e{};
        e.type = type;
        e.drop.file = file ? SDL_strdup(file) : nullptr;
        push(e);
    }

    static int queued()
    {
        SDL_PumpEvents();
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    std::unique_ptr<RecWindow> root;
    RecWidget* input = nullptr;
    RecWidget* other = nullptr;
    std::vector<Seen> seen;
    std::function<void(int)> onKey;
};

TEST_F(EventStepTest, KeyDownComesWithoutTextAndTheTextInputCarriesIt)
{
    pushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    pushText("a");
    pushKey(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A);
    EXPECT_TRUE(GuiMainLoopProcessEvents());
    const std::vector<Seen> expected{{"input", FL_KEYBOARD, 'a', "", 0},
                                     {"input", FL_KEYBOARD, 'a', "a", 0},
                                     {"input", FL_KEYUP, 'a', "", 0}};
    EXPECT_EQ(seen, expected);
    // Key and text events keep the caret and the text painted for a while.
    EXPECT_EQ(paintCount, 4);
    EXPECT_EQ(Fl::e_text, sdl_event_text);
    EXPECT_EQ(Fl::e_length, 0);
}

TEST_F(EventStepTest, TextArrivingAfterTheFocusMovedIsDropped)
{
    onKey = [this](int event) {
        if (event == FL_KEYBOARD && Fl::event_length() == 0)
            Fl::focus(other);
    };
    pushKey(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B);
    pushText("b");
    GuiMainLoopProcessEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "");
    EXPECT_EQ(Fl::focus(), other);

    // The next key-down makes the new focus the receiver of its text.
    seen.clear();
    onKey = nullptr;
    pushKey(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C);
    pushText("c");
    GuiMainLoopProcessEvents();
    const std::vector<Seen> expected{{"other", FL_KEYBOARD, 'c', "", 0}, {"other", FL_KEYBOARD, 'c', "c", 0}};
    EXPECT_EQ(seen, expected);
}

// A typed key arrives as its key-down and then as its text. A shortcut the
// key-down already acted on is not acted on again by the text, while the
// focus widget still gets the text once, and a shortcut that matches only
// the text (a label's letter) still acts.
TEST_F(EventStepTest, TheTextOfAKeyActsOnAShortcutOnlyWhenTheKeyDownWentUnused)
{
    struct Case {
        const char* name;
        SDL_Keycode sym;
        SDL_Scancode scancode;
        const char* text;
        int shortcut;
        const char* label;
    };
    const Case cases[] = {
        {"shortcut key", SDLK_a, SDL_SCANCODE_A, "a", 'a', "button"},
        {"label letter", SDLK_b, SDL_SCANCODE_B, "b", 0, "&button"},
        {"Cyrillic letter", 0x444, SDL_SCANCODE_A, "ф", 0x444, "button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        auto* button = new Fl_Button(10, 70, 100, 20, c.label);
        root->add(button);
        button->type(FL_TOGGLE_BUTTON);
        button->shortcut(c.shortcut);
        // The focus stays where it is, as with a focus that can't move.
        button->clear_visible_focus();
        button->callback([](Fl_Widget*, void* n) { ++*static_cast<int*>(n); }, &calls);
        // The focus widget sees both events and takes neither.
        input->onHandle = [this](int event) {
            if (event == FL_KEYBOARD)
                seen.push_back(Seen{"input", event, Fl::event_key(),
                                    std::string(Fl::event_text(), Fl::event_length()), Fl::event_state()});
            return 0;
        };
        seen.clear();
        pushKey(SDL_KEYDOWN, c.sym, c.scancode);
        pushText(c.text);
        GuiMainLoopProcessEvents();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(button->value(), 1);
        const std::vector<Seen> expected{{"input", FL_KEYBOARD, int(c.sym), "", 0},
                                         {"input", FL_KEYBOARD, int(c.sym), c.text, 0}};
        EXPECT_EQ(seen, expected);
        EXPECT_FALSE(Fl::e_text_of_taken_key);
        root->remove(button);
        delete button;
    }
}

TEST_F(EventStepTest, KeyUpClearsAltFromSdlsModifierState)
{
    SDL_SetModState(SDL_Keymod(KMOD_LALT | KMOD_RALT | KMOD_LSHIFT));
    pushKey(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X);
    GuiMainLoopProcessEvents();
    EXPECT_EQ(SDL_GetModState(), KMOD_LSHIFT);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event, FL_KEYUP);
}

TEST_F(EventStepTest, TwoKeyShortcutWaitsForACharacterKey)
{
    gui::waitNextShortcut(0x4006B);
    EXPECT_TRUE(gui::isWaitingNextShortcut(0x4006B));
    EXPECT_FALSE(gui::isWaitingNextShortcut(0x4006C));
    // Modifier, function keys and characters from 256 on neither arrive nor
    // end the wait; nor does their text.
    pushKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    pushKey(SDL_KEYDOWN, SDLK_F5, SDL_SCANCODE_F5);
    pushKey(SDL_KEYDOWN, 0x44b, SDL_SCANCODE_S);
    pushText("ы");
    GuiMainLoopProcessEvents();
    EXPECT_TRUE(seen.empty()) << seen.size();
    EXPECT_TRUE(gui::isWaitingNextShortcut(0x4006B));

    pushKey(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X);
    pushText("x");
    GuiMainLoopProcessEvents();
    // The second key ends the wait: its text is an ordinary key-down again.
    const std::vector<Seen> expected{{"input", FL_NEXT_SHORTCUT, 'x', "", 0}, {"input", FL_KEYBOARD, 'x', "x", 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(sdl2_wait_next_shortcut);
    EXPECT_EQ(sdl2_wait_shortcut, 0u);
}

TEST_F(EventStepTest, TextInputServesTheTwoKeyWaitWithThePrecedingKeyCode)
{
    pushKey(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q);
    GuiMainLoopProcessEvents();
    seen.clear();
    gui::waitNextShortcut(0x40051);
    pushText("q");
    GuiMainLoopProcessEvents();
    const std::vector<Seen> expected{{"input", FL_NEXT_SHORTCUT, 'q', "q", 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(sdl2_wait_next_shortcut);
}

TEST_F(EventStepTest, AWaitWithoutAFirstKeyEndsSilently)
{
    gui::waitNextShortcut(0);
    pushKey(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X);
    pushKey(SDL_KEYDOWN, SDLK_y, SDL_SCANCODE_Y);
    GuiMainLoopProcessEvents();
    const std::vector<Seen> expected{{"input", FL_KEYBOARD, 'y', "", 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(sdl2_wait_next_shortcut);
}

TEST_F(EventStepTest, AThrowingHandlerEndsTheWaitAndLeavesTheQueueForTheNextStep)
{
    onKey = [](int event) {
        if (event == FL_NEXT_SHORTCUT)
            throw std::runtime_error("handler failed");
    };
    gui::waitNextShortcut(0x4006B);
    pushKey(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X);
    pushKey(SDL_KEYDOWN, SDLK_y, SDL_SCANCODE_Y);
    EXPECT_THROW(GuiMainLoopProcessEvents(), std::runtime_error);
    EXPECT_FALSE(sdl2_wait_next_shortcut);
    EXPECT_EQ(queued(), 1);
    seen.clear();
    GuiMainLoopProcessEvents();
    const std::vector<Seen> expected{{"input", FL_KEYBOARD, 'y', "", 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(EventStepTest, DamageDuringAnEventLeavesTheRestQueued)
{
    onKey = [](int) { gui::damage_viewport(); };
    for (int i = 0; i < 10; ++i)
        pushKey(SDL_KEYDOWN, SDLK_a + i, SDL_Scancode(SDL_SCANCODE_A + i));
    EXPECT_TRUE(GuiMainLoopProcessEvents());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].key, 'a');
    EXPECT_EQ(queued(), 9);
    EXPECT_FALSE(fl_responsible_handle);
    EXPECT_TRUE(GuiMainLoopProcessEvents());
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(queued(), 8);
}

struct DropCall {
    int x;
    int y;
    unsigned long action;
    char* data;
    int count;
    void* source;
    unsigned long time;
    std::string text;
    bool dropping;
};
std::vector<DropCall> dropCalls;

void recordDrop(int x, int y, unsigned long action, char* data, int count, void* source, unsigned long time)
{
    dropCalls.push_back(DropCall{x, y, action, data, count, source, time,
                                 std::string(Fl::event_text(), size_t(Fl::event_length())), Fl::has_sdl_drop_ev});
}

TEST_F(EventStepTest, DroppedFilesReachTheMainWindowOnePathPerLine)
{
    dropCalls.clear();
    static const gui::MainWindowServices recording{.dropFiles = recordDrop};
    gui::installMainWindowServices(&recording);
    vuro_test::LogCapture captured;
    // Outside a drop a file is let go.
    pushDrop(SDL_DROPFILE, "/tmp/stray");
    pushDrop(SDL_DROPBEGIN);
    pushDrop(SDL_DROPFILE, "/home/u/отчёт 1.txt");
    pushDrop(SDL_DROPFILE, "/tmp/a\n/etc/passwd");
    pushDrop(SDL_DROPFILE, "/tmp/b\r");
    pushDrop(SDL_DROPTEXT, "some text");
    pushDrop(SDL_DROPFILE, "/tmp/c");
    pushDrop(SDL_DROPCOMPLETE);
    GuiMainLoopProcessEvents();
    ASSERT_EQ(dropCalls.size(), 1u);
    const DropCall& c = dropCalls[0];
    EXPECT_EQ(c.text, "/home/u/отчёт 1.txt\n/tmp/c");
    EXPECT_EQ(c.action, 1u);
    EXPECT_EQ(c.data, nullptr);
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(c.source, nullptr);
    EXPECT_EQ(c.time, 0u);
    EXPECT_TRUE(c.dropping);
    EXPECT_FALSE(Fl::has_sdl_drop_ev);
    EXPECT_EQ(Fl::event_length(), 0);
    EXPECT_EQ(captured.count(), 2u) << captured.text();
    EXPECT_TRUE(captured.contains(adt::LogWarning, "Dropped file skipped: its name holds a line break (18 bytes)"))
        << captured.text();
    EXPECT_TRUE(captured.contains(adt::LogWarning, "Dropped file skipped: its name holds a line break (7 bytes)"))
        << captured.text();

    // A new drop starts empty; a complete without a begin does nothing.
    pushDrop(SDL_DROPBEGIN);
    pushDrop(SDL_DROPFILE, "/x");
    pushDrop(SDL_DROPCOMPLETE);
    pushDrop(SDL_DROPCOMPLETE);
    GuiMainLoopProcessEvents();
    ASSERT_EQ(dropCalls.size(), 2u);
    EXPECT_EQ(dropCalls[1].text, "/x");
}

TEST_F(EventStepTest, WindowEnterAndLeaveTellTheMouseLayerWhereThePointerIs)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_ENTER;
    push(e);
    GuiMainLoopProcessEvents();
    EXPECT_TRUE(mouse::insideWindow);
    e.window.event = SDL_WINDOWEVENT_LEAVE;
    push(e);
    GuiMainLoopProcessEvents();
    EXPECT_FALSE(mouse::insideWindow);
}

// --------------------------------------------------------------- scripted input

TEST_F(EventStepTest, ScriptedKeyClickSetsTheModifiersForItsTwoEventsOnly)
{
    Fl::e_state = FL_SHIFT | FL_NUM_LOCK | FL_BUTTON1;
    emulate_key_click(FL_F + 5, true, false, true);
    const int during = FL_NUM_LOCK | FL_BUTTON1 | FL_ALT | FL_CTRL;
    const std::vector<Seen> expected{{"input", FL_KEYBOARD, FL_F + 5, "", during},
                                     {"input", FL_KEYUP, FL_F + 5, "", during}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Fl::e_state, FL_SHIFT | FL_NUM_LOCK | FL_BUTTON1);
    EXPECT_EQ(Fl::e_original_keysym, FL_F + 5);
    EXPECT_EQ(Fl::e_length, 0);
}

TEST_F(EventStepTest, ScriptedCharactersAreSignedBytes)
{
    emulate_chars_click(adt::LongString("aЖ"), false, true, false);
    const std::vector<Seen> expected{
        {"input", FL_KEYBOARD, 'a', "", FL_SHIFT}, {"input", FL_KEYUP, 'a', "", FL_SHIFT},
        {"input", FL_KEYBOARD, -48, "", FL_SHIFT}, {"input", FL_KEYUP, -48, "", FL_SHIFT},
        {"input", FL_KEYBOARD, -106, "", FL_SHIFT}, {"input", FL_KEYUP, -106, "", FL_SHIFT}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Fl::e_state, 0);
    seen.clear();
    emulate_chars_click(adt::LongString(), false, false, false);
    EXPECT_TRUE(seen.empty());
}

TEST_F(EventStepTest, ScriptedTextIsCutTo31BytesAndClearsTheModifiers)
{
    Fl::e_keysym = 'k';
    Fl::e_state = FL_CTRL | FL_ALT | FL_SHIFT | FL_CAPS_LOCK;
    const std::string forty(40, 'z');
    emulate_text_input(adt::LongString(forty.c_str()));
    const std::vector<Seen> expected{{"input", FL_KEYBOARD, 'k', std::string(31, 'z'), FL_CAPS_LOCK}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Fl::e_state, FL_CTRL | FL_ALT | FL_SHIFT | FL_CAPS_LOCK);
}

TEST_F(EventStepTest, ScriptedInputServesTheTwoKeyWait)
{
    gui::waitNextShortcut(0x4006B);
    emulate_key_click('x', false, false, true);
    const std::vector<Seen> expected{{"input", FL_NEXT_SHORTCUT, 'x', "", FL_CTRL}, {"input", FL_KEYUP, 'x', "", FL_CTRL}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(sdl2_wait_next_shortcut);
}

TEST_F(EventStepTest, ScriptedInputRestoresTheStateWhenAHandlerThrows)
{
    onKey = [](int) { throw std::runtime_error("handler failed"); };
    Fl::e_state = FL_META;
    EXPECT_THROW(emulate_key_click('a', true, true, true), std::runtime_error);
    EXPECT_EQ(Fl::e_state, FL_META);
    EXPECT_THROW(emulate_chars_click(adt::LongString("ab"), true, true, true), std::runtime_error);
    EXPECT_EQ(Fl::e_state, FL_META);
    Fl::e_state = FL_CTRL;
    EXPECT_THROW(emulate_text_input(adt::LongString("t")), std::runtime_error);
    EXPECT_EQ(Fl::e_state, FL_CTRL);
}

// --------------------------------------------------------------- clipboard and input methods

std::vector<std::string> notified;

void notifyA(int source, void* data)
{
    notified.push_back("A" + std::to_string(source) + static_cast<const char*>(data));
}

void notifyB(int source, void* data)
{
    notified.push_back("B" + std::to_string(source) + static_cast<const char*>(data));
}

TEST_F(EventStepTest, ClipboardCallsOnlyLogAndTheNotifyListKeepsItsOrder)
{
    {
        vuro_test::LogCapture captured;
        Fl::copy("text", 4);
        Fl::copy("text", 4, 1, "image");
        Fl::paste(*input);
        Fl::paste(*input, 1);
        Fl::paste(*input, 0, "text/plain");
        Fl::selection(*other, "sel", 3);
        const std::vector<vuro_test::LogCapture::Line> lines = captured.lines();
        ASSERT_EQ(lines.size(), 6u) << captured.text();
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].level, adt::LogDebug);
            const bool isCopy = i < 2 || i == 5;
            EXPECT_EQ(lines[i].text, isCopy ? " -- Fl::copy не должен вызываться в новой реализации clipboard-а -- "
                                            : " -- Fl::paste не должен вызываться в новой реализации clipboard-а -- ");
        }
        EXPECT_EQ(Fl::selection_owner(), other);
    }

    notified.clear();
    EXPECT_TRUE(fl_clipboard_notify_empty());
    char one[] = "1";
    char two[] = "2";
    char three[] = "3";
    Fl::add_clipboard_notify(notifyA, one);
    Fl::add_clipboard_notify(notifyB, two);
    // Added again: one entry, at the head, with the new data.
    Fl::add_clipboard_notify(notifyA, three);
    fl_trigger_clipboard_notify(1);
    EXPECT_EQ(notified, (std::vector<std::string>{"A13", "B12"}));
    Fl::remove_clipboard_notify(notifyA);
    notified.clear();
    fl_trigger_clipboard_notify(0);
    EXPECT_EQ(notified, (std::vector<std::string>{"B02"}));
    EXPECT_FALSE(fl_clipboard_notify_empty());
    Fl::remove_clipboard_notify(notifyB);
    EXPECT_TRUE(fl_clipboard_notify_empty());
    fl_clipboard_notify_change();
}

TEST_F(EventStepTest, InputMethodsAreNeverActive)
{
    gui::beginInputMethod(input);
    gui::beginInputMethod(input, 1, 2, 3, 4);
    gui::updateInputMethod(input);
    fl_set_spot(0, 14, 1, 2, 3, 4, root.get());
    EXPECT_EQ(gui::getActiveInputMethod(), nullptr);
    int x = 7, y = 7, w = 7, h = 7;
    gui::getInputMethodRect(x, y, w, h);
    EXPECT_EQ(x + y + w + h, 0);
    gui::endInputMethod(input);
    gui::endInputMethod();
    fl_reset_spot();
}

} // namespace
