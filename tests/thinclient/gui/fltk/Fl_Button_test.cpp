// The button family without a window on screen: defaults, values, radio
// groups, and the mouse, the space bar and shortcuts driven through
// Fl::handle with events built by the test; the keyboard flash on the frame
// clock.
#include "thinclient/gui/fltk/FL/Fl_Button.H"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "recording_painter.h"
#include "support/fake_clock.h"
#include "adt/adt_date.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl_Box.H"
#include "thinclient/gui/fltk/FL/Fl_Check_Button.H"
#include "thinclient/gui/fltk/FL/Fl_Light_Button.H"
#include "thinclient/gui/fltk/FL/Fl_Radio_Button.H"
#include "thinclient/gui/fltk/FL/Fl_Radio_Light_Button.H"
#include "thinclient/gui/fltk/FL/Fl_Radio_Round_Button.H"
#include "thinclient/gui/fltk/FL/Fl_Round_Button.H"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "widget_test_support.h"

namespace {

using fltk_test::RecWidget;
using fltk_test::RecWindow;

// Callbacks append "name:value" to the fixture's list.
struct Calls {
    std::vector<std::string> lines;
};

void recordCallback(Fl_Widget* w, void* data)
{
    auto* calls = static_cast<Calls*>(data);
    calls->lines.push_back(std::string(w->label() ? w->label() : "?") + ":" +
                           std::to_string(int(static_cast<Fl_Button*>(w)->value())));
}

using Lines = std::vector<std::string>;

class ButtonTest : public fltk_test::WidgetTest {
protected:
    void SetUp() override
    {
        fltk_test::WidgetTest::SetUp();
        core::frameTick = uint32_t(adt::Clock());
        savedVisibleFocus = Fl::option(Fl::OPTION_VISIBLE_FOCUS);
        Fl::option(Fl::OPTION_VISIBLE_FOCUS, true);
        root = std::make_unique<RecWindow>(0, 0, 400, 300, "root", &log);
    }
    void TearDown() override
    {
        root.reset();
        // A flash still showing ends, its button gone.
        frameAfter(1000);
        EXPECT_EQ(Fl_Button::key_release_tracker, nullptr);
        Fl::option(Fl::OPTION_VISIBLE_FOCUS, savedVisibleFocus);
        fltk_test::WidgetTest::TearDown();
    }

    template <class B>
    B* add(int x, int y, const char* label)
    {
        root->begin();
        B* b = new B(x, y, 80, 30, label);
        root->end();
        b->callback(recordCallback, &calls);
        return b;
    }
    void show()
    {
        root->show();
        log.clear();
    }

    static void mouseAt(int x, int y)
    {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
    }
    int press(int x, int y)
    {
        mouseAt(x, y);
        Fl::e_keysym = FL_Button + 1;
        Fl::e_state = FL_BUTTON1;
        return Fl::handle(FL_PUSH, root.get());
    }
    int dragTo(int x, int y)
    {
        mouseAt(x, y);
        return Fl::handle(FL_DRAG, root.get());
    }
    int release()
    {
        Fl::e_state = 0;
        return Fl::handle(FL_RELEASE, root.get());
    }
    int click(int x, int y)
    {
        press(x, y);
        return release();
    }
    int keyDown(int keysym, const char* text, int state = 0)
    {
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = state;
        std::strncpy(textBuffer, text, sizeof textBuffer - 1);
        Fl::e_text = textBuffer;
        Fl::e_length = int(std::strlen(textBuffer));
        return Fl::handle(FL_KEYBOARD, root.get());
    }
    // The key itself; its typed text follows as a second event.
    int space(int state = 0) { return keyDown(' ', "", state); }

    // One frame later on the frame clock.
    void frameAfter(int64_t ms)
    {
        GuiMainLoopProcessTimers();
        clock.advance(ms);
        core::frameTick = uint32_t(adt::Clock());
        GuiMainLoopProcessTimers();
    }

    vuro_test::FakeClock clock;
    std::unique_ptr<RecWindow> root;
    Calls calls;
    bool savedVisibleFocus = true;
    char textBuffer[16] = {};
};

TEST_F(ButtonTest, ConstructorsSetTheirDefaults)
{
    const Fl_Boxtype roundDown = FL_ROUND_DOWN_BOX;
    const struct {
        const char* name;
        std::unique_ptr<Fl_Button> button;
        Fl_Boxtype box, downBox;
        int type;
        Fl_Color selection;
        Fl_Align align;
    } cases[] = {
        {"button", std::make_unique<Fl_Button>(0, 0, 10, 10), FL_UP_BOX, FL_NO_BOX, FL_NORMAL_BUTTON,
         FL_BACKGROUND_COLOR, FL_ALIGN_CENTER},
        {"radio", std::make_unique<Fl_Radio_Button>(0, 0, 10, 10), FL_UP_BOX, FL_NO_BOX, FL_RADIO_BUTTON,
         FL_BACKGROUND_COLOR, FL_ALIGN_CENTER},
        {"light", std::make_unique<Fl_Light_Button>(0, 0, 10, 10), FL_UP_BOX, FL_NO_BOX, FL_TOGGLE_BUTTON, FL_YELLOW,
         FL_ALIGN_LEFT | FL_ALIGN_INSIDE},
        {"radio light", std::make_unique<Fl_Radio_Light_Button>(0, 0, 10, 10), FL_UP_BOX, FL_NO_BOX,
         FL_RADIO_BUTTON, FL_YELLOW, FL_ALIGN_LEFT | FL_ALIGN_INSIDE},
        {"check", std::make_unique<Fl_Check_Button>(0, 0, 10, 10), FL_NO_BOX, FL_DOWN_BOX, FL_TOGGLE_BUTTON,
         FL_FOREGROUND_COLOR, FL_ALIGN_LEFT | FL_ALIGN_INSIDE},
        {"round", std::make_unique<Fl_Round_Button>(0, 0, 10, 10), FL_NO_BOX, roundDown, FL_TOGGLE_BUTTON,
         FL_FOREGROUND_COLOR, FL_ALIGN_LEFT | FL_ALIGN_INSIDE},
        {"radio round", std::make_unique<Fl_Radio_Round_Button>(0, 0, 10, 10), FL_NO_BOX, roundDown,
         FL_RADIO_BUTTON, FL_FOREGROUND_COLOR, FL_ALIGN_LEFT | FL_ALIGN_INSIDE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button->box(), c.box);
        EXPECT_EQ(c.button->down_box(), c.downBox);
        EXPECT_EQ(c.button->type(), c.type);
        EXPECT_EQ(c.button->selection_color(), c.selection);
        EXPECT_EQ(c.button->align(), c.align);
        EXPECT_EQ(c.button->value(), 0);
        EXPECT_EQ(c.button->shortcut(), 0);
        EXPECT_TRUE(c.button->shortcut_label());
    }
    // The round down box is the round box pair's pressed half.
    EXPECT_EQ(roundDown, _FL_ROUND_DOWN_BOX);

    Fl_Box plain(0, 0, 10, 10, "plain");
    EXPECT_EQ(plain.box(), FL_NO_BOX);
    Fl_Box framed(FL_BORDER_BOX, 0, 0, 10, 10, "framed");
    EXPECT_EQ(framed.box(), FL_BORDER_BOX);
    EXPECT_STREQ(framed.label(), "framed");
}

TEST_F(ButtonTest, BoxesAnswerOnlyThePointerComingAndGoing)
{
    Fl_Box b(0, 0, 10, 10);
    EXPECT_EQ(b.handle(FL_ENTER), 1);
    EXPECT_EQ(b.handle(FL_LEAVE), 1);
    for (int e : {FL_PUSH, FL_RELEASE, FL_KEYBOARD, FL_SHORTCUT, FL_FOCUS, FL_MOVE})
        EXPECT_EQ(b.handle(e), 0) << fltk_test::eventName(e);
}

TEST_F(ButtonTest, ValueIsZeroOrOneAndAlwaysClearsTheChangedFlag)
{
    Fl_Button b(0, 0, 10, 10);
    b.set_changed();
    EXPECT_EQ(b.value(5), 1);
    EXPECT_EQ(b.value(), 1);
    EXPECT_FALSE(b.changed());
    b.set_changed();
    EXPECT_EQ(b.value(1), 0);
    EXPECT_FALSE(b.changed());
    EXPECT_EQ(b.clear(), 1);
    EXPECT_EQ(b.value(), 0);
    EXPECT_EQ(b.set(), 1);
    EXPECT_EQ(b.value(), 1);
}

TEST_F(ButtonTest, SetonlyTurnsOffTheRadioButtonsAmongTheSiblings)
{
    auto* r1 = add<Fl_Radio_Button>(0, 0, "r1");
    auto* r2 = add<Fl_Radio_Round_Button>(0, 40, "r2");
    auto* toggle = add<Fl_Light_Button>(0, 80, "t");
    root->begin();
    // Not a button, though of the radio type: it has no value to clear.
    auto* other = new RecWidget(0, 120, 10, 10, "other");
    root->end();
    other->type(FL_RADIO_BUTTON);
    r2->value(1);
    toggle->value(1);
    r1->setonly();
    EXPECT_EQ(r1->value(), 1);
    EXPECT_EQ(r2->value(), 0);
    EXPECT_EQ(toggle->value(), 1);

    // Without a parent only the button itself changes.
    Fl_Radio_Button alone(0, 0, 10, 10);
    alone.setonly();
    EXPECT_EQ(alone.value(), 1);
    EXPECT_EQ(r1->value(), 1);
    EXPECT_TRUE(calls.lines.empty());
}

TEST_F(ButtonTest, ANormalButtonIsDownWhilePressedAndCallsBackOnRelease)
{
    auto* b = add<Fl_Button>(10, 10, "b");
    show();
    EXPECT_EQ(press(20, 20), 1);
    EXPECT_EQ(Fl::pushed(), b);
    EXPECT_EQ(b->value(), 1);
    EXPECT_TRUE(b->changed());
    // Moving out shows it up again; back in, down again.
    dragTo(200, 200);
    EXPECT_EQ(b->value(), 0);
    dragTo(30, 30);
    EXPECT_EQ(b->value(), 1);
    EXPECT_TRUE(calls.lines.empty());
    EXPECT_EQ(release(), 1);
    // It springs back before the callback runs.
    EXPECT_EQ(calls.lines, Lines{"b:0"});
    EXPECT_EQ(b->value(), 0);
}

TEST_F(ButtonTest, AReleaseOutsideCallsBackOnlyWhenAskedForUnchangedValues)
{
    auto* b = add<Fl_Button>(10, 10, "b");
    show();
    press(20, 20);
    dragTo(200, 200);
    release();
    EXPECT_TRUE(calls.lines.empty());

    b->when(FL_WHEN_RELEASE | FL_WHEN_NOT_CHANGED);
    press(20, 20);
    dragTo(200, 200);
    release();
    EXPECT_EQ(calls.lines, Lines{"b:0"});
    EXPECT_EQ(b->value(), 0);
}

TEST_F(ButtonTest, WhenChangedCallsBackAtThePressAndAtTheSpringBack)
{
    auto* b = add<Fl_Button>(10, 10, "b");
    b->when(FL_WHEN_CHANGED);
    show();
    click(20, 20);
    EXPECT_EQ(calls.lines, (Lines{"b:1", "b:0"}));
}

TEST_F(ButtonTest, AButtonDeletedByItsSpringBackCallbackIsLeftAlone)
{
    auto* b = add<Fl_Button>(10, 10, "b");
    b->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE);
    bool deleteOnRelease = false;
    static bool* flag;
    flag = &deleteOnRelease;
    b->callback([](Fl_Widget* w, void*) {
        if (*flag)
            delete w;
    });
    show();
    press(20, 20);
    deleteOnRelease = true;
    EXPECT_EQ(release(), 1);
    EXPECT_EQ(root->children(), 0);
}

TEST_F(ButtonTest, ToggleButtonsKeepTheirNewValue)
{
    auto* t = add<Fl_Light_Button>(10, 10, "t");
    show();
    click(20, 20);
    EXPECT_EQ(t->value(), 1);
    click(20, 20);
    EXPECT_EQ(t->value(), 0);
    EXPECT_EQ(calls.lines, (Lines{"t:1", "t:0"}));
    // A release redraws the light button's box.
    t->clear_damage();
    click(20, 20);
    EXPECT_TRUE(t->damage() & FL_DAMAGE_ALL);
}

TEST_F(ButtonTest, PressingARadioButtonChoosesItAmongItsSiblings)
{
    auto* r1 = add<Fl_Radio_Round_Button>(10, 10, "r1");
    auto* r2 = add<Fl_Radio_Round_Button>(10, 50, "r2");
    auto* r3 = add<Fl_Radio_Button>(10, 90, "r3");
    r1->value(1);
    show();
    click(20, 60);
    EXPECT_EQ(r1->value(), 0);
    EXPECT_EQ(r2->value(), 1);
    EXPECT_EQ(r3->value(), 0);
    EXPECT_EQ(calls.lines, Lines{"r2:1"});

    // Pressing the one that is on changes nothing and calls nothing back.
    calls.lines.clear();
    click(20, 60);
    EXPECT_EQ(r2->value(), 1);
    EXPECT_TRUE(calls.lines.empty());
    r2->when(FL_WHEN_RELEASE | FL_WHEN_NOT_CHANGED);
    click(20, 60);
    EXPECT_EQ(calls.lines, Lines{"r2:1"});
}

TEST_F(ButtonTest, ThePressTakesTheFocusWhenTheFocusFrameIsShown)
{
    auto* b = add<Fl_Button>(10, 10, "b");
    show();
    press(20, 20);
    release();
    EXPECT_EQ(Fl::focus(), b);

    Fl::focus(nullptr);
    Fl::option(Fl::OPTION_VISIBLE_FOCUS, false);
    press(20, 20);
    release();
    EXPECT_NE(Fl::focus(), b);
    b->clear_damage();
    EXPECT_EQ(b->handle(FL_FOCUS), 0);
    EXPECT_EQ(b->handle(FL_UNFOCUS), 0);
    EXPECT_EQ(b->damage(), 0);
}

TEST_F(ButtonTest, FocusChangesRedrawTheButtonOrTheWindowAroundABoxlessOne)
{
    auto* b = add<Fl_Button>(10, 10, "b");
    auto* c = add<Fl_Check_Button>(0, 0, "c");
    show();
    b->clear_damage();
    EXPECT_EQ(b->handle(FL_FOCUS), 1);
    EXPECT_TRUE(b->damage() & FL_DAMAGE_ALL);

    root->clear_damage();
    c->clear_damage();
    EXPECT_EQ(c->handle(FL_UNFOCUS), 1);
    EXPECT_EQ(c->damage(), 0);
    EXPECT_TRUE(root->damage() & FL_DAMAGE_ALL);
}

TEST_F(ButtonTest, SpaceFlashesAFocusedButtonAndCallsBackAtOnce)
{
    auto* b = add<Fl_Button>(10, 10, "b");
    show();
    Fl::focus(b);
    EXPECT_EQ(space(), 1);
    EXPECT_EQ(calls.lines, Lines{"b:1"});
    EXPECT_EQ(b->value(), 1);
    ASSERT_NE(Fl_Button::key_release_tracker, nullptr);
    EXPECT_EQ(Fl_Button::key_release_tracker->widget(), b);

    frameAfter(100);
    EXPECT_EQ(b->value(), 1);
    frameAfter(50);
    EXPECT_EQ(b->value(), 0);
    EXPECT_EQ(Fl_Button::key_release_tracker, nullptr);
    EXPECT_EQ(calls.lines, Lines{"b:1"});
}

TEST_F(ButtonTest, ASecondFlashEndsTheFirstAtOnce)
{
    auto* a = add<Fl_Button>(10, 10, "a");
    auto* b = add<Fl_Button>(10, 50, "b");
    show();
    Fl::focus(a);
    space();
    frameAfter(50);
    Fl::focus(b);
    space();
    EXPECT_EQ(a->value(), 0);
    EXPECT_EQ(b->value(), 1);
    frameAfter(100);
    EXPECT_EQ(b->value(), 1);
    frameAfter(50);
    EXPECT_EQ(b->value(), 0);
    EXPECT_EQ(calls.lines, (Lines{"a:1", "b:1"}));
}

TEST_F(ButtonTest, AFlashOutlivedByItsButtonEndsQuietly)
{
    auto* b = add<Fl_Button>(10, 10, "b");
    show();
    Fl::focus(b);
    space();
    delete b;
    frameAfter(200);
    EXPECT_EQ(Fl_Button::key_release_tracker, nullptr);
    EXPECT_EQ(root->children(), 0);
}

TEST_F(ButtonTest, SpaceIsTakenOnlyByTheFocusedButtonWithoutModifiers)
{
    auto* b = add<Fl_Button>(10, 10, "b");
    auto* c = add<Fl_Button>(10, 50, "c");
    show();
    Fl::focus(c);
    EXPECT_EQ(b->handle(FL_KEYBOARD), 0);
    Fl::focus(b);
    for (int state : {FL_CTRL, FL_SHIFT, FL_ALT, FL_META}) {
        Fl::e_keysym = ' ';
        Fl::e_state = state;
        EXPECT_EQ(b->handle(FL_KEYBOARD), 0) << state;
    }
    Fl::e_keysym = 'x';
    Fl::e_state = 0;
    EXPECT_EQ(b->handle(FL_KEYBOARD), 0);
    EXPECT_EQ(b->value(), 0);
    EXPECT_TRUE(calls.lines.empty());
    // The lock keys are no modifiers.
    EXPECT_EQ(space(FL_NUM_LOCK), 1);
    EXPECT_EQ(calls.lines, Lines{"b:1"});
}

TEST_F(ButtonTest, SpaceOnARadioButtonAlreadyOnOnlyCallsBackForTheRelease)
{
    auto* r1 = add<Fl_Radio_Button>(10, 10, "r1");
    auto* r2 = add<Fl_Radio_Button>(10, 50, "r2");
    r1->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE);
    r2->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE);
    r1->value(1);
    show();
    Fl::focus(r1);
    EXPECT_EQ(space(), 1);
    EXPECT_EQ(calls.lines, Lines{"r1:1"});
    EXPECT_EQ(Fl_Button::key_release_tracker, nullptr);
    EXPECT_EQ(r1->value(), 1);

    calls.lines.clear();
    Fl::focus(r2);
    space();
    EXPECT_EQ(calls.lines, (Lines{"r2:1", "r2:1"}));
    EXPECT_EQ(r1->value(), 0);
    EXPECT_EQ(r2->value(), 1);
}

TEST_F(ButtonTest, SpaceTogglesAToggleButton)
{
    auto* t = add<Fl_Check_Button>(10, 10, "t");
    t->when(FL_WHEN_CHANGED);
    show();
    Fl::focus(t);
    space();
    EXPECT_EQ(t->value(), 1);
    // The space's text that follows is taken without a second toggle.
    EXPECT_EQ(keyDown(' ', " "), 1);
    EXPECT_EQ(t->value(), 1);
    space();
    EXPECT_EQ(t->value(), 0);
    EXPECT_EQ(calls.lines, (Lines{"t:1", "t:0"}));
    EXPECT_EQ(Fl_Button::key_release_tracker, nullptr);
}

TEST_F(ButtonTest, AKeyboardActivationStopsWhenTheCallbackDeletesTheButton)
{
    auto* t = add<Fl_Check_Button>(10, 10, "t");
    t->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE);
    static int runs;
    runs = 0;
    t->callback([](Fl_Widget* w, void*) {
        ++runs;
        delete w;
    });
    show();
    Fl::focus(t);
    EXPECT_EQ(space(), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(root->children(), 0);
}

TEST_F(ButtonTest, ShortcutsActivateTheButtonWhereverTheFocusIs)
{
    auto* own = add<Fl_Button>(10, 10, "own");
    own->shortcut(FL_CTRL | 'o');
    auto* labelled = add<Fl_Light_Button>(10, 50, "&Save");
    auto* hidden = add<Fl_Button>(10, 90, "hidden");
    hidden->type(FL_HIDDEN_BUTTON);
    hidden->shortcut(FL_F + 5);
    show();

    EXPECT_EQ(keyDown('o', "", FL_CTRL), 1);
    EXPECT_EQ(calls.lines, Lines{"own:1"});
    EXPECT_EQ(Fl::focus(), own);
    EXPECT_EQ(own->value(), 1);

    calls.lines.clear();
    EXPECT_EQ(keyDown('s', "s"), 1);
    EXPECT_EQ(labelled->value(), 1);
    EXPECT_EQ(calls.lines, Lines{"&Save:1"});

    calls.lines.clear();
    EXPECT_EQ(keyDown(FL_F + 5, ""), 1);
    EXPECT_EQ(calls.lines, Lines{"hidden:1"});

    // A shortcut of its own replaces the label's letter.
    calls.lines.clear();
    labelled->shortcut(FL_F + 6);
    Fl::focus(nullptr);
    EXPECT_EQ(keyDown('s', "s"), 0);
    EXPECT_TRUE(calls.lines.empty());
}

TEST_F(ButtonTest, HiddenButtonsDrawNothing)
{
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope(&painter);
    Fl_Button b(10, 10, 80, 30, "hidden");
    b.type(FL_HIDDEN_BUTTON);
    b.value(1);
    b.draw();
    EXPECT_TRUE(painter.calls.empty());
    b.type(FL_NORMAL_BUTTON);
    b.draw();
    EXPECT_FALSE(painter.calls.empty());
}

} // namespace
