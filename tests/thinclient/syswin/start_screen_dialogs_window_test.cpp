// The start screen's dialogs on screen, opened the way the tiles open them,
// at pixel widths 1 and 2: every button, label and input lies wholly inside
// the frame the window draws (its orange edge, found in the pixels), and the
// wheel-step window's label is not covered by its input.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame_capture.h"
#include "main_window_host.h"
#include "screen_window_test.h"
#include "support/temp_dir.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/agent_name_editor.h"
#include "thinclient/syswin/connection_editor.h"
#include "thinclient/syswin/launch_panel.h"
#include "thinclient/syswin/line_count_window.h"
#include "thinclient/syswin/login_history.h"
#include "thinclient/syswin/password_prompt.h"

namespace {

// The device pixels: at pixel width 2 the logical viewport is 640 x 640.
constexpr int WindowW = 1280;
constexpr int WindowH = 1280;

struct Edges {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
    bool found() const { return left >= 0 && top >= 0 && right > left && bottom > top; }
};

// The orange of the start screen's window edge, blended or not, and nothing
// of the grey shadow or the white behind.
bool edgeColour(uint32_t rgba)
{
    const int r = int(rgba >> 24 & 0xFF);
    const int b = int(rgba >> 8 & 0xFF);
    return r > 180 && r - b > 90;
}

// The window's drawn edge, walking in from each side of the frame along the
// row and the column through the window's middle.
Edges drawnEdges(const fltk_test::Frame& f, int midX, int midY)
{
    Edges e;
    for (int x = 0; x < f.w && e.left < 0; ++x)
        if (edgeColour(f.at(x, midY)))
            e.left = x;
    for (int x = f.w - 1; x >= 0 && e.right < 0; --x)
        if (edgeColour(f.at(x, midY)))
            e.right = x;
    for (int y = 0; y < f.h && e.top < 0; ++y)
        if (edgeColour(f.at(midX, y)))
            e.top = y;
    for (int y = f.h - 1; y >= 0 && e.bottom < 0; --y)
        if (edgeColour(f.at(midX, y)))
            e.bottom = y;
    return e;
}

class StartScreenDialogsTest : public gui_test::ScreenWindowTest, public ::testing::WithParamInterface<int> {
protected:
    StartScreenDialogsTest() : ScreenWindowTest(WindowW, WindowH, BuiltinFonts, "start-screen-dialogs") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        scale = GetParam();
        fl_pixel_width = scale;
        fl_global_alpha = 255;
        paint::draw = &backEnd_Painter;
        core::commonConfigFolderPath = adt::LongString(dir.path().c_str());
        // One saved connection, whose tile the caption editor changes.
        const std::string record = "\x01\x03" "srv" "\x02\x04" "demo" "\x03\x05" "admin";
        dir.write("launch/default", "\x01" + std::string(1, char(record.size())) + record);
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, gui::viewport_w(), gui::viewport_h());
        root->end();
        root->show();
        panel = std::make_unique<gui::LaunchPanel>();
        panel->resize(0, 0, gui::viewport_w(), gui::viewport_h());
        root->add(panel.get());
        panel->layout();
    }
    void TearDown() override
    {
        if (panel && items().dialog() && items().dialog()->visible())
            items().dialog()->modalResult(2);
        panel.reset();
        root.reset();
        gui::modal_window(nullptr);
        serverConnectionHolder.free();
        fl_pixel_width = 1;
        ScreenWindowTest::TearDown();
    }

    gui::LaunchItemsPanel& items() { return panel->itemsPanel(); }

    // Lays the open dialog out as the frames do, draws it alone on white and
    // checks every widget against the edge the window drew.
    void expectInsideTheFrame(const std::vector<std::pair<const char*, const Fl_Widget*>>& widgets)
    {
        gui::Window* w = items().dialog();
        ASSERT_NE(w, nullptr);
        for (int i = 0; i < 4; ++i)
            w->layout();
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        w->draw();
        frame = fltk_test::readDrawnFrame(0, 0, WindowW, WindowH);
        const Edges e = drawnEdges(frame, (w->x() + w->w() / 2) * scale, (w->y() + w->h() / 2) * scale);
        ASSERT_TRUE(e.found()) << "no edge drawn round the window";
        for (const auto& [name, c] : widgets) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(c->visible_r());
            EXPECT_GT(c->w(), 0);
            EXPECT_GT(c->h(), 0);
            EXPECT_GT(c->x() * scale, e.left);
            EXPECT_GT(c->y() * scale, e.top);
            EXPECT_LT((c->x() + c->w()) * scale - 1, e.right);
            EXPECT_LT((c->y() + c->h()) * scale - 1, e.bottom);
        }
    }

    int scale = 1;
    vuro_test::TempDir dir;
    fltk_test::Frame frame;
    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<gui::LaunchPanel> panel;
};

TEST_P(StartScreenDialogsTest, PasswordPrompt)
{
    items().loginHistory()->users.pushBack(adt::LongString("admin"));
    items().connect(adt::LongString("admin"), adt::LongString("srv"), adt::LongString("demo"), adt::LongString(),
                    false, true);
    auto* p = dynamic_cast<gui::LaunchItemsPanel::LoginWindowV6*>(items().dialog());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->w() - p->client_dw(), 300);
    EXPECT_EQ(p->h() - p->client_dh(), 348);
    expectInsideTheFrame({{"picture", &p->picture},
                          {"user name", &p->_userName},
                          {"its list button", &p->_userName.typeButton1},
                          {"password", &p->passwordField},
                          {"eye button", &p->passwordField.extraButton},
                          {"Войти", &p->loginButton}});
    EXPECT_NEAR(p->loginButton.x() + 60, p->x() + p->client_dx() + 150, 1) << "the button centred";
    EXPECT_EQ(p->_userName.w(), 240);
}

TEST_P(StartScreenDialogsTest, ConnectionStateWindowAndItsFailure)
{
    items().connect(adt::LongString("admin"), adt::LongString("127.0.0.1:1"), adt::LongString("demo"),
                    adt::LongString(), false, false);
    gui::Window* w = items().dialog();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->w() - w->client_dw(), 300);
    EXPECT_EQ(w->h() - w->client_dh(), 293);
    auto children = [&] {
        std::vector<std::pair<const char*, const Fl_Widget*>> list;
        for (int i = 0; i < w->children(); ++i) {
            const Fl_Widget* c = w->child(i);
            if (c->visible() && c != static_cast<const Fl_Widget*>(w->closeButton()))
                list.emplace_back(c->label() ? c->label() : "picture", c);
        }
        return list;
    };
    expectInsideTheFrame(children());
    // The failure shows "Ок" in the same place. No login screen is
    // installed here: the connection is made by hand.
    serverConnectionHolder = new ServerConnection;
    serverConnection->setError("Нет связи", "", 1);
    items().updateConnectionState();
    ASSERT_EQ(items().dialog(), w);
    expectInsideTheFrame(children());
    bool ok = false;
    for (const auto& [name, c] : children())
        ok |= std::string(name) == "Ок";
    EXPECT_TRUE(ok);
}

TEST_P(StartScreenDialogsTest, ConnectionEditor)
{
    items().addConnection();
    auto* e = dynamic_cast<gui::LaunchItemsPanel::LaunchItemEditor*>(items().dialog());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->w() - e->client_dw(), 390);
    EXPECT_EQ(e->h() - e->client_dh(), 533);
    expectInsideTheFrame({{"logo", &e->logo},
                          {"user", &e->_userName},
                          {"server", &e->_server},
                          {"agent", &e->_agent},
                          {"agent button", &e->_agent.typeButton1},
                          {"ask password", &e->askPassword},
                          {"domain login", &e->loginAsCurrentUser},
                          {"Сохранить", &e->saveButton},
                          {"Войти", &e->loginButton}});
}

TEST_P(StartScreenDialogsTest, CaptionEditor)
{
    auto* tile = dynamic_cast<gui::LaunchConfigItemPanel*>(items().child(1));
    ASSERT_NE(tile, nullptr);
    items().changeAgentName(*tile);
    auto* e = dynamic_cast<gui::LaunchItemsPanel::AgentNameEditor*>(items().dialog());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->w() - e->client_dw(), 300);
    EXPECT_EQ(e->h() - e->client_dh(), 228);
    expectInsideTheFrame({{"Изменить заголовок", &e->title},
                          {"caption", &e->caption},
                          {"По умолчанию", &e->defaultTitle},
                          {"Сохранить", &e->saveButton}});
}

TEST_P(StartScreenDialogsTest, WheelStepWindow)
{
    items().changeLineCountScrolledByMouseWheel();
    auto* w = dynamic_cast<gui::LineCountScrollByMouseWheelSettingWindow*>(items().dialog());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->w() - w->client_dw(), 300);
    const auto& p = w->panel;
    expectInsideTheFrame({{"Новое значение:", &p.label}, {"input", &p.input}, {"Сохранить", &p.saveButton}});
    EXPECT_LE(p.label.y() + p.label.h(), p.input.y()) << "the input covers none of the label";
    EXPECT_GE(p.label.h(), 12);
    EXPECT_GT(fltk_test::dark(frame, p.label.x() * scale, p.label.y() * scale, p.label.w() * scale,
                              p.label.h() * scale),
              20 * scale)
        << "the label's text";
}

INSTANTIATE_TEST_SUITE_P(PixelWidths, StartScreenDialogsTest, ::testing::Values(1, 2));

} // namespace
