// Opening URLs: which desktop program gets which argument, the known
// browsers found by their desktop entries, a URL that would be an option,
// and a browser that never ends holding nothing up.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>

#include "desktop_stubs.h"
#include "support/log_capture.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/core_babysitter_unix.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/web_unix.h"

namespace {

class WebBrowserTest : public vuro_test::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        stubs.add("xdg-open");
        stubs.add("xdg-email");
        stubs.add("firefox");
        stubs.add("google-chrome");
        stubs.onPath();
    }

    void addDesktopEntry(const std::string& entry)
    {
        const std::string folder = home() + "/.local/share/applications";
        mkdir((home() + "/.local").c_str(), 0700);
        mkdir((home() + "/.local/share").c_str(), 0700);
        mkdir(folder.c_str(), 0700);
        FILE* f = fopen((folder + "/" + entry).c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("[Desktop Entry]\n", f);
        fclose(f);
    }

    vuro_test::DesktopStubs stubs;
    vuro_test::FakeClock clock;
};

struct UrlCase {
    const char* url;
    const char* recorded;
};

const UrlCase urlCases[] = {
    {"example.org", "xdg-open|https://example.org\n"},
    {"mailto://someone", "xdg-email|mailto://someone\n"},
    {"MailTo://Someone", "xdg-email|MailTo://Someone\n"},
    {"HTTP://example.org/a?b=c", "xdg-open|HTTP://example.org/a?b=c\n"},
    {"ftp://files", "xdg-open|ftp://files\n"},
    {"file:///tmp/a b.txt", "xdg-open|file:///tmp/a b.txt\n"},
    {"vuro://open?id=5", "xdg-open|vuro://open?id=5\n"},
    // One argument, never read by a shell.
    {"a b; touch pwned $(id)", "xdg-open|https://a b; touch pwned $(id)\n"},
    {"", "xdg-open|https://\n"},
};

TEST_F(WebBrowserTest, EachKindOfUrlGoesToItsProgramAsOneArgument)
{
    for (const UrlCase& c : urlCases) {
        SCOPED_TRACE(c.url);
        vuro_test::LogCapture log;
        core::webOpenUrl(c.url, "1");
        vuro_test::runTasksUntilDone(clock);
        EXPECT_EQ(log.count(), 0u) << log.text();
        EXPECT_EQ(stubs.record(), c.recorded);
        std::remove((stubs.folder() + "/record").c_str());
    }
    struct stat st;
    EXPECT_NE(stat("pwned", &st), 0);
}

TEST_F(WebBrowserTest, AUrlThatWouldBeAnOptionIsRefused)
{
    vuro_test::LogCapture log;
    core::webOpenUrl("--new-window=x?key=secret", "1");
    core::WebBrowser::instance().openUrl("-x", "", "Mozilla Firefox");
    EXPECT_TRUE(core::globalATQ.IsEmpty()) << "nothing was started";
    ASSERT_EQ(log.count(), 2u);
    EXPECT_EQ(log.lines()[0].level, adt::LogWarning);
    EXPECT_EQ(log.lines()[0].text,
              "WebBrowser::openUrl: an address that begins with \"-\" is not opened: --new-window=x?***");
}

TEST_F(WebBrowserTest, KnownBrowsersAreFoundByTheirDesktopEntriesInTableOrder)
{
    EXPECT_EQ(core::WebBrowser::instance().getAvailableBrowsers(true).count(), 0u);
    addDesktopEntry("firefox.desktop");
    addDesktopEntry("google-chrome.desktop");
    addDesktopEntry("unknown.desktop");
    core::WebBrowser& browser = core::WebBrowser::instance();
    adt::Array<adt::LongString> names = browser.getAvailableBrowsers(false);
    ASSERT_EQ(names.count(), 2u);
    EXPECT_STREQ(names[0].c_str(), "Google Chrome");
    EXPECT_STREQ(names[1].c_str(), "Mozilla Firefox");
    EXPECT_EQ(browser.commands.count(), 0u);
    browser.getAvailableBrowsers(true);
    ASSERT_EQ(browser.commands.count(), 2u);
    EXPECT_STREQ(browser.commands[0].c_str(), "google-chrome");
    EXPECT_STREQ(browser.commands[1].c_str(), "firefox");

    browser.openUrl("https://example.org", "", "Mozilla Firefox");
    browser.openUrl("https://example.org", "", "Opera");
    browser.openUrl("https://example.org", "", "mozilla firefox");
    vuro_test::runTasksUntilDone(clock);
    EXPECT_EQ(stubs.record(), "firefox|https://example.org\n");
}

TEST_F(WebBrowserTest, TheShellsWebOpenUrlOpensWithTheNextTarget)
{
    core::webOpenUrl("example.org");
    vuro_test::runTasksUntilDone(clock);
    EXPECT_EQ(stubs.record(), "xdg-open|https://example.org\n");
    EXPECT_STREQ(core::nextWebTarget().c_str(), "2");
}

TEST_F(WebBrowserTest, ABrowserThatNeverEndsHoldsNothingUp)
{
    const std::string pidFile = stubs.folder() + "/pid";
    stubs.add("xdg-open", "echo $$ > '" + pidFile + ".new'; mv '" + pidFile + ".new' '" + pidFile + "'; exec sleep 600");
    vuro_test::LogCapture log;
    core::webOpenUrl("example.org", "1");
    EXPECT_EQ(core::childProcessWaiterCount(), 1) << "handed to the waiter, not waited for";
    for (int i = 0; i < 3; ++i) {
        clock.advance(3000);
        core::globalATQ.idle();
    }
    std::string pid;
    struct stat st;
    while (stat(pidFile.c_str(), &st) != 0) {
    }
    pid = vuro_test::TempDir::read(pidFile);
    EXPECT_EQ(core::childProcessWaiterCount(), 1);
    ASSERT_EQ(kill(std::stoi(pid), SIGKILL), 0);
    vuro_test::runTasksUntilDone(clock);
    EXPECT_EQ(log.text(), "xdg-open: child process was ended because of the unhandled Signal 9\n");
}

} // namespace
