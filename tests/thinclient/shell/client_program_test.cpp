// The real vuro-client program against the test application server: what a
// user meets when starting it from the command line.
#include <gtest/gtest.h>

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
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "frame_capture.h"
#include "support/temp_dir.h"
#include "testserver_harness.h"

namespace {

// The client as a child process with its own HOME; its standard output is
// collected while it runs.
class ClientProcess {
public:
    ClientProcess(const std::string& home, const std::vector<std::string>& args)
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
            argv.push_back(const_cast<char*>(VURO_CLIENT_EXE));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(VURO_CLIENT_EXE, argv.data());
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

    void terminate() { ::kill(_pid, SIGTERM); }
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

    std::vector<std::string> loginArgs(uint16_t port, const char* password = "admin")
    {
        return {"-s127.0.0.1:" + std::to_string(port), "-ndemo", "-uadmin", std::string("-x") + password};
    }

    vuro_test::TempDir home;
};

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
        "\t--debug-has-own-property\tВключение режима логирования скриптовой функции hasOwnProperty\n"
        "\t--no-time-zone\tзадает режим клиента без часового пояса (будет использоваться часовой пояс сервера)\n"
        "\t--install\tсоздает ярлык(десктоп файл) данного приложения и регистрирует протокол vuro:// на него\n"
        "\n";
    EXPECT_EQ(client.output(), expected);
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
    ASSERT_TRUE(logUntil(client, [](const std::string& l) { return l.find("Неверное имя пользователя") != std::string::npos; }))
        << log();
    client.terminate();
    ASSERT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();

    ClientProcess good(home.path(), loginArgs(server.port()));
    ASSERT_TRUE(logUntil(good, [](const std::string& l) { return l.find("connectToServer: client v") != std::string::npos; }))
        << log();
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
    EXPECT_EQ(::stat((home.path() + "/.config/vuro-client/.startup").c_str(), &st), 0);
}

TEST_F(ClientProgram, ActivationFromTheCommandLineRegistersItsAuditEventOnTheServer)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    std::vector<std::string> args = loginArgs(server.port());
    args.push_back("--runnodeid=101");
    ClientProcess client(home.path(), args);
    const std::string receiveLog = server.folder() + "/receive.log";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (readText(receiveLog).find("audit-open") == std::string::npos && std::chrono::steady_clock::now() < end)
        if (client.waitExit(std::chrono::milliseconds(50)) != -1)
            break;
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
    ASSERT_TRUE(logUntil(client, [](const std::string& l) { return l.find("connectToServer: client v") != std::string::npos; }))
        << log();
    // Waits until the screen's text in the rectangle satisfies the check;
    // the frame is kept as a PNG when it never does.
    fltk_test::Frame frame;
    // Rectangles are taken from the window's corner.
    int wx = 0, wy = 0;
    const auto screenUntil = [&](const char* step, int x, int y, int w, int h, const std::function<bool(int)>& check) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            client.waitExit(std::chrono::milliseconds(50));
            frame = screenFrame();
            windowOrigin(frame, wx, wy);
            if (check(darkIn(frame, wx + x, wy + y, w, h)))
                return true;
        }
        const std::string path = fltk_test::failedFramePath(step);
        ADD_FAILURE() << step << ": saved as " << (fltk_test::savePng(frame, path) ? path : "(not saved)");
        return false;
    };
    // The tree's seven top rows: the root and its six children.
    ASSERT_TRUE(screenUntil("navigator-tree", 0, 0, 400, 300, [](int dark) { return dark > 300; }));
    const int collapsed = darkIn(frame, wx, wy, 400, 400);

    Keyboard keys;
    ASSERT_TRUE(keys.ok());
    for (int i = 0; i < 4; ++i)
        keys.tap(XK_Down);
    keys.tap(XK_Right);
    // "Справочники" opens: two more captions below it.
    ASSERT_TRUE(screenUntil("navigator-expanded", 0, 0, 400, 400,
                            [&](int dark) { return dark > collapsed + collapsed / 5; }));
    // The last top row, "Филиалы", opens its six regions.
    const int withReferences = darkIn(frame, wx, wy, 400, 400);
    keys.tap(XK_End);
    keys.tap(XK_Right);
    ASSERT_TRUE(screenUntil("navigator-branches", 0, 0, 400, 400,
                            [&](int dark) { return dark > withReferences + withReferences / 4; }));
    const int expanded = darkIn(frame, wx, wy, 400, 400);

    keys.tap(XK_g, XK_Control_L, [&] { client.waitExit(std::chrono::milliseconds(200)); });
    // The popup is centred on the screen, away from the tree's rows.
    const int centreBefore = darkIn(frame, wx + 300, wy + 250, 400, 250);
    EXPECT_TRUE(screenUntil("navigator-goto", 300, 250, 400, 250, [&](int dark) { return dark > centreBefore + 100; }))
        << "tree text " << expanded;
    // An id typed and Enter: the popup closes and the tree goes to the node.
    const int withPopup = darkIn(frame, wx + 300, wy + 250, 400, 250);
    for (KeySym k : {XK_1, XK_0, XK_5})
        keys.tap(k);
    keys.tap(XK_Return);
    EXPECT_TRUE(screenUntil("navigator-goto-closed", 300, 250, 400, 250, [&](int dark) { return dark < withPopup - 100; }));
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0) << log();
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
    ASSERT_TRUE(logUntil(client, [](const std::string& l) { return l.find("connectToServer: client v") != std::string::npos; }))
        << log();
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
    ASSERT_TRUE(logUntil(client, [&](const std::string& l) { return l.find(told) != std::string::npos; })) << log();
    // Some more frames: no reconnection, and the user is told once.
    client.waitExit(std::chrono::milliseconds(500));
    client.terminate();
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
    // Two saved connections; the second, to the test server, was used last.
    const std::string other = std::string("\x01\x07") + "\x01\x05" + "other";
    const std::string record = "\x01" + std::string(1, char(address.size())) + address + "\x02\x04" "demo" "\x03\x05" "admin";
    home.write(".config/vuro-client/launch/default",
               other + "\x01" + std::string(1, char(record.size())) + record + std::string("\x02\x00", 2));
    // Only the password is given: the start screen shows.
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
    ASSERT_TRUE(logUntil(client, [](const std::string& l) { return l.find("connectToServer: client v") != std::string::npos; }))
        << log();
    client.terminate();
    EXPECT_EQ(client.waitExit(std::chrono::seconds(30)), 0);
    // The login was filed: the user in the history beside the log.
    EXPECT_NE(readText(home.path() + "/.cache/vuro-client/.login").find("admin"), std::string::npos);
}

} // namespace
