#include "thinclient/termination_signals.h"

#include <SDL.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "adt/adt_exception.h"

namespace shell {

namespace {

// What the signal handler may touch: plain flags and a descriptor, written
// before the handler is installed.
volatile std::sig_atomic_t terminationFlag = 0;
volatile std::sig_atomic_t wakeWriteFd = -1;

constexpr char SignalByte = 's';
constexpr char StopByte = 'q';

struct Watcher {
    int readFd = -1;
    uint32_t eventType = 0;
    std::thread thread;
    bool installed = false;

    // A process that exits past the shutdown (a fatal toolkit error) must
    // not abort on a thread still waiting here.
    ~Watcher()
    {
        if (thread.joinable())
            thread.detach();
    }
};

Watcher watcher;

void onTerminationSignal(int)
{
    const int saved = errno;
    terminationFlag = 1;
    const int fd = wakeWriteFd;
    if (fd >= 0) {
        // A full pipe already holds a wake-up: nothing is lost.
        const ssize_t written = ::write(fd, &SignalByte, 1);
        (void)written;
    }
    errno = saved;
}

void watch(int fd, uint32_t eventType)
{
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(fd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || byte == StopByte)
            return;
        SDL_Event event{};
        event.type = eventType;
        SDL_PushEvent(&event);
    }
}

void setHandler(int signal, void (*handler)(int))
{
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Waits interrupted by the signal come back on their own: the flag is
    // read at the next frame, and the watcher's event ends any event wait.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

void installTerminationSignals()
{
    if (watcher.installed)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw adt::Exception("Не удалось создать канал для сигналов завершения");
    // The handler must never block on a full pipe.
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    watcher.readFd = fds[0];
    wakeWriteFd = fds[1];
    const Uint32 registered = SDL_RegisterEvents(1);
    watcher.eventType = registered == Uint32(-1) ? Uint32(SDL_USEREVENT) : registered;
    watcher.thread = std::thread(watch, watcher.readFd, watcher.eventType);
    watcher.installed = true;
    // SDL would otherwise turn the signals into its quit event, which is the
    // window's close request and asks its questions.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    setHandler(SIGTERM, onTerminationSignal);
    setHandler(SIGINT, onTerminationSignal);
}

bool terminationRequested()
{
    return terminationFlag != 0;
}

uint32_t terminationWakeEventType()
{
    return watcher.eventType;
}

void stopTerminationWatcher()
{
    if (!watcher.thread.joinable())
        return;
    // A full pipe empties at once: the watcher is reading it.
    const int fd = wakeWriteFd;
    for (;;) {
        const ssize_t n = ::write(fd, &StopByte, 1);
        if (n == 1)
            break;
        if (n < 0 && errno != EINTR && errno != EAGAIN) {
            // It cannot be told to end: it must not hold the process.
            watcher.thread.detach();
            return;
        }
    }
    watcher.thread.join();
}

void resetTerminationSignals()
{
    if (watcher.installed) {
        setHandler(SIGTERM, SIG_DFL);
        setHandler(SIGINT, SIG_DFL);
    }
    stopTerminationWatcher();
    const int fd = wakeWriteFd;
    wakeWriteFd = -1;
    if (fd >= 0)
        ::close(fd);
    if (watcher.readFd >= 0)
        ::close(watcher.readFd);
    watcher.readFd = -1;
    watcher.eventType = 0;
    watcher.installed = false;
    terminationFlag = 0;
}

} // namespace shell
