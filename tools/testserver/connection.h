// One client connection of the test server: TLS detection and handshake,
// the prelude and the login dialogue, then request and reply frames, all as
// non-blocking steps driven by the server's poll loop.
#pragma once

#include "testserver/password_hash.h"
#include "testserver/request_handlers.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct ssl_st SSL;

namespace testserver {

struct FixtureUser;
struct ServerContext;
struct TagItem;
class TagWriter;
class KerberosAcceptor;

class Connection {
public:
    using Clock = std::chrono::steady_clock;

    Connection(ServerContext& ctx, int fd, int number);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return _fd; }
    bool closed() const { return _phase == Phase::Closed; }
    // The poll events the connection waits for now.
    short pollEvents() const;
    // When a timer of the connection (a delayed reply, the end of a
    // graceful close) falls due, if it has one.
    std::optional<Clock::time_point> nextDeadline() const;
    // Does whatever can be done without blocking; `revents` as poll gave them.
    void step(short revents);
    // Queues item 58 with this payload when the connection is logged in;
    // it goes out with the next output step.
    void pushChangeNotification(const std::string& payload);

private:
    enum class Phase { Detect, Handshake, Prelude, Challenge, Work, Draining, Closed };
    // What the next item of a request frame must be.
    enum class Expect { Nothing, ExtraBlock, HeaderAfterExtra, Body, ChunkData };
    // What follows a reply once it is sent.
    enum class Then { Nothing, CloseItem, KillItem };

    struct Pending {
        RequestHeader header;
        uint32_t ordinal = 0;       // the request's number in the whole run
        // Its number among the requests the stall scenarios count (those on
        // the stall-node, or all); 0 when they do not count it.
        uint32_t stallOrdinal = 0;
        uint32_t receivedAt = 0;    // ms since the server started
        bool uploading = false;
        std::string body;           // of a data upload, answered at its end
        std::string upload;
        uint32_t chunks = 0;
    };
    struct Scheduled {
        Clock::time_point due;
        uint32_t requestId;
        std::string bytes;
        Then then;
    };

    // Transport.
    void detect();
    void handshake();
    void readInput();
    void flushOutput();
    void drainStep();
    void beginDrain(const std::string& reason);
    void closeNow();
    void send(const TagWriter& w);
    // Only the next `keep` bytes of the output go out; everything queued
    // after them is dropped, the connection staying open.
    void goSilent(size_t keep, const std::string& reason);

    // Items.
    void processInput();
    void handleItem(const TagItem& item);
    void logItem(uint8_t tag, const std::string& text);
    void protocolError(const std::string& what);

    // Login.
    void handlePreludeItem(const TagItem& item);
    void finishPrelude();
    void handleAgentListItem(const TagItem& item);
    void sendSessionItems();
    void sendLoginError(std::optional<uint32_t> code, const std::string& text);
    void startChallenge();
    void handleChallengeItem(const TagItem& item);
    void startKeyChallenge();
    void handleKeyChallengeItem(const TagItem& item);
    void failLogin();
    void loginOk();
    // Item 62: the offered version, the package's size and name, the
    // always-update list and the product descriptor.
    std::string updateOffer(const std::array<uint32_t, 4>& offered) const;
    // Request 69: the body must name the offered version; the reply is the package.
    RequestOutcome answerDownloadClient(std::string_view body) const;
    // The Kerberos branch of the login (kerberos_login.cpp).
    void startKerberos();
    void handleKerberosItem(const TagItem& item);

    // Requests.
    void handleWorkItem(const TagItem& item);
    void onRequest(std::string body);
    void onChunk(std::string_view data);
    void onUploadEnd();
    void reply(uint32_t id, const RequestOutcome& outcome);
    void emit(uint32_t id, const std::string& bytes, Then then);
    void stallReply(uint32_t id, const std::string& bytes, bool insideItem);
    void cancel(uint32_t id);
    void fireTimers();
    std::string resultHeader(uint8_t tag, const Pending& p, uint32_t flags) const;
    std::string dataFrames(const Pending& p, std::string_view piece, uint32_t flags) const;
    std::string progressFrame(const Pending& p, uint32_t step) const;

    ServerContext& _ctx;
    int _fd;
    int _number;
    SSL* _ssl = nullptr;
    bool _sslWantsWrite = false;
    Phase _phase = Phase::Detect;
    std::string _in, _out;
    bool _eof = false;
    bool _itemLogged = false;
    std::string _ioError;
    bool _shutdownSent = false;
    bool _silent = false;
    size_t _stillToSend = 0;
    Clock::time_point _drainDeadline;

    // Prelude and login.
    bool _gotSignature = false, _gotVersion = false, _hasUser = false;
    uint32_t _clientVersion = 0;
    std::string _userAnsi, _databaseAnsi, _keyName;
    bool _osLogin = false;
    double _clientSessionId = 0;
    const FixtureUser* _user = nullptr;
    HashKind _hashKind = HashKind::Md5;
    std::string _expectedAnswer, _answer;
    bool _gotAnswer = false;
    std::unique_ptr<KerberosAcceptor> _kerberos;  // while a Kerberos exchange runs
    bool _keyLogin = false;
    std::string _keyChallenge;
    // The agent-list exchange: our prelude waits for the item after 7.
    bool _agentPreludeSent = false;
    bool _agentListAsked = false;
    std::string _preludeBytes;  // the prelude as received, for the receive log

    // Requests.
    Expect _expect = Expect::Nothing;
    RequestHeader _header, _extraHeader;
    std::string _extraBlock;        // the parameter block of the request being read
    uint32_t _chunkFor = 0;
    std::map<uint32_t, Pending> _pending;
    std::vector<Scheduled> _scheduled;
};

} // namespace testserver
