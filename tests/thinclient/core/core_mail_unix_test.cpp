// A file handed to the mail program: its arguments, what is logged of how it
// ended, its outputs kept in the user's own temporary folder and removed
// afterwards, and a mail program that never ends holding nothing up.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "desktop_stubs.h"
#include "support/log_capture.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/core_mail_unix.h"

namespace {

const std::string waiterName = "Вызов внешнего приложения отправки электронной почты завершился неожиданно";

class MailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = getenv("TMPDIR");
        hadTmp = old != nullptr;
        savedTmp = old ? old : "";
        setenv("TMPDIR", tmp.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (hadTmp)
            setenv("TMPDIR", savedTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    std::string userFolder() const { return tmp.path() + "/vuro-client-" + std::to_string(geteuid()); }

    int filesInUserFolder() const
    {
        int n = 0;
        DIR* d = opendir(userFolder().c_str());
        while (dirent* e = d ? readdir(d) : nullptr)
            n += e->d_name[0] == '.' ? 0 : 1;
        if (d)
            closedir(d);
        return n;
    }

    void useStub(const std::string& then)
    {
        core::mailProgramPath = stubs.add("xdg-email", then).c_str();
    }

    vuro_test::TempDir tmp;
    vuro_test::DesktopStubs stubs;
    vuro_test::FakeClock clock;
    bool hadTmp = false;
    std::string savedTmp;
};

struct EndCase {
    const char* then;
    adt::LogLevel level;
    std::string line;
};

TEST_F(MailTest, HowTheMailProgramEndedIsLogged)
{
    const EndCase cases[] = {
        {"exit 0", adt::LogInfo, "Успешный вызов внешнего приложения отправки электронной почты"},
        {"printf 'no mailer' >&2; printf 'usage' ; exit 3", adt::LogError,
         waiterName + ": exit code 3\nstderr: no mailer\nstdout: usage"},
        {"printf 'only out'; exit 4", adt::LogError, waiterName + ": exit code 4\nstdout: only out"},
        {"exit 5", adt::LogError, waiterName + ": exit code 5"},
        {"kill -9 $$", adt::LogError, waiterName + ": Process was unexpectedly ended because of the unhandled Signal9"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.then);
        useStub(c.then);
        vuro_test::LogCapture log;
        core::openFileInMailApp("/home/u/Документы/счёт 5.pdf");
        vuro_test::runTasksUntilDone(clock);
        ASSERT_EQ(log.count(), 1u) << log.text();
        EXPECT_EQ(log.lines()[0].level, c.level);
        EXPECT_EQ(log.lines()[0].text, c.line);
        EXPECT_EQ(stubs.record(), "xdg-email|--utf8|--subject|счёт 5.pdf|--attach|/home/u/Документы/счёт 5.pdf\n");
        std::remove((stubs.folder() + "/record").c_str());
        EXPECT_EQ(filesInUserFolder(), 0) << "both output files are removed";
    }
    struct stat st;
    ASSERT_EQ(lstat(userFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(MailTest, AMailProgramThatCannotBeStartedSaysSo)
{
    core::mailProgramPath = (tmp.path() + "/no-such-program").c_str();
    vuro_test::LogCapture log;
    core::openFileInMailApp("/tmp/a.txt");
    vuro_test::runTasksUntilDone(clock);
    EXPECT_EQ(log.text(), waiterName + ": exit code 1\nstderr: openFileInMailApp: exec failed, error 2\n");
}

TEST_F(MailTest, AFolderThatIsNotTheUsersOwnIsNotUsed)
{
    ASSERT_EQ(mkdir(userFolder().c_str(), 0755), 0);
    useStub("echo leaked; exit 6");
    vuro_test::LogCapture log;
    core::openFileInMailApp("/tmp/a.txt");
    vuro_test::runTasksUntilDone(clock);
    ASSERT_EQ(log.count(), 2u) << log.text();
    EXPECT_EQ(log.lines()[0].text, "the temporary folder is not the user's own: " + userFolder());
    EXPECT_EQ(log.lines()[1].text, waiterName + ": exit code 6") << "the outputs went nowhere";
    EXPECT_EQ(filesInUserFolder(), 0);
}

TEST_F(MailTest, AMailProgramThatNeverEndsHoldsNothingUp)
{
    const std::string pidFile = stubs.folder() + "/pid";
    useStub("echo $$ > '" + pidFile + ".new'; mv '" + pidFile + ".new' '" + pidFile + "'; exec sleep 600");
    vuro_test::LogCapture log;
    core::openFileInMailApp("/tmp/a.txt");
    EXPECT_FALSE(core::globalATQ.IsEmpty());
    for (int i = 0; i < 3; ++i) {
        clock.advance(3000);
        core::globalATQ.idle();
    }
    EXPECT_FALSE(core::globalATQ.IsEmpty());
    EXPECT_EQ(filesInUserFolder(), 2) << "its outputs are kept while it runs";
    struct stat st;
    while (stat(pidFile.c_str(), &st) != 0) {
    }
    ASSERT_EQ(kill(std::stoi(vuro_test::TempDir::read(pidFile)), SIGKILL), 0);
    vuro_test::runTasksUntilDone(clock);
    EXPECT_EQ(log.text(), waiterName + ": Process was unexpectedly ended because of the unhandled Signal9\n");
    EXPECT_EQ(filesInUserFolder(), 0);
}

} // namespace
