// Dialogs on screen with the real renderer and font table: the error box
// with its details open, the four-button confirmation, and the debug alert
// in the fixed-width font.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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
#include "support/fake_clock.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/syswin/notify_window.h"
#include "thinclient/syswin/syswin_reset.h"
#include "thinclient/syswin/wait_window.h"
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

using fltk_test::dark;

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
        gui::installSyswinServices();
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
        for (gui::VirtualKeyboardButton* key : k.chars) {
            if (key->visible() && key->active()) {
                EXPECT_GT(dark(f, key->x(), key->y(), key->w(), key->h()), 3) << key->label();
            }
        }
        EXPECT_GT(dark(f, k.specKey->x(), k.specKey->y(), k.specKey->w(), k.specKey->h()), 3);
        if (HasFailure()) {
            fltk_test::savePng(f, std::string("virtual_keyboard_") + r.name + ".png");
            break;
        }
    }
    k.modalResult(2);
}

} // namespace

namespace {

uint32_t rgb(const fltk_test::Frame& f, int x, int y)
{
    return f.at(x, y) >> 8;
}

TEST_F(SyswinScreenTest, WaitWindowRowsWithTheirProgressBars)
{
    vuro_test::FakeClock clock;
    gui::WaitWindowDependencies context;
    context.tasks().checkRootTask(1);
    adt::SharedPtr<core::Task> running = context.tasks().current();
    running->activate(0);
    running->caption(adt::LongString("Загрузка данных"));
    running->text(adt::LongString("Чтение записей"));
    running->progressPos(50);
    adt::SharedPtr<core::Task> cancelled = context.tasks().enter(0, 11);
    cancelled->instruction(adt::LongString("Проверка"));
    cancelled->progressPos(40);
    gui::WaitWindow* w = context.listener().window();
    ASSERT_NE(w, nullptr);
    w->size(600, w->h());
    showAt(*w, 20, 20);
    // Drawn once at 40 %: once cancelled, the row keeps that bar.
    cancelled->progressMax(1000);
    context.listener().tasks()[1]->state(gui::TaskCancelled);
    clock.advance(65000);
    showAt(*w, 20, 20);
    const fltk_test::Frame f = frame();

    gui::TaskGrid& grid = w->taskGrid();
    const int h = grid.taskHeight();
    const int x = grid.x(), y0 = grid.y(), y1 = grid.y() + h + 1, cw = grid.w();
    const int bar0 = int(cw * 0.5), bar1 = int(cw * 0.4);
    EXPECT_EQ(rgb(f, x + 5, y0), 0xFFFFFFu) << "the running bar's top line";
    // The bar is h + 1 lines high; line h - 1: 255 - 117 * 57 / 59, 255 - 34 * 57 / 59, 255 with h = 58.
    if (h == 58) {
        EXPECT_EQ(rgb(f, x + 5, y0 + h - 1), 0x8EDEFFu) << "the gradient's line above the last";
    }
    EXPECT_EQ(rgb(f, x + 5, y0 + h), 0xDEDEDEu) << "the row separator covers the bar's last line";
    EXPECT_EQ(rgb(f, x + bar0, y0 + 1), 0xB9B9B9u) << "the bar's end line";
    EXPECT_EQ(rgb(f, x + bar0 + 3, y0 + 1), 0xFFFCF8u) << "the running row's tint beyond the bar";
    EXPECT_EQ(rgb(f, x + 5, y1 + 1), 0xFFFF92u) << "the cancelled bar's top line";
    EXPECT_EQ(rgb(f, x + bar1, y1 + 1), 0xB9B9B9u) << "the cancelled bar ends at 40 %";
    EXPECT_EQ(rgb(f, x + bar1 + 3, y1 + 1), 0xFFFFDFu) << "the cancelled row's tint";
    EXPECT_EQ(std::string(w->statusLabel().label()), "Загрузка данных");
    EXPECT_EQ(std::string(w->elapsed().c_str()), "01:05");
    EXPECT_GT(dark(f, w->statusLabel().x(), w->statusLabel().y(), w->statusLabel().w(), w->statusLabel().h()), 20)
        << "the status text";
    EXPECT_GT(dark(f, x + 36, y0 + 2, cw - 38, h - 4), 30) << "the row's text and time";
    if (HasFailure())
        fltk_test::savePng(f, fltk_test::failedFramePath("wait-window"));
    context.listener().freeWindow();
    Fl::check();
}

TEST_F(SyswinScreenTest, NotificationTreeWithItsLinesAndStatus)
{
    vuro_test::FakeClock clock;
    auto item = [](uint8_t tag, const std::string& v) { return std::string{char(tag), char(uint8_t(v.size()))} + v; };
    std::string one(8, '\0'), two(8, '\0');
    const double d1 = 1, d2 = 2;
    std::memcpy(one.data(), &d1, 8);
    std::memcpy(two.data(), &d2, 8);
    auto note = [&](const char* id, const char* text) {
        return item(5, item(1, "") + item(2, id) + item(3, text));
    };
    // Texts travel in Windows-1251: "Почта", "Новое письмо", "Ответ получен",
    // "Задачи", "Срок сегодня".
    const std::string b = item(1, one) + item(2, "\xCF\xEE\xF7\xF2\xE0") +
                          note("a", "\xCD\xEE\xE2\xEE\xE5\x20\xEF\xE8\xF1\xFC\xEC\xEE") +
                          note("b", "\xCE\xF2\xE2\xE5\xF2\x20\xEF\xEE\xEB\xF3\xF7\xE5\xED") + item(1, two) +
                          item(2, "\xC7\xE0\xE4\xE0\xF7\xE8") +
                          note("c", "\xD1\xF0\xEE\xEA\x20\xF1\xE5\xE3\xEE\xE4\xED\xFF");
    adt::MemoryBuffer m;
    m.Assign(b.data(), b.size());
    notify::NotifyView::instance().showNotifyIcon(m);
    ASSERT_EQ(notify::NotifyView::instance().topics().count(), 2u);
    EXPECT_STREQ(notify::NotifyView::instance().topics()[0]->_caption.c_str(), "Почта");
    notify::NotifyView::instance().showWindow();
    gui::NotifyWindow* w = notify::NotifyView::instance().window();
    ASSERT_NE(w, nullptr);
    w->resize(20, 20, 400, 300);
    w->panel().changeRow(1, 0);
    showAt(*w, 20, 20);
    const fltk_test::Frame f = frame();
    gui::NotifyPanel& p = w->panel();
    int lines = 0;
    for (int y = p.y(); y < p.y() + 5 * 21; ++y)
        for (int x = p.x(); x < p.x() + 40; ++x)
            lines += rgb(f, x, y) == 0xE8E8E8u;
    EXPECT_GT(lines, 20) << "the tree's connecting lines";
    int cx, cy, cw, ch;
    for (int r = 0; r < 5; ++r) {
        ASSERT_TRUE(p.cellRect(0, r, cx, cy, cw, ch));
        EXPECT_GT(dark(f, cx + 20, cy, cw - 20, ch), 10) << "row " << r;
    }
    // The current row's highlight starts past the tree (level 2: 36 pixels
    // in) and is as wide as the bold text plus 4.
    unsigned sel = Fl::get_color(FL_SELECTION_COLOR) >> 8;
    ASSERT_TRUE(p.cellRect(0, 1, cx, cy, cw, ch));
    int selected = 0, first = -1;
    for (int x = cx; x < cx + cw; ++x)
        if (rgb(f, x, cy) == sel) {
            ++selected;
            if (first < 0)
                first = x;
        }
    fl_font(p.labelfont() | 1, p.labelsize());
    EXPECT_EQ(first, cx + 36);
    EXPECT_NEAR(selected, int(fl_width("Новое письмо")) + 4, 1);
    ASSERT_TRUE(p.cellRect(0, 0, cx, cy, cw, ch));
    EXPECT_NE(rgb(f, cx + 37, cy), sel) << "other rows are not highlighted";
    EXPECT_EQ(std::string(w->statusLabel().label()), "Тем: 2\tОповещений: 3/3");
    EXPECT_TRUE(w->timeLine().visible());
    if (HasFailure())
        fltk_test::savePng(f, fltk_test::failedFramePath("notify-tree"));
    notify::NotifyView::resetForTests();
}

} // namespace
