#include "thinclient/net/server_connection.h"

#include <cstdlib>
#include <new>

#include "adt/adt_date.h"
#include "adt/adt_encoding.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_view.h"
#include "adt/adt_vector.h"
#include "common/authentication.h"
#include "common/session_data.h"
#include "thinclient/core/async_error_list.h"
#include "thinclient/core/connection_params.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/request.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/net/proxy_auth.h"

ServerConnection* serverConnection = nullptr;
adt::UniquePtr<ServerConnection> serverConnectionHolder;
uint32_t connectionStateChangeNo = 0;
uint32_t connectToServerCount = 0;
bool useTlsOverTcp = false;
uint32_t replyTimeoutMs = ServerConnection::DEFAULT_REPLY_TIMEOUT;
bool isHeavyConnection = false;
adt::SocketAddress agent_address;
adt::SocketAddress client_address;

namespace {

const char NO_MEMORY[] = "Недостаточно памяти для выполнения операции";
const char CONNECTION_IMPOSSIBLE[] = "Подключение к серверу невозможно";
const char CANNOT_CONNECT[] = "Невозможно установить соединение с сервером ";
const char LINK_BROKEN[] = "Разрыв соединение с сервером ";
const char PROXY_REFUSED[] = "Ошибка при подключении к прокси-серверу.\n";

// How far ahead of the current frame tick the next connect attempt may start:
// six attempts of a sequence against a server that drops every login spread
// over a second and a half instead of one burst.
const uint32_t ATTEMPT_PACING_MS = 250;

// The frame tick before which no new attempt starts; 0: none yet.
uint32_t nextAttemptTick = 0;

uint32_t clockMs()
{
    return static_cast<uint32_t>(adt::Clock());
}

bool isHostChar(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    if (c == '-' || c == '.' || c == '_')
        return true;
    // Windows-1251 letters, for host names typed in Russian.
    return c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

void flushConnection()
{
    if (serverConnection)
        serverConnection->flush();
}

void stepConnection()
{
    if (serverConnection)
        serverConnection->iterate();
}

void addConnectionNetTask(ServerConnection* connection, core::NetTask* task)
{
    if (!connection)
        connection = serverConnection;
    if (connection)
        connection->addNetTask(task);
    else
        core::connectionlessNetTasks().add(task);
}

void webInterfaceAddress(adt::LongString& host, uint16_t& port, bool& https)
{
    if (!serverConnection)
        return;
    host = serverConnection->_info.httpHost;
    port = serverConnection->_info.httpPort;
    https = serverConnection->_info.https;
}

uint32_t lastResultRequestId()
{
    uint32_t id;
    __builtin_memcpy(&id, connectionThreadResultHeader, sizeof id);
    return id;
}

const core::ConnectionServices connectionServices{
    .flush = flushConnection,
    .step = stepConnection,
    .resultRequestId = lastResultRequestId,
    .addNetTask = addConnectionNetTask,
    .httpAddress = webInterfaceAddress,
};

// Fails every request of the queue with the text (the reconnect limit).
void failQueue(core::RequestQueue& queue, const adt::StringBuffer& text)
{
    while (core::Request* request = queue.getTop()) {
        queue.remove(request);
        request->AddRef();
        request->errorText += text;
        request->changeState(core::Request::ERROR_RESULT);
        request->Release();
    }
}

} // namespace

const char* getConnectionStateText(int state)
{
    switch (state) {
    case CS_CLOSED:
        return "Не соединено";
    case CS_INITIALIZING:
        return "Инициализация соединения";
    case CS_RESOLVING:
        return "Поиск хоста";
    case CS_CONNECTING:
        return "Соединение";
    case CS_AUTHORIZING:
        return "Авторизация";
    case CS_CONNECTED:
        return "Подключено";
    case CS_ERROR:
    case CS_ERROR_CLOSED:
        return "Ошибка";
    case CS_PROXY:
        return "Прокси соединение";
    case CS_RECONNECT:
        return "Подготовка к соединению";
    default:
        return "";
    }
}

void resetServerConnectionGlobals()
{
    connectionStateChangeNo = 0;
    connectToServerCount = 0;
    useTlsOverTcp = false;
    isHeavyConnection = false;
    agent_address = adt::SocketAddress();
    client_address = adt::SocketAddress();
    trafficIn = 0;
    trafficOut = 0;
    sendedRequestCount = 0;
    replyTimeoutMs = ServerConnection::DEFAULT_REPLY_TIMEOUT;
    __builtin_memset(connectionThreadResultHeader, 0, sizeof connectionThreadResultHeader);
    nextAttemptTick = 0;
}

// ---------------------------------------------------------------------------

ServerConnection::ConnectionStepVars::ConnectionStepVars(ServerConnection& connection)
    : reader(&connection._receivingTask.incoming), writer(&connection._stream, WRITE_BUFFER_SIZE), _connection(connection)
{
}

ServerConnection::ConnectionStepVars::~ConnectionStepVars()
{
    if (_connection._state == CS_CONNECTED)
        _connection._receivingTask.reader.takeOver(reader);
}

ServerConnection::ServerConnection()
{
    _sendingTask._connection = this;
    _receivingTask._connection = this;
    serverConnection = this;
    core::installConnectionServices(&connectionServices);
    _sendingTask.start();
    _receivingTask.start();
}

ServerConnection::~ServerConnection()
{
    if (serverConnection == this) {
        serverConnection = nullptr;
        core::installConnectionServices(nullptr);
    }
    // The step's reader and writer point into the socket stream, which goes
    // before them otherwise.
    _stepVars.Free();
    _imMessages.Clear();
}

// --- lifecycle and state ----------------------------------------------------

void ServerConnection::connect(core::ConnectionParams* params)
{
    setConnectionState(CS_CLOSED);
    ++connectToServerCount;

    adt::LongString serverText;
    adt::Utf8LongStringToAnsiLongString(params->server, serverText);
    serverAgentName = params->database;
    adt::LongString server, host, database;
    ParseServerName(serverText, server, host, database);
    adt::AnsiLongStringToUtf8LongString(host, stripServerHostName);

    _info.server = server;
    _info.database = serverAgentName;
    _info.user = params->user;
    _info.password = params->password;
    _info.proxyAddress = params->proxyAddress;
    _info.proxyUser = params->proxyUser;
    _info.proxyPassword = params->proxyPassword;
    // New parameters may name another proxy: its dialogue starts afresh.
    _info.proxyAuthScheme = PROXY_AUTH_NONE;
    uint32_t flags = params->flags;
    _info.loginFlag25 = (flags & core::ConnectionParams::LOGIN_FLAG_25) != 0;
    _info.osUserLogin = (flags & core::ConnectionParams::OS_USER_LOGIN) != 0;
    _info.loginIsOsUser = (flags & core::ConnectionParams::LOGIN_IS_OS_USER) != 0;
    _info.flagBit3 = (flags & core::ConnectionParams::FLAG_BIT_3) != 0;
    _info.clientWantsCompression = (flags & core::ConnectionParams::WANTS_COMPRESSION) != 0;
    _info.serverAcceptsCompression = false;
    _info.https = false;
    _info.httpPort = 0;
    _info.sendLogKnown = false;
    _info.sendLogAllowed = false;
    for (int i = 0; i < 4; ++i)
        client_version[i] = params->clientVersion[i];

    SetErrorLogLevelText();
    setConnectionState(CS_RECONNECT);
}

void ServerConnection::setConnectionState(int state)
{
    _state = static_cast<ConnectionState>(state);
    ++connectionStateChangeNo;
    core::connection_active = state == CS_CONNECTED;
}

bool ServerConnection::reconnect()
{
    ++connectToServerCount;
    setConnectionState(CS_RECONNECT);
    return true;
}

void ServerConnection::stop()
{
    setConnectionState(CS_CLOSED);
    MainLoopIteration::stop();
}

void ServerConnection::close()
{
    _sendingTask.stop();
    _receivingTask.stop();
    closeConnection();
}

void ServerConnection::closeConnection()
{
    setConnectionState(CS_CLOSED);
    dropSocket();
}

void ServerConnection::dropSocket()
{
    if (!_stream.IsOpen())
        return;
    try {
        _stream.shutdown(adt::Socket::SEND);
    } catch (const std::exception& e) {
        adt::WriteLog(adt::LogError, e.what());
    }
}

void ServerConnection::logout()
{
    for (int i = 0; i < 100 && _state != CS_CONNECTED && state == Running; ++i) {
        if (!core::requests_to_send.isValid() && !core::requests_to_recive.isValid())
            break;
        iterate();
    }
    // What the socket has not taken yet of the last writes gets its chance
    // to go before the steps stop.
    for (int i = 0; i < 100 && _state == CS_CONNECTED && _stream.queuedOutput() != 0 && state == Running; ++i)
        iterate();
    _logouting = true;
    for (int i = 0; i < 100 && _state != CS_CLOSED && _state != CS_ERROR && _state != CS_ERROR_CLOSED; ++i)
        iterate();
}

void ServerConnection::setError(const adt::LongString& text, const adt::LongString& detail, uint32_t code)
{
    _errorText = text;
    _errorDetail = detail;
    _errorCode = code;
    setConnectionState(CS_ERROR);
}

void ServerConnection::setError(const std::exception& e, uint32_t code)
{
    adt::LongString text, detail;
    if (auto* detailed = dynamic_cast<const adt::DetailedException*>(&e)) {
        text = detailed->Text();
        adt::StringBuffer details;
        for (const char* part : {detailed->Detailing(), detailed->ExtraText()}) {
            if (part && *part)
                details.Append("\n").Append(part);
        }
        detail = details;
    } else if (dynamic_cast<const std::bad_alloc*>(&e)) {
        text = NO_MEMORY;
    } else {
        text = e.what();
    }
    setError(text, detail, code);
}

void ServerConnection::getErrorMessage(adt::LongString& text, adt::LongString& detail, uint32_t& code) const
{
    text = _errorText;
    detail = _errorDetail;
    code = _errorCode;
}

bool ServerConnection::isKilledByServer() const
{
    return _killedByServer || (_loginCount != 0 && _failedLogins > 5);
}

void ServerConnection::addNetTask(core::NetTask* task)
{
    _netTasks.add(task);
}

// --- the frame step -------------------------------------------------------

void ServerConnection::iterationStep()
{
    try {
        switch (_state) {
        case CS_CLOSED:
            _stepVars.Free();
            break;
        case CS_CONNECTED:
        case CS_ERROR:
        case CS_ERROR_CLOSED:
            _stepVars.Free();
            runIOSteps();
            break;
        case CS_RECONNECT:
            _stepVars.Free();
            connectionStep();
            if (_stepVars.get())
                connectionStep();
            break;
        default:
            if (_stepVars.get())
                connectionStep();
            else
                runIOSteps();
            break;
        }
    } catch (const std::exception& e) {
        handleStepException(e);
    }
}

void ServerConnection::runIOSteps()
{
    _receivingTask.iterate();
    _sendingTask.iterate();
    _netTasks.idle();
    _receivingTask.iterate();
}

void ServerConnection::handleStepException(const std::exception& e)
{
    adt::StringBuffer text;
    text.Append("Network Error: ");
    if (dynamic_cast<const std::bad_alloc*>(&e))
        text.Append(NO_MEMORY);
    else
        text.Append(e.what());
    // Every reconnection attempt of a long outage fails the same way: the
    // stack is told once, the attempts a line each.
    if (!_lastFailureText.Equals(e.what())) {
        _lastFailureText = e.what();
        text.Append("\n");
        adt::Exception::dumpStackTrace(e, text, "Callstack:");
    }
    adt::WriteLog(adt::LogError, text.c_str());
    if (_stepVars.get())
        setError(adt::LongString(text), adt::LongString(), CONNECTION_ERROR_OTHER);
}

// --- connect steps ----------------------------------------------------------

void ServerConnection::connectionStep()
{
    if (!_stepVars.get()) {
        startConnectSequence();
        return;
    }
    // What the socket did not take of the login's writes goes out first.
    if (_stepVars->step >= 3 && _stream.IsOpen())
        _stream.sendQueued();
    switch (_stepVars->step) {
    case 3:
        waitConnectStep();
        break;
    case 4:
        sendClientPrelude();
        break;
    case 5:
        receiveAgentPrelude();
        break;
    case 6:
        receiveLoginReply();
        break;
    default:
        if (_stepVars->step > 6)
            break;
        _stepVars->step = 2;
        connectStep();
        break;
    }
}

void ServerConnection::startConnectSequence()
{
    _rebalanceRequired = false;
    core::is_connection_possible = true;
    _agentIcon.Clear();
    _errorText.Clear();
    _errorDetail.Clear();
    _rebalancing = false;
    _errorCode = 0;
    core::canRebalancingHeavyRequests = false;
    isHeavyConnection = false;
    tools::initIDTemplate(0, 0, 0);
    _info.currentServer = _info.server;
    _info.currentDatabase = _info.database;
    _info.agentId.Clear();
    _info.serverId.Clear();
    _info.sendLogKnown = false;
    _info.sendLogAllowed = false;

    if (_receivingTask.isWorking()) {
        adt::WriteLog(adt::LogInfo, "connectToServer: _receivingTask->isWorking");
        return;
    }
    _mustChangePassword = false;
    if (isKilledByServer()) {
        adt::WriteLog(adt::LogInfo, "connectToServer: isKilledByServer");
        closeConnection();
        return;
    }
    setConnectionState(CS_INITIALIZING);
    _stream.create();
    _stream.readTimeout = LOGIN_READ_TIMEOUT;
    _logouting = false;
    setConnectionState(CS_RESOLVING);
    parseConnectionInfo();
    // Nothing of the previous socket may reach the new one, nor be read as
    // its replies.
    _receivingTask.reader.Reset();
    _receivingTask.incoming.clear();
    _sendingTask.writer.Reset();
    _stepVars = new ConnectionStepVars(*this);
}

void ServerConnection::connectStep()
{
    ConnectionStepVars& sv = *_stepVars;
    if (nextAttemptTick != 0 && core::frameTick < nextAttemptTick)
        return;
    nextAttemptTick = core::frameTick + ATTEMPT_PACING_MS;
    if (nextAttemptTick == 0)
        nextAttemptTick = 1;

    try {
        getAddressToConnect(sv.address);
    } catch (const adt::HostNotFoundSocketException&) {
        adt::StringBuffer text;
        text.Append("Сервер по адресу \"");
        const adt::LongString& name = _info.proxyAddress.Length() != 0 ? _info.proxyAddress : _info.currentServer;
        text.Append(name.c_str()).Append("\" не найден");
        setError(adt::LongString(text), adt::LongString(), CONNECTION_ERROR_HOST_NOT_FOUND);
        return;
    } catch (const adt::SocketException& e) {
        setError(e, CONNECTION_ERROR_IO);
        return;
    }
    sv.addressText.Clear();
    ConnectionInfoToStr(_info, sv.address, sv.addressText);
    adt::StringBuffer line;
    line.Append("connectToServer: Connecting to: ").Append(sv.addressText.c_str());
    adt::WriteLog(adt::LogInfo, line.c_str());

    sv.attemptStart = clockMs();
    ++_connectAttempts;
    ++sv.attempts;
    if (sv.attempts > MAX_CONNECT_ATTEMPTS) {
        reconnectLimitReached();
        return;
    }
    core::requests_to_send.reSend(core::requests_to_recive, RESEND_MAX_AGE);
    agent_address = adt::SocketAddress();
    // Through a proxy the TLS session starts once the tunnel is open; it is
    // checked against the host actually addressed, which a redirect changes.
    adt::LongString tlsHost;
    adt::AnsiLongStringToUtf8LongString(_info.host, tlsHost);
    bool direct = _info.proxyAddress.Length() == 0;
    sv.connectPhase = ConnectionStepVars::PHASE_CONNECT;
    sv.proxyAnswer = ProxyResponseReader();
    sv.proxySent = false;
    try {
        _stream.connect(sv.address, CONNECT_TIMEOUT, direct ? tlsHost.c_str() : nullptr);
    } catch (const adt::SocketException& e) {
        failConnect(e);
    }
    sv.step = 3;
}

void ServerConnection::failConnect(const adt::SocketException& e)
{
    LogConnectionTime("Connection failed", clockMs() - _stepVars->attemptStart);
    adt::StringBuffer text;
    text.Append(CANNOT_CONNECT).Append(_info.currentServer.c_str());
    setError(adt::LongString(text), adt::LongString(e.what()), CONNECTION_ERROR_OTHER);
    _stepVars.Free();
    throw adt::SocketException(text.c_str());
}

void ServerConnection::waitConnectStep()
{
    ConnectionStepVars& sv = *_stepVars;
    if (sv.connectPhase == ConnectionStepVars::PHASE_CONNECT) {
        // Each frame looks once: the connect's time runs on adt::Clock.
        try {
            if (!_stream.pollConnect())
                return;
            _stream.GetRemoteEndPoint(&agent_address);
            _stream.GetLocalEndPoint(&client_address);
        } catch (const adt::SocketException& e) {
            failConnect(e);
        }
        sv.connectTime = clockMs() - sv.attemptStart;
        adt::StringBuffer ip;
        adt::HostAddressToString(ip, client_address.address);
        clientComputerIPonServer = ip;

        if (_info.proxyAddress.Length() == 0) {
            setConnectionState(CS_AUTHORIZING);
            sv.step = 4;
            return;
        }
        setConnectionState(CS_PROXY);
        sv.connectPhase = ConnectionStepVars::PHASE_PROXY;
        sv.lastArrival = clockMs();
    }
    if (sv.connectPhase == ConnectionStepVars::PHASE_PROXY) {
        bool tunnelOpen = false;
        try {
            if (!negotiateWithProxy(tunnelOpen))
                return;
        } catch (const adt::SocketException& e) {
            failConnect(e);
        }
        if (!tunnelOpen) {
            if (_state == CS_ERROR) {
                adt::WriteLog(adt::LogError, "connectToServer: Proxy connect conn_state == CS_ERROR");
                _stepVars.Free();
            } else {
                adt::WriteLog(adt::LogInfo, "connectToServer: Additional proxy request");
                restartAttempt(nullptr);
            }
            return;
        }
        if (!useTlsOverTcp) {
            setConnectionState(CS_AUTHORIZING);
            sv.step = 4;
            return;
        }
        adt::LongString tlsHost;
        adt::AnsiLongStringToUtf8LongString(_info.host, tlsHost);
        _stream.startTls(tlsHost.c_str());
        sv.connectPhase = ConnectionStepVars::PHASE_TUNNEL_TLS;
    }
    if (!_stream.pollConnect())
        return;
    setConnectionState(CS_AUTHORIZING);
    sv.step = 4;
}

void ServerConnection::restartAttempt(const char* reason, bool keepState)
{
    ConnectionStepVars& sv = *_stepVars;
    if (!keepState)
        setConnectionState(CS_RESOLVING);
    _stream.create();
    sv.reader.Reset();
    _receivingTask.incoming.clear();
    sv.writer.Reset();
    if (reason)
        LogConnectionTime(reason, clockMs() - sv.attemptStart);
    sv.step = 0;
}

void ServerConnection::reconnectLimitReached()
{
    ConnectionStepVars& sv = *_stepVars;
    core::is_connection_possible = false;
    adt::WriteLog(adt::LogWarning, "connectToServer: Reconnect limit reached");
    adt::StringBuffer description;
    ConnectionInfoToStr(_info, sv.address, description);
    sv.addressText.Clear();
    sv.addressText.Append(CONNECTION_IMPOSSIBLE).Append("[").Append(description.c_str()).Append("]");
    setError(adt::LongString(sv.addressText), adt::LongString(), CONNECTION_ERROR_RECONNECT_LIMIT);
    adt::StringBuffer text = sv.addressText;
    failQueue(core::requests_to_send, text);
    failQueue(core::requests_to_recive, text);
    _stepVars.Free();
}

bool ServerConnection::negotiateWithProxy(bool& tunnelOpen)
{
    ConnectionStepVars& sv = *_stepVars;
    tunnelOpen = false;
    const uint32_t now = clockMs();
    if (!sv.proxySent) {
        adt::LongString clientNonce;
        if (_info.proxyAuthScheme == PROXY_AUTH_DIGEST && _info.qop.Length() != 0)
            clientNonce = makeProxyClientNonce();
        adt::StringBuffer request;
        appendProxyConnectRequest(_info, clientNonce.c_str(), request);
        _stream.Write(request.c_str(), unsigned(request.Length()));
        sv.proxySent = true;
        sv.lastArrival = now;
    }
    // A byte at a time: what follows the answer belongs to the tunnel.
    bool whole = false;
    try {
        while (!whole) {
            char c;
            bool ended = false;
            if (_stream.readAvailable(&c, 1, ended) == 0) {
                if (ended)
                    ProxyResponseReader::fail();
                break;
            }
            sv.lastArrival = now;
            whole = sv.proxyAnswer.take(c);
        }
    } catch (const adt::SocketException&) {
        ProxyResponseReader::fail();
    }
    if (!whole) {
        // The proxy's silence is bounded like the login's reads.
        if (now - sv.lastArrival >= _stream.readTimeout)
            ProxyResponseReader::fail();
        return false;
    }
    const char* answer = sv.proxyAnswer.text().c_str();
    int status = proxyResponseStatus(answer);
    if (status == 200) {
        tunnelOpen = true;
        return true;
    }
    if (status == 407 && _info.proxyUser.Length() != 0 && _info.proxyAuthScheme == PROXY_AUTH_NONE) {
        chooseProxyAuthScheme(answer, _info);
        return true;
    }
    adt::StringBuffer text;
    text.Append(PROXY_REFUSED).Append(proxyResponseFirstLine(answer).c_str());
    setError(adt::LongString(text), adt::LongString(), CONNECTION_ERROR_OTHER);
    return true;
}

// --- addresses and texts ----------------------------------------------------

void ServerConnection::ParseServerName(const adt::LongString& text, adt::LongString& server, adt::LongString& host,
                                       adt::LongString& database)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
    const unsigned char* end = p + text.Length();
    while (p < end && !isHostChar(*p))
        ++p;
    const unsigned char* hostBegin = p;
    while (p < end && isHostChar(*p))
        ++p;
    host.Assign(reinterpret_cast<const char*>(hostBegin), int(p - hostBegin));
    while (p < end && *p != ':' && *p != '/')
        ++p;
    adt::LongString port;
    if (p < end && *p == ':') {
        ++p;
        const unsigned char* portBegin = p;
        while (p < end && isHostChar(*p))
            ++p;
        port.Assign(reinterpret_cast<const char*>(portBegin), int(p - portBegin));
        while (p < end && *p != '/')
            ++p;
    }
    database.Clear();
    if (p < end && *p == '/') {
        ++p;
        database.Assign(reinterpret_cast<const char*>(p), int(end - p));
    }
    adt::StringBuffer out;
    out.Append(host.c_str());
    if (port.Length() != 0)
        out.Append(":").Append(port.c_str());
    server = out;
}

void ServerConnection::parseConnectionInfo()
{
    adt::StringView current(_info.currentServer);
    const char* colon = current.find(':');
    uint16_t port = 0;
    if (colon) {
        _info.host.Assign(current.data(), int(colon - current.data()));
        port = static_cast<uint16_t>(std::atoi(colon + 1));
    } else {
        _info.host = _info.currentServer;
    }
    _info.port = port != 0 ? port : core::defaultServerPort;

    adt::StringView user(_info.user);
    if (const char* slash = user.find('/')) {
        adt::LongString name(user.data(), int(slash - user.data()));
        _info.keyName.Assign(slash + 1, int(user.end() - slash - 1));
        _info.user = name;
        if (_info.keyName.Equals(_info.user))
            _info.keyName.Clear();
    }
    if (_info.keyName.Length() == 0)
        _info.keyName = core::explicitAuthorizedKey;
}

void ServerConnection::getAddressToConnect(adt::SocketAddress& address)
{
    if (_info.proxyAddress.Length() != 0) {
        adt::GetSocketAddress(_info.proxyAddress.c_str(), &address);
        if (address.port == 0)
            address.port = DEFAULT_PROXY_PORT;
        return;
    }
    if (core::webSocketPath.Length() != 0) {
        adt::StringView server(_info.server);
        const char* colon = server.find(':');
        adt::LongString serverHost =
            colon ? adt::LongString(server.data(), int(colon - server.data())) : _info.server;
        adt::StringBuffer current;
        current.Append(serverHost.c_str());
        if (!adt::StringView(core::webSocketPath).startsWith('/'))
            current.Append("/");
        current.Append(core::webSocketPath.c_str());
        _info.currentServer = current;
        address.address = adt::HostAddress(serverHost.c_str());
        address.port = _info.port;
        return;
    }
    adt::GetSocketAddress(_info.currentServer.c_str(), &address);
    address.port = _info.port;
}

void ServerConnection::ConnectionInfoToStr(const ConnectionInfo& info, const adt::SocketAddress& address,
                                           adt::StringBuffer& out)
{
    out.Append(info.user.c_str()).Append("@");
    adt::HostAddressToString(out, address.address);
    out.Append("[").Append(info.server.c_str()).Append("]:") << unsigned(info.port);
    out.Append("/").Append(info.currentDatabase.c_str());
}

void ServerConnection::LogConnectionTime(const char* text, uint32_t ms)
{
    adt::StringBuffer line;
    line.Append("connectToServer: ").Append(text).Append(" (connection time: ") << (ms / 1000);
    line.Append(".") << (ms % 1000);
    line.Append("sec)");
    adt::WriteLog(adt::LogInfo, line.c_str());
}

// --- rebalancing and cleanup ------------------------------------------------

void ServerConnection::doRebalance()
{
    if (!_rebalancing || _state != CS_CONNECTED || core::RequestQueue::hasActivity())
        return;
    _rebalanceRequired = false;
    setConnectionState(CS_CLOSED);
    dropSocket();
    setConnectionState(CS_RECONNECT);
}

void ServerConnection::rebalance()
{
    if (!_rebalancing) {
        if (core::heavy_requests.isValid())
            core::heavy_requests.moveAllTo(core::requests_to_send);
        return;
    }
    if (core::heavy_requests.isValid()) {
        if (isHeavyConnection) {
            core::heavy_requests.moveAllTo(core::requests_to_send);
            _rebalanceRequired = false;
        } else {
            _rebalanceRequired = true;
            doRebalance();
        }
    } else if (_rebalanceRequired) {
        doRebalance();
    }
}

void ServerConnection::cleanupRequests()
{
    adt::WriteLog(adt::LogInfo, "ServerConnection::cleanupRequests");
    adt::StringBuffer broken;
    broken.Append(LINK_BROKEN).Append(_info.currentServer.c_str());
    if (core::chunks_to_send.isValid())
        core::requests_to_recive.cancelIncompleteRequests(broken.c_str());

    adt::StringBuffer cannotConnect;
    cannotConnect.Append(CANNOT_CONNECT).Append(_info.currentServer.c_str());
    adt::Vector<core::Request*> failed;
    core::requests_to_recive.getFrequentlyResended(5, failed);
    for (core::Request* request : failed)
        processError(request, nullptr, request->isResendable() ? cannotConnect.c_str() : broken.c_str());
}

// --- requests -----------------------------------------------------------------

void ServerConnection::processError(core::Request* request, core::TimeTrace* timeTrace, const char* extraText)
{
    if (extraText)
        request->errorText.Add(extraText);
    if (request->asynErrorListWrite() || (async_error_list.acceptAllErrors() && !request->silentErrorLog())) {
        async_error_list.add(request->errorText.c_str());
        async_error_list.add(request->errorDetailing.c_str());
        async_error_list.add(request->errorExtraText.c_str());
    }
    request->processResult(true);
    if (timeTrace)
        request->setServerTimeTrace(*timeTrace);
    request->changeState(core::Request::ERROR_RESULT);
}

ImMessage* ServerConnection::getImMessage()
{
    return static_cast<ImMessage*>(_imMessages.PopFront());
}

void ServerConnection::pushImMessage(ImMessage* message)
{
    _imMessages.PushBack(message);
}

void ServerConnection::flush()
{
    if (_state != CS_CONNECTED || _stepVars.get())
        return;
    try {
        _receivingTask.iterate();
        _sendingTask.flush();
    } catch (const std::exception& e) {
        adt::StringBuffer text;
        text.Append("Network Error: ").Append(e.what());
        adt::WriteLog(adt::LogError, text.c_str());
    }
}
