#include "thinclient/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_view.h"
#include "common/ini_file.h"
#include "common/session_data.h"
#include "thinclient/core/configuration_storage.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/core/ordinal_names.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/core/typed_value.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/js/duktape/duk_extension.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/main_window.h"
#include "thinclient/tools/desktop_integration.h"
#include "thinclient/tools/url_activation.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/login_screen_services.h"

namespace shell {

const HelpRow commandLineHelp[] = {
    {"-?", "отобразить эту справку"},
    {"-? theme.ini", "отобразить справку по файлу theme.ini"},
    {"-sСЕРВЕР", "задает сервер для подключения"},
    {"-nБАЗА_ДАННЫХ", "задает базу данных для подключения"},
    {"-pНОМЕР_ПОРТА", "задает сетевой порт для подключения"},
    {"-uПОЛЬЗОВАТЕЛЬ", "задает имя пользователя для подключения"},
    {"-xПАРОЛЬ", "задает пароль для подключения"},
    {"-c", "производить авторизацию, используя текущего пользователя ОС"},
    {"--openexisting", "активирует уже запущенный клиент, или запускает новый"},
    {"--updated", "отменяет проверку новых версий клиента"},
    {"--http-port=НОМЕР_ПОРТА", "задает http порт сервера"},
    {"--login-dialog", "принудительно показывает окно входа пользователя"},
    {"--virtual-keyboard", "задает показ экранной клавиатуры при вводе текста"},
    {"--pixel-width=ШИРИНА_ПИКСЕЛЯ",
     "задает логический размер пикселя в экранных точках, используется для масштабирования на больших "
     "разрешениях экрана"},
    {"-dНОМЕР_ДИСПЛЕЯ", "задает дисплей для основного окна, а также автоматически располагает основное окно во весь экран"},
    {"-wШИРИНА", "задает ширину основного окна в точках"},
    {"-hВЫСОТА", "задает высоту основного окна в точках"},
    {"--goto-node=ИД_УЗЛА", "переходит к узлу метаданных в дереве доступа"},
    {"--mobile", "задает запуск в режиме мобильного приложения"},
    {"--nfd.os", "задает использование файловых диалогов ОС"},
    {"--nfd.ex", "задает использование файловых диалогов клиента"},
    {"--runnodeid=ИД_УЗЛА", "активирует запущенную форму или запускает новую"},
    {"--runnewnodeid=ИД_УЗЛА", "запускает новую форму"},
    {"--runactivatefunc=ИМЯ_ФУНКЦИИ",
     "запускает скриптовую функцию у модуля или формы заданных в параметрах --runnodeid или --runnewnodeid"},
    {"--runarg=ПАРАМЕТР_ЗНАЧЕНИЕ",
     "задает параметр для запуска узла при помощи --runnodeid, ПАРАМЕТР_ЗНАЧЕНИЕ задается как строка "
     "\"скриптовое_имя_параметра=значение\""},
    {"--batch", "запуск клиента в особом режиме - без отображения графической части (GUI)"},
    {"--authorized-key=имя_ключа", "задает ключ авторизации для подключения"},
    {"--net-activity= 0 | 1 | 2", "сетевая активность"},
    {"--nagle-off", "отключить алгоритм Нейгла"},
    {"--reply-timeout=СЕКУНДЫ",
     "сколько секунд ждать данных от сервера, пока не получен ответ, или приёма отправляемых данных, прежде чем "
     "переподключиться (по умолчанию 60)"},
    {"--debug-has-own-property", "Включение режима логирования скриптовой функции hasOwnProperty"},
    {"--no-time-zone", "задает режим клиента без часового пояса (будет использоваться часовой пояс сервера)"},
    {"--install", "создает ярлык(десктоп файл) данного приложения и регистрирует протокол vuro:// на него"},
    {"", ""},
};

namespace {

// The installation options do their work and end the program; a file that
// cannot be written ends it with 1.
template <class Work>
[[noreturn]] void endAfter(Work work)
{
    int code = 0;
    try {
        work();
    } catch (const std::exception& e) {
        adt::Exception::writeLog(e);
        code = 1;
    }
    std::exit(code);
}

} // namespace

namespace {

const char* fileNameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// strtol that also tells whether any digit was read.
bool readLong(const char* text, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return end != text && errno == 0;
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Only the part before the first '=' is compared.
bool nameIs(const char* text, const char* name)
{
    const char* eq = std::strchr(text, '=');
    const size_t len = eq ? size_t(eq - text) : std::strlen(text);
    return len == std::strlen(name) && std::strncmp(text, name, len) == 0;
}

// "name=value" into the activation parameters; text without '=' is a name
// with an empty value.
void addFormParam(const char* text)
{
    const char* eq = std::strchr(text, '=');
    adt::LongString name, value;
    if (eq) {
        name.Assign(text, int(eq - text));
        value.Assign(eq + 1);
    } else {
        name.Assign(text);
    }
    if (name.Length() != 0)
        nodeActivation.params.pushBack({name, value});
}

// Items of a list separated by ',' and ';'.
template <class F>
void splitList(const char* text, F&& each)
{
    std::string item;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == ';' || *p == 0) {
            if (!item.empty())
                each(item);
            item.clear();
            if (*p == 0)
                break;
        } else {
            item += *p;
        }
    }
}

void setWindowSize(bool width, long value)
{
    if (value < 91)
        return;
    tools::MainWindowStartup& s = tools::mainWindowStartup;
    if (width)
        s.width = s.previousWidth = int32_t(value);
    else
        s.height = s.previousHeight = int32_t(value);
    s.state = 0;
}

// Answers false when the process is to end now.
bool parseShortOption(char letter, const char* value, int index, int argc, char** argv)
{
    long number = 0;
    switch (letter) {
    case '?':
        if (index + 1 < argc && std::strcmp(argv[index + 1], "theme.ini") == 0)
            theme::printHelp();
        else
            printHelp(helpHeader(fileNameOf(argv[0])).c_str(), commandLineHelp);
        return false;
    case 'c':
        core::loginAsSystemUser();
        break;
    case 'd': {
        const size_t len = std::strlen(value);
        if (len >= 1 && len <= 15 && readLong(value, number) && number >= 0) {
            tools::mainWindowStartup.displayIndex = int32_t(number);
            tools::mainWindowStartup.state = 2;
        }
        break;
    }
    case 'h':
    case 'w':
        if (readLong(value, number))
            setWindowSize(letter == 'w', number);
        break;
    case 'l': {
        const size_t len = std::strlen(value);
        if (len == 1)
            serverActiveDirectoryLogin = value[0] == '1';
        else if (len > 1)
            httpSessionId.Assign(value);
        break;
    }
    case 'n':
        if (*value) {
            serverAgentName.Assign(value);
            agentName.Assign(value);
        }
        break;
    case 'p':
        if (readLong(value, number) && number >= 1 && number <= 65535)
            core::defaultServerPort = uint16_t(number);
        break;
    case 'r':
        requestInspectorFilePath.Assign(value);
        break;
    case 's':
        if (*value)
            serverName.Assign(value);
        break;
    case 'u':
        if (*value)
            userName.Assign(value);
        break;
    case 'x':
        if (*value)
            userPassword.Assign(value);
        showLoginDialog = false;
        break;
    default:
        break;
    }
    return true;
}

// "welcome=": \t tab, \n line feed, \r nothing, a backslash before anything
// else is dropped.
void setWelcome(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p != '\\') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == 0)
            break;
        if (*p == 't')
            out += '\t';
        else if (*p == 'n')
            out += '\n';
        else if (*p != 'r')
            out += *p;
    }
    loginWelcome.Assign(out.c_str());
}

void setWebRoot(const char* text)
{
    const std::string root = text[0] == '/' ? std::string(text) : "/" + std::string(text);
    webRoot.Assign(root.c_str());
    if (core::webSocketPath.Length() == 0) {
        const std::string ws = root.back() == '/' ? root + "ws" : root + "/ws";
        core::webSocketPath.Assign(ws.c_str());
    }
}

void applyTestOption(const char* value)
{
    const char* colon = std::strchr(value, ':');
    if (colon) {
        if (colon != value)
            test::testFile.Assign(value, int(colon - value));
        if (colon[1])
            test::testFunction.Assign(colon + 1);
    } else {
        test::testFile.Assign(value);
    }
    core::clientConfigurable = false;
    test::needRunTest = true;
}

void parseLongOption(const char* opt)
{
    long number = 0;
    if (std::strcmp(opt, "trace") == 0) {
        MainWindow::runRQLmode = true;
    } else if (std::strcmp(opt, "verbose") == 0) {
        core::globalVerboseMode = true;
        adt::WriteLog(adt::LogInfo, "Verbose mode");
    } else if (startsWith(opt, "updated")) {
        core::clientUpdateEnabled = false;
    } else if (std::strcmp(opt, "batch") == 0) {
        core::batchMode = true;
    } else if (startsWith(opt, "http-port=")) {
        if (readLong(opt + 10, number) && number >= 0)
            httpServerPort = uint16_t(number);
        configHttpServerPort = httpServerPort;
        showLoginDialog = false;
    } else if (startsWith(opt, "openexisting") || startsWith(opt, "openbylink")) {
    } else if (startsWith(opt, "login-dialog")) {
        forceLoginDialog = true;
    } else if (startsWith(opt, "virtual-keyboard")) {
        turnOnVirtualKeyboard();
    } else if (startsWith(opt, "goto-node=")) {
        char* end = nullptr;
        const double id = std::strtod(opt + 10, &end);
        cmdParamGotoNodeId = (end != opt + 10 && std::isfinite(id)) ? id : 0;
    } else if (startsWith(opt, "pixel-width=")) {
        if (readLong(opt + 12, number) && number >= 1 && number <= 8) {
            fl_pixel_width = int32_t(number);
            fl_pixel_width_assigned = true;
        }
    } else if (std::strcmp(opt, "html-input") == 0) {
        if (!virtualKeyboardEnabled)
            htmlInputAllowed = true;
    } else if (std::strcmp(opt, "mobile") == 0) {
        fl_mobile = true;
        turnOnVirtualKeyboard();
    } else if (startsWith(opt, "mobile-type=")) {
        fl_mobile_types = string2ordinalset(adt::LongString(opt + 12), const_cast<const char**>(mobileTypeNames()));
    } else if (std::strcmp(opt, "debug-tab") == 0) {
        showDebugTab = true;
    } else if (startsWith(opt, "test-file-dir=")) {
        test::testFileDirectoryPath.Assign(opt + 14);
    } else if (startsWith(opt, "test-work-dir=")) {
        std::string dir = opt + 14;
        if (dir.empty() || dir.back() != '/')
            dir += '/';
        test::testWorkDirectory.Assign(dir.c_str());
    } else if (startsWith(opt, "test-pool-size=")) {
        if (readLong(opt + 15, number) && number > 0)
            test::testPoolSize = int32_t(number);
    } else if (startsWith(opt, "test-pool-current=")) {
        if (readLong(opt + 18, number) && number > 0)
            test::testPoolCurrentNum = int32_t(number);
    } else if (startsWith(opt, "test=")) {
        applyTestOption(opt + 5);
    } else if (startsWith(opt, "debug-has-own-property")) {
        useDebugHasOwnProperty = true;
    } else if (startsWith(opt, "test-with-config")) {
        core::clientConfigurable = true;
    } else if (startsWith(opt, "test-record")) {
        if (readLong(opt + 11, number) && number >= 0 && opt[11] != '=' && opt[11] != '-' && opt[11] != '+' &&
            opt[11] != ' ')
            test::testRecordMode = int32_t(number);
        test::testRecord = true;
    } else if (std::strcmp(opt, "run-test") == 0) {
        test::needRunTest = true;
    } else if (std::strcmp(opt, "nfd.os") == 0) {
        forcedFileDialogKind = FileDialogKind::Portal;
    } else if (std::strcmp(opt, "nfd.ex") == 0) {
        forcedFileDialogKind = FileDialogKind::Own;
    } else if (startsWith(opt, "welcome=")) {
        setWelcome(opt + 8);
    } else if (nameIs(opt, "glcore")) {
        fl_opengl_core_profile = 1;
    } else if (nameIs(opt, "glinfo")) {
        fl_opengl_print_info = 1;
    } else if (startsWith(opt, "ws-path=")) {
        core::webSocketPath.Assign(opt + 8);
    } else if (startsWith(opt, "web-root=")) {
        setWebRoot(opt + 9);
    } else if (startsWith(opt, "runarg=")) {
        addFormParam(opt + 7);
    } else if (startsWith(opt, "old-launch-panel")) {
        if (opt[16] == '=')
            launchPanelOnMainWindow = !core::stringToTrue(adt::StringView(opt + 17));
        else
            launchPanelOnMainWindow = false;
    } else if (startsWith(opt, "rqi-limit=")) {
        if (readLong(opt + 10, number))
            core::requestInspector.requestLimit(int(number));
    } else if (startsWith(opt, "rqi-mem-limit=")) {
        if (readLong(opt + 14, number))
            core::requestInspector.requestMemoryLimit(int(number));
    } else if (std::strcmp(opt, "packtraffic") == 0) {
        packTrafficCmdOption = true;
    } else if (nameIs(opt, "net-activity")) {
        const char* eq = std::strchr(opt, '=');
        if (eq && eq[1] && std::strspn(eq + 1, "0123456789") == std::strlen(eq + 1))
            core::netActivityCmdOption = std::atoi(eq + 1);
    } else if (startsWith(opt, "reply-timeout=")) {
        if (readLong(opt + 14, number) && number >= 1 && number <= 86400)
            replyTimeoutMs = uint32_t(number) * 1000;
    } else if (std::strcmp(opt, "nagle-off") == 0) {
        core::nagleOffCmdOption = true;
    } else if (std::strcmp(opt, "tls") == 0) {
        useTlsOverTcp = true;
    } else if (std::strcmp(opt, "no-time-zone") == 0) {
        useTimeZone = false;
    } else if (std::strcmp(opt, "run-unit-tests") == 0) {
        runUnitTests = true;
    } else if (startsWith(opt, "trace-append=")) {
        splitList(opt + 13, [](const std::string& item) {
            char* end = nullptr;
            const double v = std::strtod(item.c_str(), &end);
            if (end != item.c_str() && *end == 0)
                globalTraceAppendTables.pushBack(v);
        });
    } else if (std::strcmp(opt, "install") == 0) {
        endAfter([] { tools::installApplication(nullptr, nullptr, nullptr, nullptr); });
    } else if (std::strcmp(opt, "install-davezadov") == 0) {
        endAfter([] {
            tools::installApplication("davezadov", "VURO DA Vezadov", "ВУРО Консоль Менеджера Агентов", "--davezadov");
        });
    } else if (std::strcmp(opt, "gen-desktop") == 0) {
        endAfter([] {
            const int result = tools::createDesktopFiles(false, true);
            if (result != tools::DesktopLinkWritten)
                adt::WriteLog(adt::LogWarning, ("desktop file not written: " + std::to_string(result)).c_str());
        });
    } else if (startsWith(opt, "authorized-key=")) {
        core::explicitAuthorizedKey.Assign(opt + 15);
    } else if (startsWith(opt, "skip-integrity-check")) {
        skipIntegrityCheck = true;
    } else if (startsWith(opt, "jwt=")) {
        JWT.Assign(opt + 4);
        showLoginDialog = false;
    } else if (startsWith(opt, "hsession=")) {
        httpSessionIdV2.Assign(opt + 9);
        showLoginDialog = false;
    } else if (std::strcmp(opt, "davezadov") == 0) {
        core::agentManagerConsoleMode = true;
        fileConfigurationMode = true;
    } else if (startsWith(opt, "install-file=")) {
        core::installFile.Assign(opt + 13);
        tools::mainWindowStartup.state = 0;
    } else if (startsWith(opt, "assembly-paths=")) {
        splitList(opt + 15, [](const std::string& item) { globalAssemblyPaths.pushBack(adt::LongString(item.c_str())); });
    } else if (strncasecmp(opt, "runnewnodeid=", 13) == 0) {
        parseFormIdentificator(opt, true);
    } else if (strncasecmp(opt, "runnodeid=", 10) == 0) {
        parseFormIdentificator(opt, false);
    } else if (strncasecmp(opt, "runactivatefunc=", 16) == 0) {
        parseActivationFuncIdentificator(opt);
    }
}

} // namespace

bool parseCommandLine(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        clientParams.pushBack(adt::LongString(argv[i]));
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') {
            // A link is carried out (or handed over) here; what follows it
            // is not read.
            if (tools::tryUrlActivation(arg))
                break;
            addFormParam(arg);
        } else if (arg[1] == '-') {
            // "--profile=" was read before the main parse.
            if (!startsWith(arg + 2, "profile="))
                parseLongOption(arg + 2);
        } else if (arg[1] != 0) {
            if (!parseShortOption(arg[1], arg + 2, i, argc, argv))
                return false;
        }
    }
    return true;
}

void printHelp(const char* header, const HelpRow* table)
{
    std::fputs(header, stdout);
    for (const HelpRow* row = table; row->option[0] || row->description[0]; ++row)
        std::printf("\t%s\t%s\n", row->option, row->description);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

std::string helpHeader(const char* exeName)
{
    return std::string("Синтаксис: \n") + exeName + "  [option1 [option2 [...]]]\nгде optionN одно из\n";
}

void parsSystemIniFile(const char* exePath)
{
    std::string path = exePath;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.resize(dot);
    path += ".ini";
    int32_t defaultPort = -1;
    common::IniFile ini;
    try {
        ini.loadFromFile(path.c_str());
    } catch (const std::exception&) {
        return;
    }
    const std::vector<common::IniSection> sections = {
        {"server",
         {{"name", common::IniString, nullptr, nullptr, &serverName, "Задает сервер для подключения"},
          {"default_port", common::IniInt, &defaultPort, nullptr, nullptr, "Порт сервера для подключения по-умолчанию"}},
         "Сервер"},
        {"database",
         {{"name", common::IniString, nullptr, nullptr, &serverAgentName, "Задает базу данных для подключения"},
          {"user", common::IniString, nullptr, nullptr, &userName, "Задает имя пользователя для подключения"}},
         "База данных"},
    };
    ini.parse(sections);
    if (defaultPort >= 1 && defaultPort <= 65534)
        core::defaultServerPort = uint16_t(defaultPort);
    agentName = serverAgentName;
}

void parseProfileArgs(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (startsWith(argv[i], "--profile=")) {
            if (argv[i][10])
                core::clientProfile.Assign(argv[i] + 10);
            return;
        }
    }
}

bool isDAVezadovExeName(const char* exePath)
{
    return startsWith(fileNameOf(exePath), "davezadov");
}

bool parseFormIdentificator(const char* text, bool isNew)
{
    const char* name = isNew ? "runnewnodeid=" : "runnodeid=";
    const size_t len = std::strlen(name);
    if (strncasecmp(text, name, len) != 0 || text[len] == 0)
        return false;
    const double id = std::strtod(text + len, nullptr);
    if (!(id > 0) || !std::isfinite(id))
        return false;
    nodeActivation.nodeId = id;
    nodeActivation.newInstance = isNew;
    return true;
}

bool parseActivationFuncIdentificator(const char* text)
{
    constexpr size_t len = 16;
    if (strncasecmp(text, "runactivatefunc=", len) != 0 || text[len] == 0)
        return false;
    nodeActivation.activateFunction.Assign(text + len);
    return true;
}

void turnOnVirtualKeyboard()
{
    virtualKeyboardEnabled = true;
    htmlInputAllowed = false;
}

namespace {

// The length of a secret option's name, 0 for any other argument.
size_t secretPrefix(const char* arg)
{
    for (const char* prefix : {"--jwt=", "--hsession="})
        if (startsWith(arg, prefix))
            return std::strlen(prefix);
    if (arg[0] == '-' && (arg[1] == 'x' || arg[1] == 'l'))
        return 2;
    return 0;
}

} // namespace

std::vector<std::string> takeSecretEnvironment()
{
    std::vector<std::string> options;
    const std::pair<const char*, const char*> secrets[] = {
        {core::ENV_PASSWORD, "-x"}, {core::ENV_JWT, "--jwt="}, {core::ENV_HSESSION, "--hsession="}};
    for (const auto& [variable, option] : secrets) {
        if (const char* value = std::getenv(variable)) {
            options.push_back(option + std::string(value));
            ::unsetenv(variable);
        }
    }
    return options;
}

std::string maskedArguments(int argc, char** argv)
{
    std::string out;
    for (int i = 0; i < argc; ++i) {
        out += ' ';
        const size_t prefix = secretPrefix(argv[i]);
        if (prefix && argv[i][prefix])
            out.append(argv[i], prefix).append("***");
        else
            out += argv[i];
    }
    return out;
}

void hidePasswordArguments(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (const size_t prefix = secretPrefix(argv[i]))
            std::memset(argv[i] + prefix, 0, std::strlen(argv[i] + prefix));
}

} // namespace shell
