// The real vuro-client program against the test application server: what a
// user meets when starting it from the command line.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <poll.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/zip.h"
#include "frame_capture.h"
#include "support/stuck_listener.h"
#include "support/temp_dir.h"
#include "testserver_harness.h"

namespace {

// The client as a child process with its own HOME; its standard output is
// collected while it runs.
class ClientProcess {
public:
    ClientProcess(const std::string& home, const std::vector<std::string>& args, const char* exe = VURO_CLIENT_EXE)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", "x11", 1);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(exe));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(exe, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        _out = out[0];
        ::fcntl(_out, F_SETFL, O_NONBLOCK);
    }

    ~ClientProcess()
    {
        if (_pid > 0 && !_exited) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0)
            ::close(_out);
    }

    // Waits for the exit (at most the time given) and answers the exit
    // status, or -1 when the process still runs.
    int waitExit(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!_exited) {
            drain(50);
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _exited = true;
                drain(0);
                _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else if (std::chrono::steady_clock::now() > end) {
                return -1;
            }
        }
        return _status;
    }

    void terminate() { signal(SIGTERM); }
    void signal(int number) { ::kill(_pid, number); }
    // The window manager's close button: WM_DELETE_WINDOW sent to the
    // program's window, found by the process id SDL puts on it. Answers
    // whether the window was there.
    bool requestClose()
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
        Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
        unsigned count = 0;
        bool sent = false;
        if (XQueryTree(display, root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !sent; ++i) {
                Atom type = 0;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* value = nullptr;
                if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                       &items, &after, &value) == Success &&
                    value && items == 1 && format == 32 && pid_t(*reinterpret_cast<unsigned long*>(value)) == _pid) {
                    XEvent event{};
                    event.xclient.type = ClientMessage;
                    event.xclient.window = children[i];
                    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
                    event.xclient.format = 32;
                    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
                    event.xclient.data.l[1] = CurrentTime;
                    sent = XSendEvent(display, children[i], False, NoEventMask, &event) != 0;
                }
                if (value)
                    XFree(value);
            }
            if (children)
                XFree(children);
        }
        XCloseDisplay(display);
        return sent;
    }
    const std::string& output() const { return _output; }

private:
    // Reads what the process wrote, waiting up to ms for it.
    void drain(int ms)
    {
        pollfd p{_out, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(_out, buffer, sizeof buffer)) > 0)
            _output.append(buffer, size_t(n));
    }

    pid_t _pid = -1;
    int _out = -1;
    bool _exited = false;
    int _status = -1;
    std::string _output;
};

std::string readText(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ClientProgram : public ::testing::Test {
protected:
    std::string logPath() const { return home.path() + "/.cache/vuro-client/vuro-client.log"; }
    std::string log() const { return readText(logPath()); }

    // Waits, watching the real clock, until the log passes the check.
    bool logUntil(ClientProcess& client, const std::function<bool(const std::string&)>& check)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            if (check(log()))
                return true;
            if (client.waitExit(std::chrono::milliseconds(50)) != -1)
                return check(log());
        }
        return false;
    }

    // Waits, watching the real clock, until the log holds the text.
    bool logHas(ClientProcess& client, const std::string& text)
    {
        return logUntil(client, [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    std::vector<std::string> loginArgs(uint16_t port, const char* password = "admin")
    {
        return {"-s127.0.0.1:" + std::to_string(port), "-ndemo", "-uadmin", std::string("-x") + password};
    }

    // Waits, frame by frame, until the screen passes the check; frame, wx
    // and wy hold the last screen and the window's corner in it. The frame
    // is kept as a PNG when the check never passes.
    bool windowUntil(ClientProcess& client, const char* step, const std::function<bool()>& check);
    // The same for the dark (text) pixels in the rectangle, taken from the
    // window's corner.
    bool darkUntil(ClientProcess& client, const char* step, int x, int y, int w, int h,
                   const std::function<bool(int)>& check);
    // The classic login window: shown (its texts in the middle of the
    // screen), and then settled (the same picture twice in a row).
    bool loginWindowShown(ClientProcess& client);
    void loginWindowSettles(ClientProcess& client);
    // Both at once: shown and the same picture twice in a row.
    bool loginWindowSettled(ClientProcess& client);
    // The password "admin" typed into the login window, then Enter.
    void typeLoginPassword(ClientProcess& client, class Keyboard& keys);
    // The connection state window shows its text, top left, within the
    // attempts; the frame is kept under the step's name when it does not.
    void expectStateWindow(ClientProcess& client, int attempts, const char* step);

    vuro_test::TempDir home;
    fltk_test::Frame frame;
    int wx = 0;
    int wy = 0;
};

// Waits, watching the real clock, until the file holds the text; with
// stopOnExit, no longer than the client runs.
void receivedUntil(ClientProcess& client, const std::string& file, const char* text, bool stopOnExit)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (readText(file).find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
        if (client.waitExit(std::chrono::milliseconds(50)) != -1 && stopOnExit)
            break;
}

// What the X server shows of the whole screen.
fltk_test::Frame screenFrame()
{
    fltk_test::Frame frame;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return frame;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    if (XImage* image = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                  AllPlanes, ZPixmap)) {
        frame.w = attributes.width;
        frame.h = attributes.height;
        frame.pixels.resize(size_t(frame.w) * size_t(frame.h));
        for (int y = 0; y < frame.h; ++y)
            for (int x = 0; x < frame.w; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                frame.pixels[size_t(y) * size_t(frame.w) + size_t(x)] = uint32_t(p & 0xFFFFFF) << 8 | 0xFF;
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return frame;
}

// Dark (text) pixels in the rectangle of the screen.
int darkIn(const fltk_test::Frame& f, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(f.h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(f.w, x0 + w); ++x) {
            const uint32_t p = f.pixels[size_t(y) * size_t(f.w) + size_t(x)] >> 8;
            n += (p >> 16) < 100 && (p >> 8 & 0xFF) < 100 && (p & 0xFF) < 100;
        }
    return n;
}

// The client window's top left corner: the first pixel of the frame that is
// not the X server's black root window (the window's top row may be the
// grey tab line, with white marks further right).
void windowOrigin(const fltk_test::Frame& f, int& x, int& y)
{
    x = y = 0;
    for (int row = 0; row < f.h; ++row)
        for (int col = 0; col < f.w; ++col)
            if ((f.pixels[size_t(row) * size_t(f.w) + size_t(col)] >> 8) != 0) {
                x = col;
                y = row;
                return;
            }
}

// Keys typed on the X server, as the user would, with the pointer over the
// client's window so that it has the keyboard.
class Keyboard {
public:
    Keyboard() : _display(XOpenDisplay(nullptr))
    {
        if (_display) {
            XTestFakeMotionEvent(_display, -1, 400, 300, CurrentTime);
            XSync(_display, False);
        }
    }
    ~Keyboard()
    {
        if (_display)
            XCloseDisplay(_display);
    }
    bool ok() const { return _display != nullptr; }
    // The program reads the modifiers from the keyboard state when it takes
    // the key's event: `between` lets frames pass while they are held.
    void tap(KeySym key, KeySym modifier = NoSymbol, const std::function<void()>& between = {})
    {
        if (modifier != NoSymbol) {
            XTestFakeKeyEvent(_display, XKeysymToKeycode(_display, modifier), True, CurrentTime);
            XSync(_display, False);
            if (between)
                between();
        }
        XTestFakeKeyEvent(_display, XKeysymToKeycode(_display, key), True, CurrentTime);
        XSync(_display, False);
        if (modifier != NoSymbol && between)
            between();
        XTestFakeKeyEvent(_display, XKeysymToKeycode(_display, key), False, CurrentTime);
        if (modifier != NoSymbol)
            XTestFakeKeyEvent(_display, XKeysymToKeycode(_display, modifier), False, CurrentTime);
        XSync(_display, False);
    }

private:
    Display* _display;
};

bool ClientProgram::windowUntil(ClientProcess& client, const char* step, const std::function<bool()>& check)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        client.waitExit(std::chrono::milliseconds(50));
        frame = screenFrame();
        windowOrigin(frame, wx, wy);
        if (check())
            return true;
    }
    const std::string path = fltk_test::failedFramePath(step);
    ADD_FAILURE() << step << ": saved as " << (fltk_test::savePng(frame, path) ? path : "(not saved)");
    return false;
}

bool ClientProgram::darkUntil(ClientProcess& client, const char* step, int x, int y, int w, int h,
                              const std::function<bool(int)>& check)
{
    return windowUntil(client, step, [&] { return check(darkIn(frame, wx + x, wy + y, w, h)); });
}

bool ClientProgram::loginWindowShown(ClientProcess& client)
{
    bool shown = false;
    for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
        client.waitExit(std::chrono::milliseconds(100));
        frame = screenFrame();
        windowOrigin(frame, wx, wy);
        shown = darkIn(frame, wx + 200, wy + 100, 600, 400) > 400;
    }
    return shown;
}

void ClientProgram::loginWindowSettles(ClientProcess& client)
{
    for (int attempt = 0, last = -1; attempt < 50; ++attempt) {
        client.waitExit(std::chrono::milliseconds(100));
        frame = screenFrame();
        const int dark = darkIn(frame, wx + 200, wy + 100, 600, 400);
        if (dark == last)
            break;
        last = dark;
    }
}

bool ClientProgram::loginWindowSettled(ClientProcess& client)
{
    bool shown = false;
    for (int attempt = 0, last = -1; attempt < 100 && !shown; ++attempt) {
        client.waitExit(std::chrono::milliseconds(100));
        frame = screenFrame();
        windowOrigin(frame, wx, wy);
        const int dark = darkIn(frame, wx + 200, wy + 100, 600, 400);
        shown = dark > 400 && dark == last;
        last = dark;
    }
    return shown;
}

void ClientProgram::typeLoginPassword(ClientProcess& client, Keyboard& keys)
{
    keys.tap(XK_Tab);
    for (char c : std::string("admin"))
        keys.tap(XK_a + (c - 'a'));
    client.waitExit(std::chrono::milliseconds(200));
    keys.tap(XK_Return);
}

void ClientProgram::expectStateWindow(ClientProcess& client, int attempts, const char* step)
{
    bool painted = false;
    for (int attempt = 0; attempt < attempts && !painted; ++attempt) {
        client.waitExit(std::chrono::milliseconds(100));
        frame = screenFrame();
        windowOrigin(frame, wx, wy);
        painted = darkIn(frame, wx + 100, wy + 70, 300, 60) > 50;
    }
    if (!painted) {
        const std::string shot = fltk_test::failedFramePath(step);
        ADD_FAILURE() << "no state window; " << (fltk_test::savePng(frame, shot) ? shot : "(not saved)");
    }
}

TEST_F(ClientProgram, HelpPrintsTheOptionTableAndExitsWithZero)
{
    ClientProcess client(home.path(), {"-?"});
    ASSERT_EQ(client.waitExit(std::chrono::seconds(30)), 0);
    const std::string expected =
        "Синтаксис: \n"
        "vuro-client  [option1 [option2 [...]]]\n"
        "где optionN одно из\n"
        "\t-?\tотобразить эту справку\n"
        "\t-? theme.ini\tотобразить справку по файлу theme.ini\n"
        "\t-sСЕРВЕР\tзадает сервер для подключения\n"
        "\t-nБАЗА_ДАННЫХ\tзадает базу данных для подключения\n"
        "\t-pНОМЕР_ПОРТА\tзадает сетевой порт для подключения\n"
        "\t-uПОЛЬЗОВАТЕЛЬ\tзадает имя пользователя для подключения\n"
        "\t-xПАРОЛЬ\tзадает пароль для подключения\n"
        "\t-c\tпроизводить авторизацию, используя текущего пользователя ОС\n"
        "\t--openexisting\tактивирует уже запущенный клиент, или запускает новый\n"
        "\t--updated\tотменяет проверку новых версий клиента\n"
        "\t--http-port=НОМЕР_ПОРТА\tзадает http порт сервера\n"
        "\t--login-dialog\tпринудительно показывает окно входа пользователя\n"
        "\t--virtual-keyboard\tзадает показ экранной клавиатуры при вводе текста\n"
        "\t--pixel-width=ШИРИНА_ПИКСЕЛЯ\tзадает логический размер пикселя в экранных точках, используется для "
        "масштабирования на больших разрешениях экрана\n"
        "\t-dНОМЕР_ДИСПЛЕЯ\tзадает дисплей для основного окна, а также автоматически располагает основное окно во "
        "весь экран\n"
        "\t-wШИРИНА\tзадает ширину основного окна в точках\n"
        "\t-hВЫСОТА\tзадает высоту основного окна в точках\n"
        "\t--goto-node=ИД_УЗЛА\tпереходит к узлу метаданных в дереве доступа\n"
        "\t--mobile\tзадает запуск в режиме мобильного приложения\n"
        "\t--nfd.os\tзадает использование файловых диалогов ОС\n"
        "\t--nfd.ex\tзадает использование файловых диалогов клиента\n"
        "\t--runnodeid=ИД_УЗЛА\tактивирует запущенную форму или запускает новую\n"
        "\t--runnewnodeid=ИД_УЗЛА\tзапускает новую форму\n"
        "\t--runactivatefunc=ИМЯ_ФУНКЦИИ\tзапускает скриптовую функцию у модуля или формы заданных в параметрах "
        "--runnodeid или --runnewnodeid\n"
        "\t--runarg=ПАРАМЕТР_ЗНАЧЕНИЕ\tзадает параметр для запуска узла при помощи --runnodeid, "
        "ПАРАМЕТР_ЗНАЧЕНИЕ задается как строка \"скриптовое_имя_параметра=значение\"\n"
        "\t--batch\tзапуск клиента в особом режиме - без отображения графической части (GUI)\n"
        "\t--authorized-key=имя_ключа\tзадает ключ авторизации для подключения\n"
        "\t--net-activity= 0 | 1 | 2\tсетевая активность\n"
        "\t--nagle-off\tотключить алгоритм Нейгла\n"
        "\t--reply-timeout=СЕКУНДЫ\tсколько секунд ждать данных от сервера, пока не получен ответ, или приёма "
        "отправляемых данных, прежде чем переподключиться (по умолчанию 60)\n"
        "\t--debug-has-own-property\tВключение режима логирования скриптовой функции hasOwnProperty\n"
        "\t--no-time-zone\tзадает режим клиента без часового пояса (будет использоваться часовой пояс сервера)\n"
        "\t--install\tсоздает ярлык(десктоп файл) данного приложения и регистрирует протокол vuro:// на него\n"
        "\n";
    EXPECT_EQ(client.output(), expected);
}

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The log and the login history name users and servers: their folder is
// the user's alone, made so or, left open by an earlier version, made so at
// start, and a new log file too.
TEST_F(ClientProgram, TheLogFolderAndItsFilesAreTheUsersAlone)
{
    const mode_t savedMask = ::umask(022);
    const std::string folder = home.path() + "/.cache/vuro-client";
    {
        ClientProcess client(home.path(), {"-?"});
        ASSERT_EQ(client.waitExit(std::chrono::seconds(30)), 0);
    }
    EXPECT_EQ(modeOf(home.path() + "/.cache"), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(logPath()), 0600u);

    vuro_test::TempDir earlier;
    const std::string open = earlier.path() + "/.cache/vuro-client";
    std::filesystem::create_directories(open);
    ::chmod(open.c_str(), 0755);
    {
        ClientProcess client(earlier.path(), {"-?"});
        ASSERT_EQ(client.waitExit(std::chrono::seconds(30)), 0);
    }
    ::umask(savedMask);
    EXPECT_EQ(modeOf(open), 0700u);
    EXPECT_EQ(modeOf(open + "/vuro-client.log"), 0600u);
}

TEST_F(ClientProgram, BatchLoginFailuresEndWithTheirExitCodes)
{
    struct Case {
        const char* scenario;
        const char* password;
        const char* server;
        int exitCode;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, "wrong", nullptr, 10, "Неверное имя пользователя или неправильный пароль"},
        {"login-error=4112", "admin", nullptr, 9, "Ошибка входа в систему"},
        {nullptr, "admin", "no-such-host.invalid", 8, "Сервер по адресу \"no-such-host.invalid\" не найден"},
        {"version=9", "admin", nullptr, 1, "Несовпадение версий протокола взаимодействия клиента(10) и сервера(9)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> serverArgs = {"--fixtures", testserver_test::demoFixtures()};
        if (c.scenario)
            serverArgs.insert(serverArgs.end(), {"--scenario", c.scenario});
        testserver_test::ServerProcess server(serverArgs);
        std::vector<std::string> args = loginArgs(server.port(), c.password);
        if (c.server)
            args[0] = std::string("-s") + c.server;
        args.push_back("--batch");
        ClientProcess client(home.path(), args);
        EXPECT_EQ(client.waitExit(std::chrono::seconds(60)), c.exitCode) << c.text;
        EXPECT_NE(client.output().find(c.text), std::string::npos) << client.output();
    }
}

TEST_F(ClientProgram, LogsInShowsTheMainWindowAndQuitsInOrder)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    ClientProcess client(home.path(), loginArgs(server.port(), "pa55word-admin"));
    // The wrong password first: a refused login leaves the window open.
    ASSERT_TRUE(logHas(client, "Неверное имя пользователя")) << log();
    // The error is logged before its box is up: let the picture settle, so
    // that the close request comes while the box is shown.
    for (int attempt = 0, last = -1, same = 0; attempt < 100 && same < 2; ++attempt) {
        client.waitExit(std::chrono::milliseconds(100));
        frame = screenFrame();
        windowOrigin(frame, wx, wy);
        const int dark = darkIn(frame, wx, wy, 1000, 700);
        same = dark == last && dark > 0 ? same + 1 : 0;
        last = dark;
    }
    // The window's close request waits while the error box is open: the
    // user must read it first.
    ASSERT_TRUE(client.requestClose());
    ASSERT_EQ(client.waitExit(std::chrono::seconds(1)), -1) << log();
    {
        // Under load the box may still be on its way to the screen when the
        // close request comes: Return, and the close request again, until the
        // program has ended.
        Keyboard keys;
        ASSERT_TRUE(keys.ok());
        int exitCode = -1;
        for (int attempt = 0; attempt < 10 && exitCode == -1; ++attempt) {
            keys.tap(XK_Return);
            exitCode = client.waitExit(std::chrono::seconds(3));
            if (exitCode == -1)
                client.requestClose();
        }
        ASSERT_EQ(exitCode, 0) << log();
    }

    ClientProcess good(home.path(), loginArgs(server.port()));
    ASSERT_TRUE(logHas(good, "connectToServer: client v")) << log();
    // The window paints the light background over most of the screen.
    fltk_test::Frame frame;
    int light = 0;
    for (int attempt = 0; attempt < 40 && light < 500000; ++attempt) {
        good.waitExit(std::chrono::milliseconds(50));
        frame = screenFrame();
        light = 0;
        for (uint32_t p : frame.pixels)
            light += (p >> 24) >= 0xF0 && ((p >> 16) & 0xFF) >= 0xF0 && ((p >> 8) & 0xFF) >= 0xF0;
    }
    if (light < 500000) {
        const std::string path = fltk_test::failedFramePath("main-window");
        ADD_FAILURE() << "only " << light << " light pixels on screen; saved as "
                      << (fltk_test::savePng(frame, path) ? path : "(not saved)");
    }
    good.terminate();
    EXPECT_EQ(good.waitExit(std::chrono::seconds(30)), 0);

    const std::string text = log();
    EXPECT_EQ(countOf(text, "SEC Запуск приложения \"" VURO_CLIENT_EXE "\""), 2);
    EXPECT_EQ(countOf(text, "SEC Завершение приложения \"" VURO_CLIENT_EXE "\""), 2);
    // The password never reaches the log; the other arguments do.
    EXPECT_NE(text.find("arguments: " VURO_CLIENT_EXE " -s127.0.0.1:" + std::to_string(server.port()) +
                        " -ndemo -uadmin -x***\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("admin -xadmin"), std::string::npos);
    EXPECT_EQ(text.find("pa55word"), std::string::npos);
    struct stat st;
    EXPECT_EQ(::stat((home.path() + "/.cache/vuro-client/.startup-default").c_str(), &st), 0);
}

TEST_F(ClientProgram, ActivationFromTheCommandLineRegistersItsAuditEventOnTheServer)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    std::vector<std::string> args = loginArgs(server.port());
    args.push_back("--runnodeid=101");
    ClientProcess client(home.path(), args);
    const std::string receiveLog = server.folder() + "/receive.log";
    receivedUntil(client, receiveLog, "audit-open", true);
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();

    std::string opened;
    for (const std::string& line : server.logLines())
        if (line.find("audit-open") != std::string::npos)
            opened = line;
    ASSERT_NE(opened, "") << readText(receiveLog);
    // The activation's class, and the first identifier of a fresh template:
    // a whole hundred plus one.
    EXPECT_NE(opened.find(" node=101 class=4"), std::string::npos) << opened;
    const size_t at = opened.find("id=");
    ASSERT_NE(at, std::string::npos) << opened;
    const double id = std::strtod(opened.c_str() + at + 3, nullptr);
    EXPECT_GT(id, 100);
    EXPECT_EQ(std::fmod(id, 100), 1) << opened;
}

TEST_F(ClientProgram, NavigatorTreeAfterLoginExpandsByKeysAndOpensTheGotoPopup)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    ClientProcess client(home.path(), loginArgs(server.port()));
    ASSERT_TRUE(logHas(client, "connectToServer: client v")) << log();
    // The tree's seven top rows: the root and its six children.
    ASSERT_TRUE(darkUntil(client, "navigator-tree", 0, 0, 400, 300, [](int dark) { return dark > 300; }));
    const int collapsed = darkIn(frame, wx, wy, 400, 400);

    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    for (int i = 0; i < 4; ++i)
        keys.tap(XK_Down);
    keys.tap(XK_Right);
    // "Справочники" opens: two more captions below it.
    ASSERT_TRUE(darkUntil(client, "navigator-expanded", 0, 0, 400, 400,
                            [&](int dark) { return dark > collapsed + collapsed / 5; }));
    // The last top row, "Филиалы", opens its six regions.
    const int withReferences = darkIn(frame, wx, wy, 400, 400);
    keys.tap(XK_End);
    keys.tap(XK_Right);
    ASSERT_TRUE(darkUntil(client, "navigator-branches", 0, 0, 400, 400,
                            [&](int dark) { return dark > withReferences + withReferences / 4; }));
    const int expanded = darkIn(frame, wx, wy, 400, 400);

    keys.tap(XK_g, XK_Control_L, [&] { client.waitExit(std::chrono::milliseconds(200)); });
    // The popup is centred on the screen, away from the tree's rows.
    const int centreBefore = darkIn(frame, wx + 300, wy + 250, 400, 250);
    EXPECT_TRUE(darkUntil(client, "navigator-goto", 300, 250, 400, 250, [&](int dark) { return dark > centreBefore + 100; }))
        << "tree text " << expanded;
    // An id typed and Enter: the popup closes and the tree goes to the node.
    const int withPopup = darkIn(frame, wx + 300, wy + 250, 400, 250);
    for (KeySym k : {XK_1, XK_0, XK_5})
        keys.tap(k);
    keys.tap(XK_Return);
    EXPECT_TRUE(darkUntil(client, "navigator-goto-closed", 300, 250, 400, 250, [&](int dark) { return dark < withPopup - 100; }));
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
}

// One item: tag and size byte up to 240 bytes, else FF, the tag and a
// 4-byte little-endian size.
std::string wireItem(uint8_t tag, const std::string& payload)
{
    std::string out;
    if (payload.size() <= 240) {
        out += char(tag);
        out += char(payload.size());
    } else {
        out += '\xFF';
        out += char(tag);
        out += testserver_test::u32le(uint32_t(payload.size()));
    }
    return out + payload;
}

// Stores the favourites record at the server for admin, as the client stores
// its own: a configuration node under the user's node, its content the
// configuration's topic "favourite_nodes" of node 0.
void storeFavourites(uint16_t port, const std::string& record)
{
    testserver_test::WireClient admin(port);
    testserver_test::loginOk(admin);
    const std::string name = testserver_test::cp1251(".дерево метаданных: быстрый доступ");
    admin.send(testserver_test::requestFrame(
        1, 2, 0,
        wireItem(3, testserver_test::f64le(1001)) + wireItem(2, testserver_test::u32le(16)) + wireItem(4, name)));
    const testserver_test::Reply added = testserver_test::readReply(admin);
    ASSERT_FALSE(added.failed);
    ASSERT_GE(added.data.size(), 10u);
    ASSERT_EQ(added.data.substr(0, 2), std::string("\x01\x08", 2));
    const double node = testserver_test::readF64(added.data, 2);
    admin.send(testserver_test::requestFrame(2, 134, node,
                                             wireItem(1, "favourite_nodes") +
                                                 wireItem(3, testserver_test::f64le(0)) + wireItem(2, record)));
    ASSERT_FALSE(testserver_test::readReply(admin).failed);
}

// A favourites record of 2,000 folders inside each other at the server made
// the client die right after every login: it reads the folders down to the
// nesting bound, logs what it skipped and goes on running.
TEST_F(ClientProgram, FavouritesNestedTwoThousandFoldersDeepAreCutAndTheClientStaysUp)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    const std::string record = readText(VURO_FAVOURITES_FIXTURES "/favourites-nested-2000.bin");
    ASSERT_EQ(record.size(), 11516u);
    storeFavourites(server.port(), record);
    if (HasFatalFailure())
        return;

    ClientProcess client(home.path(), loginArgs(server.port()));
    const char* const refusal = "Favourites: a folder nested deeper than 64 levels is skipped with everything in it";
    ASSERT_TRUE(logHas(client, refusal)) << log();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(2)), -1) << "the client ended\n" << log();
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
    EXPECT_EQ(countOf(log(), refusal), 1);
}

TEST_F(ClientProgram, ClosingWithSeveralTabsAsksFirstAndEndsWithZero)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    ClientProcess client(home.path(), loginArgs(server.port()));
    ASSERT_TRUE(logHas(client, "connectToServer: client v")) << log();
    ASSERT_TRUE(darkUntil(client, "close-tree", 0, 0, 400, 300, [](int dark) { return dark > 300; }));
    // The tab line: the tree tab's caption only.
    const int oneTab = darkIn(frame, wx, wy, 1000, 30);

    // The form "Клиенты" (node 101) goes to the tree by the go-to popup and
    // opens by Enter in a second tab.
    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    keys.tap(XK_g, XK_Control_L, [&] { client.waitExit(std::chrono::milliseconds(200)); });
    client.waitExit(std::chrono::milliseconds(300));
    for (KeySym k : {XK_1, XK_0, XK_1})
        keys.tap(k);
    keys.tap(XK_Return);
    client.waitExit(std::chrono::milliseconds(300));
    keys.tap(XK_Return);
    ASSERT_TRUE(darkUntil(client, "close-two-tabs", 0, 0, 1000, 30, [&](int dark) { return dark > oneTab + 30; }))
        << "tab line text " << oneTab;
    const int twoTabs = darkIn(frame, wx, wy, 1000, 30);

    // The window's close request: the question opens over the middle of the
    // window and the program waits for it.
    const int centre = darkIn(frame, wx + 250, wy + 200, 500, 300);
    ASSERT_TRUE(client.requestClose());
    ASSERT_TRUE(darkUntil(client, "close-question", 250, 200, 500, 300, [&](int dark) { return dark > centre + 200; }));
    EXPECT_EQ(client.waitExit(std::chrono::seconds(1)), -1);
    const int asking = darkIn(frame, wx + 250, wy + 200, 500, 300);

    // "Нет" is the default answer: the program and both tabs stay.
    keys.tap(XK_Return);
    ASSERT_TRUE(darkUntil(client, "close-refused", 250, 200, 500, 300, [&](int dark) { return dark < asking - 200; }));
    EXPECT_EQ(client.waitExit(std::chrono::seconds(1)), -1) << log();
    EXPECT_GE(darkIn(frame, wx, wy, 1000, 30), twoTabs - 10) << "the form's tab is still open";

    // Asked again, "Да": the form closes and the program ends with 0.
    ASSERT_TRUE(client.requestClose());
    ASSERT_TRUE(darkUntil(client, "close-question-again", 250, 200, 500, 300, [&](int dark) { return dark > centre + 200; }));
    keys.tap(XK_Left);
    keys.tap(XK_Return);
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
    EXPECT_EQ(countOf(log(), "SEC Завершение приложения"), 1);
}

// The client window's size on the screen: the run of pixels that are not
// the black root window to the right of its corner (the tab line's row) and
// below it (its left column, which no text reaches).
void windowSize(const fltk_test::Frame& f, int x, int y, int& w, int& h)
{
    w = h = 0;
    while (x + w < f.w && (f.pixels[size_t(y) * size_t(f.w) + size_t(x + w)] >> 8) != 0)
        ++w;
    while (y + h < f.h && (f.pixels[size_t(y + h) * size_t(f.w) + size_t(x)] >> 8) != 0)
        ++h;
}

TEST_F(ClientProgram, StatusBarAfterLoginShowsTheSession)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    ClientProcess client(home.path(), loginArgs(server.port()));
    ASSERT_TRUE(logHas(client, "connectToServer: client v")) << log();
    // The bar is the window's last rows: the frame rate, the requests and the
    // traffic from the left edge, the user, version, product, process, server
    // information and server up to the right edge, and above it the tree's
    // empty area.
    fltk_test::Frame frame;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    int left = 0, leftEdge = 0, rightEdge = 0, right = 0, above = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        client.waitExit(std::chrono::milliseconds(50));
        frame = screenFrame();
        windowOrigin(frame, wx, wy);
        windowSize(frame, wx, wy, ww, wh);
        if (ww < 400 || wh < 200)
            continue;
        const int bar = wy + wh - 20;
        left = darkIn(frame, wx, bar, 250, 20);
        leftEdge = darkIn(frame, wx, bar, 12, 20);
        right = darkIn(frame, wx + ww - 400, bar, 400, 20);
        rightEdge = darkIn(frame, wx + ww - 12, bar, 12, 20);
        above = darkIn(frame, wx + ww / 2, bar - 200, ww / 2, 190);
        if (left > 100 && right > 600)
            break;
    }
    const std::string shot = fltk_test::failedFramePath("status-bar");
    const bool expected = left > 100 && right > 600 && leftEdge > 0 && rightEdge > 0 && above == 0;
    EXPECT_TRUE(expected) << "window " << ww << "x" << wh << ", dark pixels: left " << left << " (at the edge "
                          << leftEdge << "), right " << right << " (at the edge " << rightEdge << "), above "
                          << above << "; saved as "
                          << (!expected && fltk_test::savePng(frame, shot) ? shot : "(not saved)");
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
    EXPECT_NE(log().find("connectToServer: client v5.2.100r1 agent v5.2.3034r1\n"), std::string::npos) << log();
}

TEST_F(ClientProgram, ReconnectsAfterTheConnectionDropped)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures(), "--scenario", "drop=1"});
    ClientProcess client(home.path(), loginArgs(server.port()));
    ASSERT_TRUE(logUntil(client, [](const std::string& l) { return countOf(l, "connectToServer: LoginOK") >= 2; }))
        << log();
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0);
}

TEST_F(ClientProgram, DisconnectedByTheAdministratorStaysDisconnected)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures(), "--scenario", "kill=1"});
    ClientProcess client(home.path(), loginArgs(server.port()));
    const char* const told = "Вы отключены от сервера администратором. Дальнейшая работа не возможна.";
    ASSERT_TRUE(logHas(client, told)) << log();
    // Some more frames: no reconnection, and the user is told once.
    client.waitExit(std::chrono::milliseconds(500));
    // The close waits for the user to close the box telling it.
    ASSERT_TRUE(client.requestClose());
    EXPECT_EQ(client.waitExit(std::chrono::seconds(1)), -1);
    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    keys.tap(XK_Return);
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0);
    const std::string text = log();
    EXPECT_EQ(countOf(text, "connectToServer: LoginOK"), 1) << text;
    EXPECT_EQ(countOf(text, told), 1) << text;
}

// Pure white pixels: the tiles' cards on the start screen's grey.
int cardPixels(const fltk_test::Frame& frame)
{
    int n = 0;
    for (uint32_t p : frame.pixels)
        n += (p >> 8) == 0xFFFFFF;
    return n;
}

void pressKey(KeySym key)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
}

TEST_F(ClientProgram, StartsOnItsTilesAndLogsInByEnterOnTheLastUsed)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    // Two saved connections; the second, to the test server as its
    // passwordless user, was used last.
    const std::string other = std::string("\x01\x07") + "\x01\x05" + "other";
    const std::string record = "\x01" + std::string(1, char(address.size())) + address + "\x02\x04" "demo" "\x03\x05" "guest";
    home.write(".config/vuro-client/launch/default",
               other + "\x01" + std::string(1, char(record.size())) + record + std::string("\x02\x00", 2));
    // Only the password is given: the start screen shows. The password is
    // for no connection the command line names, so the tile sends none.
    ClientProcess client(home.path(), {"-xadmin"});
    // Three cards of 204 x 276, less their pictures and texts.
    const int cards = 3 * 150 * 200;
    fltk_test::Frame frame;
    int white = 0;
    for (int attempt = 0; attempt < 100 && white < cards; ++attempt) {
        client.waitExit(std::chrono::milliseconds(100));
        frame = screenFrame();
        white = cardPixels(frame);
    }
    if (white < cards) {
        const std::string shot = fltk_test::failedFramePath("launch-screen");
        FAIL() << "no tiles on screen; " << (fltk_test::savePng(frame, shot) ? shot : "(not saved)") << "\n" << log();
    }
    EXPECT_EQ(log().find("connectToServer: client v"), std::string::npos);

    // Enter acts on the current tile: only the last used one reaches the server.
    pressKey(XK_Return);
    ASSERT_TRUE(logHas(client, "connectToServer: client v")) << log();
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0);
    // The login was filed: the user in the history beside the log.
    EXPECT_NE(readText(home.path() + "/.cache/vuro-client/.login").find("guest"), std::string::npos);
}

// Pixels of the rectangle that stand out of its most common colour: the
// drawing on a flat background.
int drawnIn(const fltk_test::Frame& f, int x0, int y0, int w, int h)
{
    std::map<uint32_t, int> colours;
    for (int y = std::max(0, y0); y < std::min(f.h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(f.w, x0 + w); ++x)
            ++colours[f.pixels[size_t(y) * size_t(f.w) + size_t(x)] >> 8];
    uint32_t background = 0;
    int most = 0;
    for (const auto& [colour, n] : colours)
        if (n > most) {
            most = n;
            background = colour;
        }
    const auto differs = [&](uint32_t p) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(p >> shift & 0xFF) - int(background >> shift & 0xFF)) > 40)
                return true;
        return false;
    };
    int n = 0;
    for (const auto& [colour, count] : colours)
        n += differs(colour) ? count : 0;
    return n;
}

TEST_F(ClientProgram, TheNotificationButtonBlinksWhenTheServerSendsNews)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures(), "--scenario", "im"});
    ClientProcess client(home.path(), loginArgs(server.port()));
    ASSERT_TRUE(logHas(client, "connectToServer: client v")) << log();
    // The side buttons sit at the right end of the tab line; the news
    // button shows up left of the main menu button and blinks: its image
    // comes and goes every half second.
    fltk_test::Frame frame;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    std::set<int> drawings;
    int changes = 0;
    int last = -1;
    for (int attempt = 0; attempt < 80 && changes < 3; ++attempt) {
        client.waitExit(std::chrono::milliseconds(100));
        frame = screenFrame();
        windowOrigin(frame, wx, wy);
        windowSize(frame, wx, wy, ww, wh);
        const int drawn = drawnIn(frame, wx + ww - 120, wy, 120, 45);
        changes += last >= 0 && drawn != last;
        last = drawn;
        drawings.insert(drawn);
    }
    if (changes < 3) {
        const std::string path = fltk_test::failedFramePath("notify-blink");
        ADD_FAILURE() << "the side buttons changed " << changes << " times; saved as "
                      << (fltk_test::savePng(frame, path) ? path : "(not saved)");
    }
    EXPECT_GE(drawings.size(), 2u);
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
}

} // namespace

namespace {

// The keys that type the character on a US keyboard, and whether Shift is held.
std::pair<KeySym, bool> keyFor(char c)
{
    if (c >= 'a' && c <= 'z')
        return {XK_a + (c - 'a'), false};
    if (c >= '0' && c <= '9')
        return {XK_0 + (c - '0'), false};
    if (c == '.')
        return {XK_period, false};
    if (c == ':')
        return {XK_semicolon, true};
    return {NoSymbol, false};
}

// A new connection made on the start screen, changed there and used: the
// add tile opens the editor, Save stores the connection, F2 opens it again,
// Login asks for the password and logs in, and the launch file on disk holds
// the connection with the database the server named.
TEST_F(ClientProgram, AConnectionAddedAndChangedOnTheStartScreenLogsInThroughThePrompt)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    home.write(".config/vuro-client/launch/default", "");
    ClientProcess client(home.path(), {});
    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    const auto type = [&](const std::string& text) {
        for (char c : text) {
            const auto [key, shift] = keyFor(c);
            ASSERT_NE(key, NoSymbol) << c;
            keys.tap(key, shift ? XK_Shift_L : NoSymbol, [&] { client.waitExit(std::chrono::milliseconds(30)); });
        }
        client.waitExit(std::chrono::milliseconds(200));
    };
    const auto tap = [&](KeySym key) {
        keys.tap(key);
        client.waitExit(std::chrono::milliseconds(200));
    };
    fltk_test::Frame frame;
    // Waits until the white of the screen passes the check; saves the frame
    // under the step's name when it never does.
    const auto whiteUntil = [&](const char* step, const std::function<bool(int)>& check) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            client.waitExit(std::chrono::milliseconds(100));
            frame = screenFrame();
            if (check(cardPixels(frame)))
                return true;
        }
        const std::string shot = fltk_test::failedFramePath(step);
        ADD_FAILURE() << step << ": saved as " << (fltk_test::savePng(frame, shot) ? shot : "(not saved)") << "\n"
                      << log();
        return false;
    };

    // Only the add tile: one card.
    ASSERT_TRUE(whiteUntil("start-screen", [](int white) { return white > 150 * 200; }));
    const int oneCard = cardPixels(frame);
    tap(XK_Return);
    // The editor is a large white window over the tiles.
    ASSERT_TRUE(whiteUntil("editor", [&](int white) { return white > oneCard + 300 * 400; }));
    type("admin");
    tap(XK_Tab);
    type(address);
    // Agent, the two switches, then Save.
    for (int i = 0; i < 4; ++i)
        tap(XK_Tab);
    tap(XK_Return);
    // Two cards: the add tile and the new connection.
    ASSERT_TRUE(whiteUntil("saved", [&](int white) { return white > oneCard + 150 * 200 && white < oneCard + 300 * 400; }));
    EXPECT_EQ(log().find("connectToServer: client v"), std::string::npos) << "Save does not log in";
    const int twoCards = cardPixels(frame);

    // F2 changes the new connection: the editor comes back filled; Login
    // asks for the password first.
    tap(XK_F2);
    ASSERT_TRUE(whiteUntil("editor-again", [&](int white) { return white > oneCard + 300 * 400; }));
    // Server, agent, the two switches, Save, then Login.
    for (int i = 0; i < 6; ++i)
        tap(XK_Tab);
    tap(XK_Return);
    // The prompt: a smaller window than the editor, with the password field
    // focused.
    ASSERT_TRUE(whiteUntil("prompt", [&](int white) { return white > twoCards + 30000 && white < oneCard + 300 * 400; }));
    const std::string before = log();
    EXPECT_EQ(before.find("connectToServer: client v"), std::string::npos) << "the prompt comes before the login";
    type("admin");
    tap(XK_Return);
    ASSERT_TRUE(logHas(client, "connectToServer: LoginOK")) << log();
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0);

    // The launch file: one connection to the server, user "admin", the
    // password asked for, and the database the server reported; it is the
    // last used one.
    const std::string file = readText(home.path() + "/.config/vuro-client/launch/default");
    EXPECT_NE(file.find("\x01" + std::string(1, char(address.size())) + address), std::string::npos) << file;
    EXPECT_NE(file.find("\x03\x05" "admin"), std::string::npos);
    EXPECT_NE(file.find("\x02\x04" "demo"), std::string::npos);
    EXPECT_NE(file.find(std::string("\x06\x00", 2)), std::string::npos);
    EXPECT_NE(file.find(std::string("\x02\x00", 2)), std::string::npos) << "the last used mark";
    EXPECT_EQ(countOf(file, address), 1);
}

} // namespace

namespace {

// With the start screen switched off the classic login window asks: the
// password typed there logs in, and the window goes once logged in.
TEST_F(ClientProgram, TheClassicLoginWindowLogsInWhenTheStartScreenIsOff)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    // With the server, database and user all given the client would log in
    // at once without a password; "--login-dialog" asks first.
    ClientProcess client(home.path(), {"--old-launch-panel", "--login-dialog",
                                       "-s127.0.0.1:" + std::to_string(server.port()), "-ndemo", "-uadmin"});
    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    // The window's "Пароль" and the buttons' texts show in the middle of the screen.
    if (!loginWindowShown(client)) {
        const std::string shot = fltk_test::failedFramePath("classic-login");
        FAIL() << "no login window; " << (fltk_test::savePng(frame, shot) ? shot : "(not saved)") << "\n" << log();
    }
    EXPECT_EQ(log().find("connectToServer: client v"), std::string::npos);
    // Typing starts once the window has settled (the same picture twice in
    // a row), as a user would: a slow build lays it out over several frames.
    loginWindowSettles(client);
    // The focus is on the user name, filled from the command line.
    typeLoginPassword(client, keys);
    ASSERT_TRUE(logHas(client, "connectToServer: LoginOK")) << log();
    // Logged in: the navigator's tab replaces the window.
    bool gone = false;
    for (int attempt = 0; attempt < 100 && !gone; ++attempt) {
        client.waitExit(std::chrono::milliseconds(100));
        frame = screenFrame();
        windowOrigin(frame, wx, wy);
        gone = darkIn(frame, wx + 200, wy + 100, 600, 400) < 100;
    }
    if (!gone) {
        const std::string shot = fltk_test::failedFramePath("classic-login-after");
        ADD_FAILURE() << "the login window stayed; " << (fltk_test::savePng(frame, shot) ? shot : "(not saved)");
    }
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0);
    EXPECT_NE(readText(home.path() + "/.cache/vuro-client/.login").find("admin"), std::string::npos);
}

// xclip on the test's display: what `xclip -o` prints, or, with text, xclip
// holding the selection in the foreground until another program takes it.
class Xclip {
public:
    explicit Xclip(const std::string* offered = nullptr)
    {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            for (int fd : {in[0], in[1], out[0], out[1], null})
                ::close(fd);
            if (offered)
                ::execlp("xclip", "xclip", "-quiet", "-selection", "clipboard", "-i", nullptr);
            else
                ::execlp("xclip", "xclip", "-selection", "clipboard", "-o", nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        if (offered && ::write(in[1], offered->data(), offered->size()) < 0)
            _pid = -1;
        ::close(in[1]);
        _out = out[0];
    }
    ~Xclip()
    {
        if (_pid > 0 && !_exited) {
            ::kill(_pid, SIGTERM);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0)
            ::close(_out);
    }
    // The output once xclip has left, within the time given; empty otherwise.
    std::string output(std::chrono::milliseconds limit)
    {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + limit;
        pollfd p{_out, POLLIN, 0};
        while (std::chrono::steady_clock::now() < end) {
            if (::poll(&p, 1, 50) > 0) {
                char buf[4096];
                const ssize_t n = ::read(_out, buf, sizeof buf);
                if (n > 0) {
                    text.append(buf, size_t(n));
                    continue;
                }
                int status = 0;
                ::waitpid(_pid, &status, 0);
                _exited = true;
                return text;
            }
        }
        return std::string();
    }
    bool running()
    {
        if (!_exited && _pid > 0 && ::waitpid(_pid, nullptr, WNOHANG) == _pid)
            _exited = true;
        return _pid > 0 && !_exited;
    }

private:
    pid_t _pid = -1;
    int _out = -1;
    bool _exited = false;
};

TEST_F(ClientProgram, CopyAndPasteReachOtherProgramsThroughTheClipboard)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    ClientProcess client(home.path(), {"--old-launch-panel", "--login-dialog",
                                       "-s127.0.0.1:" + std::to_string(server.port()), "-ndemo", "-uadmin"});
    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    ASSERT_TRUE(loginWindowShown(client)) << log();
    loginWindowSettles(client);
    const auto frames = [&] { client.waitExit(std::chrono::milliseconds(100)); };
    // The user name field has the focus and the name from the command line:
    // copied, another program reads it.
    std::string seen;
    for (int attempt = 0; attempt < 20 && seen != "admin"; ++attempt) {
        keys.tap(XK_a, XK_Control_L, frames);
        keys.tap(XK_c, XK_Control_L, frames);
        frames();
        Xclip reader;
        seen = reader.output(std::chrono::seconds(5));
    }
    EXPECT_EQ(seen, "admin");

    // Another program's text pasted over the name, then copied again.
    const std::string offered = "вставлено";
    Xclip owner(&offered);
    bool owning = false;
    for (int attempt = 0; attempt < 50 && !owning; ++attempt) {
        frames();
        Xclip reader;
        owning = reader.output(std::chrono::seconds(5)) == offered;
    }
    ASSERT_TRUE(owning);
    keys.tap(XK_a, XK_Control_L, frames);
    keys.tap(XK_v, XK_Control_L, frames);
    for (int attempt = 0; attempt < 10; ++attempt)
        frames();
    keys.tap(XK_a, XK_Control_L, frames);
    keys.tap(XK_c, XK_Control_L, frames);
    frames();
    Xclip reader;
    EXPECT_EQ(reader.output(std::chrono::seconds(5)), offered);
    for (int attempt = 0; attempt < 50 && owner.running(); ++attempt)
        frames();
    EXPECT_FALSE(owner.running()) << "xclip lost the selection to the client";

    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0);
}

} // namespace

namespace {

// The main window's tab line across its top.
constexpr int TabLineHeight = 50;

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the server has taken a request whose line in its receive log
// holds the text.
bool serverReceived(testserver_test::ServerProcess& server, const char* text)
{
    server.barrier();
    return readWhole(server.folder() + "/receive.log").find(text) != std::string::npos;
}

// Columns of the rectangle that hold a dark (text) pixel: from the first
// to the last such column, 0 when there is none.
int darkExtent(const fltk_test::Frame& f, int x0, int y0, int w, int h)
{
    int first = -1, last = -1;
    for (int x = std::max(0, x0); x < std::min(f.w, x0 + w); ++x)
        if (darkIn(f, x, y0, 1, h) > 0) {
            if (first < 0)
                first = x;
            last = x;
        }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

TEST_F(ClientProgram, NavigatorTabIsCaptionedWithTheAgentNameAndLaunchesANodeByKeys)
{
    // A database of a long name, so that its caption cannot pass for a short fixed text.
    vuro_test::TempDir fixtures;
    std::filesystem::copy(testserver_test::demoFixtures(), fixtures.path(), std::filesystem::copy_options::recursive);
    {
        std::string settings = readWhole(fixtures.path() + "/server.txt");
        const std::string from = "database = demo";
        settings.replace(settings.find(from), from.size(), "database = branch-network-archive");
        std::ofstream(fixtures.path() + "/server.txt", std::ios::binary | std::ios::trunc) << settings;
    }
    testserver_test::ServerProcess server({"--fixtures", fixtures.path()});
    ClientProcess client(home.path(), {"-s127.0.0.1:" + std::to_string(server.port()), "-nbranch-network-archive",
                                       "-uadmin", "-xadmin"});
    ASSERT_TRUE(logHas(client, "connectToServer: client v")) << log();
    const auto keep = [&](const char* step) {
        const std::string path = fltk_test::failedFramePath(step);
        std::printf("%s: %s\n", step, fltk_test::savePng(frame, path) ? path.c_str() : "(not saved)");
    };
    ASSERT_TRUE(windowUntil(client, "navigator-tab", [&] { return darkIn(frame, wx, wy + TabLineHeight, 400, 300) > 300; }));
    keep("navigator-tab");
    EXPECT_GT(darkExtent(frame, wx, wy, 400, TabLineHeight), 120) << "the tab's caption is the agent's long name";
    const int tabLine = darkIn(frame, wx, wy, 1000, TabLineHeight);

    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    for (int i = 0; i < 4; ++i)
        keys.tap(XK_Down);
    // "Справочники" opens; once its rows are there Right moves on to
    // "Клиенты", and Enter launches that form.
    const int collapsed = darkIn(frame, wx, wy + TabLineHeight, 400, 400);
    keys.tap(XK_Right);
    ASSERT_TRUE(windowUntil(client, "navigator-expanded",
                            [&] { return darkIn(frame, wx, wy + TabLineHeight, 400, 400) > collapsed + collapsed / 5; }));
    keys.tap(XK_Right);
    // The Menu key opens the node menu under the row: the form's commands
    // darken the area below the tree's rows.
    const int beforeMenu = darkIn(frame, wx, wy + 230, 500, 250);
    keys.tap(XK_Menu);
    ASSERT_TRUE(windowUntil(client, "navigator-menu", [&] { return darkIn(frame, wx, wy + 230, 500, 250) > beforeMenu + 300; }));
    keep("navigator-menu");
    keys.tap(XK_Escape);
    ASSERT_TRUE(windowUntil(client, "navigator-menu-closed", [&] { return darkIn(frame, wx, wy + 230, 500, 250) < beforeMenu + 100; }));
    keys.tap(XK_Return);
    // The form Клиенты is fetched and opens in a tab of its own.
    const auto asked = [&] { return serverReceived(server, "code=575 node=101 "); };
    EXPECT_TRUE(windowUntil(client, "navigator-launch", [&] { return asked() && darkIn(frame, wx, wy, 1000, TabLineHeight) > tabLine + 50; }));
    keep("navigator-launch");
    // Two tabs are open: closing asks first, and "Да" ends the program.
    const int centre = darkIn(frame, wx + 250, wy + 200, 500, 300);
    ASSERT_TRUE(client.requestClose());
    ASSERT_TRUE(windowUntil(client, "navigator-close-question", [&] { return darkIn(frame, wx + 250, wy + 200, 500, 300) > centre + 200; }));
    keys.tap(XK_Left);
    keys.tap(XK_Return);
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
}

namespace {

// Pixels of the client's window that stand out of its most common colour:
// a window the toolkit hid is one flat colour.
int drawnInWindow(const fltk_test::Frame& frame)
{
    int wx = 0, wy = 0, ww = 0, wh = 0;
    windowOrigin(frame, wx, wy);
    windowSize(frame, wx, wy, ww, wh);
    return drawnIn(frame, wx, wy, ww, wh);
}

class EscapeKey : public ClientProgram {
protected:
    // Escape that nothing takes, then some frames: the window is still
    // drawn, and the program still answers its close request with 0.
    void escapeKeepsTheWindow(ClientProcess& client, const char* step)
    {
        Keyboard keys;
        ASSERT_TRUE(keys.ok());
        keys.tap(XK_Escape);
        client.waitExit(std::chrono::milliseconds(700));
        const fltk_test::Frame frame = screenFrame();
        if (drawnInWindow(frame) < 1000) {
            const std::string shot = fltk_test::failedFramePath(step);
            ADD_FAILURE() << step << ": the window is one colour after Escape; saved as "
                          << (fltk_test::savePng(frame, shot) ? shot : "(not saved)");
        }
        ASSERT_EQ(client.waitExit(std::chrono::milliseconds(100)), -1) << log();
        ASSERT_TRUE(client.requestClose());
        EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << step << "\n" << log();
    }

    // Waits until the screen passes the check; keeps the frame when it never does.
    bool screenUntil(ClientProcess& client, const char* step, const std::function<bool(const fltk_test::Frame&)>& check)
    {
        fltk_test::Frame frame;
        for (int attempt = 0; attempt < 100; ++attempt) {
            client.waitExit(std::chrono::milliseconds(100));
            frame = screenFrame();
            if (check(frame))
                return true;
        }
        const std::string shot = fltk_test::failedFramePath(step);
        ADD_FAILURE() << step << ": saved as " << (fltk_test::savePng(frame, shot) ? shot : "(not saved)") << "\n"
                      << log();
        return false;
    }
};

TEST_F(EscapeKey, OnTheStartScreenLeavesTheTilesOnScreen)
{
    home.write(".config/vuro-client/launch/default", "");
    ClientProcess client(home.path(), {});
    // The add tile's card.
    ASSERT_TRUE(screenUntil(client, "escape-start-screen", [](const fltk_test::Frame& f) { return cardPixels(f) > 150 * 200; }));
    escapeKeepsTheWindow(client, "escape-start-screen-after");
}

TEST_F(EscapeKey, InTheNavigatorLeavesTheTreeOnScreen)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    ClientProcess client(home.path(), loginArgs(server.port()));
    ASSERT_TRUE(logHas(client, "connectToServer: client v")) << log();
    // The tree's top rows.
    ASSERT_TRUE(screenUntil(client, "escape-navigator", [](const fltk_test::Frame& f) {
        int wx = 0, wy = 0;
        windowOrigin(f, wx, wy);
        return darkIn(f, wx, wy + 50, 400, 300) > 300;
    }));
    escapeKeepsTheWindow(client, "escape-navigator-after");
}

// A saved connection that logs in without asking, with no password given:
// the server refuses it and the connection state window shows the error.
// Escape closes that window, back to the tiles; the main window stays.
TEST_F(EscapeKey, OnTheFailedConnectionStateWindowGoesBackToTheTiles)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    const std::string record =
        "\x01" + std::string(1, char(address.size())) + address + "\x02\x04" "demo" "\x03\x05" "admin";
    home.write(".config/vuro-client/launch/default",
               "\x01" + std::string(1, char(record.size())) + record + std::string("\x02\x00", 2));
    ClientProcess client(home.path(), {});
    // The connection's card and the add tile's.
    ASSERT_TRUE(screenUntil(client, "escape-tiles", [](const fltk_test::Frame& f) { return cardPixels(f) > 2 * 150 * 200; }));
    client.waitExit(std::chrono::milliseconds(300));
    const int tiles = cardPixels(screenFrame());
    pressKey(XK_Return);
    ASSERT_TRUE(logHas(client, "Неверное имя пользователя")) << log();
    // The state window over the tiles, with the error and "Ок".
    ASSERT_TRUE(screenUntil(client, "escape-state-window",
                            [&](const fltk_test::Frame& f) { return cardPixels(f) > tiles + 20000; }));
    const fltk_test::Frame withWindow = screenFrame();
    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    keys.tap(XK_Escape);
    ASSERT_TRUE(screenUntil(client, "escape-state-window-closed",
                            [&](const fltk_test::Frame& f) { return std::abs(cardPixels(f) - tiles) < 3000; }))
        << "with the window " << cardPixels(withWindow) << ", tiles " << tiles;
    EXPECT_GT(drawnInWindow(screenFrame()), 1000);
    // Once more on the tiles: nothing takes it there.
    escapeKeepsTheWindow(client, "escape-after-state-window");
}

// SIGTERM and SIGINT end the program at once, whatever it waits for: an
// open error box (which holds the window's close request), or a server that
// never answers. The log's end line is written and the exit code is 0.
TEST_F(ClientProgram, TerminationSignalsEndTheProgramInOrderWithoutQuestions)
{
    struct Case {
        const char* name;
        int signal;
        const char* scenario;
        const char* password;
        const char* waitFor;
    };
    const Case cases[] = {
        {"SIGTERM over the error box", SIGTERM, nullptr, "wrong", "Неверное имя пользователя"},
        {"SIGINT over the error box", SIGINT, nullptr, "wrong", "Неверное имя пользователя"},
        {"SIGTERM while the server holds its replies", SIGTERM, "hold", "admin", "connectToServer: LoginOK"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> serverArgs = {"--fixtures", testserver_test::demoFixtures()};
        if (c.scenario)
            serverArgs.insert(serverArgs.end(), {"--scenario", c.scenario});
        testserver_test::ServerProcess server(serverArgs);
        vuro_test::TempDir caseHome;
        ClientProcess client(caseHome.path(), loginArgs(server.port(), c.password));
        const std::string logFile = caseHome.path() + "/.cache/vuro-client/vuro-client.log";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (readText(logFile).find(c.waitFor) == std::string::npos && std::chrono::steady_clock::now() < end)
            ASSERT_EQ(client.waitExit(std::chrono::milliseconds(50)), -1) << c.name << "\n" << readText(logFile);
        ASSERT_NE(readText(logFile).find(c.waitFor), std::string::npos) << c.name << "\n" << readText(logFile);
        client.waitExit(std::chrono::milliseconds(300));
        const auto sent = std::chrono::steady_clock::now();
        client.signal(c.signal);
        EXPECT_EQ(client.waitExit(std::chrono::seconds(10)), 0) << c.name << "\n" << readText(logFile);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        // Promptly, not after a network or dialog time-out; the bound leaves
        // room for a loaded machine.
        EXPECT_LT(took.count(), 5000) << c.name;
        const std::string text = readText(logFile);
        EXPECT_EQ(countOf(text, "SEC Завершение приложения \"" VURO_CLIENT_EXE "\""), 1) << c.name << "\n" << text;
    }
}

} // namespace

namespace {

// Ctrl+Shift+digit in the navigator sets a bookmark on the current node:
// the bookmarks' configuration goes to the server once per change.
TEST_F(ClientProgram, ABookmarkChangeSendsItsConfigurationOnce)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    ClientProcess client(home.path(), loginArgs(server.port()));
    ASSERT_TRUE(logHas(client, "connectToServer: client v")) << log();
    fltk_test::Frame frame;
    int wx = 0, wy = 0;
    for (int attempt = 0; attempt < 100 && darkIn(frame, wx, wy + 50, 400, 300) <= 300; ++attempt) {
        client.waitExit(std::chrono::milliseconds(50));
        frame = screenFrame();
        windowOrigin(frame, wx, wy);
    }
    ASSERT_GT(darkIn(frame, wx, wy + 50, 400, 300), 300) << log();
    const auto stores = [&] {
        server.barrier();
        return countOf(readWhole(server.folder() + "/receive.log"), "code=134 ");
    };
    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    keys.tap(XK_Down);
    // The tree stores its own settings when the current node changes; let
    // that settle first.
    client.waitExit(std::chrono::seconds(2));
    const int before = stores();

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const auto press = [&](KeySym key, bool down) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), down ? True : False, CurrentTime);
        XSync(display, False);
        client.waitExit(std::chrono::milliseconds(100));
    };
    press(XK_Control_L, true);
    press(XK_Shift_L, true);
    press(XK_1, true);
    press(XK_1, false);
    press(XK_Shift_L, false);
    press(XK_Control_L, false);
    XCloseDisplay(display);

    for (int attempt = 0; attempt < 100 && stores() == before; ++attempt)
        client.waitExit(std::chrono::milliseconds(50));
    // Frames enough for a second request to follow.
    client.waitExit(std::chrono::seconds(2));
    const std::string received = readWhole(server.folder() + "/receive.log");
    EXPECT_EQ(stores(), before + 1) << received << log();
    // The request carries the topic "BOOKMARKS" (item 1, nine bytes).
    EXPECT_NE(received.find("01 09 42 4f 4f 4b 4d 41 52 4b 53"), std::string::npos) << received;
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
}

} // namespace

// A client with nothing to do rests between frames, waiting for the window's
// events: a key typed into a field wakes it and is on the screen at once.
TEST_F(ClientProgram, AKeyTypedIntoAFieldOfTheRestingClientIsOnScreen)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    ClientProcess client(home.path(), loginArgs(server.port()));
    ASSERT_TRUE(logHas(client, "connectToServer: client v")) << log();
    ASSERT_TRUE(windowUntil(client, "resting-tree", [&] { return darkIn(frame, wx, wy, 400, 300) > 300; }));
    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    // The navigator's go-to popup: its field takes the typed id.
    const int centre = darkIn(frame, wx + 300, wy + 250, 400, 250);
    keys.tap(XK_g, XK_Control_L, [&] { client.waitExit(std::chrono::milliseconds(200)); });
    ASSERT_TRUE(windowUntil(client, "resting-goto", [&] { return darkIn(frame, wx + 300, wy + 250, 400, 250) > centre + 100; }));
    // Left alone, the client has gone to rest; each digit typed then shows.
    client.waitExit(std::chrono::milliseconds(500));
    int shown = darkIn(screenFrame(), wx + 300, wy + 250, 400, 250);
    for (KeySym k : {XK_4, XK_8}) {
        keys.tap(k);
        ASSERT_TRUE(windowUntil(client, "resting-typed", [&] { return darkIn(frame, wx + 300, wy + 250, 400, 250) > shown + 10; }));
        shown = darkIn(frame, wx + 300, wy + 250, 400, 250);
        client.waitExit(std::chrono::milliseconds(500));
    }
    keys.tap(XK_Escape);
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
}

namespace {

// Node records for the test server's fixture folder, item by item.
std::string tagged(int tag, const std::string& payload)
{
    return std::string(1, char(tag)) + std::string(1, char(payload.size())) + payload;
}

template <class T>
std::string littleEndian(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string nodeRecord(double id, int32_t type, double parent, const std::string& name, int32_t imageId = 0)
{
    std::string out = tagged(1, littleEndian(id)) + tagged(2, littleEndian(type)) + tagged(3, littleEndian(parent)) +
                      tagged(4, name);
    if (imageId != 0)
        out += tagged(9, littleEndian(imageId));
    return out;
}

// The demo application in a folder of the test's own, to add to.
struct DemoFixtures {
    DemoFixtures()
    {
        std::filesystem::copy(testserver_test::demoFixtures(), dir.path(), std::filesystem::copy_options::recursive);
    }
    // The admin's start script: node 9001, holding the text.
    void startScript(const std::string& text)
    {
        std::string users = readWhole(dir.file("users.txt"));
        const std::string adminSalt = "salt = 0123456789ABCDEF\n";
        ASSERT_NE(users.find(adminSalt), std::string::npos);
        users.insert(users.find(adminSalt) + adminSalt.size(), "start_script = 9001\n");
        dir.write("users.txt", users);
        dir.write("nodes/9001.info", nodeRecord(9001, 24, 0, "start"));
        dir.write("nodes/9001.translated", text);
    }
    vuro_test::TempDir dir;
};

// --- Installation and self-update of the real program

TEST_F(ClientProgram, InstallWritesTheEntryThatClaimsTheSchemeAndEnds)
{
    ClientProcess client(home.path(), {"--install"});
    ASSERT_EQ(client.waitExit(std::chrono::seconds(30)), 0);
    const std::string entry = readText(home.path() + "/.local/share/applications/vuro-client.desktop");
    EXPECT_NE(entry.find("Exec=" + std::filesystem::canonical(VURO_CLIENT_EXE).string() + " %U\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/vuro\n"), std::string::npos) << entry;

    ClientProcess console(home.path(), {"--install-davezadov"});
    ASSERT_EQ(console.waitExit(std::chrono::seconds(30)), 0);
    const std::string consoleEntry = readText(home.path() + "/.local/share/applications/davezadov.desktop");
    EXPECT_NE(consoleEntry.find("Name=VURO DA Vezadov\n"), std::string::npos) << consoleEntry;
    EXPECT_NE(consoleEntry.find(" --davezadov\n"), std::string::npos) << consoleEntry;
    EXPECT_EQ(consoleEntry.find("MimeType"), std::string::npos) << consoleEntry;
}

TEST_F(ClientProgram, AnOfferedUpdateIsInstalledWhenTheUserAnswersUpdate)
{
    // The program, hard-linked into a folder of its own (a copy when the
    // build lies on another file system): the update replaces it there.
    std::string folder = std::filesystem::path(VURO_CLIENT_EXE).parent_path().string() + "/update-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string exe = folder + "/vuro-client";
    if (::link(VURO_CLIENT_EXE, exe.c_str()) != 0)
        std::filesystem::copy_file(VURO_CLIENT_EXE, exe);
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{folder};
    // What the program reads beside itself at start.
    std::filesystem::copy(std::filesystem::path(VURO_CLIENT_EXE).parent_path() / "settings", folder + "/settings",
                          std::filesystem::copy_options::recursive);

    // The package's client only tells that it ran, and with what.
    const std::string script =
        "#!/bin/sh\necho \"$@\" \"password=$VURO_PASSWORD\" > \"$(dirname \"$0\")/started\"\n";
    adt::MemoryBuffer bytes;
    {
        zip::ZipWriter writer(bytes, true);
        writer.nextEntry(adt::LongString("vuro-client"), adt::DefaultCompression, adt::DateTime(-1.0));
        writer.Write(script.data(), unsigned(script.size()));
        writer.finish();
    }
    const std::string package = home.write("vuro-client-5.2.101.zip",
                                           std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()));
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures(), "--scenario",
                                           "client-update=5.2.101.1,client-package=" + package});
    ClientProcess client(home.path(), loginArgs(server.port()), exe.c_str());
    ASSERT_TRUE(logHas(client, "connectToServer: client v")) << log();
    // The question takes the keyboard; Enter answers with its first button.
    int status = -1;
    for (int attempt = 0; attempt < 40 && status == -1; ++attempt) {
        pressKey(XK_Return);
        status = client.waitExit(std::chrono::milliseconds(500));
    }
    ASSERT_EQ(status, 0) << log();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (readText(folder + "/started").empty() && std::chrono::steady_clock::now() < until)
        client.waitExit(std::chrono::milliseconds(20));
    // The new client gets the connection's options; the password comes in
    // its environment, never on its command line.
    EXPECT_EQ(readText(folder + "/started"), "-s127.0.0.1 -p" + std::to_string(server.port()) +
                                                 " -ndemo -uadmin --updated password=admin\n");
    EXPECT_EQ(readText(exe), script);
    EXPECT_TRUE(std::filesystem::exists(folder + "/autoupdate/backup/vuro-client"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/autoupdate/backup/settings/font.ini"))
        << "the settings folder is always kept aside";
    EXPECT_NE(log().find("update client: the new client started"), std::string::npos);
}

} // namespace

// The administrator's start script opens the form Клиенты through the Debug
// package and writes to the script log: the form is fetched and its tab opens.
TEST_F(ClientProgram, AStartScriptOpensAFormByDebugExecuteForm)
{
    DemoFixtures fixtures;
    ASSERT_NO_FATAL_FAILURE(fixtures.startScript("Log.writeLine('start script'); Debug.executeForm(101);"));
    testserver_test::ServerProcess server({"--fixtures", fixtures.dir.path()});
    ClientProcess client(home.path(), loginArgs(server.port()));
    ASSERT_TRUE(logHas(client, "[JS] start script")) << log();
    const auto asked = [&] { return serverReceived(server, "code=575 node=101 "); };
    fltk_test::Frame frame;
    int wx = 0, wy = 0;
    bool opened = false;
    for (int attempt = 0; attempt < 100 && !opened; ++attempt) {
        client.waitExit(std::chrono::milliseconds(100));
        frame = screenFrame();
        windowOrigin(frame, wx, wy);
        // Two tabs: the navigator's and the form's, right of it.
        opened = asked() && darkIn(frame, wx + 150, wy, 600, TabLineHeight) > 50;
    }
    const std::string shot = fltk_test::failedFramePath("start-script-form");
    EXPECT_TRUE(opened) << "saved as " << (!opened && fltk_test::savePng(frame, shot) ? shot : "(not saved)")
                        << "\n" << readWhole(server.folder() + "/receive.log");
    // Two tabs are open: closing asks first, and "Да" ends the program.
    client.terminate();
    client.waitExit(std::chrono::milliseconds(1000));
    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    keys.tap(XK_Left);
    keys.tap(XK_Return);
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
    EXPECT_NE(client.output().find("Debugs.executeForm(101.000000)"), std::string::npos) << client.output();
}

// A node of the tree whose icon the client's own set lacks: the client asks
// the server for it (request 563) and draws what came.
TEST_F(ClientProgram, AnIconOnlyTheServerHasIsAskedForAndDrawn)
{
    DemoFixtures fixtures;
    fixtures.dir.write("nodes/9004.info", nodeRecord(9004, 11, 0, "Icon", 700001));
    fixtures.dir.write("icons/img700001.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
                                              "<rect width=\"24\" height=\"24\" fill=\"#ff0000\"/></svg>");
    testserver_test::ServerProcess server({"--fixtures", fixtures.dir.path()});
    ClientProcess client(home.path(), loginArgs(server.port()));
    ASSERT_TRUE(logHas(client, "connectToServer: client v")) << log();
    const auto asked = [&] { return serverReceived(server, "code=563 "); };
    const auto red = [](const fltk_test::Frame& f) {
        int n = 0;
        for (uint32_t p : f.pixels)
            n += (p >> 8) == 0xFF0000;
        return n;
    };
    fltk_test::Frame frame;
    bool drawn = false;
    for (int attempt = 0; attempt < 100 && !drawn; ++attempt) {
        client.waitExit(std::chrono::milliseconds(100));
        frame = screenFrame();
        drawn = asked() && red(frame) >= 100;
    }
    const std::string shot = fltk_test::failedFramePath("server-icon");
    EXPECT_TRUE(drawn) << "asked: " << asked() << ", red pixels " << red(frame) << "; saved as "
                       << (!drawn && fltk_test::savePng(frame, shot) ? shot : "(not saved)");
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
}

// A start script asks through confirm: the box shows over the window, "Нет"
// is its default button, and the script goes on with the answer.
TEST_F(ClientProgram, AStartScriptsConfirmBoxIsAnsweredByTheUser)
{
    DemoFixtures fixtures;
    ASSERT_NO_FATAL_FAILURE(fixtures.startScript(
        "Log.writeLine('asking'); Log.writeLine(confirm('Продолжить?') ? 'answered yes' : 'answered no');"));
    testserver_test::ServerProcess server({"--fixtures", fixtures.dir.path()});
    ClientProcess client(home.path(), loginArgs(server.port()));
    ASSERT_TRUE(logHas(client, "[JS] asking")) << log();
    fltk_test::Frame frame;
    int wx = 0, wy = 0, centre = 0;
    for (int attempt = 0; attempt < 100 && centre < 200; ++attempt) {
        client.waitExit(std::chrono::milliseconds(100));
        frame = screenFrame();
        windowOrigin(frame, wx, wy);
        centre = darkIn(frame, wx + 250, wy + 200, 500, 300);
    }
    const std::string shot = fltk_test::failedFramePath("start-script-confirm");
    ASSERT_GE(centre, 200) << "no box; saved as " << (fltk_test::savePng(frame, shot) ? shot : "(not saved)");
    EXPECT_EQ(log().find("[JS] answered"), std::string::npos) << "the script waits for the answer";
    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    keys.tap(XK_Return);
    EXPECT_TRUE(logHas(client, "[JS] answered no")) << log();
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
}

// The children of "Справочники", opened by keys once the tree shows, stop
// after their result header and the server then says nothing more on that
// connection.
TEST_F(ClientProgram, WhileAReplyStallsTheWindowPaintsTakesKeysAndTheTimeOutReconnects)
{
    // The first request about "Справочники" (node 100): its children, asked
    // when the user opens it by keys.
    testserver_test::ServerProcess server(
        {"--fixtures", testserver_test::demoFixtures(), "--scenario", "stall-gap=1,stall-node=100"});
    std::vector<std::string> args = loginArgs(server.port());
    args.push_back("--reply-timeout=8");
    ClientProcess client(home.path(), args);
    ASSERT_TRUE(logHas(client, "connectToServer: client v")) << log();
    ASSERT_TRUE(darkUntil(client, "stall-tree", 0, 0, 400, 300, [](int dark) { return dark > 300; }));
    const std::string receiveLog = server.folder() + "/receive.log";
    ASSERT_EQ(readText(receiveLog).find("node=100 "), std::string::npos) << readText(receiveLog);
    const int collapsed = darkIn(frame, wx, wy, 400, 400);

    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    for (int i = 0; i < 4; ++i)
        keys.tap(XK_Down);
    keys.tap(XK_Right);
    receivedUntil(client, receiveLog, "event stall-gap", false);
    ASSERT_NE(readText(receiveLog).find("event stall-gap"), std::string::npos) << readText(receiveLog);

    // The reply waits for its data; the window answers the keys meanwhile:
    // the go-to popup opens and draws the digits typed into it.
    keys.tap(XK_g, XK_Control_L, [&] { client.waitExit(std::chrono::milliseconds(200)); });
    const int centreBefore = darkIn(frame, wx + 300, wy + 250, 400, 250);
    ASSERT_TRUE(darkUntil(client, "stall-goto", 300, 250, 400, 250, [&](int dark) { return dark > centreBefore + 100; }));
    const int withPopup = darkIn(frame, wx + 300, wy + 250, 400, 250);
    for (KeySym k : {XK_1, XK_0, XK_5})
        keys.tap(k);
    EXPECT_TRUE(darkUntil(client, "stall-typed", 300, 250, 400, 250, [&](int dark) { return dark > withPopup + 20; }));
    EXPECT_EQ(log().find("Сервер не отвечает"), std::string::npos) << "the keys came after the time-out";
    keys.tap(XK_Escape);

    // Eight seconds of silence: the connection counts as lost and is made
    // again; the server stalls once, so the second login works and the
    // children asked for again open "Справочники".
    ASSERT_TRUE(logUntil(client, [](const std::string& l) { return countOf(l, "connectToServer: LoginOK") >= 2; }))
        << log();
    EXPECT_NE(log().find("Сервер не отвечает: данные не поступали 8 с"), std::string::npos) << log();
    EXPECT_TRUE(darkUntil(client, "stall-expanded", 0, 0, 400, 400,
                            [&](int dark) { return dark > collapsed + collapsed / 5; }));
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
}

// The agent prelude stops inside an item: the state window keeps saying
// "Авторизация" and the login window's cancel (Escape) ends the program at
// once, long before the login's read time-out.
// Escape on the state window, again while the program runs: on a loaded
// machine the first key can still reach the window the state window
// replaces. Answers the exit code, or -1.
int escapeUntilExit(ClientProcess& client, Keyboard& keys)
{
    int code = -1;
    for (int attempt = 0; attempt < 6 && code == -1; ++attempt) {
        keys.tap(XK_Escape);
        code = client.waitExit(std::chrono::seconds(3));
    }
    return code;
}

TEST_F(ClientProgram, ALoginThatStallsPaintsAndIsCancelled)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures(), "--scenario", "stall-login"});
    ClientProcess client(home.path(), {"--old-launch-panel", "--login-dialog",
                                       "-s127.0.0.1:" + std::to_string(server.port()), "-ndemo", "-uadmin"});
    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    ASSERT_TRUE(loginWindowSettled(client)) << log();
    typeLoginPassword(client, keys);
    const std::string receiveLog = server.folder() + "/receive.log";
    receivedUntil(client, receiveLog, "event stall-login", false);
    ASSERT_NE(readText(receiveLog).find("event stall-login"), std::string::npos) << readText(receiveLog);

    // The state window, top left, shows its text while the login stalls.
    expectStateWindow(client, 50, "stalled-login");
    EXPECT_EQ(escapeUntilExit(client, keys), 0) << log();
    EXPECT_EQ(log().find("connectToServer: LoginOK"), std::string::npos);
}

// The server's port takes no connection (its accept queue is full): the
// connect stays under way, the state window paints "Поиск хоста" meanwhile,
// and Escape ends the program at once, long before the connect's ten
// seconds are up.
TEST_F(ClientProgram, ALoginWhoseConnectHangsPaintsAndIsCancelled)
{
    vuro_test::StuckListener stuck;
    ClientProcess client(home.path(), {"--old-launch-panel", "--login-dialog",
                                       "-s127.0.0.1:" + std::to_string(stuck.port()), "-ndemo", "-uadmin"});
    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    ASSERT_TRUE(loginWindowSettled(client)) << log();
    typeLoginPassword(client, keys);
    ASSERT_TRUE(logHas(client, "connectToServer: Connecting to:")) << log();
    const auto connecting = std::chrono::steady_clock::now();

    // The state window shows its text while the connect hangs: the frames
    // go on.
    expectStateWindow(client, 30, "hanging-connect");
    EXPECT_EQ(escapeUntilExit(client, keys), 0) << log();
    // Ended by the key, not by the connect's time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - connecting, std::chrono::seconds(8)) << log();
    EXPECT_EQ(log().find("Connection failed"), std::string::npos) << log();
}

// The server goes away and its port then takes no connection: each
// reconnection's connect stays under way, and the window answers keys
// meanwhile (the go-to popup opens) instead of freezing until the connect's
// ten seconds are up.
TEST_F(ClientProgram, ReconnectingToAHostThatDoesNotAnswerLeavesTheWindowAnswering)
{
    auto server = std::make_unique<testserver_test::ServerProcess>(
        std::vector<std::string>{"--fixtures", testserver_test::demoFixtures()});
    const uint16_t port = server->port();
    ClientProcess client(home.path(), loginArgs(port));
    ASSERT_TRUE(logHas(client, "connectToServer: LoginOK")) << log();
    ASSERT_TRUE(darkUntil(client, "reconnect-tree", 0, 0, 400, 300, [](int dark) { return dark > 300; })) << log();

    server->stop();
    server.reset();
    vuro_test::StuckListener stuck(port);
    // A reconnection whose connect is under way: the last attempt has not
    // failed (one that came before the port was taken was refused).
    ASSERT_TRUE(logUntil(client, [](const std::string& l) {
        const int attempts = countOf(l, "connectToServer: Connecting to:");
        return attempts >= 2 && attempts - 1 > countOf(l, "Connection failed");
    })) << log();
    const int failedBefore = countOf(log(), "Connection failed");

    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    const int centreBefore = darkIn(frame, wx + 300, wy + 250, 400, 250);
    keys.tap(XK_g, XK_Control_L, [&] { client.waitExit(std::chrono::milliseconds(200)); });
    EXPECT_TRUE(darkUntil(client, "reconnect-goto", 300, 250, 400, 250, [&](int dark) { return dark > centreBefore + 100; }));
    // Answered while that connect was still under way.
    EXPECT_EQ(countOf(log(), "Connection failed"), failedBefore) << log();
    keys.tap(XK_Escape);
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
}

// The first reply after the login stops inside its data item and the server
// falls silent: the program still ends on SIGTERM, well before the reply's
// time-out.
TEST_F(ClientProgram, SigtermEndsTheProgramWhileAReplyStalls)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures(), "--scenario", "stall-item=1"});
    ClientProcess client(home.path(), loginArgs(server.port()));
    const std::string receiveLog = server.folder() + "/receive.log";
    receivedUntil(client, receiveLog, "event stall-item", true);
    ASSERT_NE(readText(receiveLog).find("event stall-item"), std::string::npos) << readText(receiveLog) << log();
    client.waitExit(std::chrono::milliseconds(500));
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
    EXPECT_EQ(log().find("Сервер не отвечает"), std::string::npos) << log();
}
