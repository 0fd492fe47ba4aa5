#include "thinclient/core/web_unix.h"

#include <memory>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/core_babysitter_unix.h"

namespace core {

namespace {

struct KnownBrowser {
    const char* desktopEntry;
    const char* displayName;
    const char* command;
};

const KnownBrowser knownBrowsers[] = {
    {"google-chrome.desktop", "Google Chrome", "google-chrome"},
    {"chromium-browser.desktop", "Google Chromium", "chromium-browser"},
    {"firefox.desktop", "Mozilla Firefox", "firefox"},
    {"opera.desktop", "Opera", "opera"},
    {"seamonkey.desktop", "SeaMonkey", "seamonkey"},
};

std::unique_ptr<WebBrowser> theBrowser;
int webTargetCounter = 0;

bool fileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool hasDesktopEntry(const char* entry)
{
    const char* home = getenv("HOME");
    if (home && *home && fileExists(std::string(home) + "/.local/share/applications/" + entry))
        return true;
    return fileExists(std::string("/usr/local/share/applications/") + entry) ||
           fileExists(std::string("/usr/share/applications/") + entry);
}

bool startsWithIgnoringCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

// What follows "?" may be a one-time key: it stays out of the log.
std::string masked(const char* url)
{
    std::string text = url;
    const size_t query = text.find('?');
    if (query != std::string::npos)
        text.replace(query + 1, std::string::npos, "***");
    return text;
}

// Starts the program (found in PATH) with the one argument and leaves it to
// the child process waiter.
void startWithArgument(const char* program, const std::string& argument)
{
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument.c_str()), nullptr};
    try {
        const pid_t pid = startChildProcess(program, argv, true, -1, -1, program, ExecFailureText::Reason);
        waitForChildProcessAsync(pid, program);
    } catch (const adt::Exception& e) {
        adt::StringBuffer line;
        line.Append("webOpenUrl: ").Append(program).Append(": ").Append(e.what());
        adt::WriteLog(adt::LogError, line.c_str());
    }
}

} // namespace

WebBrowser& WebBrowser::instance()
{
    if (!theBrowser)
        theBrowser = std::make_unique<WebBrowser>();
    return *theBrowser;
}

adt::Array<adt::LongString> WebBrowser::getAvailableBrowsers(bool withCommands)
{
    names.clear();
    commands.clear();
    for (const KnownBrowser& browser : knownBrowsers) {
        if (!hasDesktopEntry(browser.desktopEntry))
            continue;
        names.pushBack(adt::LongString(browser.displayName));
        if (withCommands)
            commands.pushBack(adt::LongString(browser.command));
    }
    return names;
}

void WebBrowser::openUrl(const char* url, const char* /*target*/, const char* browserName)
{
    if (!url)
        url = "";
    if (url[0] == '-') {
        adt::StringBuffer line;
        line.Append("WebBrowser::openUrl: an address that begins with \"-\" is not opened: ")
            .Append(masked(url).c_str());
        adt::WriteLog(adt::LogWarning, line.c_str());
        return;
    }
    if (browserName && *browserName) {
        getAvailableBrowsers(true);
        for (size_t i = 0; i < names.count() && i < commands.count(); ++i) {
            if (strcmp(names[i].c_str(), browserName) == 0 && commands[i].Length() != 0) {
                startWithArgument(commands[i].c_str(), url);
                return;
            }
        }
        return;
    }
    if (startsWithIgnoringCase(url, "mailto://")) {
        startWithArgument("xdg-email", url);
        return;
    }
    const bool hasScheme = startsWithIgnoringCase(url, "http://") || startsWithIgnoringCase(url, "https://") ||
                           startsWithIgnoringCase(url, "ftp://") || startsWithIgnoringCase(url, "file://") ||
                           strstr(url, "://") != nullptr;
    startWithArgument("xdg-open", hasScheme ? std::string(url) : "https://" + std::string(url));
}

void WebBrowser::openUrlInShell(const char*) {}

void webOpenUrl(const char* url, const char* target) { WebBrowser::instance().openUrl(url, target, ""); }

void webOpenUrlInShell(const char*) {}

adt::LongString nextWebTarget()
{
    adt::StringBuffer text;
    text << ++webTargetCounter;
    return adt::LongString(text);
}

void resetWebBrowserForTests()
{
    theBrowser.reset();
    webTargetCounter = 0;
}

} // namespace core
