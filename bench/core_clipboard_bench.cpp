// Pasting 100 MB of text that xclip offers on the CLIPBOARD selection:
// through the clipboard proxy and the client's X selection side (frames
// stepped back to back), against `xclip -o` reading the same selection.
// Needs a display (xvfb-run) and xclip. The client's probe asks for every
// target it knows, and xclip answers each of them with its whole text, so
// the figure covers all of those transfers.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "thinclient/core/core_clipboard.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/core_clipboard_unix.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"

extern char** environ;

namespace {

constexpr size_t textSize = size_t(100) << 20;

pid_t spawn(std::vector<std::string> args, int in, int out)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// What `xclip -o` prints for the target.
std::string xclipOut(const char* target)
{
    int out[2];
    if (pipe(out) != 0)
        return std::string();
    const pid_t pid = spawn({"xclip", "-selection", "clipboard", "-o", "-t", target}, -1, out[1]);
    close(out[1]);
    std::string text;
    std::vector<char> buf(1 << 20);
    for (;;) {
        const ssize_t n = read(out[0], buf.data(), buf.size());
        if (n <= 0)
            break;
        text.append(buf.data(), size_t(n));
    }
    close(out[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return text;
}

// xclip holding the selection with the text, for the whole run.
struct Offer {
    pid_t pid = -1;
    Offer()
    {
        char path[] = "/tmp/vuro-clipboard-bench-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0)
            return;
        std::string text(textSize, 'a');
        for (size_t i = 0; i < text.size(); i += 997)
            text[i] = char('0' + i % 10);
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        lseek(fd, 0, SEEK_SET);
        pid = spawn({"xclip", "-quiet", "-selection", "clipboard", "-i", "-t", "UTF8_STRING"}, fd, -1);
        close(fd);
        unlink(path);
        while (pid > 0 && xclipOut("TARGETS").find("UTF8_STRING") == std::string::npos)
            ::poll(nullptr, 0, 10);
    }
    ~Offer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

Offer& offer()
{
    static Offer o;
    return o;
}

void BM_PasteThroughTheProxy(benchmark::State& state)
{
    if (offer().pid <= 0 || !std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display and xclip");
        return;
    }
    core::installClipboardServices(gui::xClipboardServices());
    core::Clipboard::initSupportFormats();
    core::ProxyClipboard& proxy = core::globalClipboard;
    adt::Array<core::Clipboard::Format, true> text;
    text.pushBack(core::Clipboard::Text);
    for (auto _ : state) {
        state.PauseTiming();
        // A new connection forgets what the last paste fetched.
        core::Clipboard::destroyXWindow();
        core::Clipboard::initXWindow();
        proxy.clear();
        state.ResumeTiming();
        core::Clipboard::Format out = core::Clipboard::NoFormat;
        while (proxy.loadFromClipboard(text, out, false) == core::AsyncNotYet) {
            ++core::frameTick;
            GuiMainLoopProcessTimers();
        }
        if (proxy.read(core::Clipboard::Text).Size() != textSize)
            state.SkipWithError("the text did not come whole");
    }
    core::Clipboard::destroyXWindow();
    core::installClipboardServices(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(textSize));
}
BENCHMARK(BM_PasteThroughTheProxy)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_XclipReadsTheSameSelection(benchmark::State& state)
{
    if (offer().pid <= 0 || !std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display and xclip");
        return;
    }
    for (auto _ : state) {
        const std::string text = xclipOut("UTF8_STRING");
        if (text.size() != textSize)
            state.SkipWithError("the text did not come whole");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(textSize));
}
BENCHMARK(BM_XclipReadsTheSameSelection)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
