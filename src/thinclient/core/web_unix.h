// Opening URLs in the desktop's web browser, the default one or one of the
// known browsers by name. Browsers are started directly (never through a
// shell) and never waited for: the child process waiter collects them.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_string.h"

namespace core {

class WebBrowser {
public:
    // One for the whole client, made on first use.
    static WebBrowser& instance();

    // The display names of the known browsers whose desktop entry is found
    // in the user's, the local or the system's applications folder, in the
    // table's order; with commands, their commands too.
    adt::Array<adt::LongString> getAvailableBrowsers(bool withCommands);

    // Without a browser name: "mailto://" goes to xdg-email; a URL with a
    // scheme to xdg-open; any other text to xdg-open as "https://" + text.
    // With a name: that browser's command with the URL, or nothing when it
    // is not found. A URL beginning with "-" would reach the program as an
    // option: it is refused with a WARN line. The target is not used here.
    void openUrl(const char* url, const char* target, const char* browserName);
    // Nothing on this platform.
    static void openUrlInShell(const char* url);

    adt::Array<adt::LongString> names;
    adt::Array<adt::LongString> commands;
};

// WebBrowser::openUrl with the default browser and the given target.
void webOpenUrl(const char* url, const char* target);
// Nothing on this platform.
void webOpenUrlInShell(const char* url);
// The target window name of the next webOpenUrl(url): a counter as decimal
// text, one more at every call.
adt::LongString nextWebTarget();

// Forgets the browser lists and the counter (tests).
void resetWebBrowserForTests();

} // namespace core
