// The tables the program installs at start-up: every installer of a service
// table that the libraries linked into vuro-client define is either
// installed by the program's start-up or named below with the reason why
// its table stays at the defaults. A library that lands a table nobody
// installs fails here, not in front of a user.
#include "thinclient/program_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "thinclient/core/choose_value_services.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/data_script_services.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/file_dialog_services.h"
#include "thinclient/core/images_for_load.h"
#include "thinclient/core/login_screen_services.h"
#include "thinclient/core/paint_services.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/core/data_filter_services.h"
#include "thinclient/core/inspector_services.h"
#include "thinclient/core/record_storage_services.h"
#include "thinclient/core/script_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/toolkit_text.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/core/widget_services.h"
#include "thinclient/forms/form.h"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/fltk/input_services.h"
#include "thinclient/gui/fltk/main_window_services.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/tabs/chrome_tabs_services.h"
#include "thinclient/gui/menus/gui_toolbar.h"
#include "thinclient/gui/widgets/gui_form_control_services.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/gui/widgets/gui_navigator.h"
#include "thinclient/gui/widgets/gui_over_frame.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/js/pkg_log.h"
#include "thinclient/js/pkg_system.h"
#include "thinclient/js/script_packages.h"
#include "thinclient/main_window.h"
#include "thinclient/navigator_panel_services.h"
#include "thinclient/syswin/debug_log_window.h"
#include "thinclient/syswin/login_window_services.h"
#include "thinclient/syswin/navigator_services.h"
#include "thinclient/syswin/notify_window.h"
#include "thinclient/syswin/wait_window.h"
#include "thinclient/tools/object_launcher_task.h"

namespace {

struct Table {
    std::string installer;
    // Whether a table other than the defaults is in force.
    std::function<bool()> installed;
    std::function<void()> restoreDefaults;
    // Why the table is not installed at start-up; null when it must be.
    const char* notAtStartUp;
};

template <class Services>
Table table(const char* installer, const Services* (*install)(const Services*), const char* notAtStartUp = nullptr)
{
    return {installer,
            [install] {
                const Services* previous = install(nullptr);
                install(previous);
                return previous != nullptr;
            },
            [install] { install(nullptr); }, notAtStartUp};
}

std::vector<Table> tables()
{
    return {
        table("core::installChooseValueServices", core::installChooseValueServices),
        table("core::installClipboardServices", core::installClipboardServices),
        table("core::installConnectionServices", core::installConnectionServices,
              "installed by the server connection while one exists"),
        table("core::installDataScriptServices", core::installDataScriptServices),
        table("core::installDataFilterServices", core::installDataFilterServices,
              "installed by the data filter and query parameter dialogs, which are not built yet"),
        table("core::installDialogServices", core::installDialogServices),
        table("core::installFileDialogServices", core::installFileDialogServices,
              "the file dialogs are not built yet: every dialog answers cancelled"),
        table("core::installImagesForLoadServices", core::installImagesForLoadServices),
        table("gui::installLoginScreenServices", gui::installLoginScreenServices),
        table("core::installInspectorServices", core::installInspectorServices,
              "installed by the object inspector, which is not built yet"),
        table("core::installPaintServices", core::installPaintServices),
        table("core::installRecordStorageServices", core::installRecordStorageServices),
        table("core::installScriptServices", core::installScriptServices,
              "installed by the script engine when it makes its first context"),
        table("core::installShellServices", core::installShellServices),
        table("core::installToolkitUtf8Services", core::installToolkitUtf8Services,
              "installed by the toolkit when it opens the window"),
        table("core::installToolsServices", core::installToolsServices),
        table("core::installWidgetServices", core::installWidgetServices),
        table("gui::installChromeTabsServices", gui::installChromeTabsServices),
        table("gui::installFormControlServices", gui::installFormControlServices,
              "the form runtime's controls are not built yet"),
        table("gui::installImageMenuServices", gui::installImageMenuServices),
        table("gui::installInputServices", gui::installInputServices),
        table("gui::installLoginWindowServices", gui::installLoginWindowServices),
        table("gui::installMainWindowServices", gui::installMainWindowServices),
        table("gui::installNavigatorMenuServices", gui::installNavigatorMenuServices),
        table("gui::installNavigatorPanelServices", gui::installNavigatorPanelServices),
        table("gui::installNavigatorServices", gui::installNavigatorServices),
        table("gui::installNotifyExecuteServices", gui::installNotifyExecuteServices),
        table("gui::installOverFrameServices", gui::installOverFrameServices),
        table("gui::installToolbarServices", gui::installToolbarServices,
              "installed by the forms, whose extended toolbar buttons are not built yet"),
        table("gui::installTooltipServices", gui::installTooltipServices),
        table("gui::installWaitTaskServices", gui::installWaitTaskServices,
              "the task makers of the subsystems above the wait window are not built yet"),
        table("gui::installWindowMenuServices", gui::installWindowMenuServices),
        table("installLogPackageServices", installLogPackageServices),
        table("installScriptPackageServices", installScriptPackageServices,
              "the cash register package is not built yet"),
        table("installSystemPackageServices", installSystemPackageServices),
        table("notify::installNotifyButtonServices", notify::installNotifyButtonServices),
        table("paint::installToolkitFontServices", paint::installToolkitFontServices),
        table("paint::installToolkitPaintServices", paint::installToolkitPaintServices),
        table("paint::installToolkitTextServices", paint::installToolkitTextServices),
        table("tools::installLauncherServices", tools::installLauncherServices),
    };
}

// The installers of service tables that the program's binary defines, read
// from its symbols: every function named install…Services that takes one
// table pointer. A library's installer whose file the program does not link
// is not there either.
std::set<std::string> installersInTheProgram()
{
    std::set<std::string> names;
    FILE* nm = ::popen("nm -C --defined-only '" VURO_CLIENT_EXE "'", "r");
    if (!nm)
        return names;
    static const std::regex installer(R"(^[0-9a-f]+ [TtWw] ((?:\w+::)*install\w*Services)\((?:\w+::)*\w+ const\*\)$)");
    char line[4096];
    while (std::fgets(line, sizeof line, nm)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        std::smatch m;
        if (std::regex_match(text, m, installer))
            names.insert(m[1].str());
    }
    ::pclose(nm);
    return names;
}

TEST(ProgramServices, EveryTableOfTheProgramIsInstalledAtStartUpOrStaysAtItsDefaultsForAReason)
{
    const std::set<std::string> inProgram = installersInTheProgram();
    ASSERT_GT(inProgram.size(), 10u) << "no installers read from " VURO_CLIENT_EXE;
    std::vector<Table> known = tables();
    std::set<std::string> listed;
    for (const Table& t : known)
        listed.insert(t.installer);
    for (const std::string& name : inProgram)
        EXPECT_TRUE(listed.count(name)) << name << " is neither installed at start-up nor listed with a reason";
    for (const Table& t : known)
        EXPECT_TRUE(inProgram.count(t.installer)) << t.installer << " is no longer in the program";

    installProgramServices();
    for (const Table& t : known) {
        if (t.notAtStartUp)
            EXPECT_FALSE(t.installed()) << t.installer << " is installed at start-up, yet listed: " << t.notAtStartUp;
        else
            EXPECT_TRUE(t.installed()) << t.installer << " is not installed at start-up";
    }
    installMainWindowTables(false);
    for (const Table& t : known)
        t.restoreDefaults();
}

// A form that runs a script: its boxes are titled with its caption; any
// other root object gives no caption, and the database name is used.
class ScriptedForm : public forms::Form, public ScriptableObject {
public:
    ScriptedForm() : forms::Form(0) {}
    void initScriptClass(duk_hthread*) override {}
};

class PlainRoot : public ScriptableObject {
public:
    void initScriptClass(duk_hthread*) override {}
};

TEST(ProgramServices, BoxesOfAFormsScriptAreTitledWithTheFormsCaption)
{
    installProgramServices();
    const SystemPackageServices* system = installSystemPackageServices(nullptr);
    ASSERT_NE(system, nullptr);
    ScriptedForm form;
    form.setCaption("Клиенты");
    PlainRoot module;
    EXPECT_STREQ(system->formCaption(&form).c_str(), "Клиенты");
    EXPECT_STREQ(system->formCaption(&module).c_str(), "");
    EXPECT_STREQ(system->formCaption(nullptr).c_str(), "");
    installMainWindowTables(false);
    for (const Table& t : tables())
        t.restoreDefaults();
}

// The script log reaches the script message window unless a scripted test
// runs; the window gets the text with or without a line end.
TEST(ProgramServices, TheScriptLogReachesTheMessageWindow)
{
    installProgramServices();
    gui::DebugLogWindow::instance()->clearText();
    mainWindow_writeLog("один ");
    writeScriptLogLine("два", false);
    writeScriptLogLine("три", true);
    EXPECT_STREQ(gui::DebugLogWindow::instance()->text().c_str(), "один два\n");
    test::needRunTest = true;
    writeScriptLogLine("четыре", false);
    test::needRunTest = false;
    EXPECT_STREQ(gui::DebugLogWindow::instance()->text().c_str(), "один два\n");
    installMainWindowTables(false);
    for (const Table& t : tables())
        t.restoreDefaults();
}

} // namespace
