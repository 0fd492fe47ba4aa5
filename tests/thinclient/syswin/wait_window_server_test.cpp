// The wait window showing the server's progress of a request: the test
// server sends progress frames before its reply, the request's wait state
// hands their changes over, and the task of a wait context shows them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "net_test_support.h"
#include "thinclient/core/request.h"
#include "thinclient/core/request_wait_state.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/syswin/wait_window.h"

namespace syswin_test {
namespace {

class WaitServerTest : public net_test::ConnectionFixture, protected widgets_test::ModalWindowHost {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        openModalHost();
        gui::installSyswinServices();
    }
    void TearDown() override
    {
        context.reset();
        Fl::check();
        closeModalHost();
        ConnectionFixture::TearDown();
    }

    std::unique_ptr<gui::WaitWindowDependencies> context;
};

TEST_F(WaitServerTest, TheWindowShowsTheServersProgressFrames)
{
    loggedIn({"progress=4"});
    core::Request request;
    request.query.requestCode = 10;
    request.query.nodeId = 102;
    core::RequestWaitState state(request);
    ASSERT_TRUE(complete(request));
    ASSERT_EQ(request.serverStateNo, 4) << "four progress frames before the reply";

    context = std::make_unique<gui::WaitWindowDependencies>();
    context->tasks().checkRootTask(1);
    adt::SharedPtr<core::Task> task = context->tasks().current();
    task->activate(0);
    context->enteredLevel(1);

    adt::MemoryBuffer changes;
    state.getRequestState(changes, 0);
    ASSERT_GT(changes.Size(), 0u);
    task->processRequestState(changes);

    gui::WaitWindow* w = context->listener().window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->visible());
    EXPECT_EQ(std::string(w->title().c_str()), "Выполнение запроса 10");
    EXPECT_EQ(task->progressState().min, 0);
    EXPECT_EQ(task->progressState().max, 4);
    EXPECT_EQ(task->progressState().position, 4);
    EXPECT_EQ(task->progress(), 1.0);
    // The steps' texts arrive as log lines and open the log pane.
    EXPECT_NE(std::string(w->logText().c_str()).find("Шаг 4 из 4"), std::string::npos) << w->logText().c_str();
    EXPECT_EQ(std::string(w->toggleButton().label()), "^^^");

    // Nothing changed since: a second read hands over nothing.
    state.getRequestState(changes, 1);
    EXPECT_EQ(changes.Size(), 0u);
}

} // namespace
} // namespace syswin_test
