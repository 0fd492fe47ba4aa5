// The common dialogs inside a headless application window of 800 x 600:
// the silent rule, icons, details and copy of the error box, button sets,
// default buttons, keys and results of the confirmations, their layouts on
// narrow screens, the prompt, the deferred error window and the debug
// alert's listing.
#include "thinclient/syswin/alerts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adt/adt_string_buffer.h"
#include "common/session_data.h"
#include "thinclient/core/dialog_services.h"
#include "main_window_host.h"
#include "measuring_font_services.h"
#include "support/fake_clock.h"
#include "thinclient/core/async_error_list.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/scroll_bar_style.h"
#include "thinclient/core/base_format.h"
#include "thinclient/syswin/syswin_reset.h"
#include "widgets_test_support.h"

namespace syswin_test {
namespace {

using gui::ConfirmDialog;
using gui::ConfirmFourButtonDialog;
using gui::ErrorMessageBox;

// Collects the results its windows end with.
struct Results : core::CallbackReceiver {
    static void onClose(core::Signal& s) { static_cast<Results*>(s.receiver)->log.push_back(s.intData); }
    std::vector<int> log;
};

class AlertsTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        _saved[0] = fl_viewport_w;
        _saved[1] = fl_viewport_h;
        _saved[2] = fl_pixel_width;
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        clock = std::make_unique<vuro_test::FakeClock>();
        viewport(800, 600);
        fl_pixel_width = 1;
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        root->end();
        root->show();
        gui::installSyswinServices();
    }
    void TearDown() override
    {
        root.reset();
        gui::modal_window(nullptr);
        clock.reset();
        fonts.reset();
        fl_viewport_w = _saved[0];
        fl_viewport_h = _saved[1];
        fl_pixel_width = _saved[2];
        WidgetsTest::TearDown();
    }

    static void viewport(int w, int h)
    {
        fl_viewport_w = w;
        fl_viewport_h = h;
    }
    int key(int keysym, int state = 0)
    {
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = state;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        return Fl::handle(FL_KEYBOARD, root.get());
    }
    template <class W>
    static W* modal()
    {
        return dynamic_cast<W*>(gui::modal_window());
    }
    // The captions of the placed buttons in focus order.
    template <class D, size_t N>
    static std::vector<std::string> buttons(D& d, Fl_Widget* const (&order)[N])
    {
        std::vector<std::string> out;
        for (Fl_Widget* b : order)
            if (b && d.placed(b))
                out.push_back(b->label());
        return out;
    }
    static std::string focused()
    {
        return Fl::focus() && Fl::focus()->label() ? Fl::focus()->label() : "";
    }

    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<vuro_test::FakeClock> clock;

private:
    int _saved[3] = {};
};

// --- Error box

TEST_F(AlertsTest, SilentTextsShowNothing)
{
    struct Row {
        const char* text;
        bool shown;
    } rows[] = {
        {"silent", false}, {"Silent", true}, {"before [$!|@#2] after", false}, {nullptr, true}, {"silent ", true},
    };
    for (const Row& r : rows) {
        gui::error_dialog(r.text, "silent", 3, false);
        ErrorMessageBox* box = modal<ErrorMessageBox>();
        EXPECT_EQ(box != nullptr, r.shown) << (r.text ? r.text : "null");
        if (box) {
            EXPECT_STREQ(box->title().c_str(), "Ошибка");
            key(FL_Escape);
        }
        EXPECT_EQ(gui::modal_window(), nullptr) << "closed and gone";
    }
    EXPECT_EQ(gui::create_error_dialog("silent", "d"), nullptr);
    gui::error_dialog("a [$!|@#2]", "Заголовок", "d", 3, false);
    EXPECT_EQ(gui::modal_window(), nullptr);
}

TEST_F(AlertsTest, CoreForwarderShowsTheRealErrorBox)
{
    gui::error_dialog("Сбой", "подробности", false);
    ErrorMessageBox* box = modal<ErrorMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon.type, core::Error);
    EXPECT_STREQ(box->details.c_str(), "подробности");
    key(FL_Escape);
    gui::error_dialog("silent", "d", false);
    EXPECT_EQ(gui::modal_window(), nullptr);
}

TEST_F(AlertsTest, IconArgumentIsMappedIntoTheIconTable)
{
    const struct {
        int given;
        core::IconType shown;
    } rows[] = {{-5, core::Error}, {6, core::None}, {4, core::Information}, {0, core::None}, {5, core::Shield}};
    for (const auto& r : rows) {
        gui::error_dialog("t", "Своя", "d", r.given, false);
        ErrorMessageBox* box = modal<ErrorMessageBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon.type, r.shown) << r.given;
        EXPECT_STREQ(box->title().c_str(), "Своя");
        key(FL_Escape);
    }
}

TEST_F(AlertsTest, CopyPutsTextDetailsAndVersionLineOnTheClipboard)
{
    client_version[0] = 6;
    client_version[1] = 1;
    client_version[2] = 20;
    client_version[3] = 3;
    clock->setLocal(2024, 1, 15, 12, 0, 5);
    const char* version = "lin v 6.1.20r3 (15.01.2024 12:00:05)";

    gui::Window* w = gui::create_error_dialog("Текст\n\n\n", "Детали\n");
    auto* box = dynamic_cast<ErrorMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->textMemo.value(), "Текст");
    EXPECT_STREQ(box->versionLine.c_str(), version);
    EXPECT_TRUE(box->detailsButton->active());
    box->copyButton->do_callback();
    const adt::MemoryBuffer& copied = core::globalClipboard.read(core::Clipboard::Text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copied.Data()), copied.Size()), std::string("Текст\n\nДетали\n\n") + version);

    Results results;
    box->showModal(&results, &Results::onClose);
    key(FL_Enter);
    EXPECT_EQ(results.log, (std::vector<int>{1})) << "Enter on the focused OK";
    EXPECT_FALSE(box->visible());
    delete box;

    gui::Window* plain = gui::create_error_dialog("Текст", "");
    box = dynamic_cast<ErrorMessageBox*>(plain);
    EXPECT_FALSE(box->detailsButton->active());
    EXPECT_EQ(std::string(box->copiedText().c_str()), std::string("Текст\n\n") + version);
    key(FL_Escape);
    delete box;
}

TEST_F(AlertsTest, VersionLineCarriesTheServerVersion)
{
    client_version[0] = 0;
    client_version[1] = 0;
    client_version[2] = 7;
    agent_server_version.major = 5;
    agent_server_version.minor = 0;
    agent_server_version.build = 34;
    gui::error_dialog("t", "d", 3, false);
    ErrorMessageBox* box = modal<ErrorMessageBox>();
    ASSERT_NE(box, nullptr);
    const std::string line = box->versionLine.c_str();
    EXPECT_EQ(line.substr(0, line.find(" (")), "lin v 0.0.7r0/5.34");
    key(FL_Escape);
}

TEST_F(AlertsTest, DetailsToggleGrowsAndShrinksTheBox)
{
    gui::error_dialog("t", "d", 3, false);
    ErrorMessageBox* box = modal<ErrorMessageBox>();
    ASSERT_NE(box, nullptr);
    const int closedH = box->h();
    EXPECT_FALSE(box->detailsMemo.visible());
    box->detailsButton->do_callback();
    EXPECT_TRUE(box->detailsMemo.visible());
    EXPECT_EQ(box->h(), closedH + ErrorMessageBox::detailsHeight);
    EXPECT_EQ(box->detailsButton->imageId, 1012);
    box->detailsButton->do_callback();
    EXPECT_EQ(box->h(), closedH);
    EXPECT_EQ(box->detailsButton->imageId, 1013);
    key(FL_Escape);
}

TEST_F(AlertsTest, ErrorBoxWidthLimitsFollowTheViewport)
{
    const std::string longText(400, 'x');
    struct Row {
        int viewport;
        const char* text;
        int expectedW;
    } rows[] = {
        {500, longText.c_str(), 500},
        {1200, longText.c_str(), 1000},
        {500, "x", 280},
        {1200, "x", 420},
    };
    for (const Row& r : rows) {
        viewport(r.viewport, 900);
        gui::error_dialog(r.text, "", 3, false);
        ErrorMessageBox* box = modal<ErrorMessageBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->w(), r.expectedW) << r.viewport << " " << std::strlen(r.text);
        key(FL_Escape);
    }
}

TEST_F(AlertsTest, MoreThanFiftyCharactersAddAScrollBarWidth)
{
    // The measuring fonts give each byte the same width: thirty two-byte
    // letters are as wide as sixty one-byte ones.
    std::string thirty;
    for (int i = 0; i < 30; ++i)
        thirty += "ж";
    const std::string sixty(60, 'x');
    gui::error_dialog(thirty.c_str(), "", 3, false);
    const int narrowW = modal<ErrorMessageBox>()->w();
    key(FL_Escape);
    gui::error_dialog(sixty.c_str(), "", 3, false);
    const int wideW = modal<ErrorMessageBox>()->w();
    key(FL_Escape);
    EXPECT_EQ(wideW - narrowW, gui::ScrollBarStyle::defaultStyleRef().scrollerWidth());
}

// --- Confirmations

TEST_F(AlertsTest, MessageBoxFlagsGiveButtonsIconAndFocus)
{
    struct Row {
        unsigned flags;
        std::vector<std::string> buttons;
        core::IconType icon;
        const char* focus;
    } rows[] = {
        {0x0, {"ОК"}, core::None, "ОК"},
        {0x4, {"Да", "Нет"}, core::None, "Да"},
        {0x3, {"Да", "Нет", "Отмена"}, core::None, "Да"},
        {0x1, {"ОК", "Отмена"}, core::None, "ОК"},
        {0x4000, {"Помощь", "ОК"}, core::None, "Помощь"},
        {0x24 | 0x100, {"Да", "Нет"}, core::Question, "Нет"},
        {0x3 | 0x300, {"Да", "Нет", "Отмена"}, core::None, "Да"},
        {0x3 | 0x200, {"Да", "Нет", "Отмена"}, core::None, "Отмена"},
        {0x30, {"ОК"}, core::Warning, "ОК"},
        {0x10, {"ОК"}, core::Error, "ОК"},
        {0x40, {"ОК"}, core::Information, "ОК"},
    };
    for (const Row& r : rows) {
        gui::Window* w = gui::createMessageBox("Вопрос", "Текст", r.flags, true);
        auto* d = dynamic_cast<ConfirmDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(buttons(*d, d->buttonOrder), r.buttons) << std::hex << r.flags;
        EXPECT_EQ(d->icon.type, r.icon) << std::hex << r.flags;
        EXPECT_EQ(focused(), r.focus) << std::hex << r.flags;
        key(FL_Escape);
        delete d;
    }
}

TEST_F(AlertsTest, DefaultButtonRulesOfConfirm)
{
    struct Row {
        unsigned buttons;
        unsigned def;
        const char* focus;
    } rows[] = {
        {gui::AlertOkOnly, 0, "OK"},   {gui::AlertOkNoCancel, 0, "Отмена"}, {gui::AlertNoCancel, 0, "Нет"},
        {gui::AlertNoNo, 2, "Отмена"}, {gui::AlertNoCancel, 3, "OK"},       {gui::AlertOkNoCancel, 3, "Отмена"},
        {gui::AlertOkNoCancel, 9, "OK"},
    };
    for (const Row& r : rows) {
        gui::Window* w = gui::confirm("C", "T", true, "OK", nullptr, core::Question, r.buttons, r.def, nullptr, nullptr);
        EXPECT_EQ(focused(), r.focus) << r.buttons << "/" << r.def;
        key(FL_Escape);
        delete w;
    }
}

TEST_F(AlertsTest, ResultsArriveThroughTheCloseSignal)
{
    struct Row {
        std::vector<int> keys;
        int result;
    } rows[] = {
        {{FL_Enter}, 1},
        {{FL_Right, FL_Enter}, 7},
        {{FL_Right, FL_Right, FL_Enter}, 2},
        {{FL_Right, FL_Right, FL_Right, FL_Left, FL_Enter}, 7},
        {{FL_Escape}, 2},
    };
    for (const Row& r : rows) {
        Results results;
        gui::Window* w = gui::confirm("C", "T", false, "Да", nullptr, core::Question, gui::AlertOkNoCancel, 1,
                                      nullptr, nullptr);
        w->showModal(&results, &Results::onClose);
        for (int k : r.keys)
            key(k);
        EXPECT_EQ(results.log, (std::vector<int>{r.result}));
        EXPECT_EQ(gui::modal_window(), nullptr);
        delete w;
    }
}

TEST_F(AlertsTest, EnterWithAModifierIsNotAnAnswer)
{
    Results results;
    gui::Window* w = gui::confirm("C", "T", false, "Да", nullptr, core::Question, gui::AlertOkNoCancel, 1, nullptr,
                                  nullptr);
    w->showModal(&results, &Results::onClose);
    key(FL_Enter, FL_CTRL);
    EXPECT_TRUE(results.log.empty());
    key(FL_Escape);
    delete w;
}

TEST_F(AlertsTest, NarrowScreenPutsCancelOnASecondRow)
{
    // Not wide enough for the three buttons in a row, wide enough for OK and
    // No side by side.
    viewport(400, 600);
    Results results;
    auto* d = dynamic_cast<ConfirmDialog*>(
        gui::confirm("C", "T", false, "OK", nullptr, core::Question, gui::AlertOkNoCancel, 1, nullptr, nullptr));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->narrow);
    EXPECT_FALSE(d->veryNarrow);
    EXPECT_EQ(d->cancelButton.parent(), &d->buttonRow2);
    EXPECT_EQ(d->noButton.parent(), &d->buttonRow1);
    EXPECT_EQ(buttons(*d, d->buttonOrder), (std::vector<std::string>{"OK", "Отмена", "Нет"}));
    d->showModal(&results, &Results::onClose);
    d->okButton.take_focus();
    key(FL_Right);
    EXPECT_EQ(focused(), "Отмена");
    key(FL_Right);
    EXPECT_EQ(focused(), "Нет");
    key(FL_Right);
    EXPECT_EQ(focused(), "Нет");
    key(FL_Left);
    key(FL_Left);
    EXPECT_EQ(focused(), "OK");
    key(FL_Escape);
    delete d;

    viewport(250, 600);
    d = dynamic_cast<ConfirmDialog*>(
        gui::confirm("C", "T", false, "OK", nullptr, core::Question, gui::AlertOkNoCancel, 1, nullptr, nullptr));
    EXPECT_TRUE(d->veryNarrow);
    EXPECT_EQ(d->noButton.parent(), &d->buttonRow2);
    EXPECT_EQ(d->cancelButton.parent(), &d->buttonRow3);
    EXPECT_EQ(buttons(*d, d->buttonOrder), (std::vector<std::string>{"OK", "Нет", "Отмена"}));
    delete d;
}

// Ends the dialog given as data only on its second call.
struct Counter {
    int calls = 0;
};
void countOk(Fl_Widget*, void* data)
{
    ++static_cast<Counter*>(data)->calls;
}

TEST_F(AlertsTest, OkCallbackReplacesTheButtonButNotTheKey)
{
    Counter counter;
    Results results;
    auto* d = dynamic_cast<ConfirmDialog*>(gui::confirm("C", "T", false, "OK", nullptr, core::Question,
                                                        gui::AlertOkNoCancel, 1, &countOk, &counter));
    d->showModal(&results, &Results::onClose);
    d->okButton.do_callback();
    EXPECT_EQ(counter.calls, 1);
    EXPECT_TRUE(results.log.empty()) << "the callback must end the dialog itself";
    EXPECT_EQ(gui::modal_window(), d);
    d->okButton.take_focus();
    key(FL_Enter);
    EXPECT_EQ(results.log, (std::vector<int>{1}));
    delete d;
}

TEST_F(AlertsTest, ClosingAQuestionLeavesTheQuestionBelowItOpen)
{
    Results lower;
    gui::Window* first = gui::confirm("1", "T", false, "OK", nullptr, core::Question, 0, 1, nullptr, nullptr);
    first->showModal(&lower, &Results::onClose);
    gui::Window* second = gui::confirm("2", "T", true, "OK", nullptr, core::Question, 0, 1, nullptr, nullptr);
    EXPECT_EQ(gui::modal_window(), second);
    key(FL_Enter);
    EXPECT_EQ(gui::modal_window(), first);
    EXPECT_TRUE(lower.log.empty());
    key(FL_Escape);
    EXPECT_EQ(lower.log, (std::vector<int>{2}));
    delete second;
    delete first;
}

TEST_F(AlertsTest, SaveAndCloseQuestions)
{
    gui::Window* w = gui::confirmSave("Сохранить изменения?");
    auto* d = dynamic_cast<ConfirmDialog*>(w);
    EXPECT_STREQ(d->title().c_str(), "Сохранение");
    EXPECT_EQ(buttons(*d, d->buttonOrder), (std::vector<std::string>{"Сохранить", "Не сохранять", "Отмена"}));
    EXPECT_EQ(focused(), "Отмена");
    key(FL_Left);
    key(FL_Enter);
    EXPECT_FALSE(d->visible());
    EXPECT_EQ(d->modalResult(), 7);
    delete d;

    w = gui::confirmClose("Выйти?");
    d = dynamic_cast<ConfirmDialog*>(w);
    EXPECT_STREQ(d->title().c_str(), "Закрытие программы");
    EXPECT_EQ(buttons(*d, d->buttonOrder), (std::vector<std::string>{"Да", "Нет"}));
    EXPECT_EQ(focused(), "Нет");
    key(FL_Escape);
    delete d;
}

TEST_F(AlertsTest, OwnerClosesItsPendingQuestion)
{
    int ownerA = 0, ownerB = 0;
    Results results;
    gui::Window* w = gui::confirm("C", "T", false, "OK", nullptr, core::Question, 0, 1, nullptr, nullptr);
    w->showModal(&results, &Results::onClose);
    gui::addConfirmOwner(w, &ownerA);
    gui::addConfirmOwner(nullptr, &ownerA);
    gui::disposeConfirmOwner(w, &ownerB);
    EXPECT_TRUE(results.log.empty());
    gui::disposeConfirmOwner(w, &ownerA);
    EXPECT_EQ(results.log, (std::vector<int>{2}));
    delete w;
}

TEST_F(AlertsTest, ConfirmationSizeFollowsTheText)
{
    std::string lines;
    for (int i = 0; i < 200; ++i)
        lines += "строка\n";
    gui::Window* w = gui::confirm("C", lines.c_str(), false, "OK", nullptr, core::Question, gui::AlertOkOnly, 1,
                                  nullptr, nullptr);
    EXPECT_EQ(w->h(), 600 * 2 / 3);
    delete w;
    w = gui::confirm("C", "да", false, "OK", nullptr, core::Question, gui::AlertOkOnly, 1, nullptr, nullptr);
    std::unique_ptr<gui::Window> twoWords(
        gui::confirm("C", "да нет", false, "OK", nullptr, core::Question, gui::AlertOkOnly, 1, nullptr, nullptr));
    EXPECT_EQ(w->h(), twoWords->h()) << "a line lower than the icon leaves the height alone";
    EXPECT_GE(w->h(), 162);
    EXPECT_EQ(w->w(), w->client_dw() + 100 + 50) << "the button row needs more than 140";
    EXPECT_EQ(w->minW, 140);
    EXPECT_EQ(w->minH, 162);
    delete w;
}

TEST_F(AlertsTest, QuestionsOpenCentredInTheViewport)
{
    std::unique_ptr<gui::Window> w(
        gui::confirm("C", "T", true, "OK", nullptr, core::Question, gui::AlertOkOnly, 1, nullptr, nullptr));
    for (int i = 0; i < 3 && root->layoutFlags; ++i)
        root->layout();
    w->layout();
    EXPECT_EQ(w->x(), (800 - w->w()) / 2);
    EXPECT_EQ(w->y(), (600 - w->h()) / 3);
    key(FL_Escape);
}

TEST_F(AlertsTest, CaptionsAreCopiedFromTheCaller)
{
    std::string ok = "Принять", no = "Отклонить";
    gui::Window* w = gui::confirm("C", "T", false, ok.c_str(), no.c_str(), core::Question, 0, 1, nullptr, nullptr);
    ok.assign("xxxxxxx");
    no.assign("yyyyyyyyy");
    auto* d = dynamic_cast<ConfirmDialog*>(w);
    EXPECT_STREQ(d->okButton.label(), "Принять");
    EXPECT_STREQ(d->noButton.label(), "Отклонить");
    delete w;

    std::string label = "Имя файла";
    std::unique_ptr<gui::Window> p(gui::createPrompt("P", label.c_str(), "", false, 0x38, 0));
    label.assign("zzzzzzzzz");
    EXPECT_STREQ(dynamic_cast<gui::PromptWindow*>(p.get())->label.label(), "Имя файла");
}

TEST_F(AlertsTest, FourButtonDialogDropsRetryWhenTheRowIsTooNarrow)
{
    Results results;
    gui::Window* w = gui::confirm4Btns("C", "T", false, "OK", nullptr, nullptr, core::Question, 3);
    auto* d = dynamic_cast<ConfirmFourButtonDialog*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(buttons(*d, d->buttonOrder), (std::vector<std::string>{"OK", "Нет", "Повторить", "Отмена"}));
    d->showModal(&results, &Results::onClose);
    d->focusDefault();
    EXPECT_EQ(focused(), "Повторить");
    key(FL_Enter);
    EXPECT_EQ(results.log, (std::vector<int>{4}));
    delete d;

    viewport(420, 600);
    w = gui::confirm4Btns("C", "T", true, "OK", nullptr, nullptr, core::Question, 3);
    d = dynamic_cast<ConfirmFourButtonDialog*>(w);
    EXPECT_FALSE(d->placed(&d->retryButton));
    EXPECT_EQ(focused(), "Отмена");
    key(FL_Escape);
    EXPECT_FALSE(d->visible());
    delete d;
}

// --- Plain message window

TEST_F(AlertsTest, MessageWindowExpanderAndEscape)
{
    gui::alert_dialog("Готово", nullptr);
    auto* m = modal<gui::MessageDialog>();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->title().c_str(), "Сообщение");
    EXPECT_FALSE(m->expandButton.visible());
    key(FL_Escape);
    EXPECT_EQ(gui::modal_window(), m) << "Escape does not close it";
    m->closeButton()->do_callback();
    EXPECT_EQ(gui::modal_window(), nullptr);

    gui::warning_dialog("Осторожно", "");
    m = modal<gui::MessageDialog>();
    EXPECT_STREQ(m->title().c_str(), "Предупреждение");
    EXPECT_FALSE(m->expandButton.visible());
    m->closeButton()->do_callback();

    gui::warning_dialog_ext("Файл", "a.txt", 1);
    m = modal<gui::MessageDialog>();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->textEdit.value(), "Файл\n\"a.txt\"");
    key(FL_Escape);
    EXPECT_EQ(gui::modal_window(), nullptr);
}

TEST_F(AlertsTest, ExpandingLongDetailsSplitsTheHeight)
{
    std::string text, details;
    for (int i = 0; i < 100; ++i) {
        text += "line\n";
        details += "more\n";
    }
    gui::alert_dialog(text.c_str(), details.c_str());
    auto* m = modal<gui::MessageDialog>();
    ASSERT_NE(m, nullptr);
    m->layout();
    const int closedH = m->h();
    m->expandButton.do_callback();
    EXPECT_STREQ(m->expandButton.label(), "@2<");
    m->layout();
    EXPECT_TRUE(m->detailsEdit.visible());
    EXPECT_EQ(m->textEdit.h(), m->detailsEdit.h()) << "both long: each gets half of the limit";
    EXPECT_GT(m->h(), closedH - 1);
    m->closeButton()->do_callback();
}

// --- Prompt

TEST_F(AlertsTest, PromptConfirmsCancelsAndHandsBackTheText)
{
    std::unique_ptr<gui::Window> p(gui::createPrompt(nullptr, "Имя", "", false, 0x38, 0));
    EXPECT_STREQ(p->title().c_str(), "Сообщение");
    auto* prompt = dynamic_cast<gui::PromptWindow*>(p.get());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->cancelButton.parent(), nullptr) << "no Cancel without its flag";
    EXPECT_EQ(prompt->h(), 123);
    EXPECT_EQ(prompt->w(), 450);
    EXPECT_EQ(prompt->minW, 450);
    EXPECT_EQ(prompt->minH, 123);
    EXPECT_EQ(prompt->input.maximum_size(), 260);

    Results results;
    p->showModal(&results, &Results::onClose);
    prompt->input.value("Иван");
    key(FL_Enter, FL_CTRL);
    EXPECT_TRUE(results.log.empty());
    key(FL_Escape);
    EXPECT_EQ(results.log, (std::vector<int>{2}));
    adt::LongString out("прежнее");
    gui::getPromptBuffer(p.get(), out);
    EXPECT_STREQ(out.c_str(), "прежнее");

    p->showModal(&results, &Results::onClose);
    key(FL_Enter);
    EXPECT_EQ(results.log, (std::vector<int>{2, 1}));
    gui::getPromptBuffer(p.get(), out);
    EXPECT_STREQ(out.c_str(), "Иван");
    gui::getPromptBuffer(nullptr, out);
    EXPECT_STREQ(out.c_str(), "Иван");
}

TEST_F(AlertsTest, PromptWithTheLabelAboveSizesToTheLabel)
{
    std::string wide(100, 'w');
    std::unique_ptr<gui::Window> p(gui::createPrompt("Ввод", wide.c_str(), "", false, 0x38, gui::pfLabelAbove));
    auto* prompt = dynamic_cast<gui::PromptWindow*>(p.get());
    ASSERT_NE(prompt, nullptr);
    // The label sizes itself to its text: 6 pixels a byte at the measuring
    // fonts.
    EXPECT_EQ(prompt->label.w(), 600 + prompt->label.client_dw());
    EXPECT_EQ(p->w(), prompt->label.w() + p->client_dw());
    EXPECT_EQ(p->h(), p->client_dh() + prompt->input.h() + prompt->label.h() + 10 + 25);
    EXPECT_EQ(p->minW, p->w());
}

TEST_F(AlertsTest, ShowPromptWithCancelButton)
{
    gui::PromptArgs args;
    args.caption = "Поиск";
    args.label = "Текст";
    args.value = "abc";
    args.flags = gui::pfCancelButton;
    std::unique_ptr<gui::Window> p(gui::showPrompt(args));
    auto* prompt = dynamic_cast<gui::PromptWindow*>(p.get());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(gui::modal_window(), prompt);
    EXPECT_EQ(prompt->cancelButton.parent(), &prompt->buttonRow);
    prompt->cancelButton.do_callback();
    EXPECT_EQ(gui::modal_window(), nullptr);
    EXPECT_EQ(p->modalResult(), 2);
}

// --- Deferred errors and the debug alert

TEST_F(AlertsTest, DeferredErrorsCollectInOneWindow)
{
    gui::update_async_error_window();
    gui::Window* w = gui::asyncErrorWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->visible()) << "made hidden on the first call";
    EXPECT_STREQ(w->title().c_str(), "Ошибки");

    async_error_list.add("первая");
    async_error_list.add("вторая");
    gui::update_async_error_window();
    EXPECT_TRUE(w->visible());
    auto* memo = dynamic_cast<Fl_Input*>(w->child(w->children() - 1));
    ASSERT_NE(memo, nullptr);
    EXPECT_STREQ(memo->value(), "первая\nвторая\n");
    async_error_list.add("третья");
    gui::update_async_error_window();
    EXPECT_STREQ(memo->value(), "первая\nвторая\n\nтретья\n");

    w->closeButton()->do_callback();
    EXPECT_FALSE(w->visible());
    EXPECT_STREQ(memo->value(), "");
    async_error_list.add("новая");
    gui::update_async_error_window();
    EXPECT_TRUE(w->visible());
    EXPECT_STREQ(memo->value(), "новая\n");
}

TEST_F(AlertsTest, DebugAlertListingLinesUpTheSeparators)
{
    gui::DebugAlert a;
    a.add("a", "1");
    a.add("ninechars", "2");
    a.addIf("empty", "");
    a.addHex("hex", 255);
    a.add("число", 2.5);
    adt::StringBuffer out;
    a.getText(out, " = ");
    EXPECT_STREQ(out.c_str(),
                 "a         = 1\n"
                 "ninechars = 2\n"
                 "hex       = ff\n"
                 "число     = 2.5\n");

    gui::DebugAlert framed;
    framed.header = "Заголовок";
    framed.footer = "конец";
    framed.add("x", "y");
    adt::StringBuffer framedOut;
    framed.getText(framedOut, nullptr);
    EXPECT_STREQ(framedOut.c_str(), "Заголовок\nxy\nконец");

    struct Row {
        const char* header;
        const char* expected;
    } empties[] = {{"", "конец"}, {"Шапка", "Шапка\nконец"}};
    for (const Row& r : empties) {
        gui::DebugAlert e;
        e.header = r.header;
        e.footer = "конец";
        adt::StringBuffer eo;
        e.getText(eo, " = ");
        EXPECT_STREQ(eo.c_str(), r.expected);
    }
}

} // namespace
} // namespace syswin_test
