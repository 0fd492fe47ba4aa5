// The windows of the client's self-update: the version texts of the
// question, the start screen's question and progress window, the classic
// progress dialog's steps, and both kinds driven by a scripted update
// process the way the real one drives them.
#include "thinclient/syswin/client_update_windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/client_update_form.h"
#include "widgets_test_support.h"

namespace syswin_test {
namespace {

using gui::ConfirmUpdateWindow;
using gui::UpdateStateWindowV6;

// Runs an update the way the client's update process uses its windows: it
// asks through the confirmation factory ("Отмена" as the second button when
// the update is required) and polls the answer; after a yes it shows the
// progress window (through its factory, else the classic dialog) and walks
// it through the scripted steps, one per call, watching for a cancel.
class ScriptedUpdateProcess {
public:
    using ConfirmFactory = adt::UniquePtr<gui::Window> (*)(const char*);
    using StateFactory = adt::UniquePtr<core::ClientUpdateState> (*)();
    struct Step {
        int state;
        int percent;
    };
    enum Result { Finished = 0, Installed = 1, Running = 2 };

    ScriptedUpdateProcess(ConfirmFactory confirm, StateFactory progress, bool required, std::vector<Step> script)
        : _confirmFactory(confirm), _stateFactory(progress), _required(required), _script(std::move(script))
    {
    }

    Result process()
    {
        if (!_asked) {
            _asked = true;
            _confirmation = _confirmFactory(_required ? "Отмена" : nullptr);
            _confirmation->showModal(nullptr, nullptr);
            return Running;
        }
        if (_confirmation) {
            const int answer = _confirmation->modalResult();
            if (answer == 0)
                return Running;
            _confirmation.free();
            if (answer != 1)
                return Finished;
        }
        core::ClientUpdateState& window = state();
        if (window.modalResult() != 0)
            return Finished;
        if (_next == _script.size())
            return Installed;
        const Step& step = _script[_next++];
        if (step.state >= 0)
            window.setState(core::ClientUpdateState::State(step.state));
        if (step.percent >= 0)
            window.setPercent(step.percent);
        return Running;
    }

    // Built on first use and shown modally, as the process does.
    core::ClientUpdateState& state()
    {
        if (!_window) {
            if (_stateFactory)
                _window = _stateFactory();
            else
                _window = new core::ClientUpdateDialog();
            _window->showModal(nullptr, nullptr);
        }
        return *_window;
    }
    gui::Window* confirmation() const { return _confirmation.get(); }
    core::ClientUpdateState* window() const { return _window.get(); }

private:
    ConfirmFactory _confirmFactory;
    StateFactory _stateFactory;
    bool _required;
    std::vector<Step> _script;
    size_t _next = 0;
    bool _asked = false;
    adt::UniquePtr<gui::Window> _confirmation;
    adt::UniquePtr<core::ClientUpdateState> _window;
};

class ClientUpdateWindowsTest : public widgets_test::WidgetsTest, protected widgets_test::ModalWindowHost {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        openModalHost();
    }
    void TearDown() override
    {
        hideModalWindows();
        closeModalHost();
        WidgetsTest::TearDown();
    }

    int key(int keysym)
    {
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = 0;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        return Fl::handle(FL_KEYBOARD, root.get());
    }
};

std::string str(const adt::LongString& s)
{
    return std::string(s.c_str(), size_t(s.Length()));
}

TEST(UpdateVersionText, NumbersAndText)
{
    struct Row {
        int major, minor, release, build;
        const char* text;
        const char* expected;
    } rows[] = {
        {6, 0, 1108, 0, "", "6.1108"},
        {0, 5, 3, 0, "", "0.5.3"},
        {0, 0, 3, 0, "", "0.0.3"},
        {6, 0, 1108, 2, "b", "6.1108b2"},
        {5, 2, 100, 1, "", "5.2.100"},
        {6, 1, 20, 3, "beta", "6.1.20beta3"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(str(gui::updateVersionText(r.major, r.minor, r.release, r.build, adt::LongString(r.text))),
                  r.expected);
}

TEST_F(ClientUpdateWindowsTest, QuestionNamesBothVersions)
{
    serverConnectionHolder = new ServerConnection;
    core::ProductUpdateInfo& offered = serverConnection->_updateInfo;
    offered.major = 6;
    offered.minor = 0;
    offered.build = 1108;
    offered.channelNumber = 2;
    offered.channel = "b";
    adt::UniquePtr<gui::Window> w = gui::confirmUpdateDialog(nullptr);
    auto* confirm = dynamic_cast<ConfirmUpdateWindow*>(w.get());
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(str(confirm->group->question), "Обновить текущую версию 5.2.100 на 6.1108b2?");
    EXPECT_STREQ(confirm->group->questionLabel->label(), "Обновить текущую версию 5.2.100 на 6.1108b2?");
    EXPECT_STREQ(confirm->group->title->label(), "На сервере найдена новая версия клиента");
    EXPECT_EQ(confirm->w(), 340);
    EXPECT_EQ(confirm->h(), 425);
    EXPECT_FALSE(confirm->visible()) << "built, not shown";
}

TEST_F(ClientUpdateWindowsTest, QuestionButtonsAndKeys)
{
    struct Row {
        const char* laterCaption;
        const char* secondLabel;
        const char* action;
        int result;
    } rows[] = {
        {nullptr, "Позже", "update", 1},      {nullptr, "Позже", "second", 2},  {"Отмена", "Отмена", "second", 2},
        {"Отмена", "Отмена", "update", 1},    {nullptr, "Позже", "Escape", 2}, {nullptr, "Позже", "close", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.secondLabel) + " " + r.action);
        adt::UniquePtr<gui::Window> w = gui::confirmUpdateDialog(r.laterCaption);
        auto& confirm = dynamic_cast<ConfirmUpdateWindow&>(*w);
        EXPECT_STREQ(confirm.group->updateButton->label(), "Обновить");
        EXPECT_STREQ(confirm.group->laterButton->label(), r.secondLabel);
        confirm.showModal(nullptr, nullptr);
        EXPECT_TRUE(Fl::focus() && confirm.contains(Fl::focus())) << "the shown window takes the focus";
        const std::string action = r.action;
        if (action == "update")
            confirm.group->updateButton->do_callback();
        else if (action == "second")
            confirm.group->laterButton->do_callback();
        else if (action == "Escape")
            EXPECT_EQ(key(FL_Escape), 1);
        else
            confirm.closeButton()->do_callback();
        EXPECT_EQ(confirm.modalResult(), r.result);
        EXPECT_NE(gui::modal_window(), &confirm);
    }
}

TEST_F(ClientUpdateWindowsTest, ProgressWindowShowsThePercentage)
{
    adt::UniquePtr<core::ClientUpdateState> w = gui::clientUpdateStateDialog();
    auto* progress = dynamic_cast<UpdateStateWindowV6*>(w.get());
    ASSERT_NE(progress, nullptr);
    EXPECT_STREQ(progress->label->label(), "Обновление клиента...");
    EXPECT_STREQ(progress->percentLabel->label(), "") << "nothing before the first percentage";
    EXPECT_STREQ(progress->cancelButton->label(), "Отмена");
    EXPECT_EQ(progress->w(), 300);
    EXPECT_EQ(progress->h(), 338);
    progress->setPercent(45);
    EXPECT_STREQ(progress->percentLabel->label(), "45%");
    progress->setState(core::ClientUpdateState::State(3));
    EXPECT_STREQ(progress->percentLabel->label(), "45%") << "the steps show nowhere";
    progress->setPercent(100);
    EXPECT_STREQ(progress->percentLabel->label(), "100%");
}

TEST_F(ClientUpdateWindowsTest, ProgressWindowCancels)
{
    for (const char* action : {"Enter", "Escape", "Отмена", "close"}) {
        SCOPED_TRACE(action);
        adt::UniquePtr<core::ClientUpdateState> w = gui::clientUpdateStateDialog();
        auto& progress = dynamic_cast<UpdateStateWindowV6&>(*w);
        progress.showModal(nullptr, nullptr);
        EXPECT_TRUE(Fl::focus() && progress.contains(Fl::focus())) << "the shown window takes the focus";
        const std::string a = action;
        if (a == "Enter")
            EXPECT_EQ(key(FL_Enter), 1);
        else if (a == "Escape")
            EXPECT_EQ(key(FL_Escape), 1);
        else if (a == "Отмена")
            progress.cancelButton->do_callback();
        else
            progress.closeButton()->do_callback();
        EXPECT_EQ(progress.modalResult(), 2);
    }
}

TEST_F(ClientUpdateWindowsTest, ClassicDialogSteps)
{
    core::ClientUpdateDialog d;
    EXPECT_STREQ(d.title().c_str(), "Запуск ПО");
    EXPECT_STREQ(d.cancelButton()->label(), "Отмена");
    struct Row {
        int state;
        int marks[3];
        int percentAfter;
    } rows[] = {
        // The percentage was set to 40 before each step.
        {0, {0, 0, 0}, 40}, {1, {2, 0, 0}, 40},  {2, {1, 2, 0}, 40},
        {3, {1, 1, 2}, 95}, {4, {1, 1, 1}, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        d.setPercent(40);
        d.setState(core::ClientUpdateState::State(r.state));
        EXPECT_EQ(d.state(), r.state);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(d.mark(i), r.marks[i]) << "row " << i;
        EXPECT_EQ(d.percent(), r.percentAfter);
    }
}

TEST_F(ClientUpdateWindowsTest, ClassicDialogPercentageAndUnknownStates)
{
    core::ClientUpdateDialog d;
    EXPECT_EQ(d.percent(), 0);
    d.setPercent(97);
    d.setState(core::ClientUpdateState::State(3));
    EXPECT_EQ(d.percent(), 95) << "the extraction shows 95 whatever came before";
    d.setPercent(98);
    EXPECT_EQ(d.percent(), 98);
    for (int unknown : {5, -1, 17}) {
        d.setState(core::ClientUpdateState::State(unknown));
        EXPECT_EQ(d.state(), unknown);
        EXPECT_EQ(d.mark(0), 1);
        EXPECT_EQ(d.mark(1), 1);
        EXPECT_EQ(d.mark(2), 2);
        EXPECT_EQ(d.percent(), 98);
    }
}

TEST_F(ClientUpdateWindowsTest, ClassicCancelEndsTheTopModalWindow)
{
    core::ClientUpdateDialog d;
    d.showModal(nullptr, nullptr);
    d.cancelButton()->do_callback();
    EXPECT_EQ(d.modalResult(), 2);
    EXPECT_EQ(gui::modal_window(), nullptr);
}

TEST_F(ClientUpdateWindowsTest, ClassicDialogFitsItsLongestStep)
{
    core::ClientUpdateDialog d;
    d.position(100, 50);
    int w = 0, h = 0;
    d.calc_size(w, h);
    fl_font(0, FL_NORMAL_SIZE);
    const int textW = int(fl_width("Получение данных с сервера"));
    EXPECT_GE(w, d.client_dw() + 60 + textW) << "the longest step text fits";
    // The button's right edge lies on the client area's right edge.
    gui::Button& cancel = *d.cancelButton();
    EXPECT_EQ(cancel.x() + cancel.w(), 100 + w - d.client_dw());
    EXPECT_LT(cancel.y() + cancel.h(), 50 + h);
}

TEST_F(ClientUpdateWindowsTest, StartScreenUpdateRunsToTheEnd)
{
    ScriptedUpdateProcess p(gui::confirmUpdateDialog, gui::clientUpdateStateDialog, false,
                            {{2, -1}, {-1, 40}, {-1, 80}, {3, -1}, {4, -1}});
    EXPECT_EQ(p.process(), ScriptedUpdateProcess::Running);
    auto* confirm = dynamic_cast<ConfirmUpdateWindow*>(p.confirmation());
    ASSERT_NE(confirm, nullptr);
    EXPECT_STREQ(confirm->group->laterButton->label(), "Позже");
    EXPECT_EQ(p.process(), ScriptedUpdateProcess::Running) << "waiting for the answer";
    confirm->group->updateButton->do_callback();
    std::vector<std::string> shown;
    while (p.process() == ScriptedUpdateProcess::Running) {
        auto* progress = dynamic_cast<UpdateStateWindowV6*>(p.window());
        ASSERT_NE(progress, nullptr);
        shown.push_back(progress->percentLabel->label());
    }
    EXPECT_EQ(p.confirmation(), nullptr) << "the question went before the progress came";
    EXPECT_EQ(p.process(), ScriptedUpdateProcess::Installed);
    EXPECT_EQ(shown, (std::vector<std::string>{"", "40%", "80%", "80%", "80%"}));
}

TEST_F(ClientUpdateWindowsTest, RequiredUpdateDeclined)
{
    ScriptedUpdateProcess p(gui::confirmUpdateDialog, gui::clientUpdateStateDialog, true, {{2, -1}});
    p.process();
    auto& confirm = dynamic_cast<ConfirmUpdateWindow&>(*p.confirmation());
    EXPECT_STREQ(confirm.group->laterButton->label(), "Отмена");
    EXPECT_EQ(key(FL_Escape), 1);
    EXPECT_EQ(p.process(), ScriptedUpdateProcess::Finished);
    EXPECT_EQ(p.window(), nullptr) << "no progress without a yes";
}

TEST_F(ClientUpdateWindowsTest, ClassicUpdateCancelledWhileDownloading)
{
    ScriptedUpdateProcess p(gui::confirmUpdateDialog, nullptr, false,
                            {{2, -1}, {-1, 30}, {-1, 60}, {3, -1}, {4, -1}});
    p.process();
    p.confirmation()->modalResult(1);
    EXPECT_EQ(p.process(), ScriptedUpdateProcess::Running);
    auto* classic = dynamic_cast<core::ClientUpdateDialog*>(p.window());
    ASSERT_NE(classic, nullptr);
    EXPECT_EQ(gui::modal_window(), classic);
    EXPECT_EQ(classic->mark(0), 1);
    EXPECT_EQ(classic->mark(1), 2);
    EXPECT_EQ(p.process(), ScriptedUpdateProcess::Running);
    EXPECT_EQ(classic->percent(), 30);
    classic->cancelButton()->do_callback();
    EXPECT_EQ(p.process(), ScriptedUpdateProcess::Finished);
    EXPECT_EQ(classic->percent(), 30) << "nothing more after the cancel";
    EXPECT_EQ(classic->mark(2), 0);
}

} // namespace
} // namespace syswin_test
