// TEMPORARY: the least of the login dialogue that lets the connection log in
// with a salted password, until the real dialogue is in the tree (see
// login_placeholder.h).
#include "thinclient/net/login_placeholder.h"

#if !__has_include("thinclient/net/login_handshake.h")

#include "adt/adt_date.h"
#include "adt/adt_encoding.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/security.h"
#include "thinclient/net/server_connection.h"

void ServerConnection::sendClientPrelude()
{
    if (!_stream.WaitForWrite(10000))
        return;
    adt::TaggedWriter& w = _stepVars->writer;
    w.PutSignature();
    w.PutUint32(7, 10);
    w.PutUint32(30, _serverLoginNumber);
    w.PutUint32(78, 6);
    w.PutDouble(97, _sessionId);
    w.PutAnsiUtf8(44, _info.host);
    w.PutAnsiUtf8(20, _info.user);
    w.PutAnsiUtf8(26, clientComputerUserName);
    w.PutAnsiUtf8(27, clientComputerName);
    w.PutAnsiUtf8(41, clientComputerDomainName);
    if (_info.clientWantsCompression)
        w.PutUint32(31, 1);
    _info.serverAcceptsCompression = false;
    w.PutUint32(134, 2);
    w.PutRaw(71, client_version, 16);
    w.PutUint32(131, 4);
    w.Flush();
    w.PutAnsiUtf8(14, _info.currentDatabase);
    w.PutFlag(9);
    w.Flush();
    _stepVars->step = 5;
}

void ServerConnection::receiveAgentPrelude()
{
    if (!_stepVars->reader.HasNextData() && !_stream.WaitForRead(200))
        return;
    adt::TaggedReader& r = _stepVars->reader;
    r.GetSignature();
    uint32_t version = 0;
    r.GetUint32(7, version);
    if (version != 10) {
        adt::StringBuffer text;
        text.Append("Несовпадение версий протокола взаимодействия клиента(10) и сервера(") << version;
        text.Append(")");
        setError(adt::LongString(text), adt::LongString(), CONNECTION_ERROR_PROTOCOL_VERSION);
        _stepVars.Free();
        return;
    }
    _stepVars->step = 6;
}

namespace {

void answerChallenge(adt::TaggedReader& r, adt::TaggedWriter& w, const adt::LongString& name,
                     const adt::LongString& password)
{
    adt::LongString ansiName, ansiPassword;
    adt::Utf8LongStringToAnsiLongString(name, ansiName);
    adt::Utf8LongStringToAnsiLongString(password, ansiPassword);
    unsigned char salt[16], challenge[16], h1[32], h2[32];
    bool sha = r.CurrentTagSize() == 16;
    unsigned n = sha ? 16 : 8;
    r.GetRaw(22, salt, n);
    r.GetRaw(24, challenge, n);
    if (sha) {
        security::Sha256CalculateH1(h1, ansiName.c_str(), ansiPassword.c_str(), salt);
        security::Sha256CalculateH2(h2, h1, challenge);
    } else {
        security::CalculateH1(h1, ansiName.c_str(), ansiPassword.c_str(), salt);
        security::CalculateH2(h2, h1, challenge);
    }
    w.PutRaw(21, h2, sha ? 32 : 16);
    w.PutFlag(9);
    w.Flush();
}

} // namespace

void ServerConnection::receiveLoginReply()
{
    if (!_stepVars->reader.HasNextData() && !_stream.WaitForRead(200))
        return;
    adt::TaggedReader& r = _stepVars->reader;
    adt::Tag tag = r.NextTag();
    if (tag == 0) {
        restartAttempt("TagEOF received. Reconnecting");
        return;
    }
    _lastReceiveTime = uint32_t(adt::Clock());
    switch (tag) {
    case 10: {
        r.NextTag();
        r.GetUint32(30, _serverLoginNumber);
        r.GetAnsi(20, _loginUserName);
        r.GetDouble(29, _userId);
        setConnectionState(CS_CONNECTED);
        _rebalanceRequired = false;
        LogConnectionTime("LoginOK", uint32_t(adt::Clock()) - _stepVars->attemptStart);
        _stream.readTimeout = 0xFFFFFFFFu;
        _stepVars.Free();
        ++_loginCount;
        _failedLogins = 0;
        break;
    }
    case 11: {
        adt::LongString text;
        r.GetUtf8(text);
        processFailedLogin(text);
        break;
    }
    case 13: {
        adt::LongString text;
        r.GetUtf8(text);
        setError(text, adt::LongString(), _errorCode);
        break;
    }
    case 14:
        _info.port = uint16_t(r.GetUint32());
        restartAttempt("Redirecting");
        break;
    case 22:
        answerChallenge(r, _stepVars->writer, _info.user, _info.password);
        break;
    case 31:
        _info.serverAcceptsCompression = (r.GetUint32() & 1) != 0;
        break;
    case 97:
        _sessionId = r.GetDouble();
        break;
    case 101:
        _errorCode = r.GetUint32();
        break;
    case 107: {
        adt::LongString target;
        r.GetAnsi(target);
        _info.currentServer = target;
        parseConnectionInfo();
        restartAttempt("Redirecting");
        break;
    }
    case 120:
        if (r.GetUint32() & 8)
            useTlsOverTcp = true;
        break;
    case 131:
        if (r.GetUint32() == 3) {
            useTlsOverTcp = true;
            restartAttempt("Redirecting", true);
        }
        break;
    default:
        break;
    }
}

void ServerConnection::processFailedLogin(const adt::LongString& serverText)
{
    setError(serverText, adt::LongString(), CONNECTION_ERROR_LOGIN_FAILED);
    ++_failedLogins;
}

#endif
