#include "thinclient/main_entry.h"

#include <SDL.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits.h>
#include <algorithm>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "adt/adt_date.h"
#include "adt/adt_decimal.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "common/session_data.h"
#include "thinclient/command_line.h"
#include "thinclient/core/configuration_storage.h"
#include "thinclient/core/file_configuration_storage.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/main_loop.h"
#include "thinclient/main_window.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/termination_signals.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/login_screen_services.h"

namespace {

std::string exePath;
std::string exeFolder;
unsigned nySeed = 0;
unsigned long nyIndex = 0;

void readExecutablePath(const char* argv0)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    exePath = n > 0 ? std::string(buffer, size_t(n)) : std::string(argv0);
    const size_t slash = exePath.rfind('/');
    exeFolder = slash == std::string::npos ? "." : exePath.substr(0, slash);
}

uint64_t totalRam()
{
    struct sysinfo info;
    if (::sysinfo(&info) != 0)
        return 0;
    return uint64_t(info.totalram) * info.mem_unit;
}

void openLogFile()
{
    const char* home = std::getenv("HOME");
    if (!home)
        return;
    const std::string cache = std::string(home) + "/.cache";
    const std::string folder = cache + "/vuro-client";
    struct stat st;
    // The log and the login history beside it name users and servers: the
    // folder is the user's alone, also when an earlier version made it open.
    ::mkdir(cache.c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    if (::stat(cache.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::stat(folder.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return;
    if ((st.st_mode & 077) != 0 && st.st_uid == ::getuid())
        ::chmod(folder.c_str(), 0700);
    adt::SetSystemLogFileName((folder + "/vuro-client.log").c_str());
}

void logSecurity(const char* what)
{
    const std::string line = std::string(what) + " \"" + exePath + "\"";
    adt::WriteLog(adt::LogSecurity, line.c_str());
}

void verbose(const char* text)
{
    if (core::globalVerboseMode)
        adt::WriteLog(adt::LogInfo, text);
}

void setPixelWidthFromDisplay()
{
    float ddpi = 0;
    int width = 2;
    if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0)
        width = int(ddpi / 160 + 0.5);
    fl_pixel_width = width < 1 ? 1 : width;
    fl_pixel_width_assigned = true;
}

bool inSeasonalDates()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return (local.tm_mon == 11 && local.tm_mday >= 19) || (local.tm_mon == 0 && local.tm_mday <= 19);
}

void shutDown()
{
    if (serverConnection)
        serverConnection->close();
    if (core::installFile.Length() == 0)
        core::storeStartupVars();
    mainWindow.reset();
    core::globalConfigurationStorage.reset();
    Fl::remove_timeout(testRepaintTimeout);
    shell::stopTerminationWatcher();
    CloseGuiSystem();
    serverConnectionHolder.free();
    logSecurity("Завершение приложения");
}

} // namespace

namespace shell {

const char* executablePath()
{
    return exePath.c_str();
}

const char* executableFolder()
{
    return exeFolder.c_str();
}

void resetStartState()
{
    exePath.clear();
    exeFolder.clear();
    nySeed = 0;
    nyIndex = 0;
}

void fillClientComputerNames()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) {
        std::string name = host;
        const size_t dot = name.find('.');
        clientComputerName.Assign(name.substr(0, dot).c_str());
        if (dot != std::string::npos)
            clientComputerDomainName.Assign(name.substr(dot + 1).c_str());
    }
    adt::LongString user;
    if (core::getSystemCurrentUser(user, false))
        clientComputerUserName = user;
}

} // namespace shell

void doubleToDecimalString(double value, adt::LongString& out)
{
    adt::StringBuffer text;
    text << value;
    out.Assign(text.c_str());
}

void testRepaintTimeout(void*)
{
    gui::damage_viewport();
    Fl::repeat_timeout(0.1, testRepaintTimeout);
}

void checkNYMode(void*)
{
    if (inSeasonalDates())
        Fl::add_timeout(5, nyModeIdle);
}

void nyModeIdle(void*)
{
    ++nySeed;
    if (!fl_window || !mainWindow || !mainWindow->running() || mainWindow->quitRequested())
        return;
    Fl::repeat_timeout(5, nyModeIdle);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    unsigned long index = 0;
    if (local.tm_sec < 30) {
        index = (nySeed + SDL_GetTicks() % 1000) % 23;
        if (index > 10)
            index = 0;
    } else if (local.tm_sec == 30) {
        index = nyIndex <= 10 ? nyIndex : 0;
    }
    if (index == nyIndex)
        return;
    nyIndex = index;
    if (SDL_Surface* surface = getNYSurface(index))
        SDL_SetWindowIcon(fl_window, surface);
    else
        setMainWindowIcon(fl_window);
}

int mainEntry(int argc, char** argv)
{
    showLoginDialog = true;
    readExecutablePath(argv[0]);
    shell::applyMemoryLimits(totalRam());
    openLogFile();
    if (shell::isDAVezadovExeName(exePath.c_str())) {
        core::agentManagerConsoleMode = true;
        fileConfigurationMode = true;
        client_app_name = "davezadov";
    }
    adt::SetSystemLogMaxSize(33554432, 8388608, nullptr);
    set_icon_disk_folder(exeFolder.c_str());
    test::testFileDirectoryPath.Assign(exeFolder.c_str());
    core::clientConfigurable = true;
    logSecurity("Запуск приложения");
    shell::fillClientComputerNames();

    shell::parsSystemIniFile(exePath.c_str());
    shell::parseProfileArgs(argc, argv);
    core::initStartupVars();
    adt::Decimal::doubleToDecimalString = doubleToDecimalString;
    adt::WriteLog(adt::LogInfo, ("arguments:" + shell::maskedArguments(argc, argv)).c_str());

    // The secrets a launching client put in the environment count as
    // options given before the command line's own.
    std::vector<std::string> secretOptions = shell::takeSecretEnvironment();
    std::vector<char*> arguments(argv, argv + argc);
    for (size_t i = 0; i < secretOptions.size(); ++i)
        arguments.insert(arguments.begin() + 1 + std::ptrdiff_t(i), secretOptions[i].data());
    const bool goOn = shell::parseCommandLine(int(arguments.size()), arguments.data());
    shell::hidePasswordArguments(argc, argv);
    for (std::string& option : secretOptions)
        std::fill(option.begin(), option.end(), '\0');
    if (!goOn)
        return applicationExitCode;
    verbose("[verbose]command line arguments parsed");

    if (fileConfigurationMode)
        core::globalConfigurationStorage = std::make_unique<core::FileConfigurationStorage>();
    else
        core::globalConfigurationStorage = std::make_unique<core::ServerConfigurationStorage>();
    verbose("[verbose]configuration initialized");

    adt::WriteLog(adt::LogInfo, ("net-activity: " + std::to_string(core::netActivityCmdOption) +
                                 (core::nagleOffCmdOption ? "nagle-off" : ""))
                                    .c_str());
    // From here on SIGTERM and SIGINT end the program through the frame loop;
    // on an early return the watcher ends with this scope.
    shell::installTerminationSignals();
    struct WatcherEnd {
        ~WatcherEnd() { shell::stopTerminationWatcher(); }
    } watcherEnd;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (fl_mobile && !fl_pixel_width_assigned && !core::batchMode) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::printf("Error: %s\n", SDL_GetError());
            return 1;
        }
        setPixelWidthFromDisplay();
    }
    shell::applyServerAddress();
    shell::keepCommandLineLogin();
    if (core::batchMode)
        core::clientUpdateEnabled = false;
    shell::applyLoginDialogRule();

    Fl::set_color(FL_BACKGROUND_COLOR, 0xFEFEFE00);
    Fl::set_color(FL_SELECTION_COLOR, 66, 165, 245);
    Fl::scheme("vuro_theme");
    Fl::event_dispatch(test::needRunTest ? vuro_test_handle : vuro_handle);
    theme::initFromFile(exeFolder.c_str());
    if (fl_mobile)
        tools::mainWindowStartup.state = 2;

    const char* title = serverAgentName.Length() ? serverAgentName.c_str() : "VURO Client";
    if (!InitGuiSystem(title, exeFolder.c_str()))
        return 1;
    verbose("[verbose]GUI system initialized");
    Fl::add_timeout(1, checkNYMode);
    std::setlocale(LC_ALL, "C");
    if (test::needRunTest)
        Fl::add_timeout(0, testRepaintTimeout);

    shell::fillFrameTicks(SDL_GetTicks());
    core::applicationStartClock = uint32_t(adt::Clock());
    core::applicationStartDateTime = adt::CurrentDateTime();
    mainWindow = std::make_unique<MainWindow>();
    while (mainWindow->running())
        main_loop();

    shutDown();
    return applicationExitCode;
}
