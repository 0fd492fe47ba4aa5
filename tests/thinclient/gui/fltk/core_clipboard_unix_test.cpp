// The clipboard over real X selections: the client against xclip and a
// helper client of the test's own as the other program on the display.
// Frames are stepped by hand: the replaceable clock stands still unless a
// test moves it, so the 1000 ms rules run only when a test says so.
#include "thinclient/gui/fltk/core_clipboard_unix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"

extern char** environ;

namespace {

using core::Clipboard;

std::string str(const adt::MemoryBuffer& b) { return std::string(reinterpret_cast<const char*>(b.Data()), b.Size()); }

// A program on the display, its standard output read as it comes.
class Program {
public:
    explicit Program(std::vector<std::string> args, const std::string& input = std::string())
    {
        int out[2];
        int in[2];
        if (pipe(out) != 0 || pipe(in) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // xclip -quiet tells every request it serves.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        _out = out[0];
        fcntl(_out, F_SETFL, O_NONBLOCK);
        // The input is small or read by a program that is already running.
        size_t written = 0;
        while (written < input.size()) {
            const ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n <= 0)
                break;
            written += size_t(n);
        }
        close(in[1]);
    }
    ~Program()
    {
        if (_pid > 0 && !_exited) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0)
            close(_out);
    }

    // Reads what is there; true once the program has exited.
    bool poll()
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = read(_out, buf, sizeof buf);
            if (n <= 0)
                break;
            output.append(buf, size_t(n));
        }
        if (!_exited && _pid > 0 && waitpid(_pid, &_status, WNOHANG) == _pid)
            _exited = true;
        return _exited || _pid <= 0;
    }
    bool exited() const { return _exited; }
    int exitCode() const { return _exited && WIFEXITED(_status) ? WEXITSTATUS(_status) : -1; }

    std::string output;

private:
    pid_t _pid = -1;
    int _out = -1;
    int _status = 0;
    bool _exited = false;
};

class XClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::installClipboardServices(gui::xClipboardServices());
        Clipboard::initXWindow();
        Clipboard::initSupportFormats();
        ASSERT_NE(Clipboard::registerWebCustomFormat(0, core::WebCustomFormatMap::OS_PREFIX), 0u)
            << "the clipboard has no connection to the display";
    }
    void TearDown() override
    {
        Clipboard::destroyXWindow();
        core::installClipboardServices(nullptr);
        core::resetGlobalClipboard();
        gui::resetTimeouts();
    }

    // One frame: the timeouts are stepped; the clock does not move.
    void frame()
    {
        ++core::frameTick;
        GuiMainLoopProcessTimers();
    }

    // Frames until the condition holds; false after 20 s of real time, which
    // only a broken transfer takes.
    template <class Condition>
    bool pump(Condition done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            frame();
            ::poll(nullptr, 0, 1);
        }
        return true;
    }

    // What the other program reads of the target while the client owns the
    // selection.
    std::string xclipRead(const char* target, int* exitCode = nullptr)
    {
        Program xclip({"xclip", "-selection", "clipboard", "-o", "-t", target});
        EXPECT_TRUE(pump([&] { return xclip.poll(); })) << target;
        xclip.poll();
        if (exitCode)
            *exitCode = xclip.exitCode();
        return xclip.output;
    }

    // Loads the formats through the proxy as a paste does, frame by frame.
    core::AsyncBool load(std::initializer_list<Clipboard::Format> wanted, Clipboard::Format& out)
    {
        adt::Array<Clipboard::Format, true> formats;
        for (Clipboard::Format f : wanted)
            formats.pushBack(f);
        if (proxy._state == core::ProxyClipboard::Idle)
            proxy.clear();
        core::AsyncBool answer = core::AsyncNotYet;
        pump([&] {
            answer = proxy.loadFromClipboard(formats, out, false);
            return answer != core::AsyncNotYet;
        });
        return answer;
    }

    // xclip holding the selection with one target, in the foreground.
    std::unique_ptr<Program> offer(const char* target, const std::string& data)
    {
        auto xclip = std::make_unique<Program>(
            std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-i", "-t", target}, data);
        // xclip says nothing on its standard output: it owns the selection
        // once a reader sees its target.
        auto probe = std::make_unique<Program>(std::vector<std::string>{"xclip", "-selection", "clipboard", "-o",
                                                                        "-t", "TARGETS"});
        const bool owned = pump([&] {
            if (!probe->poll())
                return false;
            if (probe->output.find(target) != std::string::npos)
                return true;
            probe = std::make_unique<Program>(
                std::vector<std::string>{"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"});
            return false;
        });
        EXPECT_TRUE(owned) << target;
        // The probe made the client's format cache stale for nothing: start
        // the next paste afresh.
        clock.advance(1001);
        return xclip;
    }

    std::unique_ptr<Program> helper(std::vector<std::string> args)
    {
        args.insert(args.begin(), VURO_X_SELECTION_HELPER);
        auto p = std::make_unique<Program>(args);
        EXPECT_TRUE(pump([&] { return p->poll(), p->output.find("ready") != std::string::npos || p->exited(); }));
        clock.advance(1001);
        return p;
    }

    vuro_test::FakeClock clock;
    core::ProxyClipboard& proxy = core::globalClipboard;
};

TEST_F(XClipboardTest, OtherProgramsListAndReadEveryPublishedFormat)
{
    const std::string png("\x89PNG\r\n\x1a\nfake", 12);
    proxy.clear();
    proxy.write("привет", strlen("привет"));
    proxy.write(Clipboard::Html, "<b>x</b>", 8);
    proxy.write(Clipboard::Png, png.data(), png.size());
    proxy.write(Clipboard::Records, "RECORDS", 7);
    proxy.write(Clipboard::Designer, "DESIGNER", 8);
    proxy.storeToClipboard();

    EXPECT_EQ(xclipRead("TARGETS"),
              "UTF8_STRING\ntext/html\nimage/png\nvuro/records\nvuro/designer\n"
              "application/web;type=\"custom/formatmap\"\n"
              "application/web;type=\"custom/format0\"\napplication/web;type=\"custom/format1\"\n");
    EXPECT_EQ(xclipRead("UTF8_STRING"), "привет");
    EXPECT_EQ(xclipRead("text/html"), "<b>x</b>");
    EXPECT_EQ(xclipRead("image/png"), png);
    EXPECT_EQ(xclipRead("vuro/records"), "RECORDS");
    EXPECT_EQ(xclipRead("application/web;type=\"custom/formatmap\""),
              "{\"application/x.vuro.designer\":\"application/web;type=\\\"custom/format0\\\"\","
              "\"application/x.vuro.records\":\"application/web;type=\\\"custom/format1\\\"\"}");
    EXPECT_EQ(xclipRead("application/web;type=\"custom/format0\""), "DESIGNER") << "stands for Designer";
    EXPECT_EQ(xclipRead("application/web;type=\"custom/format1\""), "RECORDS");
    int code = 0;
    EXPECT_EQ(xclipRead("text/uri-list", &code), "") << "not announced";
    EXPECT_NE(code, 0);

    // While the client owns the selection, its own paste needs no request.
    Clipboard::Format out = Clipboard::NoFormat;
    ASSERT_EQ(load({Clipboard::Html, Clipboard::Text}, out), core::AsyncYes);
    EXPECT_EQ(out, Clipboard::Html);
}

TEST_F(XClipboardTest, AnEmptyCopiedTextTakesTheSelection)
{
    auto xclip = offer("UTF8_STRING", "before");
    EXPECT_EQ(proxy.copy("", 0), 0);
    EXPECT_EQ(xclipRead("TARGETS"), "UTF8_STRING\n");
    EXPECT_EQ(xclipRead("UTF8_STRING"), "");
    EXPECT_TRUE(pump([&] { return xclip->poll(); })) << "xclip lost the selection and left";
}

TEST_F(XClipboardTest, TextLargerThanOneRequestGoesOutInPieces)
{
    // Beyond the 16 MB of one request with big requests.
    std::string text(20 << 20, 'a');
    for (size_t i = 0; i < text.size(); i += 4099)
        text[i] = char('b' + i % 20);
    proxy.copy(text.data(), text.size());
    const std::string read = xclipRead("UTF8_STRING");
    EXPECT_EQ(read.size(), text.size());
    EXPECT_TRUE(read == text);
}

TEST_F(XClipboardTest, ThePasteFetchesWhatXclipOffers)
{
    // xclip answers every target with its data, the map target included,
    // which then is no map: the log line would carry megabytes.
    vuro_test::LogCapture log;
    std::string large(3 << 20, 'x');
    for (size_t i = 0; i < large.size(); i += 1021)
        large[i] = char('0' + i % 10);
    struct Case {
        const char* target;
        std::string data;
        Clipboard::Format format;
        std::string expected;
    };
    const Case cases[] = {
        {"UTF8_STRING", "вставка", Clipboard::Text, "вставка"},
        {"UTF8_STRING", large, Clipboard::Text, large},
        {"text/html", "<p>абзац</p>", Clipboard::Html, "<p>абзац</p>"},
        {"text/uri-list",
         "file:///tmp/a%20b.txt\r\nhttp://example.org/x\nfile://localhost/home/a+b.txt\n"
         "file://elsewhere/c.txt\n# comment\n",
         Clipboard::Files, "/tmp/a b.txt\n/home/a+b.txt\n"},
        {"vuro/records", std::string("\x01\x00\x02", 3), Clipboard::Records, std::string("\x01\x00\x02", 3)},
    };
    for (const Case& c : cases) {
        auto xclip = offer(c.target, c.data);
        Clipboard::Format out = Clipboard::NoFormat;
        ASSERT_EQ(load({c.format}, out), core::AsyncYes) << c.target;
        EXPECT_EQ(out, c.format) << c.target;
        EXPECT_TRUE(str(proxy.read(c.format)) == c.expected) << c.target << " " << proxy.read(c.format).Size();
        // Within the second the formats are answered from the cache.
        EXPECT_TRUE(Clipboard::actualFormatCache(c.format)) << c.target;
    }
    adt::Array<adt::LongString> paths;
    auto xclip = offer("text/uri-list", "file:///tmp/%D1%84.txt\nfile:///x\n");
    Clipboard::Format out = Clipboard::NoFormat;
    ASSERT_EQ(load({Clipboard::Files, Clipboard::Text}, out), core::AsyncYes);
    EXPECT_EQ(out, Clipboard::Files);
    proxy.readFiles(paths);
    ASSERT_EQ(paths.count(), 2u);
    EXPECT_STREQ(paths[0].c_str(), "/tmp/ф.txt");
    EXPECT_STREQ(paths[1].c_str(), "/x");
}

TEST_F(XClipboardTest, AMapFromAnotherProgramLeadsToItsCustomTargets)
{
    // xclip offers the map, and answers every other target with it too.
    const char* mapText = "{\"application/x.vuro.records\":\"application/web;type=\\\"custom/format0\\\"\"}";
    {
        auto xclip = offer("application/web;type=\"custom/formatmap\"", mapText);
        uint32_t mask = 0;
        ASSERT_TRUE(pump([&] { return Clipboard::getAvailableFormats(mask) == core::AsyncYes; }));
        EXPECT_TRUE(mask & Clipboard::FormatMap);
        ASSERT_EQ(proxy.map.formats.count(), 1u);
        EXPECT_EQ(proxy.map.formats[0].format, Clipboard::Records);
        EXPECT_STREQ(str(proxy.map.mapText).c_str(), mapText);
    }
    // A program that offers both: the custom target's data is the records'.
    auto owner = helper({"map", mapText, "CUSTOM RECORDS"});
    Clipboard::Format out = Clipboard::NoFormat;
    ASSERT_EQ(load({Clipboard::Records, Clipboard::Text}, out), core::AsyncYes);
    EXPECT_EQ(out, Clipboard::Records);
    EXPECT_EQ(str(proxy.read(Clipboard::Records)), "CUSTOM RECORDS");

    // A map that is no map is logged with its text; the previous one stays.
    owner.reset();
    vuro_test::LogCapture log;
    auto bad = offer("application/web;type=\"custom/formatmap\"", "{broken");
    uint32_t mask = 0;
    ASSERT_TRUE(pump([&] { return Clipboard::getAvailableFormats(mask) == core::AsyncYes; }));
    EXPECT_TRUE(log.contains("load CustomFormatMap Failure: {broken"));
    EXPECT_EQ(proxy.map.formats.count(), 1u);
}

TEST_F(XClipboardTest, AnOwnerThatNeverAnswersIsGivenUpAfterASecond)
{
    auto owner = helper({"silent"});
    vuro_test::LogCapture log;
    uint32_t mask = 0;
    EXPECT_EQ(Clipboard::getAvailableFormats(mask), core::AsyncNotYet);
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(Clipboard::getAvailableFormats(mask), core::AsyncNotYet) << "the clock has not moved";
    // The map request, then the first target, which ends the first pass;
    // the empty map leaves no second pass.
    clock.advance(1001);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_TRUE(log.contains(" The check available formats is too long. counter: 0, state: 1"));
    EXPECT_EQ(Clipboard::getAvailableFormats(mask), core::AsyncNotYet);
    clock.advance(1001);
    ASSERT_TRUE(pump([&] { return Clipboard::getAvailableFormats(mask) == core::AsyncYes; }));
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(log.count(), 2u);
}

TEST_F(XClipboardTest, AnOwnerThatLeavesMidTransferIsGivenUpAfterASecond)
{
    auto owner = helper({"vanish"});
    vuro_test::LogCapture log;
    uint32_t mask = 0;
    EXPECT_EQ(Clipboard::getAvailableFormats(mask), core::AsyncNotYet);
    // The map request starts a transfer whose pieces never come.
    ASSERT_TRUE(pump([&] { return owner->poll(); }));
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(Clipboard::getAvailableFormats(mask), core::AsyncNotYet);
    clock.advance(1001);
    // With the owner gone the server refuses the remaining targets at once.
    ASSERT_TRUE(pump([&] { return Clipboard::getAvailableFormats(mask) == core::AsyncYes; }));
    EXPECT_EQ(mask, 0u);
    EXPECT_TRUE(log.contains(" The check available formats is too long."));
}

TEST_F(XClipboardTest, ARequestorWhoseWindowIsGoneCostsALogLine)
{
    std::string text(64, 't');
    proxy.copy(text.data(), text.size());
    vuro_test::LogCapture log;
    // No frame runs until the requestor has gone, so the client meets its
    // request only afterwards.
    Program requestor({VURO_X_SELECTION_HELPER, "request", "UTF8_STRING"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!requestor.poll() && std::chrono::steady_clock::now() < deadline)
        ::poll(nullptr, 0, 1);
    ASSERT_EQ(requestor.exitCode(), 0);
    ASSERT_TRUE(pump([&] { return log.contains("X clipboard: error"); }));
    EXPECT_EQ(xclipRead("UTF8_STRING"), text) << "the client still serves";
}

TEST_F(XClipboardTest, ARequestNamingNoPropertyIsAnsweredInTheTarget)
{
    proxy.copy("старый", strlen("старый"));
    Program requestor({VURO_X_SELECTION_HELPER, "obsolete", "UTF8_STRING"});
    ASSERT_TRUE(pump([&] { return requestor.poll(); }));
    EXPECT_EQ(requestor.output, "property=UTF8_STRING\nстарый");
}

TEST_F(XClipboardTest, APasteWithinASecondOfTheProbeAsksNoOneAgain)
{
    auto xclip = offer("UTF8_STRING", "first");
    Clipboard::Format out = Clipboard::NoFormat;
    ASSERT_EQ(load({Clipboard::Text}, out), core::AsyncYes);
    EXPECT_EQ(out, Clipboard::Text);
    EXPECT_EQ(str(proxy.read(Clipboard::Text)), "first");
    xclip.reset();
    auto second = offer("UTF8_STRING", "second");
    // offer() moved the clock on: take a fresh probe of the second owner.
    ASSERT_EQ(load({Clipboard::Text}, out), core::AsyncYes);
    EXPECT_EQ(str(proxy.read(Clipboard::Text)), "second");
    clock.advance(1000);
    proxy.clear();
    adt::Array<Clipboard::Format, true> text;
    text.pushBack(Clipboard::Text);
    EXPECT_EQ(proxy.loadFromClipboard(text, out, false), core::AsyncYes) << "answered without a frame";
    EXPECT_EQ(str(proxy.read(Clipboard::Text)), "second");
    clock.advance(1);
    proxy.clear();
    EXPECT_EQ(proxy.loadFromClipboard(text, out, false), core::AsyncNotYet) << "past the second: a new probe";
    EXPECT_EQ(load({Clipboard::Text}, out), core::AsyncYes);
}

TEST_F(XClipboardTest, WithoutADisplayTheClipboardStaysSilentAndEmpty)
{
    Clipboard::destroyXWindow();
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    setenv("DISPLAY", "", 1);
    Clipboard::initXWindow();
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(proxy.copy("text", 4), 0);
    Clipboard::Format out = Clipboard::Text;
    adt::Array<Clipboard::Format, true> formats;
    formats.pushBack(Clipboard::Text);
    EXPECT_EQ(proxy.loadFromClipboard(formats, out, false), core::AsyncYes);
    EXPECT_EQ(out, Clipboard::NoFormat);
    uint32_t mask = 1;
    EXPECT_EQ(Clipboard::getAvailableFormats(mask), core::AsyncNo);
    EXPECT_EQ(Clipboard::registerWebCustomFormat(0, core::WebCustomFormatMap::OS_PREFIX), 0u);
}

} // namespace
