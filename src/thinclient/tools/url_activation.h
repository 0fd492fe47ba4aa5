// vuro:// links: parsing, writing back, merging with the activation
// settings, and carrying a link out (this client opens the node, or the
// link goes to the browser or to another configured client program).
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "adt/adt_string_view.h"
#include "thinclient/core/client_activate.h"

struct NodeActivation;

namespace tools {

// The first segment of the path that opens the node in a new form.
inline constexpr const char pathRunNew[] = "runnew";
inline constexpr const char paramWindowKey[] = "windowkey";
inline constexpr const char paramNoAd[] = "no_ad";

// A parsed link: vuro://host[:port][/segment...][?query]. Nothing of it is
// percent-decoded.
class ActivationURL {
public:
    // Clears, then parses; true when the text is a link of the scheme
    // (fields filled as far as present), false otherwise (fields empty).
    bool parse(adt::StringView text);
    void clear();

    // The link written with the given scheme, host and port (0: none).
    adt::LongString toString(core::ActivationApp app, const char* scheme, const adt::LongString& host,
                             uint16_t port) const;
    // With "vuro" and the link's own host and port.
    adt::LongString toString(core::ActivationApp app) const;

    // Merges the link with the settings into result (which is reset first).
    // Answers whether a redirect entry matched the link's host.
    bool redirect(const core::ActivationSettings& settings, core::ActivationRedirect& result) const;

    // What the link asks the main window to open: node id, new form,
    // function, window key and parameters. A function that is not a plain
    // identifier is dropped with a warning.
    void readNodeActivation(NodeActivation& out) const;

    adt::LongString host;
    // 0 when absent or not below 65536.
    uint16_t port = 0;
    adt::Array<adt::LongString> path;
    adt::Array<core::ActivationURLParam> params;
};

// Whether text names a script function: ASCII letters, digits, '_' and
// '$', not starting with a digit.
bool isPlainIdentifier(adt::StringView text);

// The start-up's entry for an argument that does not begin with '-': a link
// is handed on (activateUrlActivation) and true answered; any other text
// answers false.
bool tryUrlActivation(const char* text);

// Carries the link out. At start-up (no main window) it may end the process:
// 0 when the link went to another program, 1 when it names no server or no
// node.
void executeUrlActivation(const ActivationURL& url);
// The same without ending the process: answers the exit code the start-up
// ends with, or -1 when it goes on.
int executeUrlActivationStep(const ActivationURL& url, bool startingUp);

// Starts the client program with the link as its only argument, without
// waiting. False when there is no client or its command file is missing.
bool executeUrlRedirection(const core::ActivationClient* client, const ActivationURL& url,
                           const adt::LongString& link);

} // namespace tools
