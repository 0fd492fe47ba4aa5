// Fixture for tests of the deferred queues: the error dialog and the exit
// code are recorded instead of shown, and the global queues start and end
// empty.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/shell_services.h"

namespace core_test {

struct Dialog {
    std::string text;
    std::string details;
    bool operator==(const Dialog&) const = default;
};

inline void PrintTo(const Dialog& d, std::ostream* os)
{
    *os << "{\"" << d.text << "\", \"" << d.details << "\"}";
}

class DeferredQueuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs().clear();
        exitCodes().clear();
        onDialog() = nullptr;
        _previousDialogs = core::installDialogServices(&recordingDialogs);
        _previousShell = core::installShellServices(&recordingShell);
        shellBefore() = _previousShell;
    }

    void TearDown() override
    {
        // Queued tasks and errors may still report into the test's journal:
        // they go while it lives.
        core::globalATQ.resetForTests();
        core::globalAsyncErrors.resetForTests();
        core::installDialogServices(_previousDialogs);
        core::installShellServices(_previousShell);
        shellBefore() = nullptr;
        onDialog() = nullptr;
    }

    // What the error dialogs showed, in order.
    static std::vector<Dialog>& dialogs()
    {
        static std::vector<Dialog> shown;
        return shown;
    }
    static std::vector<int>& exitCodes()
    {
        static std::vector<int> codes;
        return codes;
    }
    // Runs inside each dialog, after it was recorded.
    static std::function<void()>& onDialog()
    {
        static std::function<void()> action;
        return action;
    }

    // The queued errors, shown through the recording dialog.
    static std::vector<Dialog> shownByIdle()
    {
        dialogs().clear();
        core::globalAsyncErrors.idle();
        return dialogs();
    }

private:
    static void recordDialog(const char* text, const char* details, bool)
    {
        dialogs().push_back({text ? text : "<null>", details ? details : "<null>"});
        if (onDialog()) {
            // A copy: the action may replace itself.
            std::function<void()> action = onDialog();
            action();
        }
    }
    static void recordExitCode(ExitCodes code) { exitCodes().push_back(int(code)); }
    // The shell table this fixture replaced: its other operations (a
    // fixture member may have installed recorders) keep working.
    static const core::ShellServices*& shellBefore()
    {
        static const core::ShellServices* before = nullptr;
        return before;
    }
    static core::ShellServices replacedShell() { return shellBefore() ? *shellBefore() : core::ShellServices(); }

    static constexpr core::DialogServices recordingDialogs{.errorDialog = recordDialog};
    static constexpr core::ShellServices recordingShell{
        .setApplicationExitCode = recordExitCode,
        .webOpenUrl = [](const char* url) { replacedShell().webOpenUrl(url); },
        .writeLogLine = [](const char* text, bool silent) { replacedShell().writeLogLine(text, silent); },
    };
    const core::DialogServices* _previousDialogs = nullptr;
    const core::ShellServices* _previousShell = nullptr;
};

} // namespace core_test
