// The classic login window on screen with the real renderer and fonts, in
// each of its three width tiers: labels beside the fields from a viewport of
// 480, above them below that, and from 347 down halved margins with the
// More button on a row of its own.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "adt/adt_log.h"
#include "adt/adt_path.h"
#include "frame_capture.h"
#include "main_window_host.h"
#include "screen_window_test.h"
#include "support/temp_dir.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/syswin/login_panel.h"

namespace {

constexpr int WindowH = 600;

struct Case {
    int viewport;
    const char* name;
    gui::LoginPanel::Tier tier;
    int marginX;
    int marginY;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// The frame's file beside the temporary folders; the parameterised test's
// name holds slashes, which become dashes.
std::string shotPath(const std::string& label)
{
    std::string path = fltk_test::failedFramePath(label);
    const size_t folder = path.find_last_of('/', path.find("fltk-frame-"));
    for (size_t i = folder + 1; i < path.size(); ++i)
        if (path[i] == '/')
            path[i] = '-';
    return path;
}

using fltk_test::dark;

// The screen is as wide as the viewport of the tier.
class ClassicLoginWindowTest : public gui_test::ScreenWindowTest, public ::testing::WithParamInterface<Case> {
protected:
    ClassicLoginWindowTest() : ScreenWindowTest(GetParam().viewport, WindowH, BuiltinFonts, GetParam().name) {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        fl_global_alpha = 255;
        paint::draw = &backEnd_Painter;
        core::commonConfigFolderPath = dir.path().c_str();
        adt::GetSystemLogFileName(_savedLog);
        adt::SetSystemLogFileName(dir.file("client").c_str());
        userName = "admin";
        serverName = "localhost:2000";
        agentName = "demo";
        root = std::make_unique<widgets_test::MainWindow>(0, 0, GetParam().viewport, WindowH);
        root->end();
        root->show();
    }
    void TearDown() override
    {
        root.reset();
        gui::modal_window(nullptr);
        adt::SetSystemLogFileName(_savedLog.c_str());
        userName.Clear();
        serverName.Clear();
        agentName.Clear();
        ScreenWindowTest::TearDown();
    }

    static void showAt(gui::Window& w, int x, int y)
    {
        w.position(x, y);
        for (int i = 0; i < 4; ++i)
            w.layout();
        w.draw();
    }

    vuro_test::TempDir dir;
    std::unique_ptr<widgets_test::MainWindow> root;
    adt::FilePath _savedLog;
};

TEST_P(ClassicLoginWindowTest, TheTierLaysOutItsOwnForm)
{
    const Case& c = GetParam();
    ASSERT_EQ(gui::viewport_w(), c.viewport);
    gui::LoginWindow window(0);
    root->add(&window);
    window.show();
    gui::LoginPanel& p = window.panel();
    // The server section shows as More shows it.
    p.moreButton->do_callback();
    showAt(window, 20, 20);

    EXPECT_EQ(gui::LoginPanel::tier(), c.tier);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.headers[i]->visible() != 0, i == c.tier) << i;
    const int L = p.x() + p.client_dx() + c.marginX;
    const int T = p.y() + p.client_dy() + c.marginY;
    EXPECT_EQ(p.headers[c.tier]->y(), p.y() + p.client_dy());
    EXPECT_FALSE(p.moreButton->active());
    EXPECT_TRUE(p.serverField.visible());
    EXPECT_TRUE(p.databaseField.visible());
    // No key files: the key field stays hidden.
    EXPECT_FALSE(p.keyField.visible());
    EXPECT_FALSE(p.keyLabel.visible());

    if (c.tier == gui::LoginPanel::Wide) {
        EXPECT_FALSE(p.userLabel.visible());
        EXPECT_STREQ(p.userField.label(), "Имя пользователя");
        EXPECT_STREQ(p.serverField.label(), "Сервер");
        EXPECT_GT(p.userField.x(), L) << "the label column comes first";
        EXPECT_EQ(p.userField.y(), T + p.headers[0]->h());
        EXPECT_EQ(p.serverField.x(), p.userField.x());
    } else {
        EXPECT_TRUE(p.userLabel.visible());
        EXPECT_TRUE(p.serverLabel.visible());
        EXPECT_EQ(p.userField.label(), nullptr);
        EXPECT_EQ(p.userLabel.x(), L);
        EXPECT_EQ(p.userLabel.y(), T + p.headers[c.tier]->h());
        EXPECT_EQ(p.userField.x(), L);
        EXPECT_EQ(p.userField.y(), p.userLabel.y() + p.userLabel.h() + 4);
        EXPECT_EQ(p.passwordLabel.y(), p.userField.y() + p.userField.h() + 8);
        EXPECT_EQ(p.serverField.y(), p.serverLabel.y() + p.serverLabel.h() + 8);
        EXPECT_EQ(p.userField.w(), p.serverField.w());
    }
    // The server section starts after a wider gap.
    const int gap = c.tier == gui::LoginPanel::Narrow ? 12 : 24;
    const Fl_Widget& serverTop = c.tier == gui::LoginPanel::Wide ? static_cast<Fl_Widget&>(p.serverField)
                                                                  : static_cast<Fl_Widget&>(p.serverLabel);
    EXPECT_EQ(serverTop.y(), p.passwordField.y() + p.passwordField.h() + 8 + gap);

    EXPECT_EQ(p.okButton.w(), p.cancelButton.w());
    EXPECT_EQ(p.okButton.y(), p.cancelButton.y());
    EXPECT_EQ(p.okButton.x() + p.okButton.w() + 8, p.cancelButton.x());
    const int right = p.x() + p.w() - (p.client_dw() - p.client_dx()) - c.marginX;
    if (c.tier == gui::LoginPanel::Narrow) {
        EXPECT_EQ(p.cancelButton.x() + p.cancelButton.w(), right);
        EXPECT_EQ(p.moreButton->y(), p.okButton.y() + p.okButton.h() + 8);
        EXPECT_NEAR(p.moreButton->x() + p.moreButton->w() / 2, (L + right) / 2, 1);
    } else {
        EXPECT_EQ(p.moreButton->y(), p.okButton.y());
        EXPECT_EQ(p.cancelButton.x() + p.cancelButton.w() + 8, p.moreButton->x());
        EXPECT_EQ(p.moreButton->x() + p.moreButton->w(), right);
    }
    const Fl_Widget& last = c.tier == gui::LoginPanel::Narrow ? static_cast<Fl_Widget&>(*p.moreButton)
                                                               : static_cast<Fl_Widget&>(p.okButton);
    EXPECT_EQ(p.y() + p.h(), last.y() + last.h() + c.marginY + (p.client_dh() - p.client_dy()));
    EXPECT_EQ(window.w(), p.w() + window.client_dw());
    EXPECT_EQ(window.h(), p.h() + window.client_dh());
    EXPECT_STREQ(window.title().c_str(), "demo");
    EXPECT_STREQ(p.userField.input.value(), "admin");
    EXPECT_STREQ(p.serverField.input.value(), "localhost:2000");

    const fltk_test::Frame f = fltk_test::readDrawnFrame(0, 0, c.viewport, WindowH);
    bool drawn = true;
    if (c.tier == gui::LoginPanel::Wide)
        drawn &= dark(f, L, p.userField.y(), p.userField.x() - L, p.userField.h()) > 30;
    else
        drawn &= dark(f, p.userLabel.x(), p.userLabel.y(), p.userLabel.w(), p.userLabel.h()) > 30;
    drawn &= dark(f, p.okButton.x(), p.okButton.y(), p.okButton.w(), p.okButton.h()) > 5;
    drawn &= dark(f, p.cancelButton.x(), p.cancelButton.y(), p.cancelButton.w(), p.cancelButton.h()) > 5;
    if (c.tier != gui::LoginPanel::Narrow)
        drawn &= dark(f, p.headers[c.tier]->lines[0]->x(), p.headers[c.tier]->lines[0]->y(),
                      p.headers[c.tier]->lines[0]->w(), p.headers[c.tier]->lines[0]->h()) > 30;
    const std::string shot = shotPath(std::string("tier-") + c.name);
    EXPECT_TRUE(drawn) << "the labels, the buttons and the greeting: " << shot
                       << (fltk_test::savePng(f, shot) ? "" : " (not saved)");
    root->remove(&window);
}

INSTANTIATE_TEST_SUITE_P(Tiers, ClassicLoginWindowTest,
                         ::testing::Values(Case{480, "wide", gui::LoginPanel::Wide, 24, 12},
                                           Case{479, "medium", gui::LoginPanel::Medium, 24, 12},
                                           Case{347, "narrow", gui::LoginPanel::Narrow, 12, 6}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
