// Dialogs on screen with the real renderer and font table: the error box
// with its details open, the four-button confirmation, and the debug alert
// in the fixed-width font.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <SDL.h>

#include "adt/adt_system.h"
#include "frame_capture.h"
#include "screen_window_test.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/widgets/widgets_reset.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/syswin/syswin_reset.h"
#include "thinclient/syswin/virtual_keyboard.h"
#include "thinclient/gui/widgets/gui_input.h"

namespace {

constexpr int WindowW = 640;
constexpr int WindowH = 480;

// Pixels darker than mid-grey inside the rectangle, clipped to the frame.
int red(const fltk_test::Frame& f, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t p = f.at(x, y) >> 8;
            if ((p >> 16) > 180 && (p >> 8 & 0xFF) < 100 && (p & 0xFF) < 100)
                ++n;
        }
    return n;
}

int dark(const fltk_test::Frame& f, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(f.h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(f.w, x0 + w); ++x) {
            const uint32_t p = f.at(x, y) >> 8;
            if ((p >> 16) < 128 && (p >> 8 & 0xFF) < 128 && (p & 0xFF) < 128)
                ++n;
        }
    return n;
}

class SyswinScreenTest : public gui_test::ScreenWindowTest {
protected:
    SyswinScreenTest() : ScreenWindowTest(WindowW, WindowH, BuiltinFonts, "syswin") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        fl_global_alpha = 255;
        paint::draw = &backEnd_Painter;
    }

    static fltk_test::Frame frame() { return fltk_test::readDrawnFrame(0, 0, WindowW, WindowH); }
    static void showAt(gui::Window& w, int x, int y)
    {
        w.position(x, y);
        for (int i = 0; i < 4 && w.layoutFlags; ++i)
            w.layout();
        w.draw();
    }
};

TEST_F(SyswinScreenTest, ErrorBoxWithItsDetailsOpen)
{
    std::unique_ptr<gui::Window> w(gui::create_error_dialog("Не удалось открыть файл", "Путь: /tmp/отчёт.txt"));
    auto* box = dynamic_cast<gui::ErrorMessageBox*>(w.get());
    ASSERT_NE(box, nullptr);
    box->toolbarCommand(gui::ErrorMessageBox::DetailsCommand);
    showAt(*box, 20, 20);
    const fltk_test::Frame f = frame();
    EXPECT_GT(dark(f, box->textMemo.x(), box->textMemo.y(), box->textMemo.w(), box->textMemo.h()), 30)
        << "the message";
    EXPECT_GT(dark(f, box->detailsMemo.x(), box->detailsMemo.y(), box->detailsMemo.w(), box->detailsMemo.h()), 30)
        << "the details";
    EXPECT_GT(dark(f, box->okButton.x(), box->okButton.y(), box->okButton.w(), box->okButton.h()), 5)
        << "the Ok button's caption";
    EXPECT_GT(red(f, box->icon.x(), box->icon.y(), box->icon.w(), box->icon.h()), 300) << "the error icon";
    EXPECT_EQ(box->copyButton->x() + box->copyButton->w() > box->okBox.x(), false) << "the copy button fits";
    EXPECT_GE(box->copyButton->x(), box->detailsButton->x() + box->detailsButton->w());
    w->hide();
}

TEST_F(SyswinScreenTest, FourButtonConfirmation)
{
    std::unique_ptr<gui::Window> w(
        gui::confirm4Btns("Вопрос", "Файл изменён. Что сделать?", true, "Да", nullptr, nullptr, core::Question, 1));
    auto* d = dynamic_cast<gui::ConfirmFourButtonDialog*>(w.get());
    ASSERT_NE(d, nullptr);
    showAt(*d, 20, 20);
    const fltk_test::Frame f = frame();
    for (gui::Button* b : {&d->okButton, &d->noButton, &d->retryButton, &d->cancelButton}) {
        EXPECT_TRUE(b->visible_r()) << b->label();
        EXPECT_GT(dark(f, b->x(), b->y(), b->w(), b->h()), 5) << b->label();
    }
    EXPECT_LT(d->okButton.x(), d->noButton.x());
    EXPECT_LT(d->noButton.x(), d->retryButton.x());
    EXPECT_LT(d->retryButton.x(), d->cancelButton.x());
    EXPECT_EQ(d->okButton.y(), d->cancelButton.y()) << "one row";
    EXPECT_GT(dark(f, d->textMemo.x(), d->textMemo.y(), d->textMemo.w(), d->textMemo.h()), 30) << "the question";
    d->modalResult(2);
}

TEST_F(SyswinScreenTest, DebugAlertShowsItsListing)
{
    gui::DebugAlert withText;
    withText.text = "Состояние";
    withText.add("id", "42");
    ASSERT_TRUE(withText.alert());
    auto* box = dynamic_cast<gui::ErrorMessageBox*>(gui::modal_window());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->title().c_str(), "Отладка");
    EXPECT_EQ(box->icon.type, core::Information);
    EXPECT_TRUE(box->detailsShown()) << "the details are open at once";
    EXPECT_STREQ(box->detailsMemo.value(), "id = 42\n");
    box->modalResult(2);
    EXPECT_EQ(gui::modal_window(), nullptr);

    gui::DebugAlert listing;
    listing.caption = "Узел";
    listing.add("id", "42");
    ASSERT_TRUE(listing.alert());
    auto* d = dynamic_cast<gui::ConfirmDialog*>(gui::modal_window());
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->title().c_str(), "Узел");
    EXPECT_STREQ(d->textMemo.value(), "id = 42\n");
    EXPECT_TRUE(d->placed(&d->okButton));
    EXPECT_FALSE(d->placed(&d->noButton));
    EXPECT_FALSE(d->placed(&d->cancelButton));
    EXPECT_STREQ(d->okButton.label(), "ОК");
    d->modalResult(2);
    delete d;
}

TEST_F(SyswinScreenTest, OnScreenKeyboardInEachLayout)
{
    gui::Input field;
    field.resize(20, 20, 200, 24);
    // Ending the keyboard deletes it.
    auto* kb = new gui::VirtualKeyboardWindow(&field);
    gui::VirtualKeyboardWindow& k = *kb;
    // The keyboard draws only while its field has the focus.
    Fl::focus(&field);
    struct Row {
        const char* name;
        gui::VirtualKeyboardButton::BtnType toggle;
        const char* q;
    } rows[] = {
        {"latin", gui::VirtualKeyboardButton::Char, "q"},
        {"cyrillic", gui::VirtualKeyboardButton::Language, "й"},
        {"symbols", gui::VirtualKeyboardButton::Spec, "!"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.toggle != gui::VirtualKeyboardButton::Char)
            k.sendEvent(r.toggle, false);
        k.relayout();
        showAt(k, 20, 60);
        const fltk_test::Frame f = frame();
        EXPECT_STREQ(k.chars[10]->label(), r.q);
        for (gui::VirtualKeyboardButton* key : k.chars)
            if (key->visible() && key->active())
                EXPECT_GT(dark(f, key->x(), key->y(), key->w(), key->h()), 3) << key->label();
        EXPECT_GT(dark(f, k.specKey->x(), k.specKey->y(), k.specKey->w(), k.specKey->h()), 3);
        if (HasFailure()) {
            fltk_test::savePng(f, std::string("virtual_keyboard_") + r.name + ".png");
            break;
        }
    }
    k.modalResult(2);
}

} // namespace
