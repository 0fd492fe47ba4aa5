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
        _previousDialog = gui::setErrorDialogHook(recordDialog);
        _previousExitCode = setApplicationExitCodeHook(recordExitCode);
    }

    void TearDown() override
    {
        // Queued tasks and errors may still report into the test's journal:
        // they go while it lives.
        core::globalATQ.resetForTests();
        core::globalAsyncErrors.resetForTests();
        gui::setErrorDialogHook(_previousDialog);
        setApplicationExitCodeHook(_previousExitCode);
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

    gui::ErrorDialogHook _previousDialog = nullptr;
    ApplicationExitCodeHook _previousExitCode = nullptr;
};

} // namespace core_test
