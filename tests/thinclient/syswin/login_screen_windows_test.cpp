// The login screen's small windows on screen with the real renderer and
// fonts: the update question and progress window laid out by their grids,
// the classic update dialog's rows, and the connection state window's text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame_capture.h"
#include "main_window_host.h"
#include "screen_window_test.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/client_update_form.h"
#include "thinclient/syswin/client_update_windows.h"
#include "thinclient/syswin/login_window.h"

namespace {

constexpr int WindowW = 640;
constexpr int WindowH = 480;

using fltk_test::dark;

int dark(const fltk_test::Frame& f, const Fl_Widget& w)
{
    return dark(f, w.x(), w.y(), w.w(), w.h());
}

class LoginScreenWindowsTest : public gui_test::ScreenWindowTest {
protected:
    LoginScreenWindowsTest() : ScreenWindowTest(WindowW, WindowH, BuiltinFonts, "login-screen") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        fl_global_alpha = 255;
        paint::draw = &backEnd_Painter;
        root = std::make_unique<widgets_test::MainWindow>(0, 0, WindowW, WindowH);
        root->end();
        root->show();
    }
    void TearDown() override
    {
        root.reset();
        gui::modal_window(nullptr);
        ScreenWindowTest::TearDown();
    }

    static fltk_test::Frame frame() { return fltk_test::readDrawnFrame(0, 0, WindowW, WindowH); }
    static void showAt(gui::Window& w, int x, int y)
    {
        w.position(x, y);
        for (int i = 0; i < 4; ++i)
            w.layout();
        w.draw();
    }

    std::unique_ptr<widgets_test::MainWindow> root;
};

TEST_F(LoginScreenWindowsTest, UpdateQuestionLaidOutInItsGrid)
{
    adt::UniquePtr<gui::Window> w = gui::confirmUpdateDialog(nullptr);
    auto& confirm = dynamic_cast<gui::ConfirmUpdateWindow&>(*w);
    showAt(confirm, 100, 20);
    const gui::ConfirmUpdateGroup& g = *confirm.group;
    const int left = confirm.x() + confirm.client_dx();
    const int right = confirm.x() + confirm.w() - (confirm.client_dw() - confirm.client_dx());
    EXPECT_EQ(g.x(), left) << "the group fills the client area";
    EXPECT_EQ(g.w(), right - left);
    EXPECT_EQ(g.picture->w(), 128);
    EXPECT_EQ(g.picture->h(), 128);
    EXPECT_NEAR(g.picture->x() + 64, (left + right) / 2, 1) << "the picture centred";
    EXPECT_EQ(g.title->y(), g.picture->y() + 128 + 50);
    EXPECT_EQ(g.questionLabel->y(), g.title->y() + 30 + 25);
    EXPECT_EQ(g.updateButton->x(), left);
    EXPECT_EQ(g.laterButton->x() + g.laterButton->w(), right);
    for (const gui::Button* b : {g.updateButton, g.laterButton}) {
        EXPECT_EQ(b->w(), 120);
        EXPECT_EQ(b->h(), 40);
        EXPECT_EQ(b->y(), g.questionLabel->y() + g.questionLabel->h() + 30);
    }
    const fltk_test::Frame f = frame();
    EXPECT_GT(dark(f, *g.questionLabel), 30) << "the question";
    EXPECT_GT(dark(f, *g.title), 30) << "the title";
}

TEST_F(LoginScreenWindowsTest, ProgressWindowInOneColumn)
{
    adt::UniquePtr<core::ClientUpdateState> w = gui::clientUpdateStateDialog();
    auto& progress = dynamic_cast<gui::UpdateStateWindowV6&>(*w);
    progress.setPercent(45);
    showAt(progress, 100, 20);
    const int centre = progress.x() + progress.client_dx() + (progress.w() - progress.client_dw()) / 2;
    EXPECT_EQ(progress.picture->y() + 128 + 50, progress.label->y());
    EXPECT_EQ(progress.label->w(), 240);
    EXPECT_NEAR(progress.label->x() + 120, centre, 1);
    EXPECT_NEAR(progress.picture->x() + 64, centre, 1);
    EXPECT_EQ(progress.percentLabel->y(), progress.label->y() + 30 + 15);
    EXPECT_EQ(progress.cancelButton->y(), progress.percentLabel->y() + 30 + 25);
    EXPECT_NEAR(progress.cancelButton->x() + 60, centre, 1) << "the button centred in the column";
    EXPECT_EQ(progress.cancelButton->w(), 120);
    const fltk_test::Frame f = frame();
    EXPECT_GT(dark(f, *progress.percentLabel), 10) << "45%";
}

TEST_F(LoginScreenWindowsTest, ClassicDialogRows)
{
    core::ClientUpdateDialog d;
    d.setState(core::ClientUpdateState::State(3));
    showAt(d, 60, 40);
    const fltk_test::Frame f = frame();
    const int x0 = d.x() + d.client_dx();
    const int y0 = d.y() + d.client_dy();
    fl_font(0, FL_NORMAL_SIZE);
    const int a = fl_height();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GT(dark(f, x0 + 60, y0 + 5 + row * a, 150, a), 20) << "the step's text";
    }
    EXPECT_GT(dark(f, x0 + 60, y0 + 3 * a + 10 - a + 2, 60, a), 5) << "95%";
    EXPECT_EQ(dark(f, x0, y0 + 4 * a + 12, 50, 5), 0);
}

TEST_F(LoginScreenWindowsTest, StateWindowShowsTheStateText)
{
    serverConnectionHolder = new ServerConnection;
    serverConnection->setConnectionState(CS_AUTHORIZING);
    gui::LoginStateWindow w;
    showAt(w, 100, 100);
    const fltk_test::Frame f = frame();
    const int cx = w.x() + w.client_dx();
    const int cy = w.y() + w.client_dy();
    EXPECT_GT(dark(f, cx, cy, w.w() - w.client_dw(), w.h() - w.client_dh()), 30) << "\"Авторизация\"";
    EXPECT_TRUE(gui::viewport_damage()) << "the next frame reads the state again";
    serverConnectionHolder.free();
}

} // namespace
