#include "thinclient/main_window_integrity.h"

#include <atomic>
#include <memory>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_system.h"
#include "common/vuro_crc_file.h"
#include "thinclient/core/interface_strings.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/thread_pool.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/main_window.h"
#include "thinclient/syswin/alerts.h"

namespace {

const char* const integrityFailureText = "Нарушение целостности приложения. Обновите клиент!";

std::atomic<int32_t> integrityCheckState{integrity::NotStarted};
// Written by the check thread before it publishes Failed, read by the main
// thread only after it saw Failed.
adt::LongString integrityCheckErrorText;
adt::LongString integrityCheckErrorDetail;
std::unique_ptr<gui::Window> integrityCheckErrorDialog;

void appendCallStack(adt::StringBuffer& detail, const std::exception& e)
{
    detail << '\n';
    detail.Append(core::getString(core::String(1)).c_str());
    adt::StringBuffer stack;
    adt::Exception::dumpStackTrace(e, stack, nullptr);
    detail.Append(stack.c_str());
}

class IntegrityCheckThread : public core::Thread {
public:
    IntegrityCheckThread() : core::Thread(core::StdThreadIntegrityCheck) {}

protected:
    void ThreadBody() override
    {
        if (skipIntegrityCheck)
            return;
        adt::LongString exePath;
        try {
            adt::getExeFileName(exePath);
        } catch (const std::exception& e) {
            adt::Exception::writeLog(e);
            return;
        }
        integrity::runIntegrityCheck(exePath.c_str());
    }
};

} // namespace

namespace integrity {

void runIntegrityCheck(const char* exePath)
{
    if (skipIntegrityCheck)
        return;
    adt::StringBuffer detail;
    {
        VuroCrcFile list(exePath, "x64");
        try {
            list.load();
            list.checkAll();
            integrityCheckState.exchange(Passed);
            return;
        } catch (const adt::DetailedException& e) {
            detail.Append(e.what());
            appendCallStack(detail, e);
        } catch (const std::exception& e) {
            detail.Append(e.what());
            if (list.currentFile().Length() > 0)
                detail << '\n';
            if (list.currentFile().Length() > 0)
                detail.Append(list.currentFile().c_str());
            appendCallStack(detail, e);
        }
    }
    adt::StringBuffer line;
    line.Append(integrityFailureText);
    line << '\n';
    line.Append(detail.c_str());
    adt::WriteLog(adt::LogError, line.c_str());
    integrityCheckErrorText.Assign(integrityFailureText);
    integrityCheckErrorDetail.Assign(detail.c_str());
    integrityCheckState.exchange(Failed);
}

State integrityState()
{
    return State(integrityCheckState.load());
}

const adt::LongString& integrityErrorText()
{
    return integrityCheckErrorText;
}

const adt::LongString& integrityErrorDetail()
{
    return integrityCheckErrorDetail;
}

void resetIntegrityCheckForTests()
{
    core::resetThreadPoolForTests();
    integrityCheckErrorDialog.reset();
    integrityCheckErrorText.Clear();
    integrityCheckErrorDetail.Clear();
    integrityCheckState.store(NotStarted);
}

} // namespace integrity

bool MainWindow::integrityCheckStep()
{
    switch (integrityCheckState.load()) {
    case integrity::NotStarted:
        integrityCheckState.exchange(integrity::Running);
        core::globalThreadPool.Start(new IntegrityCheckThread);
        return false;
    case integrity::Failed:
        if (!integrityCheckErrorDialog) {
            integrityCheckErrorDialog.reset(
                gui::create_error_dialog(integrityCheckErrorText.c_str(), integrityCheckErrorDetail.c_str()));
            if (integrityCheckErrorDialog)
                integrityCheckErrorDialog->showModal(nullptr, nullptr);
            return false;
        }
        if (integrityCheckErrorDialog->modalResult() == 0)
            return false;
        integrityCheckErrorDialog.reset();
        quit(QuitAtOnce);
        return true;
    default:
        return false;
    }
}
