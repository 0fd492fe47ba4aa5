// Switches that make the test server take the failure paths a client must
// survive. Each is named on the command line (--scenario NAME[=VALUE],...);
// README.md beside this file describes every one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace testserver {

struct Scenarios {
    // Login dialogue.
    std::optional<uint32_t> protocolVersion;  // version=N: the agent prelude names N
    bool closeAfterPrelude = false;           // close-after-prelude
    bool refuse = false;                      // refuse: item 11 instead of a challenge
    bool loginError = false;                  // login-error[=CODE]: item 13, after item 101 with a code
    std::optional<uint32_t> loginErrorCode;
    std::optional<std::string> redirect;      // redirect=HOST:PORT/DB, HOST:PORT or /DB: item 107
    std::optional<uint32_t> redirectPort;     // redirect-port=PORT: item 14
    bool tlsDemand = false;                   // tls: item 131 sub-code 3 on a plain connection
    bool tlsFlag = false;                     // tls-flag: item 120 with bit 3 during the login
    bool noCompression = false;               // nocompress: caps without bit 0; item 86 is refused
    // server-version=A.B.C[.D]: item 71 and the requests the server knows
    // follow this version instead of server.txt's (channel 1 when not given).
    std::optional<std::array<uint32_t, 4>> serverVersion;
    // kerberos=SERVICE: every login is a Kerberos exchange for the service
    // text SERVICE ("name/host@REALM"), accepted with the default keytab.
    std::optional<std::string> kerberos;
    bool kerberosNoReply = false;             // kerberos-no-reply: LoginOK without the server's token
    std::optional<uint16_t> httpPort;         // http-port=N: item 49 with N among the session items
    // agents=MODE: how the agent-list exchange is answered.
    enum class AgentList { Ansi, Utf8, NeverAnswer, BadSignature, Close };
    AgentList agentList = AgentList::Ansi;

    // Replies.
    uint32_t delayMs = 0;                     // delay=MS: replies complete MS ms late
    bool hold = false;                        // hold: replies never complete
    bool partial = false;                     // partial: first piece flagged "more follows"
    uint32_t chunkSize = 0;                   // chunked=N: data in pieces of N bytes
    // rows-per-chunk=N: a load-data reply sends its field list alone, then
    // N rows a chunk, each chunk a whole tagged stream.
    uint32_t rowsPerChunk = 0;
    uint32_t progressSteps = 0;               // progress=N: N progress frames before the reply
    bool compressReplies = false;             // zreply: data above 255 bytes as item 86
    std::set<uint32_t> uploadCodes;           // upload=CODE: requests that wait for an upload
    std::set<uint32_t> failCodes;             // fail=CODE: requests with this code fail

    // Pushed items and breaks.
    bool notify = false;                      // notify: item 58 naming the node after each reply
    bool notifyAll = false;                   // notify-all: item 58 asking to refresh everything
    bool instantMessages = false;             // im: item 63 per fixture message after LoginOK
    bool idTemplate = false;                  // id-template: item 87 (a range of record ids) before LoginOK
    // client-update=A.B.C: the login reply offers this client version (item 62).
    std::optional<std::array<uint32_t, 4>> clientUpdate;
    // client-package=FILE: the zip that item 62 announces (its size and
    // name) and that request 69 answers with.
    std::string clientPackage;
    // update-list=A.B.C.D (repeatable): item 62's always-update list.
    std::vector<std::array<uint32_t, 4>> updateList;
    // update-product=NAME/OS/ARCH: item 62's product descriptor (default the
    // client's own, vuro-client/linux/x64).
    std::string updateProduct = "vuro-client/linux/x64";
    uint32_t loginFlags = 0;                  // login-flags=N: item 80 ahead of LoginOK
    uint32_t closeAt = 0;                     // close[=N]: item 16 after the reply to request N
    uint32_t killAt = 0;                      // kill[=N]: item 72 after the reply to request N
    uint32_t dropAt = 0;                      // drop[=N]: the link is cut when request N arrives
    // Stalls: the server stops sending on the connection (pings go
    // unanswered too) and keeps it open.
    bool stallLogin = false;                  // stall-login: the agent prelude stops inside item 7
    uint32_t stallItemAt = 0;                 // stall-item[=N]: the reply to request N stops inside its data item
    uint32_t stallGapAt = 0;                  // stall-gap[=N]: the reply to request N stops after its item 2
    uint32_t silentAt = 0;                    // silent[=N]: nothing more is sent once request N arrives
    std::optional<double> stallNode;          // stall-node=ID: the three above count requests on node ID only
};

// Adds the comma-separated switches of `list`; throws std::invalid_argument
// naming an unknown switch or a bad value.
void parseScenarios(std::string_view list, Scenarios& into);

} // namespace testserver
