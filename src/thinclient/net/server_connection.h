// The client's one link to the application server: connect and reconnect,
// TLS and the HTTP proxy tunnel, the login dialogue's steps, the connection
// states shown by the login screen, and the request and reply steps once
// logged in.
#pragma once

#include <cstdint>
#include <exception>

#include "adt/adt_buffer.h"
#include "adt/adt_list.h"
#include "adt/adt_rc.h"
#include "adt/adt_socket.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/main_loop_iteration.h"
#include "thinclient/core/metadata_services.h"
#include "thinclient/core/net_task.h"
#include "thinclient/net/client_socket_stream.h"
#include "thinclient/net/connection_info.h"
#include "thinclient/net/connection_io_thread.h"
#include "thinclient/net/loggable_tagged_stream.h"
#include "thinclient/net/proxy_auth.h"

namespace core {
struct ConnectionParams;
class Request;
struct TimeTrace;
}

// The Kerberos client of the login dialogue.
class Authentication;

// The numbers are stored and compared by the main window and the login
// screen; 3 and 7 are never entered here but have their texts.
enum ConnectionState : int32_t {
    CS_CLOSED = 0,
    CS_INITIALIZING = 1,
    CS_RESOLVING = 2,
    CS_CONNECTING = 3,
    CS_AUTHORIZING = 4,
    CS_CONNECTED = 5,
    CS_ERROR = 6,
    CS_ERROR_CLOSED = 7,
    CS_PROXY = 8,
    CS_RECONNECT = 9,
};

// The text the login screen shows for a state; the empty text for a number
// that is no state.
const char* getConnectionStateText(int state);

// Error codes of the connection.
enum ConnectionErrorCode : uint32_t {
    CONNECTION_ERROR_OTHER = 0,
    CONNECTION_ERROR_IO = 1,
    CONNECTION_ERROR_PROTOCOL_VERSION = 8193,
    CONNECTION_ERROR_LOGIN_FAILED = 8224,
    CONNECTION_ERROR_RECONNECT_LIMIT = 8256,
    CONNECTION_ERROR_HOST_NOT_FOUND = 11001,
};

class ServerConnection : public MainLoopIteration {
public:
    // Lives for one connect sequence: the attempts, the login dialogue's
    // reader and writer over the socket, and the Kerberos exchange.
    class ConnectionStepVars {
    public:
        static constexpr unsigned WRITE_BUFFER_SIZE = 32768;

        explicit ConnectionStepVars(ServerConnection& connection);
        // Once logged in, what the login's reader read ahead belongs to the
        // replies: the receiving step takes it over.
        ~ConnectionStepVars();

        // 0..6; see connectionStep.
        int32_t step = 0;
        int32_t attempts = 0;
        adt::SocketAddress address;
        uint32_t attemptStart = 0;
        uint32_t connectTime = 0;
        // When a byte of the server last came, or the wait for its answer
        // began (adt::Clock ms).
        uint32_t lastArrival = 0;
        LoggableStreamTaggedReader reader;
        LoggableStreamTaggedWriter writer;
        adt::StringBuffer addressText;
        adt::StringBuffer adLoginText;
        adt::UniquePtr<Authentication> authentication;
        // Where step 3 is: the connect (with the TLS handshake of a direct
        // connection), the proxy's answer, the handshake through the tunnel.
        enum ConnectPhase : int32_t { PHASE_CONNECT = 0, PHASE_PROXY = 1, PHASE_TUNNEL_TLS = 2 };
        ConnectPhase connectPhase = PHASE_CONNECT;
        ProxyResponseReader proxyAnswer;
        bool proxySent = false;

    private:
        ServerConnection& _connection;
    };

    // Ping after this long without received data while replies are awaited,
    // and after the longer time in any case.
    static constexpr uint32_t PING_INTERVAL = 30000;
    static constexpr uint32_t IDLE_PING_INTERVAL = 600000;
    // Awaited requests older than this fail at a reconnection instead of being
    // sent again.
    static constexpr uint32_t RESEND_MAX_AGE = 600000;
    // The sixth attempt of one sequence gives up.
    static constexpr int32_t MAX_CONNECT_ATTEMPTS = 5;
    static constexpr uint32_t CONNECT_TIMEOUT = 10000;
    static constexpr uint32_t LOGIN_READ_TIMEOUT = 90000;
    // The default of replyTimeoutMs.
    static constexpr uint32_t DEFAULT_REPLY_TIMEOUT = 60000;
    static constexpr uint16_t DEFAULT_PROXY_PORT = 3128;

    // Registers itself as the global serverConnection and starts the two IO
    // iterations.
    ServerConnection();
    ~ServerConnection() override;

    // --- lifecycle and state
    void connect(core::ConnectionParams* params);
    void iterationStep() override;
    void stop() override;
    int getConnectionState() const { return _state; }
    void setConnectionState(int state);
    bool reconnect();
    void close();
    void closeConnection();
    void logout();
    void setError(const adt::LongString& text, const adt::LongString& detail, uint32_t code);
    void setError(const std::exception& e, uint32_t code);
    void getErrorMessage(adt::LongString& text, adt::LongString& detail, uint32_t& code) const;
    bool isKilledByServer() const;
    void setKilledByServer() { _killedByServer = true; }
    bool isLogouting() const { return _logouting; }
    void setLogouting(bool value) { _logouting = value; }
    // The next sending step pings.
    void validateNeed() { _lastReceiveTime = 0; }
    // Takes ownership of the task.
    void addNetTask(core::NetTask* task);
    // Some network task still waits; the application does not close by
    // itself meanwhile.
    bool hasNetTasks() const { return _netTasks.isEmpty(); }
    void requireRebalance() { _rebalanceRequired = true; }
    void rebalance();
    void doRebalance();
    void cleanupRequests();
    void flush();

    // --- requests
    void processError(core::Request* request, core::TimeTrace* timeTrace, const char* extraText);
    // The oldest instant message, now the caller's; null when none waits.
    ImMessage* getImMessage();
    void pushImMessage(ImMessage* message);

    // --- addresses and texts
    static void ParseServerName(const adt::LongString& text, adt::LongString& server,
                                adt::LongString& host, adt::LongString& database);
    void parseConnectionInfo();
    void getAddressToConnect(adt::SocketAddress& address);
    static void ConnectionInfoToStr(const ConnectionInfo& info, const adt::SocketAddress& address,
                                    adt::StringBuffer& out);
    static void LogConnectionTime(const char* text, uint32_t ms);

    // --- connect steps
    void connectionStep();
    // A further attempt of the same sequence: a new socket, the reader and
    // writer reset, step 0. The state becomes 2 unless keepState is set; a
    // non-null reason is logged with the attempt's time.
    void restartAttempt(const char* reason, bool keepState = false);
    // One step of the proxy dialogue: the first sends the CONNECT request,
    // each takes what the proxy has answered. False while the answer is
    // still arriving; then tunnelOpen tells the outcome.
    bool negotiateWithProxy(bool& tunnelOpen);

    // --- the login dialogue (steps 4, 5 and 6) and the session data it fills
    void sendClientPrelude();
    void receiveAgentPrelude();
    void receiveLoginReply();
    // Takes what the server sent without waiting; true when the next unit of
    // the dialogue can be read whole (or the stream has ended, which the
    // reader then meets). A silence longer than the socket's read time-out
    // throws.
    bool loginUnitArrived(IncomingFrames::Grouping grouping);
    // The three forms of a failed login: the standard text; the server's
    // text; the standard text with the exception's dump as its detail.
    void processFailedLogin();
    void processFailedLogin(const adt::LongString& serverText);
    void processFailedLogin(const std::exception& e);
    const core::ProductUpdateInfo& updateInfo();
    // Login reply item 80; bit 0: a declined client update ends the session.
    uint32_t loginFlags() const { return _loginItem80; }
    bool hasAgentIcon() const { return _agentIcon.Size() != 0; }
    void getAgentIcon(adt::MemoryBuffer& buffer) const;
    bool checkNewPassword(const adt::LongString& text) const;
    void userPasswordChanged(const adt::LongString& text);
    bool isSendCientLogAvailable(bool askServer) const;
    void disableSendClientLogs();

    // --- fields
    adt::AutoPtr<ConnectionStepVars> _stepVars;
    ClientSocketStream _stream;
    ConnectionInfo _info;
    bool _killedByServer = false;
    bool _mustChangePassword = false;
    bool _anonymousUser = false;
    bool _logouting = false;
    adt::LongString _errorText;
    adt::LongString _errorDetail;
    uint32_t _errorCode = 0;
    uint32_t _lastReceiveTime = 0;
    uint32_t _connectAttempts = 0;
    ConnectionState _state = CS_CLOSED;
    SendingThread _sendingTask;
    ReceivingThread _receivingTask;
    adt::LinkedList<ImMessage> _imMessages;
    uint32_t _serverLoginNumber = 0;
    adt::MemoryBuffer _updateInfoData;
    adt::MemoryBuffer _agentIcon;
    bool _hasUpdateInfo = false;
    uint32_t _loginItem80 = 0;
    core::ProductUpdateInfo _updateInfo;
    adt::LongString _loginUserName;
    double _userId = 0;
    double _sessionId = 0;
    bool _rebalancing = false;
    bool _rebalanceRequired = false;
    core::NetTaskQueue _netTasks;
    int32_t _failedLogins = 0;
    int32_t _loginCount = 0;

    // The text of the last failed step since the last login: a failure
    // that repeats it (a reconnection attempt of a long outage) is logged
    // in one line, without the call stack told the first time.
    adt::LongString _lastFailureText;

private:
    void startConnectSequence();
    void connectStep();
    void waitConnectStep();
    void reconnectLimitReached();
    // Ends the sequence after a failed TCP connect.
    [[noreturn]] void failConnect(const adt::SocketException& e);
    void runIOSteps();
    void handleStepException(const std::exception& e);
    void dropSocket();
};

// The one connection object, registered by its constructor; null when none.
extern ServerConnection* serverConnection;
// Owns the connection object that the login screen made.
extern adt::UniquePtr<ServerConnection> serverConnectionHolder;
// Grows on every state change; the main window and the login screen watch it.
extern uint32_t connectionStateChangeNo;
// Grows with every connect and reconnect request.
extern uint32_t connectToServerCount;
// TLS for the next connect: the option "--tls", or the server's demand.
extern bool useTlsOverTcp;
// This connection serves heavy requests.
extern bool isHeavyConnection;
// The two ends of the socket.
extern adt::SocketAddress agent_address;
extern adt::SocketAddress client_address;
// Requests sent since start-up.
extern uint32_t sendedRequestCount;
// "--reply-timeout=": how long the server may stay silent, in milliseconds,
// while a reply is awaited or arriving, or leave the bytes written to it
// untaken, before the connection counts as lost and is made again.
extern uint32_t replyTimeoutMs;
// The last result header read, for diagnostics.
extern uint8_t connectionThreadResultHeader[44];

// For tests: the globals above as at start-up (the connection object aside).
void resetServerConnectionGlobals();
