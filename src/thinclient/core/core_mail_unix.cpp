#include "thinclient/core/core_mail_unix.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "adt/adt_assert.h"
#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/async_task.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/core_babysitter_unix.h"
#include "thinclient/core/user_folders.h"

namespace core {

adt::LongString mailProgramPath("/usr/bin/xdg-email");

namespace {

const char waiterName[] = "Вызов внешнего приложения отправки электронной почты завершился неожиданно";
constexpr double pollMs = 3000;

// The user's own folder under the temporary folder: made 0700, and taken
// only when it is a folder (not a link) that the user owns and nobody else
// may enter.
std::string userTempFolder()
{
    const char* tmp = getenv("TMPDIR");
    std::string folder = tmp && *tmp && strlen(tmp) < 4000 ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/vuro-client-" + std::to_string(geteuid());
    tools::makeUserFolder(folder.c_str(), false);
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        throw adt::Exception(("the temporary folder is not the user's own: " + folder).c_str());
    return folder;
}

// A new file with an unpredictable name; -1 and an empty path when none can
// be made.
int makeTempFile(const std::string& folder, std::string& path)
{
    if (folder.empty())
        return -1;
    path = folder + "/mail-XXXXXX.tmp";
    const int fd = mkostemps(path.data(), 4, O_CLOEXEC);
    if (fd < 0)
        path.clear();
    return fd;
}

std::string readWhole(const std::string& path)
{
    std::string text;
    if (path.empty())
        return text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(fd);
    return text;
}

// Waits for the mail program from the global task queue, logs how it ended
// and deletes its output files.
class MailProgramTask : public AsyncTask {
public:
    MailProgramTask(pid_t pid, std::string errorFile, std::string outputFile)
        : _pid(pid), _errorFile(std::move(errorFile)), _outputFile(std::move(outputFile)),
          _due(adt::Clock() + pollMs)
    {
    }
    ~MailProgramTask() override
    {
        for (const std::string* file : {&_errorFile, &_outputFile})
            if (!file->empty())
                unlink(file->c_str());
    }

    bool isComplete() override
    {
        const double now = adt::Clock();
        if (now < _due)
            return false;
        int status = 0;
        const pid_t rc = waitpid(_pid, &status, WNOHANG);
        if (rc == 0) {
            _due = now + pollMs;
            return false;
        }
        if (rc == _pid)
            report(status);
        return true;
    }

private:
    void report(int status)
    {
        adt::StringBuffer line;
        line.Append(waiterName);
        if (WIFSIGNALED(status)) {
            line.Append(": Process was unexpectedly ended because of the unhandled Signal") << WTERMSIG(status);
            adt::WriteLog(adt::LogError, line.c_str());
            return;
        }
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code == 0) {
            adt::WriteLog(adt::LogInfo, "Успешный вызов внешнего приложения отправки электронной почты");
            return;
        }
        line.Append(": exit code ") << code;
        const std::string error = readWhole(_errorFile);
        const std::string output = readWhole(_outputFile);
        if (!error.empty())
            line.Append("\nstderr: ").Append(error.c_str());
        if (!output.empty())
            line.Append("\nstdout: ").Append(output.c_str());
        adt::WriteLog(adt::LogError, line.c_str());
    }

    pid_t _pid;
    std::string _errorFile;
    std::string _outputFile;
    double _due;
};

} // namespace

void openFileInMailApp(const char* path)
{
    ADT_ASSERT(path != nullptr);
    std::string folder;
    try {
        folder = userTempFolder();
    } catch (const adt::Exception& e) {
        adt::WriteLog(adt::LogError, e.what());
    }
    std::string errorFile;
    std::string outputFile;
    const int errorFd = makeTempFile(folder, errorFile);
    const int outputFd = makeTempFile(folder, outputFile);
    const int nullFd = open("/dev/null", O_WRONLY | O_CLOEXEC);

    const std::string attachment = path;
    const size_t slash = attachment.rfind('/');
    const std::string subject = slash == std::string::npos ? attachment : attachment.substr(slash + 1);
    const std::string program = mailProgramPath.c_str();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--utf8"), const_cast<char*>("--subject"),
                    const_cast<char*>(subject.c_str()), const_cast<char*>("--attach"),
                    const_cast<char*>(attachment.c_str()), nullptr};
    pid_t pid = -1;
    try {
        pid = startChildProcess(program.c_str(), argv, false, outputFd >= 0 ? outputFd : nullFd,
                                errorFd >= 0 ? errorFd : nullFd, "openFileInMailApp: exec failed, error ",
                                ExecFailureText::ErrorNumber);
    } catch (const adt::Exception& e) {
        adt::StringBuffer line;
        line.Append(waiterName).Append(": ").Append(e.what());
        adt::WriteLog(adt::LogError, line.c_str());
    }
    for (int fd : {errorFd, outputFd, nullFd})
        if (fd >= 0)
            close(fd);
    if (pid < 0) {
        for (const std::string* file : {&errorFile, &outputFile})
            if (!file->empty())
                unlink(file->c_str());
        return;
    }
    globalATQ.PushBack(new MailProgramTask(pid, errorFile, outputFile));
}

void resetMailForTests() { mailProgramPath.Assign("/usr/bin/xdg-email"); }

} // namespace core
