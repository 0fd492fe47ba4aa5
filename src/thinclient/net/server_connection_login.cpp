// The login steps of the server connection and the session data it keeps;
// the items themselves are written and read by the login handshake unit.
#include <cstring>
#include <exception>

#include "adt/adt_buffer.h"
#include "adt/adt_date.h"
#include "adt/adt_encoding.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_socket.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "adt/adt_thread.h"
#include "common/authentication.h"
#include "common/session_data.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/core_locks.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/metadata_services.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/core/widget_services.h"
#include "thinclient/net/key_file_login.h"
#include "thinclient/net/login_handshake.h"
#include "thinclient/net/server_connection.h"

namespace {

const char wrongUserOrPassword[] = "Неверное имя пользователя или неправильный пароль";

uint32_t now()
{
    return static_cast<uint32_t>(adt::Clock());
}

void logInfo(const adt::StringBuffer& text)
{
    adt::WriteLog(adt::LogInfo, text.c_str());
}

adt::LongString ansiToUtf8(const adt::LongString& ansi)
{
    adt::LongString utf8;
    adt::AnsiLongStringToUtf8LongString(ansi, utf8);
    return utf8;
}

adt::LongString utf8ToAnsi(const adt::LongString& utf8)
{
    adt::LongString ansi;
    adt::Utf8LongStringToAnsiLongString(utf8, ansi);
    return ansi;
}

// Reads past an item whose payload means nothing here, so that bytes left in
// the reader are always the start of the next item and never make the next
// step wait on the socket for an item that is not coming.
void skipItem(adt::TaggedReader& reader)
{
    uint8_t none;
    reader.GetEx(&none, 0);
}

// Tells the server that the client gives up the exchange it started.
void cancelAuthentication(ServerConnection::ConnectionStepVars& vars)
{
    vars.writer.PutFlag(LTAG_AUTH_CANCEL);
    vars.writer.Flush();
}

void failLogin(ServerConnection& connection, const adt::LongString& text, const adt::LongString& detail,
               const char* logged, bool spaceBeforeAddress)
{
    connection.setError(text, detail, CONNECTION_ERROR_LOGIN_FAILED);
    ++connection._failedLogins;
    ServerConnection::ConnectionStepVars* vars = connection._stepVars.get();
    ServerConnection::LogConnectionTime("LoginFailed", vars ? now() - vars->attemptStart : 0);
    adt::StringBuffer line;
    line.Append("Ошибка авторизации: ");
    line.Append(logged);
    if (spaceBeforeAddress)
        line << ' ';
    line << '[';
    if (vars)
        line.Append(vars->addressText.c_str(), vars->addressText.Length());
    line << ']';
    adt::WriteLog(adt::LogError, line.c_str());
    showLoginDialog = true;
}

void loginOK(ServerConnection& c, adt::TaggedReader& reader)
{
    const Authentication* exchange = c._stepVars->authentication.get();
    if (exchange && !exchange->established()) {
        // A LoginOK before the client's context is complete means the server
        // never proved who it is (or a step of ours failed): a peer that can
        // only say "yes" must not get the session.
        c.processFailedLogin(
            adt::Exception("The server accepted the Kerberos login before the exchange was complete"));
        return;
    }
    // The LoginOK item's own payload means nothing; its data follows it.
    reader.NextTag();
    reader.GetUint32(LTAG_LOGIN_NUMBER, c._serverLoginNumber);
    reader.GetAnsi(LTAG_USER, c._loginUserName);
    reader.GetDouble(LTAG_USER_ID, c._userId);
    currentConnectedUserID = c._userId;

    c.setConnectionState(CS_CONNECTED);
    c._rebalanceRequired = false;
    ServerConnection::LogConnectionTime("LoginOK", now() - c._stepVars->attemptStart);
    c._stream.readTimeout = 0xFFFFFFFFu;
    adt::StringBuffer line;
    line.Append("connectToServer: LoginUserID ");
    line << c._userId;
    line.Append(" SessionID ");
    line << c._sessionId;
    logInfo(line);
    c._stepVars.Free();
    ++c._loginCount;
    c._failedLogins = 0;
    c._lastFailureText.Clear();
    // Replies are awaited from now on; the silence counts from here.
    c._receivingTask.quietSince = now();

    if (takeFirstLoginOfRun()) {
        if (core::NetTask* task = core::newGetUserUiSettingsRequest())
            c.addNetTask(task);
    }
    theme::init();
    theme::CollectionIcons::instance()->init();
    core::globalLocks.reLockAll();
}

void redirect(ServerConnection& c, adt::TaggedReader& reader)
{
    adt::LongString text;
    reader.GetAnsi(text);
    adt::StringBuffer line;
    line.Append("connectToServer: Redirecting to ");
    line.Append(ansiToUtf8(text).c_str());
    logInfo(line);
    const char* all = text.c_str();
    const int length = text.Length();
    if (const auto* slash = static_cast<const char*>(std::memchr(all, '/', static_cast<size_t>(length)))) {
        const int before = static_cast<int>(slash - all);
        if (before != 0)
            c._info.currentServer = adt::LongString(all, before);
        // The database name is kept as UTF-8, as the user's own was.
        c._info.currentDatabase = ansiToUtf8(adt::LongString(slash + 1, length - before - 1));
    } else {
        c._info.currentServer = text;
    }
    c.parseConnectionInfo();
    c.restartAttempt("Redirecting");
}

void readVersion(adt::TaggedReader& reader)
{
    uint8_t bytes[16];
    reader.GetRaw(bytes, sizeof bytes);
    uint32_t numbers[4];
    std::memcpy(numbers, bytes, sizeof numbers);
    agent_server_version.major = numbers[0];
    agent_server_version.minor = numbers[1];
    agent_server_version.build = numbers[2];
    agent_server_version.channelNumber = numbers[3];
    SetErrorLogLevelText();
    updateAgentServerVersionNumber();
}

void readIdTemplate(adt::TaggedReader& reader)
{
    adt::MemoryTaggedReader record;
    reader.Get(record);
    double id = 0;
    uint32_t max = 0;
    while (adt::Tag tag = record.NextTag()) {
        if (tag == 1)
            id = record.GetDouble();
        else if (tag == 2)
            max = record.GetUint32();
    }
    adt::StringBuffer line;
    line.Append("connectToServer: Received agent idtemplate(id:");
    line << id;
    line.Append(",max:");
    line << max;
    line.Append(")");
    logInfo(line);
    tools::initIDTemplate(1, id, static_cast<int32_t>(max));
}

void readConnectionFlags(ServerConnection& c, adt::TaggedReader& reader)
{
    const uint32_t flags = reader.GetUint32();
    if (flags & LFLAG_REBALANCING) {
        c._rebalancing = true;
        core::canRebalancingHeavyRequests = (flags & LFLAG_CAN_REBALANCE_HEAVY) != 0;
        isHeavyConnection = (flags & LFLAG_HEAVY_CONNECTION) != 0;
    }
    // The server may ask for TLS but never waive it: "--tls" holds for the run.
    if (flags & LFLAG_TLS)
        useTlsOverTcp = true;
}

void readTimeZone(adt::TaggedReader& reader)
{
    const int32_t east = reader.GetInt32();
    useServerTimeZone = true;
    formatTimeZoneOffset(east, serverTimeZone);
    if (!useTimeZone)
        clientTimeZone = serverTimeZone;
    adt::StringBuffer line;
    line.Append("Client time zone: ");
    line.Append(clientTimeZone.c_str());
    logInfo(line);
    line.Clear();
    line.Append("Server time zone: ");
    line.Append(serverTimeZone.c_str());
    logInfo(line);
}

void readSubCode(ServerConnection& c, adt::TaggedReader& reader)
{
    switch (reader.GetUint32()) {
    case 1:
        reader.NextTag();
        reader.GetUtf8(server_AD_DC);
        break;
    case 2:
        reader.NextTag();
        reader.GetUtf8(serverKrbService);
        serverAuthenticationType = 2;
        break;
    case 3:
        adt::WriteLog(adt::LogInfo, "connectToServer: Reconnecting with TLS ");
        useTlsOverTcp = true;
        c.restartAttempt("Redirecting", true);
        break;
    case 5:
        c._anonymousUser = true;
        break;
    case 9:
        adt::WriteLog(adt::LogError, "Persistent session Init failed");
        break;
    case 13:
        adt::WriteLog(adt::LogInfo, "Persistent session has expired");
        break;
    case 15:
        reader.GetAnsi(LTAG_CHANNEL, agent_server_version.channel);
        break;
    default:
        break;
    }
}

void saltChallenge(ServerConnection& c, adt::TaggedReader& reader, const adt::LongString& ansiName)
{
    adt::WriteLog(adt::LogInfo, "connectToServer: Salt authentication");
    const adt::LongString password = utf8ToAnsi(c._info.password);
    answerSaltChallenge(reader, c._stepVars->writer, ansiName.c_str(), password.c_str());
}

void startAuthentication(ServerConnection& c, adt::TaggedReader& reader)
{
    ServerConnection::ConnectionStepVars& vars = *c._stepVars;
    logInfo(vars.adLoginText);
    if (reader.CurrentTagSize() != 0)
        reader.GetUint32();
    else
        skipItem(reader);
    try {
        if (!vars.authentication) {
            vars.authentication = createAuthenticationClient(static_cast<AuthenticationType>(serverAuthenticationType));
            vars.authentication->service(serverKrbService.c_str());
        }
        if (c._info.osUserLogin)
            vars.authentication->sso(c._info.user, clientComputerDomainName);
        else
            vars.authentication->login(c._info.user, clientComputerDomainName, c._info.password);
        vars.authentication->process(vars.writer);
        vars.writer.Flush();
    } catch (const std::exception& e) {
        cancelAuthentication(vars);
        c.processFailedLogin(e);
    }
}

void continueAuthentication(ServerConnection& c, adt::TaggedReader& reader)
{
    ServerConnection::ConnectionStepVars& vars = *c._stepVars;
    if (!vars.authentication) {
        // A token nobody asked for: give up rather than wait on a dialogue
        // that cannot go on.
        skipItem(reader);
        cancelAuthentication(vars);
        c.processFailedLogin();
        return;
    }
    try {
        vars.authentication->process(reader);
        vars.authentication->process(vars.writer);
        vars.writer.Flush();
    } catch (const std::exception& e) {
        cancelAuthentication(vars);
        c.processFailedLogin(e);
    }
}

void keyFileChallenge(ServerConnection& c, adt::TaggedReader& reader)
{
    ServerConnection::ConnectionStepVars& vars = *c._stepVars;
    if (answerKeyFileChallenge(reader, vars.writer, c._info.keyName, c._info.user, ansiToUtf8(c._info.host)))
        return;
    cancelAuthentication(vars);
    c.processFailedLogin();
}

} // namespace

void ServerConnection::sendClientPrelude()
{
    _hasUpdateInfo = false;
    _loginItem80 = 0;
    _updateInfoData.Clear();
    _updateInfo.clear();
    // A look, not a wait: a socket not yet writable is looked at again in
    // the next frame.
    if (!_stream.WaitForWrite(0))
        return;
    useServerTimeZone = false;
    serverTimeZone.Clear();
    if (!useTimeZone)
        clientTimeZone.Clear();
    ConnectionStepVars& vars = *_stepVars;
    vars.authentication.free();
    serverAuthenticationType = 0;
    adt::WriteLog(adt::LogInfo, "connectToServer: Sending client prelude");
    writeClientPrelude(vars.writer, _info, _serverLoginNumber, _sessionId, core::heavy_requests.isValid());
    vars.lastArrival = now();
    vars.step = 5;
}

bool ServerConnection::loginUnitArrived(IncomingFrames::Grouping grouping)
{
    ConnectionStepVars& vars = *_stepVars;
    IncomingFrames& incoming = _receivingTask.incoming;
    const uint32_t at = now();
    if (incoming.pull(_stream))
        vars.lastArrival = at;
    if (vars.reader.HasNextData() || incoming.release(grouping))
        return true;
    if (incoming.peerClosed()) {
        incoming.releaseAll();
        return true;
    }
    if (at - vars.lastArrival < _stream.readTimeout)
        return false;
    adt::StringBuffer text;
    text.Append("Сервер не отвечает: данные не поступали ") << (_stream.readTimeout / 1000);
    text.Append(" с");
    throw adt::SocketException(text.c_str());
}

void ServerConnection::receiveAgentPrelude()
{
    ConnectionStepVars& vars = *_stepVars;
    if (!loginUnitArrived(IncomingFrames::AGENT_PRELUDE))
        return;
    adt::WriteLog(adt::LogInfo, "connectToServer: Receiving agent prelude");
    vars.adLoginText.Clear();
    vars.adLoginText.Append("connectToServer: Process AD authorization [user: '");
    vars.adLoginText.Append(_info.user.c_str());
    vars.adLoginText.Append("' domain: '");
    vars.adLoginText.Append(clientComputerDomainName.c_str());
    vars.adLoginText.Append("']");
    uint32_t version = 0;
    try {
        if (vars.reader.CurrentTag() == 0) {
            // Closed before it said anything: the same as a close later in the login.
            adt::Sleep(50);
            restartAttempt("TagEOF received. Reconnecting");
            return;
        }
        version = readAgentPrelude(vars.reader);
    } catch (const adt::SocketException& e) {
        adt::Exception::writeLog(e);
        restartAttempt(nullptr);
        adt::Sleep(50);
        return;
    }
    if (version == LOGIN_PROTOCOL_VERSION) {
        resetAgentServerVersion();
        vars.step = 6;
        return;
    }
    adt::LongString text;
    protocolMismatchText(version, text);
    adt::WriteLog(adt::LogError, text.c_str());
    setError(text, adt::LongString(), CONNECTION_ERROR_PROTOCOL_VERSION);
    LogConnectionTime("Protocol version mismatch", now() - vars.attemptStart);
    _stepVars.Free();
}

void ServerConnection::receiveLoginReply()
{
    ConnectionStepVars& vars = *_stepVars;
    if (!loginUnitArrived(IncomingFrames::LOGIN_REPLY))
        return;
    adt::TaggedReader& reader = vars.reader;
    const adt::Tag tag = reader.NextTag();
    if (tag == 0) {
        adt::Sleep(50);
        restartAttempt("TagEOF received. Reconnecting");
        return;
    }
    _lastReceiveTime = now();
    switch (tag) {
    case LTAG_HTTPS:
        skipItem(reader);
        _info.https = true;
        break;
    case LTAG_LOGIN_OK:
        loginOK(*this, reader);
        break;
    case LTAG_LOGIN_FAILED: {
        adt::LongString text;
        reader.GetUtf8(text);
        processFailedLogin(text);
        break;
    }
    case LTAG_ERROR: {
        adt::LongString text;
        reader.GetUtf8(text);
        setError(text, adt::LongString(), _errorCode);
        LogConnectionTime("TagError", now() - vars.attemptStart);
        adt::WriteLog(adt::LogError, text.c_str());
        break;
    }
    case LTAG_PORT_REDIRECT: {
        _info.port = static_cast<uint16_t>(reader.GetUint32());
        adt::StringBuffer line;
        line.Append("connectToServer: Redirecting to port ");
        line << unsigned(_info.port);
        logInfo(line);
        restartAttempt("Redirecting");
        break;
    }
    case LTAG_SALT:
        saltChallenge(*this, reader, utf8ToAnsi(_info.user));
        break;
    case LTAG_CAPS: {
        const uint32_t caps = reader.GetUint32();
        adt::StringBuffer line;
        line.Append("connectToServer: Received agent caps(");
        line << caps;
        line.Append(")");
        logInfo(line);
        if (caps & 1)
            _info.serverAcceptsCompression = true;
        break;
    }
    case LTAG_HASH_NAME: {
        adt::LongString name;
        reader.GetAnsi(name);
        reader.NextTag();
        saltChallenge(*this, reader, name);
        break;
    }
    case LTAG_AUTH_TOKEN:
        continueAuthentication(*this, reader);
        break;
    case LTAG_AUTH_START:
        startAuthentication(*this, reader);
        break;
    case LTAG_HTTP_PORT:
        _info.httpPort = reader.GetUint16();
        _info.https = false;
        break;
    case LTAG_SERVER_ID:
        reader.GetAnsi(_info.serverId);
        break;
    case LTAG_AGENT_ID:
        reader.GetAnsi(_info.agentId);
        break;
    case LTAG_AGENT_NAME:
        reader.GetUtf8(serverAgentName);
        break;
    case LTAG_UPDATE_INFO:
        reader.Get(_updateInfoData);
        _hasUpdateInfo = true;
        break;
    case LTAG_VERSION:
        readVersion(reader);
        break;
    case LTAG_MUST_CHANGE_PASSWORD:
        skipItem(reader);
        _mustChangePassword = true;
        break;
    case LTAG_ITEM_80:
        _loginItem80 = reader.GetUint32();
        break;
    case LTAG_ID_TEMPLATE:
        readIdTemplate(reader);
        break;
    case LTAG_PASSWORD_POLICY: {
        adt::MemoryTaggedReader record;
        reader.Get(record);
        readPasswordPolicy(record, _info);
        break;
    }
    case LTAG_SESSION_ID:
        _sessionId = reader.GetDouble();
        clientSessionID = _sessionId;
        break;
    case LTAG_ERROR_CODE:
        _errorCode = reader.GetUint32();
        break;
    case LTAG_SEND_LOG:
        _info.sendLogKnown = true;
        reader.GetBool(_info.sendLogAllowed, false);
        break;
    case LTAG_REDIRECT:
        redirect(*this, reader);
        break;
    case LTAG_MESSAGE: {
        adt::LongString text;
        reader.GetUtf8(text);
        adt::WriteLog(adt::LogInfo, text.c_str());
        break;
    }
    case LTAG_AGENT_ICON:
        reader.Get(_agentIcon);
        break;
    case LTAG_CLIENT_IP:
        reader.GetAnsi(clientComputerIPonServer);
        break;
    case LTAG_CONNECTION_FLAGS:
        readConnectionFlags(*this, reader);
        break;
    case LTAG_APPLICATION_ID: {
        applicationID = reader.GetDouble();
        adt::StringBuffer line;
        line.Append("ConnectToServer: ApplicationID '");
        line << applicationID;
        logInfo(line);
        break;
    }
    case LTAG_SUB_CODE:
        readSubCode(*this, reader);
        break;
    case LTAG_KEY_CHALLENGE:
        keyFileChallenge(*this, reader);
        break;
    case LTAG_TIME_ZONE:
        readTimeZone(reader);
        break;
    default:
        skipItem(reader);
        break;
    }
}

void ServerConnection::processFailedLogin()
{
    failLogin(*this, wrongUserOrPassword, adt::LongString(), wrongUserOrPassword, true);
}

void ServerConnection::processFailedLogin(const adt::LongString& serverText)
{
    failLogin(*this, serverText, adt::LongString(), serverText.c_str(), false);
}

void ServerConnection::processFailedLogin(const std::exception& e)
{
    adt::StringBuffer dump;
    adt::Exception::dump(e, dump);
    failLogin(*this, wrongUserOrPassword, adt::LongString(dump), dump.c_str(), false);
}

// --- session data kept by the connection ---

const core::ProductUpdateInfo& ServerConnection::updateInfo()
{
    if (_hasUpdateInfo && !_updateInfo.loaded) {
        adt::TaggedBufferReader reader(_updateInfoData);
        try {
            _updateInfo.load(reader);
        } catch (...) {
            _updateInfo.clear();
            throw;
        }
    }
    return _updateInfo;
}

void ServerConnection::getAgentIcon(adt::MemoryBuffer& buffer) const
{
    buffer.Assign(_agentIcon.Data(), _agentIcon.Size());
}

bool ServerConnection::checkNewPassword(const adt::LongString& text) const
{
    return text.Equals(_info.password);
}

void ServerConnection::userPasswordChanged(const adt::LongString& text)
{
    // The command line's own connection logs in with the new password from
    // now on, as its later logins without a prompt take it from there.
    if (commandLineLogin.server.Equals(_info.server) && commandLineLogin.agent.Equals(_info.database) &&
        commandLineLogin.user.Equals(_info.user))
        commandLineLogin.password = text;
    userPassword = text;
    _info.password = text;
    _mustChangePassword = false;
}

bool ServerConnection::isSendCientLogAvailable(bool askServer) const
{
    if (askServer && _info.sendLogKnown)
        return _info.sendLogAllowed;
    return _info.sendLogKnown;
}

void ServerConnection::disableSendClientLogs()
{
    _info.sendLogKnown = false;
    _info.sendLogAllowed = false;
}
