// What the server answers to each request it knows, read from the fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <map>
#include <string_view>
#include <vector>

namespace testserver {

class Fixtures;
struct ConfigRequest;

// The 20-byte request header: id, code, node id, the fourth word.
struct RequestHeader {
    uint32_t id = 0;
    uint32_t code = 0;
    double nodeId = 0;
    int32_t s = 0;
};

// Exactly 20 bytes, else ProtocolError.
RequestHeader parseRequestHeader(std::string_view payload);
bool operator==(const RequestHeader& a, const RequestHeader& b);

struct RequestOutcome {
    bool failed = false;
    std::string data;                 // the reply bytes of a request that succeeded
    // When not empty, the reply's data goes out as these pieces, one data
    // frame each, whatever the chunking scenarios say: each is a whole
    // tagged stream the client reads on its own.
    std::vector<std::string> pieces;
    std::string info;                 // the result information block (item 79), a tagged stream
    std::string errorText;            // UTF-8
    std::string errorDetail;          // UTF-8, may be empty
    // Progress records (tagged streams) sent as progress frames before the reply.
    std::vector<std::string> progress;
    // Lines for the receive log ("event ..."), what the server did.
    std::vector<std::string> events;
    // Bodies of instant messages (item 63) pushed right after the reply.
    std::vector<std::string> instantMessages;
    // Payloads of change notifications (item 58) for the other logged-in
    // connections: what a commit changed.
    std::vector<std::string> othersNotified;
    // Payloads of change notifications for every logged-in connection,
    // this one after its reply.
    std::vector<std::string> allNotified;
};

// Request codes the server knows.
enum RequestCode : uint32_t {
    kGetNodeInfo = 1,
    kAddNode = 2,
    kModifyNode = 4,
    kGetNodeChildren = 5,
    kGetNodeContent = 10,
    kGetTranslatedNodeContent = 13,
    kLockNode = 70,
    kUnlockNode = 71,
    kGetServerInfo = 78,
    kGetNodeContentIfModified = 88,
    kGetUserInfo = 103,
    kRegistrateAuditEvent = 112,
    kGetUserNodeMetadata = 115,
    kServerTask = 501,
    kGetSchedInfo = 507,
    kGetRequestMonitor = 542,
    kGetMultipleNodeContents = 554,
    kCheckSpelling = 555,
    kSpellSuggest = 556,
    kGetTickets = 558,
    kGetDslNodeContent = 572,
    kGetRuntimeNodeContent = 574,
    kGetFormContent = 575,
    // Not of the real protocol: a test's command to push the request's
    // parameter bytes back as the body of an instant message.
    kTestPushInstantMessage = 60063,
    // Not of the real protocol either: pushes the parameter bytes as the
    // payload of a change notification (item 58) to every logged-in
    // connection.
    kTestPushChangeNotification = 60058,
};

extern const char* const kNodeNotFound;
extern const char* const kBadParameters;

// A failed reply with the server's text and, when not empty, its detail.
RequestOutcome failedOutcome(std::string text, std::string detail = {});
// A reply carrying data.
RequestOutcome dataOutcome(std::string data);
extern const char* const kUnknownRequest;
extern const char* const kRequestFailed;

// A version as the client packs it: major in bits 24-27, minor in 16-19,
// build in 0-15.
uint32_t packVersion(const uint32_t (&version)[4]);

// The audit events registered and not yet closed: node id by event id.
using AuditEvents = std::map<double, double>;

// config: the connection's part of a configuration request, null for none.
// The tree requests change the fixtures.
RequestOutcome answerRequest(Fixtures& fixtures, const RequestHeader& header, std::string_view body,
                             const ConfigRequest* config = nullptr);

// The reply to a request whose upload has ended: item 1 the bytes received,
// item 2 the number of data chunks, item 3 the Adler-32 of the bytes.
std::string uploadReceipt(uint32_t bytes, uint32_t chunks, uint32_t adler);

} // namespace testserver
