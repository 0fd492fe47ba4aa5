// Push, hold, image, check and radio buttons driven through Fl::handle with
// built events on a headless window: the look bits, the pressed and hover
// flags, the click cycles with their hooks, the repeat of a held button on
// the frame clock, and where the icon and the caption go.
#include "thinclient/gui/widgets/gui_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "colour_painter.h"
#include "measuring_font_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

void countCall(Fl_Widget*, void* data)
{
    ++*static_cast<int*>(data);
}

// A root window at 0, 0 holding the widgets under test, and event builders.
class ButtonTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        root = std::make_unique<fltk_test::RecWindow>(0, 0, 400, 300, "root");
        root->end();
        root->show();
    }
    void TearDown() override
    {
        root.reset();
        WidgetsTest::TearDown();
    }

    template <class W>
    W& place(W* w, int x, int y, int wd, int ht)
    {
        w->resize(x, y, wd, ht);
        root->add(w);
        return *w;
    }

    static void at(int x, int y)
    {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
    }
    int mouse(int event, int x, int y, int button = FL_LEFT_MOUSE)
    {
        at(x, y);
        Fl::e_keysym = FL_Button + button;
        if (event == FL_PUSH || event == FL_DRAG)
            Fl::e_state = button == FL_LEFT_MOUSE ? FL_BUTTON1 : 0;
        else if (event == FL_RELEASE)
            Fl::e_state = 0;
        return Fl::handle(event, root.get());
    }
    int key(int event, int keysym, int state = 0)
    {
        Fl::e_keysym = keysym;
        Fl::e_state = state;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        return Fl::handle(event, root.get());
    }
    // The frame clock moves on by ms and the due timeouts fire.
    static void advance(uint32_t ms)
    {
        core::frameTick += ms;
        GuiMainLoopProcessTimers();
    }

    std::unique_ptr<fltk_test::RecWindow> root;
};

// A button whose busy and waiting answers the test sets.
class HookedButton : public Fl_Vuro_Button {
public:
    HookedButton() : Fl_Vuro_Button(0, 0, 80, 24, "Hooked") {}
    bool waitClickEvent(bool pushedLook) override { return pushedLook ? waiting : busy; }
    bool busy = false;
    bool waiting = false;
};

TEST_F(ButtonTest, LookBitsByPriority)
{
    struct Row {
        const char* name;
        bool inactive, focused, hover, pressed, flat, busy, waiting;
        unsigned short bits;
    } rows[] = {
        {"normal", false, false, false, false, false, false, false, 0x00},
        {"flat", false, false, false, false, true, false, false, 0x10},
        {"hover", false, false, true, false, false, false, false, 0x02},
        {"flat hover", false, false, true, false, true, false, false, 0x12},
        {"flat hover focused", false, true, true, false, true, false, false, 0x02},
        {"focused", false, true, false, false, false, false, false, 0x08},
        {"flat focused has no flat bit", false, true, false, false, true, false, false, 0x08},
        {"pressed", false, false, true, true, false, false, false, 0x04},
        {"flat pressed", false, false, false, true, true, false, false, 0x14},
        {"flat pressed focused", false, true, false, true, true, false, false, 0x04},
        {"inactive pressed", true, false, false, true, false, false, false, 0x01},
        {"inactive hover", true, false, true, false, false, false, false, 0x01},
        {"inactive focused", true, true, false, false, false, false, false, 0x01},
        {"busy hides pressed", false, false, false, true, false, true, false, 0x00},
        {"busy hides hover", false, false, true, false, true, true, false, 0x10},
        {"waiting shows pushed", false, false, false, false, false, false, true, 0x04},
        {"waiting over hover", false, false, true, false, false, false, true, 0x04},
        {"waiting over focus", false, true, false, false, false, false, true, 0x04},
    };
    for (const Row& r : rows) {
        HookedButton& b = place(new HookedButton, 10, 10, 80, 24);
        b.box(r.flat ? FL_NO_BOX : FL_FLAT_BOX);
        if (r.inactive)
            b.deactivate();
        if (r.focused)
            Fl::focus(&b);
        b.hover = r.hover;
        b.pressed = r.pressed;
        b.busy = r.busy;
        b.waiting = r.waiting;
        EXPECT_EQ(b.collectButtonState(), r.bits) << r.name;
        Fl::focus(nullptr);
        root->remove(b);
        delete &b;
    }
}

TEST_F(ButtonTest, PressDragReleaseMoveAndLeaveSetTheFlags)
{
    gui::Button& b = place(new gui::Button("OK", 0), 10, 10, 100, 26);
    int clicks = 0;
    b.callback(countCall, &clicks);

    mouse(FL_PUSH, 20, 20, 3);
    EXPECT_EQ(b.pressed, 0) << "not with the right button";
    mouse(FL_RELEASE, 20, 20, 3);
    clicks = 0;

    mouse(FL_PUSH, 20, 20);
    EXPECT_EQ(b.pressed, 1);
    EXPECT_EQ(b.collectButtonState() & Fl_Vuro_Button::StatePushed, Fl_Vuro_Button::StatePushed);
    mouse(FL_DRAG, 200, 200);
    EXPECT_EQ(b.pressed, 0) << "follows the pointer out";
    mouse(FL_DRAG, 30, 20);
    EXPECT_EQ(b.pressed, 1) << "and back in";
    mouse(FL_RELEASE, 30, 20);
    EXPECT_EQ(b.pressed, 0);
    EXPECT_EQ(clicks, 1);

    EXPECT_EQ(b.handle(FL_MOVE), 1);
    EXPECT_EQ(b.hover, 1);
    b.handle(FL_LEAVE);
    EXPECT_EQ(b.hover, 0);
    b.handle(FL_MOVE);
    b.handle(FL_HIDE);
    EXPECT_EQ(b.hover, 0);
}

TEST_F(ButtonTest, EnterRunsTheCallbackOnlyWithoutModifiers)
{
    gui::Button& b = place(new gui::Button("OK", 0), 10, 10, 100, 26);
    int clicks = 0;
    b.callback(countCall, &clicks);
    Fl::focus(&b);
    EXPECT_EQ(key(FL_KEYBOARD, FL_Enter), 1);
    EXPECT_EQ(clicks, 1);
    key(FL_KEYBOARD, FL_Enter, FL_CTRL);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, CaptionDownOnThePushColourTakesTheContrastUnlessKept)
{
    fltk_test::MeasuringFonts fonts;
    gui::Button& b = place(new gui::Button("OK", 0), 10, 10, 100, 26);
    adt::SharedPtr<gui::ButtonStyle> style(new gui::ButtonStyle(gui::ButtonStyle::defaultStyleRef()));
    style->fontColor = 0xB0B0B000u;
    b.style(std::move(style));
    EXPECT_EQ(b.labelcolor(), 0xB0B0B000u) << "the style's font colour becomes the label colour";
    auto captionColour = [&]() {
        ColourRecording rec;
        b.draw();
        for (const std::string& call : rec.calls())
            if (call.find("text OK") != std::string::npos)
                return call.substr(0, 6);
        return std::string("no caption");
    };
    EXPECT_EQ(captionColour(), "B0B0B0");
    b.value(1);
    b.pressed = 1;
    EXPECT_EQ(captionColour(), "000000") << "light grey on the light push colour becomes black";
    adt::SharedPtr<gui::ButtonStyle> keep(new gui::ButtonStyle(b.styleRef()));
    keep->flags |= gui::ButtonStyle::KeepFontColorWhenDown;
    b.style(std::move(keep));
    EXPECT_EQ(captionColour(), "B0B0B0");
}

TEST_F(ButtonTest, IconAndCaptionPlacement)
{
    struct Row {
        const char* name;
        int position;
        int sizeClass;
        Fl_Align align;
        int labelX, labelY, imageX, imageY;
    } rows[] = {
        // Inner box 10, 20, 200 x 40, text 50 x 14: icon, gap 3, text centred.
        // The block is 16 + 3 + 50 wide: ceil(131 / 2) = 66 from the left.
        {"left of a centred caption", 0, 0, FL_ALIGN_CENTER, 76 + 16 + 3, 33, 76, 32},
        // 32 + 3 + 50: ceil(115 / 2) = 58.
        {"left, size class 2", 0, 2, FL_ALIGN_CENTER, 68 + 32 + 3, 33, 68, 24},
        {"left-aligned caption", 0, 0, FL_ALIGN_LEFT, 10 + 16 + 3, 33, 10, 32},
        {"above", 2, 0, FL_ALIGN_CENTER, 85, 24 + 16 + 3, 102, 24},
    };
    for (const Row& r : rows) {
        gui::Button b("x", 1);
        b.imagePosition = r.position;
        b.imageSize = r.sizeClass;
        b.align(r.align);
        int lx = 0, ly = 0, ix = 0, iy = 0;
        b.executeImageCoord(10, 20, 200, 40, lx, ly, 50, 14, ix, iy);
        EXPECT_EQ(lx, r.labelX) << r.name;
        EXPECT_EQ(ly, r.labelY) << r.name;
        EXPECT_EQ(ix, r.imageX) << r.name;
        EXPECT_EQ(iy, r.imageY) << r.name;
    }
    gui::ImageButton image("x", 1);
    int lx = 0, ly = 0, ix = 0, iy = 0;
    image.executeImageCoord(10, 20, 200, 40, lx, ly, 50, 40, ix, iy);
    EXPECT_EQ(ix, 102);
    EXPECT_EQ(iy, 32);
    EXPECT_EQ(lx, 85);
    EXPECT_EQ(ly, 32) << "the caption's box starts at the icon's top";
}

TEST_F(ButtonTest, WidthTextIsTheWidestLine)
{
    fltk_test::MeasuringFonts fonts;
    fl_font(0, 14);
    const int perByte = fltk_test::MeasuringFonts::perByte(0);
    EXPECT_EQ(Fl_Vuro_Button::widthText(""), 0);
    EXPECT_EQ(Fl_Vuro_Button::widthText(nullptr), 0);
    EXPECT_EQ(Fl_Vuro_Button::widthText("ab\nabcd\nc"), 4 * perByte);
    EXPECT_EQ(Fl_Vuro_Button::widthText("abc"), 3 * perByte);
}

TEST_F(ButtonTest, ConstructionValues)
{
    gui::Button b("Caption", 77);
    EXPECT_EQ(bounds(&b), "0,0 100x26");
    EXPECT_EQ(b.imageId, 77);
    EXPECT_EQ(b.buttonCode, 0);
    EXPECT_EQ(b.align(), Fl_Align(80));
    EXPECT_EQ(b.imageListStamp, uint64_t(-1));
    gui::CheckButton c("Check");
    EXPECT_EQ(bounds(&c), "0,0 120x20");
    EXPECT_EQ(c.align(), Fl_Align(20));
    const char* caption = "kept";
    gui::RadioButton r(caption);
    EXPECT_EQ(r.label(), caption) << "the pointer is kept";
    EXPECT_EQ(b.parent(), nullptr);
}

// --- Hold button

TEST_F(ButtonTest, HeldButtonRepeatsEveryQuarterSecondUntilDraggedOut)
{
    gui::HoldButton& b = place(new gui::HoldButton("+", 0), 10, 10, 100, 26);
    int calls = 0;
    b.callback(countCall, &calls);
    mouse(FL_PUSH, 20, 20);
    advance(1);
    advance(248);
    EXPECT_EQ(calls, 0);
    advance(1);
    EXPECT_EQ(calls, 1) << "0.25 s after the press";
    advance(250);
    EXPECT_EQ(calls, 2);
    mouse(FL_DRAG, 300, 200);
    EXPECT_EQ(b.holding, 0);
    advance(250);
    EXPECT_EQ(calls, 2) << "the tick finds the flag clear and ends the chain";
    mouse(FL_DRAG, 20, 20);
    advance(250);
    advance(250);
    EXPECT_EQ(calls, 2) << "returning after the chain ended does not restart it";
    mouse(FL_RELEASE, 20, 20);
    EXPECT_EQ(calls, 3) << "the ordinary click";
    EXPECT_EQ(b.pressed, 0) << "the base button's flags are not touched";
}

TEST_F(ButtonTest, HoldButtonReleasedEarlyOnlyClicks)
{
    gui::HoldButton& b = place(new gui::HoldButton("+", 0), 10, 10, 100, 26);
    int calls = 0;
    b.callback(countCall, &calls);
    mouse(FL_PUSH, 20, 20);
    advance(100);
    mouse(FL_RELEASE, 20, 20);
    EXPECT_EQ(calls, 1);
    advance(300);
    advance(300);
    EXPECT_EQ(calls, 1);
}

TEST_F(ButtonTest, DestroyedHoldButtonLeavesNoRepeatBehind)
{
    auto* b = &place(new gui::HoldButton("+", 0), 10, 10, 100, 26);
    mouse(FL_PUSH, 20, 20);
    advance(1);
    Fl::pushed(nullptr);
    delete b;
    for (const SDLTimer& t : timers)
        EXPECT_NE(t.callback, &gui::HoldButton::checkHold);
    for (const SDLTimer& t : newTimers)
        EXPECT_NE(t.callback, &gui::HoldButton::checkHold);
}

// --- Check button

class BoundCheck : public gui::CheckButton {
public:
    BoundCheck() : gui::CheckButton("Bound") {}
    void setDataFieldValue(CheckBoxState s) override { written.push_back(int(s)); }
    bool getReadOnly() override { return readOnly; }
    bool canChange() override { return changeable; }
    std::vector<int> written;
    bool readOnly = false;
    bool changeable = true;
};

TEST_F(ButtonTest, ClickCycleWithAndWithoutTheThirdState)
{
    struct Row {
        bool tri;
        CheckBoxState from, to;
    } rows[] = {
        {false, CheckBoxUnchecked, CheckBoxChecked}, {false, CheckBoxChecked, CheckBoxUnchecked},
        {false, CheckBoxUndefined, CheckBoxChecked}, {true, CheckBoxUnchecked, CheckBoxUndefined},
        {true, CheckBoxUndefined, CheckBoxChecked},  {true, CheckBoxChecked, CheckBoxUnchecked},
    };
    for (const Row& r : rows) {
        BoundCheck c;
        c.triState = r.tri;
        c.setCheckBoxState(r.from, false);
        c.changeCheckBoxState();
        EXPECT_EQ(c.checkBoxState(), r.to) << r.tri << " " << r.from;
        EXPECT_EQ(c.previousCheckBoxState(), r.from);
        EXPECT_EQ(c.value(), r.to == CheckBoxChecked ? 1 : 0);
        EXPECT_EQ(c.written, std::vector<int>{int(r.to)});
    }
}

TEST_F(ButtonTest, SetStateWritesTheFieldOnlyOnChangeAndWhenAsked)
{
    BoundCheck c;
    c.setCheckBoxState(CheckBoxUnchecked);
    EXPECT_TRUE(c.written.empty());
    c.setCheckBoxState(CheckBoxChecked, false);
    EXPECT_TRUE(c.written.empty());
    EXPECT_EQ(c.value(), 1);
    c.setCheckBoxState(CheckBoxUndefined);
    EXPECT_EQ(c.written, std::vector<int>{2});
    EXPECT_EQ(c.previousCheckBoxState(), CheckBoxChecked);
    EXPECT_EQ(c.value(), 0);
}

TEST_F(ButtonTest, ReleaseOutsideStillChangesAndHooksCanRefuse)
{
    BoundCheck& c = place(new BoundCheck, 10, 10, 120, 20);
    int calls = 0;
    c.callback(countCall, &calls);
    mouse(FL_PUSH, 15, 15);
    mouse(FL_RELEASE, 300, 250);
    EXPECT_EQ(c.checkBoxState(), CheckBoxChecked);
    EXPECT_EQ(calls, 1);

    c.readOnly = true;
    mouse(FL_PUSH, 15, 15);
    EXPECT_EQ(Fl::focus(), &c) << "a refused push still takes the focus";
    mouse(FL_RELEASE, 15, 15);
    EXPECT_EQ(c.checkBoxState(), CheckBoxChecked);
    EXPECT_EQ(calls, 1);

    c.readOnly = false;
    c.changeable = false;
    mouse(FL_PUSH, 15, 15);
    mouse(FL_RELEASE, 15, 15);
    EXPECT_EQ(c.checkBoxState(), CheckBoxChecked);
    EXPECT_EQ(c.value(), 1);
    EXPECT_EQ(calls, 1);

    c.changeable = true;
    c.controllingKind = Fl_Vuro_Check_Button::Manual;
    mouse(FL_PUSH, 15, 15);
    mouse(FL_RELEASE, 15, 15);
    EXPECT_EQ(c.checkBoxState(), CheckBoxChecked) << "manual: the owner changes the state";
    EXPECT_EQ(calls, 2);
    Fl::e_keysym = FL_Button + 3;
    EXPECT_EQ(c.handle(FL_PUSH), 0);
    EXPECT_EQ(c.handle(FL_RELEASE), 0);
}

TEST_F(ButtonTest, DeleteAndSpaceKeys)
{
    BoundCheck& c = place(new BoundCheck, 10, 10, 120, 20);
    int calls = 0;
    c.callback(countCall, &calls);
    Fl::focus(&c);
    c.setCheckBoxState(CheckBoxChecked, false);
    EXPECT_EQ(key(FL_KEYBOARD, FL_Delete), 1);
    EXPECT_EQ(c.checkBoxState(), CheckBoxChecked) << "two states: Delete changes nothing";
    c.triState = 1;
    c.controllingKind = Fl_Vuro_Check_Button::Manual;
    key(FL_KEYBOARD, FL_Delete);
    EXPECT_EQ(c.checkBoxState(), CheckBoxChecked) << "manual: nothing either";
    c.controllingKind = Fl_Vuro_Check_Button::Automatic;
    key(FL_KEYBOARD, FL_Delete);
    EXPECT_EQ(c.checkBoxState(), CheckBoxUndefined);
    EXPECT_EQ(c.previousCheckBoxState(), CheckBoxChecked);
    EXPECT_EQ(c.written, std::vector<int>{2});
    EXPECT_EQ(calls, 0);

    EXPECT_EQ(key(FL_KEYBOARD, ' '), 1);
    EXPECT_EQ(c.value(), 1) << "the pressed look";
    EXPECT_EQ(c.checkBoxState(), CheckBoxUndefined);
    EXPECT_EQ(key(FL_KEYUP, ' '), 1);
    EXPECT_EQ(c.checkBoxState(), CheckBoxChecked);
    EXPECT_EQ(calls, 1) << "one callback for one key press";
}

TEST_F(ButtonTest, CheckButtonLayoutByAlignment)
{
    fltk_test::MeasuringFonts fonts;
    struct Row {
        unsigned align;
        int w0, h0;
        const char* size;
    } rows[] = {
        {gui::waClient, 200, 15, "200x21"},
        {gui::waClient, 200, 30, "200x30"},
        {gui::waCenter, 50, 40, "50x40"},
    };
    for (const Row& r : rows) {
        gui::CheckButton c("Check");
        c.widgetAlign(r.align);
        c.resize(0, 0, r.w0, r.h0);
        c.layoutFlags = Fl_Widget::LAYOUT_SELF;
        c.layout();
        EXPECT_EQ(bounds(&c), std::string("0,0 ") + r.size) << r.align;
    }
    gui::CheckButton left("Check");
    left.widgetAlign(gui::waLeft);
    left.resize(0, 0, 300, 25);
    left.layoutFlags = Fl_Widget::LAYOUT_W;
    left.layout();
    EXPECT_EQ(left.w(), left.styleRef().calcWidth("Check")) << "left alignment computes the width";
    EXPECT_EQ(left.h(), 25);
    left.resize(0, 0, 300, 25);
    left.layoutFlags = Fl_Widget::LAYOUT_X;
    left.layout();
    EXPECT_EQ(left.w(), 300) << "a move alone lays nothing out";
}

// --- Radio button

TEST_F(ButtonTest, SetCheckedUnsetsTheOtherRadiosWithoutCallbacks)
{
    gui::RadioButton& a = place(new gui::RadioButton("a"), 10, 10, 100, 20);
    gui::RadioButton& b = place(new gui::RadioButton("b"), 10, 40, 100, 20);
    auto& other = place(new Fl_Radio_Round_Button(10, 70, 100, 20, "plain"), 10, 70, 100, 20);
    int calls = 0;
    a.callback(countCall, &calls);
    b.callback(countCall, &calls);
    b.value(1);
    other.value(1);
    a.setChecked(true);
    EXPECT_EQ(a.value(), 1);
    EXPECT_EQ(b.value(), 0);
    EXPECT_EQ(other.value(), 0);
    EXPECT_EQ(calls, 0);

    b.value(1);
    a.setChecked(true);
    EXPECT_EQ(b.value(), 1) << "already checked: nothing changes";
    a.setChecked(false);
    EXPECT_EQ(a.value(), 0);
    EXPECT_EQ(b.value(), 1);

    gui::RadioButton alone("alone");
    alone.setChecked(true);
    EXPECT_EQ(alone.value(), 1);
}

TEST_F(ButtonTest, RadioAnswersOnlyTheLeftButton)
{
    gui::RadioButton& a = place(new gui::RadioButton("a"), 10, 10, 100, 20);
    gui::RadioButton& b = place(new gui::RadioButton("b"), 10, 40, 100, 20);
    a.value(1);
    EXPECT_EQ(mouse(FL_PUSH, 15, 45, 3), 1) << "the window still counts the press";
    EXPECT_EQ(b.value(), 0);
    mouse(FL_RELEASE, 15, 45, 3);
    mouse(FL_PUSH, 15, 45);
    mouse(FL_RELEASE, 15, 45);
    EXPECT_EQ(b.value(), 1);
    EXPECT_EQ(a.value(), 0);
}

} // namespace
} // namespace widgets_test
