#include "thinclient/main_loop.h"

#include <new>

#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_thread.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/images_for_load.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/mtd_node_draw_cache.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/script_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/js/script_context.h"
#include "thinclient/js/script_events.h"
#include "thinclient/main_window.h"
#include "thinclient/net/loggable_tagged_stream.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/termination_signals.h"

uint32_t globalStageChangeNo = 0;
const char* MAIN_LOOP_STAGE = "";
uint32_t frameRate = 0;
uint32_t framePaintRate = 0;

namespace {

constexpr uint32_t SLOW_FRAME_MS = 750;
constexpr uint32_t SLOW_STAGE_MS = 50;
// While requests are in flight the network keeps the frame to itself, but
// a full frame runs at least this often.
constexpr uint32_t NETWORK_PRIORITY_MS = 174;
// A network step this slow never ends the frame early.
constexpr uint32_t NETWORK_STEP_LIMIT_MS = 2000;
constexpr uint32_t IDLE_SLEEP_MS = 3;
// The longest rest of an idle frame: what the frame steps poll by the clock
// (reconnection, pings, the wait cursor) is late by at most this much.
constexpr uint32_t IDLE_WAIT_MS = 100;

// The frame loop's tick is the program's replaceable clock, the same one the
// toolkit's timers read.
uint32_t tick()
{
    return uint32_t(adt::Clock());
}

struct FrameLoopState {
    uint32_t lastTick = 0;
    uint32_t lastFrameNo = 0;
    uint32_t currentTick = 0;
    shell::FrameTimes times;
    uint64_t netIn = 0;
    uint64_t netOut = 0;
    uint32_t frameTicks[shell::FRAME_RING_SIZE] = {};
    uint32_t frameTickPaints[shell::FRAME_RING_SIZE] = {};
    uint32_t frameTickIndex = 0;
    uint32_t framePaintCount = 0;
};

FrameLoopState loop;

// The milliseconds since the last timed step; moves the step's start on.
uint32_t lap()
{
    const uint32_t now = tick();
    const uint32_t elapsed = now - loop.currentTick;
    loop.currentTick = now;
    return elapsed;
}

struct NetMoved {
    bool in = false;
    bool out = false;
    bool any() const { return in || out; }
};

NetMoved connectionStep()
{
    NetMoved moved;
    if (!serverConnection || (serverConnection->state != MainLoopIteration::Initializing &&
                              serverConnection->state != MainLoopIteration::Running))
        return moved;
    serverConnection->iterate();
    moved.in = trafficIn != loop.netIn;
    moved.out = trafficOut != loop.netOut;
    loop.netIn = trafficIn;
    loop.netOut = trafficOut;
    return moved;
}

bool noWaitWindow()
{
    return !gui::currentWaitWindow().exists;
}

// Whether the frame gives way to the network now: the step must not itself
// have taken too long.
bool networkStepWasQuick()
{
    return tick() - core::frameTick < NETWORK_STEP_LIMIT_MS;
}

// The rest of a frame that did nothing: until an event, data from the
// server or a due timeout wakes it. Work that is polled every frame (tasks,
// script jobs, a connection being made) keeps the short sleep.
void restIdle()
{
    uint32_t ms = IDLE_WAIT_MS;
    int fd = -1;
    if (!core::globalATQ.IsEmpty() || dukHasAnyAsyncJobs())
        ms = IDLE_SLEEP_MS;
    if (serverConnection) {
        const int state = serverConnection->getConnectionState();
        ClientSocketStream& stream = serverConnection->_stream;
        if (state == CS_CONNECTED && stream.IsOpen()) {
            // Bytes a secure session has already decrypted wake no poll.
            if (stream.Available() > 0)
                return;
            fd = stream.handle;
        } else if (state != CS_CONNECTED && state != CS_CLOSED && state != CS_ERROR && state != CS_ERROR_CLOSED) {
            ms = IDLE_SLEEP_MS;
        }
    }
    GuiMainLoopWait(fd, ms);
}

void appendSlow(std::string& line, const char* name, uint32_t ms)
{
    if (ms > SLOW_STAGE_MS)
        line.append(" ").append(name).append(": ").append(std::to_string(ms));
}

void runFrame()
{
    ++core::globalFrameNo;
    const uint32_t frameNo = uint32_t(core::globalFrameNo);
    core::frameTick = loop.currentTick = tick();

    const std::string slow =
        shell::slowFrameLine(loop.lastTick, core::frameTick, loop.lastFrameNo, frameNo, loop.times);
    if (!slow.empty())
        core::requestInspector.traceLabel(slow.c_str(), 0);

    MAIN_LOOP_STAGE = "Process network";
    NetMoved moved = connectionStep();
    loop.times.net[0] = lap();
    if (noWaitWindow() && core::RequestQueue::hasActivity() && networkStepWasQuick() &&
        (moved.any() || core::frameTick - loop.lastTick <= NETWORK_PRIORITY_MS))
        return;
    bool active = moved.any();

    const uint32_t sentBefore = sendedRequestCount;
    ++globalStageChangeNo;
    MAIN_LOOP_STAGE = "Process global async task queue";
    core::globalATQ.idle();
    core::globalAsyncErrors.idle();
    loop.times.atq = lap();
    core::NodeContentCache::flush(0);
    loop.times.contents[0] = lap();

    MAIN_LOOP_STAGE = "Process gui";
    active = GuiMainLoopProcessEvents() || active;
    loop.times.events = lap();

    if (core::netActivityCmdOption != 0) {
        MAIN_LOOP_STAGE = "Process network";
        active = connectionStep().any() || active;
        loop.times.net[1] = lap();
    }
    if (noWaitWindow() && sendedRequestCount != sentBefore && networkStepWasQuick())
        return;

    ++globalStageChangeNo;
    MAIN_LOOP_STAGE = "Process JS async job";
    scriptAsyncJob();
    loop.times.scripts = lap();
    core::NodeContentCache::flush(0);
    loop.times.contents[1] = lap();
    GuiMainLoopProcessTimers();
    loop.times.timers = lap();

    if (core::netActivityCmdOption != 0) {
        MAIN_LOOP_STAGE = "Process network";
        connectionStep();
        loop.times.net[2] = lap();
        if (noWaitWindow() && sendedRequestCount != sentBefore && networkStepWasQuick())
            return;
    }

    ++globalStageChangeNo;
    MAIN_LOOP_STAGE = "Process gui";
    bool windowHandledEvents = false;
    if (mainWindow) {
        if (!mainWindow->running())
            return;
        mainWindow->mainLoop();
        windowHandledEvents = mainWindow->eventsHandled();
        if (mainWindow->painted()) {
            core::nodeDrawInfoCache.checkUnused();
            core::checkImagesForLoad();
            active = true;
        } else {
            active = windowHandledEvents || active;
        }
    } else {
        mainWindow = std::make_unique<MainWindow>();
    }
    loop.times.paint = lap();
    core::NodeContentCache::flush(0);
    loop.times.contents[2] = lap();

    bool skipSleep = false;
    if (core::netActivityCmdOption != 0) {
        MAIN_LOOP_STAGE = "Process network";
        moved = connectionStep();
        active = moved.in || active;
        skipSleep = moved.out;
        loop.times.net[3] = lap();
    }
    if (!active && !skipSleep && !core::RequestQueue::hasActivity())
        restIdle();

    MAIN_LOOP_STAGE = "Process gui window size";
    if (!windowHandledEvents)
        updateMainWindowMetrics(UpdateMainWindowFrame);

    MAIN_LOOP_STAGE = "Process update frame rate";
    updateFrameRate();

    loop.lastTick = core::frameTick;
    loop.lastFrameNo = frameNo;
}

std::string stackOf(const std::exception& e)
{
    adt::StringBuffer out;
    adt::Exception::dumpStackTrace(e, out, "Callstack:");
    return out.c_str();
}

void logMainLoopError(const char* what, const std::exception* e)
{
    std::string line = std::string("Error in main loop: ") + what + "\n Main Loop Stage: " + MAIN_LOOP_STAGE;
    if (e)
        line += "\n" + stackOf(*e);
    adt::WriteLog(adt::LogError, line.c_str());
}

} // namespace

namespace shell {

std::string slowFrameLine(uint32_t lastTick, uint32_t frameTick, uint32_t lastFrameNo, uint32_t frameNo,
                          const FrameTimes& t)
{
    if (lastTick == 0 || lastTick >= frameTick || frameTick - lastTick <= SLOW_FRAME_MS)
        return {};
    std::string line = "Frame - no: " + std::to_string(lastFrameNo) + " time: " + std::to_string(frameTick - lastTick);
    const uint32_t skips = frameNo - lastFrameNo;
    if (skips != 0 && skips != 1)
        line += " skips: " + std::to_string(skips);
    appendSlow(line, "script", t.scripts);
    appendSlow(line, "atq", t.atq);
    appendSlow(line, "event", t.events);
    appendSlow(line, "timers", t.timers);
    appendSlow(line, "paint", t.paint);
    appendSlow(line, "net", t.net[0] + t.net[1] + t.net[2] + t.net[3]);
    appendSlow(line, "net1", t.net[0]);
    appendSlow(line, "net2", t.net[1]);
    appendSlow(line, "net3", t.net[2]);
    appendSlow(line, "net4", t.net[3]);
    appendSlow(line, "content", t.contents[0] + t.contents[1] + t.contents[2]);
    appendSlow(line, "content1", t.contents[0]);
    appendSlow(line, "content2", t.contents[1]);
    appendSlow(line, "content3", t.contents[2]);
    return line;
}

void fillFrameTicks(uint32_t tick)
{
    for (uint32_t& slot : loop.frameTicks)
        slot = tick;
}

void updateFrameRateAt(uint32_t now, bool repainted)
{
    const uint32_t next = (loop.frameTickIndex + 1) % FRAME_RING_SIZE;
    if (repainted)
        ++loop.framePaintCount;
    loop.frameTicks[loop.frameTickIndex] = now;
    loop.frameTickPaints[loop.frameTickIndex] = loop.framePaintCount;
    const uint32_t oldTick = loop.frameTicks[next];
    const uint32_t oldPaints = loop.frameTickPaints[next];
    loop.frameTickIndex = next;
    uint32_t dt = now - oldTick;
    if (dt == 0)
        dt = 1;
    frameRate = 128000 / dt;
    framePaintRate = (loop.framePaintCount - oldPaints) * 1000 / dt;
}

void resetFrameLoop()
{
    loop = FrameLoopState();
    globalStageChangeNo = 0;
    MAIN_LOOP_STAGE = "";
    frameRate = 0;
    framePaintRate = 0;
}

} // namespace shell

void updateFrameRate()
{
    shell::updateFrameRateAt(tick(), mainWindow && mainWindow->painted());
}

void main_loop()
{
    // A termination signal ends the program without questions: nobody is
    // there to answer them.
    if (shell::terminationRequested() && mainWindow) {
        mainWindow->quit(MainWindow::QuitAtOnce);
        return;
    }
    try {
        runFrame();
    } catch (const ScriptException& e) {
        // The script already reported where it failed; the user sees it.
        gui::error_dialog(e.message.c_str(), e.detail.c_str(), false);
    } catch (const ScriptError& e) {
        gui::error_dialog(e.text.c_str(), e.detail.c_str(), false);
    } catch (const adt::DetailedException& e) {
        logMainLoopError(e.what(), &e);
        std::string detail = e.Detailing();
        if (!detail.empty())
            detail += '\n';
        detail += stackOf(e);
        gui::error_dialog(e.Text(), detail.c_str(), false);
    } catch (const std::bad_alloc& e) {
        logMainLoopError(e.what(), &e);
        gui::error_dialog("Недостаточно памяти для выполнения операции", stackOf(e).c_str(), false);
    } catch (const std::exception& e) {
        logMainLoopError(e.what(), &e);
        gui::error_dialog(e.what(), stackOf(e).c_str(), false);
    } catch (...) {
        const std::string line = std::string("Error in main loop: Unknown Error\n Main Loop Stage: ") + MAIN_LOOP_STAGE;
        adt::WriteLog(adt::LogError, line.c_str());
        gui::error_dialog(line.c_str(), nullptr, false);
    }
}

void gui_loop()
{
    core::frameTick = tick();
    const bool moved = connectionStep().any();
    GuiMainLoopProcessTimers();
    core::globalAsyncErrors.idle();
    bool painted = false, handled = false;
    GuiMainLoop(painted, handled);
    if (!moved && !painted && !handled && !core::RequestQueue::hasActivity())
        adt::Sleep(IDLE_SLEEP_MS);
}

int vuro_handle(int event, Fl_Window* window)
{
    try {
        return Fl::handle_(event, window);
    } catch (const ScriptException& e) {
        adt::WriteLog(adt::LogError, e.message.c_str());
        std::string detail = e.context.c_str();
        if (!detail.empty() && e.detail.Length())
            detail += '\n';
        detail += e.detail.c_str();
        if (!detail.empty())
            adt::WriteLog(adt::LogError, detail.c_str());
        gui::error_dialog(e.message.c_str(), detail.c_str(), false);
    } catch (const adt::DetailedException& e) {
        // A line break only after text that is there.
        std::string detail = e.ExtraText();
        for (const std::string& part : {std::string(e.Detailing()), stackOf(e)}) {
            if (part.empty())
                continue;
            if (!detail.empty())
                detail += '\n';
            detail += part;
        }
        adt::WriteLog(adt::LogError, (std::string(e.Text()) + "\n" + detail).c_str());
        gui::error_dialog(e.Text(), detail.c_str(), false);
    } catch (const std::bad_alloc& e) {
        adt::Exception::writeLog(e);
        gui::error_dialog("Недостаточно памяти для выполнения операции", stackOf(e).c_str(), false);
    } catch (const std::exception& e) {
        adt::Exception::writeLog(e);
        gui::error_dialog(e.what(), stackOf(e).c_str(), false);
    } catch (...) {
        gui::error_dialog("Неизвестная ошибка", nullptr, false);
    }
    return 0;
}

int vuro_test_handle(int event, Fl_Window* window)
{
    if (mainWindow)
        mainWindow->testHandle(event);
    return Fl::handle_(event, window);
}
