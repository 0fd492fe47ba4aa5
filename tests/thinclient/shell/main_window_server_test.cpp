#include "main_window_server_test.h"

#include <memory>
#include <utility>

#include "thinclient/core/dialog_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/main_window.h"
#include "thinclient/navigator_panel_services.h"
#include "thinclient/syswin/mtd_tree_window.h"

namespace shell_test {

namespace {

Fl_Group* newNavigatorPanel()
{
    auto* panel = new gui::MtdTreeGroup();
    panel->init();
    return panel;
}

const gui::NavigatorPanelServices navigatorPanels{.createNavigatorPanel = newNavigatorPanel};

// Audit events wait for an identifier; the application tools hand them out.
double lastIdentifier = 0;
bool nextIdentifier(double& id)
{
    id = ++lastIdentifier;
    return true;
}

const core::ToolsServices identifiers{.generateUniqueNumberIdentifier = nextIdentifier};

} // namespace

MainWindowServerTest::MainWindowServerTest(std::string screenLabel, const core::DialogServices* dialogs)
    : screen(std::move(screenLabel)), dialogs(dialogs)
{
}

void MainWindowServerTest::SetUp()
{
    ConnectionFixture::SetUp();
    screen.SetUp();
    if (HasFatalFailure())
        return;
    core::installDialogServices(dialogs);
    gui::installNavigatorPanelServices(&navigatorPanels);
    installMainWindowTables(true);
    core::installToolsServices(&identifiers);
    loggedIn();
    if (HasFatalFailure())
        return;
    // The test programs have no checksum list beside them.
    skipIntegrityCheck = true;
    mainWindow = std::make_unique<MainWindow>();
    // The first tabs open once the initialisation after login is over.
    ASSERT_TRUE(steps([] { return mainWindow->firstTabsDone(); })) << log.text();
}

void MainWindowServerTest::TearDown()
{
    mainWindow.reset();
    ConnectionFixture::TearDown();
    screen.TearDown();
}

void MainWindowServerTest::step()
{
    frame();
    GuiMainLoopProcessTimers();
    mainWindow->mainLoop();
}

bool MainWindowServerTest::steps(const std::function<bool()>& done, int maxFrames)
{
    return pump(
        [&] {
            GuiMainLoopProcessTimers();
            mainWindow->mainLoop();
            return done();
        },
        maxFrames);
}

} // namespace shell_test
