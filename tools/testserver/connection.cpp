#include "testserver/connection.h"

#include "testserver/data_handlers.h"
#include "testserver/data_record_handlers.h"
#include "testserver/data_store.h"
#include "testserver/data_upload.h"

#include "testserver/fixtures.h"
#include "testserver/kerberos_acceptor.h"
#include "testserver/lock_handlers.h"
#include "testserver/server.h"
#include "testserver/tag_codec.h"
#include "testserver/task_handlers.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

namespace {

constexpr uint32_t kProtocolVersion = 10;
// Flags of a data frame's result header.
constexpr uint32_t kResultNoData = 1;
constexpr uint32_t kResultPartial = 2;
constexpr uint32_t kResultHasInfo = 4;
constexpr auto kDrainTime = std::chrono::seconds(2);

// Tags of the login dialogue and of the frames.
enum : uint8_t {
    tagRequest = 1,
    tagResultData = 2,
    tagData = 3,
    tagResultEnd = 4,
    tagResultError = 5,
    tagPing = 6,
    tagProtocolVersion = 7,
    tagEndOfPrelude = 9,
    tagLoginOk = 10,
    tagLoginRefused = 11,
    tagLoginError = 13,
    tagDatabase = 14,
    tagRedirectPort = 14,
    tagCancel = 15,
    tagClose = 16,
    tagProgress = 18,
    tagErrorKind = 19,
    tagUser = 20,
    tagAnswer = 21,
    tagSalt = 22,
    tagChallenge = 24,
    tagUserId = 29,
    tagMustChangePassword = 77,
    tagUpdateInfo = 62,
    tagLoginFlags = 80,
    tagLoginNumber = 30,
    tagCaps = 31,
    tagOsLogin = 42,
    tagHashName = 43,
    tagGiveUp = 47,
    tagAgentList = 32,
    tagAgentName = 54,
    tagChangeNotification = 58,
    tagIdTemplate = 87,
    tagInstantMessage = 63,
    tagServerVersion = 71,
    tagResultInfo = 79,
    tagKilled = 72,
    tagZlibData = 86,
    tagChunkFor = 88,
    tagChunkEnd = 89,
    tagPasswordPolicy = 92,
    tagSessionId = 97,
    tagErrorCode = 101,
    tagPong = 103,
    tagRedirect = 107,
    tagAgentIcon = 117,
    tagConnectionFlags = 120,
    tagExtraBlock = 122,
    tagExtraHeader = 123,
    tagApplicationId = 126,
    tagProduct = 128,
    tagSubCode = 131,
    tagKeyName = 135,
    tagTimeZone = 138,
};

const char* const kWrongPassword = "Неверное имя пользователя или неправильный пароль";

std::string u32Text(const TagItem& item)
{
    return "u32 " + std::to_string(payloadU32(item));
}

std::string ansiText(const TagItem& item)
{
    return "ansi " + quoted(cp1251ToUtf8(item.payload));
}

std::string emptyText(const TagItem& item)
{
    if (!item.payload.empty())
        throw ProtocolError("item " + std::to_string(item.tag) + " must be empty, got "
                            + std::to_string(item.payload.size()) + " bytes");
    return "empty";
}

std::string hexText(const TagItem& item)
{
    return "hex " + std::to_string(item.payload.size()) + (item.payload.empty() ? "" : " ")
        + hexBytes(item.payload);
}

std::string headerText(const RequestHeader& h)
{
    return "id=" + std::to_string(h.id) + " code=" + std::to_string(h.code) + " node=" + formatNumber(h.nodeId)
        + " s=" + std::to_string(h.s);
}

std::string bodyText(std::string_view body)
{
    return std::to_string(body.size()) + (body.empty() ? "" : " ") + hexBytes(body);
}

// How the log shows one item of the client's prelude. Throws ProtocolError
// when the item's size does not fit its type.
std::string describePreludeItem(const TagItem& item)
{
    switch (item.tag) {
    case tagProtocolVersion:
    case tagLoginNumber:
    case 78:
    case tagCaps:
    case 125:
    case 134:
    case tagSubCode:
        return u32Text(item);
    case tagSessionId:
    case 129:
        return "f64 " + formatNumber(payloadF64(item));
    case tagTimeZone:
        return "i32 " + std::to_string(payloadI32(item));
    case 44:
    case tagUser:
    case 26:
    case 27:
    case 41:
    case tagDatabase:
        return ansiText(item);
    case tagKeyName:
        return "wire " + quoted(decodeWireText(item.payload));
    case 25:
    case tagOsLogin:
    case tagEndOfPrelude:
        return emptyText(item);
    case 142:
        return "bytes " + std::to_string(item.payload.size());
    case tagServerVersion: {
        if (item.payload.size() != 16)
            throw ProtocolError("item 71 must be 16 bytes, got " + std::to_string(item.payload.size()));
        const char* p = item.payload.data();
        return "version " + std::to_string(readU32(p)) + "." + std::to_string(readU32(p + 4)) + "."
            + std::to_string(readU32(p + 8)) + "." + std::to_string(readU32(p + 12));
    }
    case tagProduct: {
        std::string text = "product";
        TagReader r(item.payload);
        TagItem sub;
        while (r.next(sub)) {
            text += " " + std::to_string(sub.tag) + "=";
            text += sub.tag == 5 ? std::to_string(payloadU32(sub)) : quoted(cp1251ToUtf8(sub.payload));
        }
        return text;
    }
    default:
        return hexText(item);
    }
}

std::string inflateZlib(std::string_view in)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw std::bad_alloc();
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    char buf[16384];
    int rc;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&z);
            throw ProtocolError("item 86 is not a zlib stream");
        }
        out.append(buf, sizeof buf - z.avail_out);
        if (out.size() > kMaxItemSize) {
            inflateEnd(&z);
            throw ProtocolError("item 86 inflates beyond the item limit");
        }
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            inflateEnd(&z);
            throw ProtocolError("item 86 ends inside its zlib stream");
        }
    } while (rc != Z_STREAM_END);
    const bool trailing = z.avail_in != 0;
    inflateEnd(&z);
    if (trailing)
        throw ProtocolError("item 86 has bytes after its zlib stream");
    return out;
}

std::string deflateZlib(std::string_view in)
{
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
                  static_cast<uLong>(in.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::bad_alloc();
    out.resize(size);
    return out;
}

std::string sslErrorText()
{
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e)
        return "connection closed";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

} // namespace

Connection::Connection(ServerContext& ctx, int fd, int number)
    : _ctx(ctx), _fd(fd), _number(number)
{
    _ctx.log.event(_number, "accept");
}

Connection::~Connection()
{
    if (_ssl)
        SSL_free(_ssl);
    if (_fd >= 0)
        ::close(_fd);
}

short Connection::pollEvents() const
{
    if (_phase == Phase::Closed)
        return 0;
    short events = POLLIN;
    if (!_out.empty() || _sslWantsWrite)
        events |= POLLOUT;
    return events;
}

std::optional<Connection::Clock::time_point> Connection::nextDeadline() const
{
    if (_phase == Phase::Draining)
        return _drainDeadline;
    std::optional<Clock::time_point> next;
    for (const Scheduled& s : _scheduled)
        if (!next || s.due < *next)
            next = s.due;
    return next;
}

void Connection::step(short revents)
{
    if (_phase == Phase::Detect)
        detect();
    if (_phase == Phase::Handshake)
        handshake();
    if (_phase == Phase::Prelude || _phase == Phase::Challenge || _phase == Phase::Work) {
        // Read even without a poll event: TLS may hold decrypted bytes that
        // arrived with the handshake and that poll knows nothing of.
        readInput();
        processInput();
        if (_phase != Phase::Closed && _phase != Phase::Draining && _eof) {
            std::string what = _ioError.empty() ? "eof" : "error " + _ioError;
            if (!_in.empty())
                what += " inside an item";
            if (!_pending.empty())
                what += " pending=" + std::to_string(_pending.size());
            _ctx.log.event(_number, what);
            closeNow();
            return;
        }
    }
    if (_phase == Phase::Work)
        fireTimers();
    if (_phase != Phase::Closed)
        flushOutput();
    if (_phase == Phase::Draining)
        drainStep();
}

void Connection::detect()
{
    char first;
    const ssize_t n = ::recv(_fd, &first, 1, MSG_PEEK);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        _ctx.log.event(_number, "eof");
        closeNow();
        return;
    }
    // A TLS record of the handshake type opens with 0x16; a prelude never
    // does (it opens with the signature's tag).
    if (first != '\x16') {
        _phase = Phase::Prelude;
        return;
    }
    if (!_ctx.tls) {
        _ctx.log.event(_number, "tls-refused no certificate");
        closeNow();
        return;
    }
    _ssl = SSL_new(_ctx.tls);
    if (!_ssl || SSL_set_fd(_ssl, _fd) != 1) {
        _ctx.log.event(_number, "tls-failed " + sslErrorText());
        closeNow();
        return;
    }
    _phase = Phase::Handshake;
}

void Connection::handshake()
{
    ERR_clear_error();
    const int rc = SSL_accept(_ssl);
    if (rc == 1) {
        _sslWantsWrite = false;
        _ctx.log.event(_number, std::string("tls ") + SSL_get_version(_ssl));
        _phase = Phase::Prelude;
        return;
    }
    const int err = SSL_get_error(_ssl, rc);
    if (err == SSL_ERROR_WANT_READ) {
        _sslWantsWrite = false;
    } else if (err == SSL_ERROR_WANT_WRITE) {
        _sslWantsWrite = true;
    } else {
        _ctx.log.event(_number, "tls-failed " + sslErrorText());
        SSL_free(_ssl);
        _ssl = nullptr;
        closeNow();
    }
}

void Connection::readInput()
{
    char buf[65536];
    for (;;) {
        if (_ssl) {
            ERR_clear_error();
            const int n = SSL_read(_ssl, buf, sizeof buf);
            if (n > 0) {
                _in.append(buf, n);
                continue;
            }
            const int err = SSL_get_error(_ssl, n);
            if (err == SSL_ERROR_WANT_READ) {
                _sslWantsWrite = false;
                return;
            }
            if (err == SSL_ERROR_WANT_WRITE) {
                _sslWantsWrite = true;
                return;
            }
            if (err != SSL_ERROR_ZERO_RETURN)
                _ioError = sslErrorText();
            _eof = true;
            return;
        }
        const ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
        if (n > 0) {
            _in.append(buf, n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            _ioError = std::strerror(errno);
        _eof = true;
        return;
    }
}

void Connection::goSilent(size_t keep, const std::string& reason)
{
    _ctx.log.event(_number, reason);
    _silent = true;
    _stillToSend = std::min(keep, _out.size());
}

void Connection::flushOutput()
{
    if (_silent) {
        if (_out.size() > _stillToSend)
            _out.resize(_stillToSend);
        _stillToSend = _out.size();
    }
    while (!_out.empty() && _phase != Phase::Closed) {
        if (_ssl) {
            ERR_clear_error();
            const int n = SSL_write(_ssl, _out.data(), static_cast<int>(_out.size()));
            if (n > 0) {
                _out.erase(0, n);
                if (_silent)
                    _stillToSend = _out.size();
                continue;
            }
            const int err = SSL_get_error(_ssl, n);
            if (err == SSL_ERROR_WANT_WRITE) {
                _sslWantsWrite = true;
                return;
            }
            if (err == SSL_ERROR_WANT_READ)
                return;
            _ctx.log.event(_number, "write-failed " + sslErrorText());
            closeNow();
            return;
        }
        const ssize_t n = ::send(_fd, _out.data(), _out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            _out.erase(0, n);
            if (_silent)
                _stillToSend = _out.size();
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        _ctx.log.event(_number, std::string("write-failed ") + std::strerror(errno));
        closeNow();
        return;
    }
}

void Connection::beginDrain(const std::string& reason)
{
    _ctx.log.event(_number, reason);
    _phase = Phase::Draining;
    _in.clear();
    _scheduled.clear();
    _drainDeadline = Clock::now() + kDrainTime;
}

// A graceful close: everything queued goes out, then the server stops
// writing and reads (and forgets) whatever the peer still sends until it
// closes too. Closing with unread input would reset the connection and could
// destroy the last items before the peer has read them.
void Connection::drainStep()
{
    if (Clock::now() >= _drainDeadline) {
        closeNow();
        return;
    }
    if (!_out.empty())
        return;
    if (!_shutdownSent) {
        if (_ssl) {
            ERR_clear_error();
            SSL_shutdown(_ssl);
        }
        ::shutdown(_fd, SHUT_WR);
        _shutdownSent = true;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
        if (n > 0)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        closeNow();
        return;
    }
}

void Connection::closeNow()
{
    _phase = Phase::Closed;
    _out.clear();
    _in.clear();
    _scheduled.clear();
    if (_ssl) {
        SSL_free(_ssl);
        _ssl = nullptr;
    }
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
}

void Connection::send(const TagWriter& w)
{
    _out += w.bytes();
}

void Connection::processInput()
{
    try {
        while (_phase == Phase::Prelude || _phase == Phase::Challenge || _phase == Phase::Work) {
            // A peer that does not open with the signature speaks another
            // protocol; its "item" sizes mean nothing, so don't wait for them.
            if (!_gotSignature && _in.size() >= 2 && _in.compare(0, 2, kSignatureItem.substr(0, 2)) != 0) {
                _ctx.log.event(_number, "bad-signature " + hexBytes(std::string_view(_in).substr(0, 8)));
                closeNow();
                return;
            }
            ItemHeader h;
            if (!peekItemHeader(_in, h))
                return;
            if (_in.size() - h.headerSize < h.size)
                return;
            // The item is copied out so that handlers may queue output and
            // change the phase (which clears the input) freely.
            const std::string payload = _in.substr(h.headerSize, h.size);
            if (_phase == Phase::Prelude && _preludeBytes.size() < 4096)
                _preludeBytes.append(_in, 0, h.headerSize + h.size);
            _in.erase(0, h.headerSize + h.size);
            handleItem(TagItem{h.tag, payload});
        }
    } catch (const ProtocolError& e) {
        protocolError(e.what());
    }
}

void Connection::handleItem(const TagItem& item)
{
    _itemLogged = false;
    try {
        switch (_phase) {
        case Phase::Prelude: handlePreludeItem(item); break;
        case Phase::Challenge: handleChallengeItem(item); break;
        case Phase::Work: handleWorkItem(item); break;
        default: break;
        }
    } catch (const ProtocolError&) {
        // Every received item gets its line, the malformed one too.
        if (!_itemLogged)
            logItem(item.tag, hexText(item));
        throw;
    }
}

void Connection::logItem(uint8_t tag, const std::string& text)
{
    _ctx.log.item(_number, tag, text);
    _itemLogged = true;
}

void Connection::protocolError(const std::string& what)
{
    if (_phase == Phase::Prelude || _phase == Phase::Challenge) {
        // During the login the client still reads login items: tell it why.
        sendLoginError(std::nullopt, "Ошибка протокола: " + what);
    }
    beginDrain("protocol-error " + what);
}

// ---------------------------------------------------------------- login

void Connection::handlePreludeItem(const TagItem& item)
{
    if (!_gotSignature) {
        if (item.tag != kTagSignature || item.payload != kSignatureItem.substr(2)) {
            logItem(item.tag, hexText(item));
            _ctx.log.event(_number, "bad-signature");
            closeNow();
            return;
        }
        logItem(item.tag, "signature");
        _gotSignature = true;
        return;
    }
    if (_agentListAsked) {
        handleAgentListItem(item);
        return;
    }
    if (_gotVersion && !_agentPreludeSent && item.tag == tagAgentList) {
        // Not a login: a client asking which agents this server serves.
        logItem(item.tag, "agent-list " + hexBytes(item.payload, item.payload.size()));
        _agentListAsked = true;
        return;
    }
    if (!_gotVersion) {
        logItem(item.tag, describePreludeItem(item));
        if (item.tag != tagProtocolVersion)
            throw ProtocolError("the prelude must name the protocol version first");
        _gotVersion = true;
        _clientVersion = payloadU32(item);
        // Our prelude waits for the client's next item, which tells a login
        // from an agent-list exchange.
        return;
    }
    if (!_agentPreludeSent) {
        _agentPreludeSent = true;
        TagWriter w;
        w.putSignature();
        w.putU32(tagProtocolVersion, _ctx.scenarios.protocolVersion.value_or(kProtocolVersion));
        send(w);
        if (_ctx.scenarios.stallLogin) {
            // Item 7 is six bytes: three of them go.
            goSilent(_out.size() - 3, "stall-login");
        }
        if (_clientVersion != kProtocolVersion) {
            sendLoginError(std::nullopt, "Несовпадение версий протокола взаимодействия клиента("
                                             + std::to_string(_clientVersion) + ") и сервера("
                                             + std::to_string(kProtocolVersion) + ")");
            beginDrain("protocol-mismatch " + std::to_string(_clientVersion));
            return;
        }
    }
    logItem(item.tag, describePreludeItem(item));
    switch (item.tag) {
    case tagUser:
        _userAnsi = std::string(item.payload);
        _hasUser = true;
        break;
    case tagDatabase:
        _databaseAnsi = std::string(item.payload);
        break;
    case tagOsLogin:
        _osLogin = true;
        break;
    case tagKeyName:
        _keyName = decodeWireText(item.payload);
        break;
    case tagSessionId:
        _clientSessionId = payloadF64(item);
        break;
    case tagEndOfPrelude:
        finishPrelude();
        break;
    default:
        break;
    }
}

void Connection::handleAgentListItem(const TagItem& item)
{
    logItem(item.tag, describePreludeItem(item));
    if (item.tag != tagEndOfPrelude)
        return;
    _ctx.log.event(_number, "agent-list-request " + hexBytes(_preludeBytes, _preludeBytes.size()));
    using Mode = Scenarios::AgentList;
    const Mode mode = _ctx.scenarios.agentList;
    if (mode == Mode::NeverAnswer) {
        _ctx.log.event(_number, "agent-list never-answer");
        return;
    }
    if (mode == Mode::Close) {
        beginDrain("agent-list close");
        return;
    }
    TagWriter w;
    if (mode == Mode::BadSignature)
        w.put(kTagSignature, std::string("tio\0\2\0", 6));
    else
        w.putSignature();
    w.putU32(tagProtocolVersion, kProtocolVersion);
    std::vector<std::string> names = _ctx.fixtures.settings().agents;
    if (names.empty())
        names.push_back(_ctx.fixtures.settings().database);
    for (const std::string& name : names) {
        if (mode == Mode::Utf8)
            w.put(tagAgentName, "\x07\x0B" + name);
        else
            w.putWireText(tagAgentName, name);
    }
    // An item the client does not know, which it must skip.
    w.putU32(12, 1);
    w.putEmpty(tagEndOfPrelude);
    send(w);
    beginDrain("agent-list " + std::to_string(names.size()));
}

void Connection::finishPrelude()
{
    const Scenarios& s = _ctx.scenarios;
    if (!_hasUser)
        throw ProtocolError("the prelude names no user");
    if (s.closeAfterPrelude) {
        beginDrain("close-after-prelude");
        return;
    }
    if (s.protocolVersion && *s.protocolVersion != kProtocolVersion) {
        // The client gives up on our prelude; nothing more to say.
        beginDrain("version-mismatch");
        return;
    }
    if (s.tlsDemand && !_ssl) {
        TagWriter w;
        w.putU32(tagSubCode, 3);
        send(w);
        beginDrain("tls-demand");
        return;
    }
    if (s.redirectPort) {
        TagWriter w;
        w.putU32(tagRedirectPort, *s.redirectPort);
        send(w);
        beginDrain("redirect-port " + std::to_string(*s.redirectPort));
        return;
    }
    std::string redirectDb;
    if (s.redirect) {
        const auto slash = s.redirect->find('/');
        bool applies = true;
        if (slash != std::string::npos) {
            utf8ToCp1251(s.redirect->substr(slash + 1), redirectDb);
            applies = !sameLogin(redirectDb, _databaseAnsi);
        }
        if (applies) {
            TagWriter w;
            w.putAnsiText(tagRedirect, *s.redirect);
            send(w);
            beginDrain("redirect " + *s.redirect);
            return;
        }
    }
    std::string ownDb;
    utf8ToCp1251(_ctx.fixtures.settings().database, ownDb);
    if (!_databaseAnsi.empty() && !sameLogin(_databaseAnsi, ownDb)
        && !(s.redirect && sameLogin(_databaseAnsi, redirectDb))) {
        sendLoginError(std::nullopt, "Приложение \"" + cp1251ToUtf8(_databaseAnsi) + "\" не найдено");
        beginDrain("unknown-database");
        return;
    }
    sendSessionItems();
    auto refuse = [&](const char* text, const char* reason) {
        TagWriter w;
        w.putWireText(tagLoginRefused, text);
        send(w);
        beginDrain(reason);
    };
    if (s.refuse)
        return refuse("Вход в систему запрещен", "refused");
    if (s.loginError) {
        sendLoginError(s.loginErrorCode, "Ошибка входа в систему");
        beginDrain("login-error");
        return;
    }
    if (s.kerberos)
        return startKerberos();
    if (_osLogin)
        return refuse("Вход с учетной записью операционной системы не поддерживается", "refused os-login");
    const FixtureUser* user = _ctx.fixtures.findUser(_userAnsi);
    if (!_keyName.empty() || (user && !user->publicKey.empty()))
        return startKeyChallenge();
    startChallenge();
}

void Connection::sendSessionItems()
{
    const ServerSettings& settings = _ctx.fixtures.settings();
    TagWriter w;
    w.putU32(tagCaps, _ctx.scenarios.noCompression ? 0 : 1);
    std::string version;
    for (uint32_t v : settings.version)
        appendU32(version, v);
    w.put(tagServerVersion, version);
    w.putF64(tagSessionId, _clientSessionId != 0 ? _clientSessionId : 70000.0 + ++_ctx.sessionsMade);
    w.putWireText(tagAgentName, settings.database);
    TagWriter policy;
    policy.putI32(32, static_cast<int32_t>(getpid()));
    policy.putWireText(37, settings.fqdn);
    policy.putI32(38, 0);
    w.putNested(tagPasswordPolicy, policy);
    w.putF64(tagApplicationId, settings.applicationId);
    w.putI32(tagTimeZone, settings.timeZone);
    if (_ctx.scenarios.tlsFlag)
        w.putU32(tagConnectionFlags, 8);
    if (_ctx.scenarios.httpPort)
        w.putU16(49, *_ctx.scenarios.httpPort);
    if (!_ctx.fixtures.agentIcon().empty())
        w.put(tagAgentIcon, _ctx.fixtures.agentIcon());
    send(w);
}

void Connection::sendLoginError(std::optional<uint32_t> code, const std::string& text)
{
    TagWriter w;
    if (code)
        w.putU32(tagErrorCode, *code);
    w.putWireText(tagLoginError, text);
    send(w);
}

void Connection::startChallenge()
{
    _user = _ctx.fixtures.findUser(_userAnsi);
    _hashKind = _user ? _user->hash : HashKind::Md5;
    // An unknown user gets a challenge like any other, so that the answer
    // does not tell which logins exist; no answer can be right.
    const std::string salt = _user ? _user->salt : randomSalt(_hashKind);
    const std::string challenge = randomChallenge(_hashKind);
    TagWriter w;
    if (_user && _user->loginAnsi != _userAnsi)
        w.put(tagHashName, _user->loginAnsi);
    w.put(tagSalt, salt);
    w.put(tagChallenge, challenge);
    send(w);
    _expectedAnswer = _user ? computeH2(_hashKind, _user->h1, challenge) : std::string();
    _ctx.log.event(_number, std::string("challenge ") + hashKindName(_hashKind));
    _phase = Phase::Challenge;
}

void Connection::handleChallengeItem(const TagItem& item)
{
    if (_kerberos)
        return handleKerberosItem(item);
    if (_keyLogin)
        return handleKeyChallengeItem(item);
    switch (item.tag) {
    case tagAnswer:
        logItem(item.tag, "answer " + std::to_string(item.payload.size()));
        if (item.payload.size() != digestSize(_hashKind))
            throw ProtocolError("the answer must be " + std::to_string(digestSize(_hashKind)) + " bytes, got "
                                + std::to_string(item.payload.size()));
        _answer = std::string(item.payload);
        _gotAnswer = true;
        break;
    case tagEndOfPrelude:
        logItem(item.tag, emptyText(item));
        if (_user && _gotAnswer && sameDigest(_answer, _expectedAnswer))
            loginOk();
        else
            failLogin();
        break;
    case tagGiveUp:
        logItem(item.tag, emptyText(item));
        failLogin();
        break;
    default:
        throw ProtocolError("item " + std::to_string(item.tag) + " does not answer a challenge");
    }
}

void Connection::failLogin()
{
    TagWriter w;
    w.putWireText(tagLoginRefused, kWrongPassword);
    send(w);
    beginDrain("login-failed");
}

namespace {

constexpr uint32_t kDownloadClient = 69;

std::string packageBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string Connection::updateOffer(const std::array<uint32_t, 4>& offered) const
{
    const Scenarios& sc = _ctx.scenarios;
    TagWriter update;
    for (uint8_t i = 0; i < 3; ++i)
        update.putI32(uint8_t(1 + i), int32_t(offered[i]));
    if (!sc.clientPackage.empty()) {
        update.putI32(4, int32_t(packageBytes(sc.clientPackage).size()));
        update.put(5, baseName(sc.clientPackage));
    }
    if (!sc.updateList.empty()) {
        TagWriter list;
        for (const auto& v : sc.updateList) {
            list.putI32(1, int32_t(v[0]));
            list.putI32(2, int32_t(v[1]));
            list.putI32(3, int32_t(v[2]));
            list.putI32(11, int32_t(v[3]));
        }
        update.putNested(7, list);
    }
    TagWriter product;
    std::string rest = sc.updateProduct;
    for (uint8_t tag = 1; tag <= 3; ++tag) {
        const size_t slash = rest.find('/');
        product.put(tag, rest.substr(0, slash));
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    }
    product.put(4, "r");
    product.putU32(5, offered[3]);
    update.putNested(10, product);
    return update.take();
}

RequestOutcome Connection::answerDownloadClient(std::string_view body) const
{
    const Scenarios& sc = _ctx.scenarios;
    if (!sc.clientUpdate || sc.clientPackage.empty())
        return failedOutcome(kBadParameters, "no client package");
    bool seen[4] = {false, false, false, false};
    int32_t numbers[4] = {0, 0, 0, 0};
    std::string name;
    try {
        TagReader reader(body);
        TagItem item;
        while (reader.next(item)) {
            if (item.tag == 5) {
                name = std::string(item.payload);
                seen[0] = true;
            } else if (item.tag >= 1 && item.tag <= 3) {
                numbers[item.tag] = payloadI32(item);
                seen[item.tag] = true;
            } else {
                return failedOutcome(kBadParameters, "item " + std::to_string(item.tag));
            }
        }
    } catch (const ProtocolError& e) {
        return failedOutcome(kBadParameters, e.what());
    }
    const auto& offered = *sc.clientUpdate;
    for (int i = 1; i <= 3; ++i)
        if (!seen[i] || uint32_t(numbers[i]) != offered[size_t(i - 1)])
            return failedOutcome(kBadParameters, "version");
    if (name != baseName(sc.clientPackage))
        return failedOutcome(kBadParameters, "name");
    RequestOutcome outcome = dataOutcome(packageBytes(sc.clientPackage));
    outcome.events.push_back("client-package bytes=" + std::to_string(outcome.data.size()));
    return outcome;
}

void Connection::loginOk()
{
    TagWriter w;
    // Ahead of LoginOK: the client reads the login reply only up to it.
    if (_user->mustChangePassword)
        w.putEmpty(tagMustChangePassword);
    if (const auto& offered = _ctx.scenarios.clientUpdate)
        w.put(tagUpdateInfo, updateOffer(*offered));
    if (_ctx.scenarios.loginFlags)
        w.putU32(tagLoginFlags, _ctx.scenarios.loginFlags);
    // A range of record ids for the session, when the data service runs.
    if (_ctx.data && _ctx.scenarios.idTemplate)
        w.put(tagIdTemplate, takeIdTemplate(*_ctx.data));
    w.putEmpty(tagLoginOk);
    w.putU32(tagLoginNumber, ++_ctx.loginsDone);
    w.put(tagUser, _user->loginAnsi);
    w.putF64(tagUserId, _user->id);
    if (_ctx.scenarios.instantMessages)
        for (const std::string& m : _ctx.fixtures.messages())
            w.put(tagInstantMessage, m);
    send(w);
    _ctx.log.event(_number, "login-ok user=" + quoted(_user->login) + " id=" + formatNumber(_user->id));
    _phase = Phase::Work;
}

// ---------------------------------------------------------------- requests

void Connection::handleWorkItem(const TagItem& item)
{
    auto out_of_order = [&]() {
        throw ProtocolError("item " + std::to_string(item.tag) + " out of order");
    };
    auto headerOf = [](const TagItem& it) { return parseRequestHeader(it.payload); };
    switch (item.tag) {
    case tagExtraHeader:
        _extraHeader = headerOf(item);
        logItem(item.tag, "extra-header " + headerText(_extraHeader));
        if (_expect != Expect::Nothing)
            out_of_order();
        _expect = Expect::ExtraBlock;
        break;
    case tagExtraBlock:
        logItem(item.tag, "extra " + bodyText(item.payload));
        _extraBlock = std::string(item.payload);
        if (_expect != Expect::ExtraBlock)
            out_of_order();
        _expect = Expect::HeaderAfterExtra;
        break;
    case tagRequest: {
        const RequestHeader h = headerOf(item);
        logItem(item.tag, "request " + headerText(h));
        if (_expect == Expect::HeaderAfterExtra) {
            if (!(h == _extraHeader))
                throw ProtocolError("the request header differs from its extra block's header");
        } else if (_expect != Expect::Nothing) {
            out_of_order();
        }
        _header = h;
        _expect = Expect::Body;
        break;
    }
    case tagData:
        if (_expect == Expect::Body) {
            logItem(item.tag, "body " + bodyText(item.payload));
            _expect = Expect::Nothing;
            onRequest(std::string(item.payload));
        } else if (_expect == Expect::ChunkData) {
            logItem(item.tag, "chunk " + std::to_string(item.payload.size()));
            _expect = Expect::Nothing;
            onChunk(item.payload);
        } else {
            out_of_order();
        }
        break;
    case tagZlibData: {
        if (_expect != Expect::Body)
            out_of_order();
        if (_ctx.scenarios.noCompression)
            throw ProtocolError("compressed body sent to a server that does not accept it");
        const std::string body = inflateZlib(item.payload);
        logItem(item.tag, "zbody " + std::to_string(item.payload.size()) + " raw " + bodyText(body));
        _expect = Expect::Nothing;
        onRequest(body);
        break;
    }
    case tagChunkFor:
        logItem(item.tag, "chunk-for id=" + std::to_string(payloadU32(item)));
        if (_expect != Expect::Nothing)
            out_of_order();
        _chunkFor = payloadU32(item);
        _expect = Expect::ChunkData;
        break;
    case tagChunkEnd:
        logItem(item.tag, "chunk-end " + emptyText(item));
        if (_expect != Expect::ChunkData)
            out_of_order();
        _expect = Expect::Nothing;
        onUploadEnd();
        break;
    case tagCancel: {
        logItem(item.tag, "cancel id=" + std::to_string(payloadU32(item)));
        if (_expect != Expect::Nothing)
            out_of_order();
        cancel(payloadU32(item));
        break;
    }
    case tagPing: {
        logItem(item.tag, "ping " + emptyText(item));
        if (_expect != Expect::Nothing)
            out_of_order();
        TagWriter w;
        w.putEmpty(tagPong);
        send(w);
        break;
    }
    default:
        logItem(item.tag, hexText(item));
        if (_expect != Expect::Nothing)
            out_of_order();
        break;
    }
}

// Chunks of a request that is not (or no longer) uploading belong to a
// request the client cancelled meanwhile: they are dropped, not refused.
void Connection::onChunk(std::string_view data)
{
    auto it = _pending.find(_chunkFor);
    if (it == _pending.end() || !it->second.uploading) {
        _ctx.log.event(_number, "chunk-ignored id=" + std::to_string(_chunkFor));
        return;
    }
    Pending& p = it->second;
    if (p.upload.size() + data.size() > kMaxItemSize)
        throw ProtocolError("upload of request " + std::to_string(_chunkFor) + " exceeds the limit");
    p.upload.append(data);
    ++p.chunks;
}

void Connection::onUploadEnd()
{
    auto it = _pending.find(_chunkFor);
    if (it == _pending.end() || !it->second.uploading) {
        _ctx.log.event(_number, "chunk-ignored id=" + std::to_string(_chunkFor));
        return;
    }
    Pending& p = it->second;
    p.uploading = false;
    if (_ctx.data && isDataUploadRequest(p.header.code)) {
        RequestOutcome outcome;
        try {
            outcome = answerUpload(*_ctx.data, _user, p.header, p.body, p.upload);
        } catch (const ProtocolError& e) {
            outcome = failedOutcome(kBadParameters, e.what());
        } catch (const DataError& e) {
            outcome = failedOutcome(kRequestFailed, e.what());
        }
        p.upload.clear();
        for (const std::string& event : outcome.events)
            _ctx.log.event(_number, event);
        reply(_chunkFor, outcome);
        return;
    }
    const uint32_t adler = static_cast<uint32_t>(adler32(adler32(0L, Z_NULL, 0),
                                                         reinterpret_cast<const Bytef*>(p.upload.data()),
                                                         static_cast<uInt>(p.upload.size())));
    RequestOutcome receipt;
    receipt.data = uploadReceipt(static_cast<uint32_t>(p.upload.size()), p.chunks, adler);
    p.upload.clear();
    reply(_chunkFor, receipt);
}

void Connection::onRequest(std::string body)
{
    ConfigRequest config{&_ctx.configs, _user ? _user->login : std::string(), std::move(_extraBlock),
                         _user ? _user->id : 0};
    _extraBlock.clear();
    const uint32_t ordinal = ++_ctx.requestsSeen;
    if (_ctx.scenarios.dropAt == ordinal) {
        _ctx.log.event(_number, "drop pending=" + std::to_string(_pending.size() + 1));
        closeNow();
        return;
    }
    uint32_t stallOrdinal = ordinal;
    if (_ctx.scenarios.stallNode)
        stallOrdinal = _header.nodeId == *_ctx.scenarios.stallNode ? ++_ctx.stallNodeRequests : 0;
    if (_ctx.scenarios.silentAt == stallOrdinal && stallOrdinal != 0)
        goSilent(_out.size(), "silent pending=" + std::to_string(_pending.size() + 1));
    if (_header.id == 0)
        throw ProtocolError("request id 0");
    if (_pending.count(_header.id))
        throw ProtocolError("request id " + std::to_string(_header.id) + " is already awaiting its reply");
    Pending p;
    p.header = _header;
    p.ordinal = ordinal;
    p.stallOrdinal = stallOrdinal;
    p.receivedAt = _ctx.elapsedMs();
    if (_ctx.data && isDataUploadRequest(_header.code)) {
        p.uploading = true;
        p.body = std::move(body);
        _pending.emplace(_header.id, std::move(p));
        return;
    }
    if (_ctx.scenarios.uploadCodes.count(_header.code)) {
        p.uploading = true;
        _pending.emplace(_header.id, std::move(p));
        return;
    }
    _pending.emplace(_header.id, std::move(p));
    setLockRequester(_user);
    if (_ctx.scenarios.failCodes.count(_header.code)) {
        RequestOutcome failed;
        failed.failed = true;
        failed.errorText = kRequestFailed;
        failed.errorDetail = "Код запроса: " + std::to_string(_header.code);
        reply(_header.id, failed);
        return;
    }
    const RequestOutcome outcome = _header.code == kDownloadClient ? answerDownloadClient(body)
        : _header.code == kRegistrateAuditEvent
        ? answerAuditEvent(_ctx.auditEvents, _header, body)
        : isDataRequest(_header.code)
            ? answerDataRequest(_ctx.data.get(), _ctx.fixtures, _ctx.scenarios.rowsPerChunk, _header, body, _user)
        : answerRequest(_ctx.fixtures, _header, body, &config);
    for (const std::string& event : outcome.events)
        _ctx.log.event(_number, event);
    reply(_header.id, outcome);
    if (_ctx.pushChange) {
        for (const std::string& payload : outcome.othersNotified)
            _ctx.pushChange(this, payload);
        for (const std::string& payload : outcome.allNotified)
            _ctx.pushChange(nullptr, payload);
    }
}

void Connection::pushChangeNotification(const std::string& payload)
{
    if (_phase != Phase::Work || _silent)
        return;
    TagWriter w;
    w.put(tagChangeNotification, payload);
    _out += w.bytes();
    _ctx.log.event(_number, "pushed-change bytes=" + std::to_string(payload.size()));
}

std::string Connection::resultHeader(uint8_t tag, const Pending& p, uint32_t flags) const
{
    // Server time trace: received, started and finished moments in words
    // 0, 2 and 4; the client derives the spans.
    const uint32_t finished = p.receivedAt + _ctx.scenarios.delayMs;
    std::string h;
    appendU32(h, p.header.id);
    appendU32(h, p.header.code);
    appendU32(h, flags);
    const uint32_t trace[8] = {p.receivedAt, 0, p.receivedAt, 0, finished, 0, 0, 0};
    for (uint32_t t : trace)
        appendU32(h, t);
    TagWriter w;
    w.put(tag, h);
    return w.take();
}

std::string Connection::dataFrames(const Pending& p, std::string_view piece, uint32_t flags) const
{
    std::string out = resultHeader(tagResultData, p, flags);
    TagWriter w;
    if (_ctx.scenarios.compressReplies && piece.size() > 255)
        w.put(tagZlibData, deflateZlib(piece));
    else
        w.put(tagData, piece);
    return out + w.bytes();
}

std::string Connection::progressFrame(const Pending& p, uint32_t step) const
{
    const uint32_t steps = _ctx.scenarios.progressSteps;
    TagWriter record;
    if (step == 1) {
        record.putWireText(1, "Выполнение запроса " + std::to_string(p.header.code));
        record.putU32(4, 0);
        record.putU32(5, steps);
    }
    record.putWireText(3, "Шаг " + std::to_string(step) + " из " + std::to_string(steps));
    record.putU32(6, step);
    if (step == steps)
        record.putWireText(14, "Запрос выполнен");
    TagWriter w;
    w.put(tagData, record.bytes());
    return resultHeader(tagProgress, p, 0) + w.bytes();
}

void Connection::reply(uint32_t id, const RequestOutcome& outcome)
{
    const Scenarios& s = _ctx.scenarios;
    const Pending& p = _pending.at(id);
    std::string early, rest;
    for (uint32_t k = 1; k <= s.progressSteps; ++k)
        early += progressFrame(p, k);
    for (const std::string& record : outcome.progress) {
        TagWriter w;
        w.put(tagData, record);
        early += resultHeader(tagProgress, p, 0) + w.bytes();
    }
    if (outcome.failed) {
        rest += resultHeader(tagResultError, p, 0);
        TagWriter w;
        if (!outcome.errorDetail.empty()) {
            w.putU32(tagErrorKind, 1);
            w.putWireText(tagData, outcome.errorDetail);
        }
        w.putWireText(tagData, outcome.errorText);
        rest += w.bytes();
    } else {
        std::vector<std::string_view> pieces;
        std::string_view data = outcome.data;
        if (!outcome.pieces.empty()) {
            for (const std::string& piece : outcome.pieces)
                pieces.push_back(piece);
        } else if (s.chunkSize) {
            for (size_t at = 0; at < data.size(); at += s.chunkSize)
                pieces.push_back(data.substr(at, s.chunkSize));
        } else if (s.partial && data.size() >= 2) {
            pieces.push_back(data.substr(0, data.size() / 2));
            pieces.push_back(data.substr(data.size() / 2));
        } else if (!data.empty()) {
            pieces.push_back(data);
        }
        const bool split = outcome.pieces.empty() && s.partial && pieces.size() > 1;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const bool last = i + 1 == pieces.size();
            const uint32_t infoFlag = last && !outcome.info.empty() ? kResultHasInfo : 0;
            if (i == 0 && split)
                early += dataFrames(p, pieces[i], kResultPartial);
            else
                rest += dataFrames(p, pieces[i], infoFlag);
        }
        if (!outcome.info.empty()) {
            // A reply without data carries its information block in a frame
            // flagged as holding no data.
            if (pieces.empty())
                rest += resultHeader(tagResultData, p, kResultNoData | kResultHasInfo);
            TagWriter w;
            w.put(tagResultInfo, outcome.info);
            rest += w.bytes();
        }
        rest += resultHeader(tagResultEnd, p, 0);
    }
    for (const std::string& message : outcome.instantMessages) {
        TagWriter w;
        w.put(tagInstantMessage, message);
        rest += w.bytes();
    }
    if (s.notify && p.header.nodeId != 0) {
        TagWriter n, w;
        n.putF64(3, p.header.nodeId);
        w.putNested(tagChangeNotification, n);
        rest += w.bytes();
    }
    if (s.notifyAll) {
        TagWriter n, w;
        n.putEmpty(5);
        w.putNested(tagChangeNotification, n);
        rest += w.bytes();
    }
    Then then = Then::Nothing;
    if (s.closeAt == p.ordinal)
        then = Then::CloseItem;
    else if (s.killAt == p.ordinal)
        then = Then::KillItem;

    if (p.stallOrdinal != 0 && (s.stallItemAt == p.stallOrdinal || s.stallGapAt == p.stallOrdinal)) {
        stallReply(id, early + rest, s.stallItemAt == p.stallOrdinal);
        return;
    }
    _out += early;
    if (s.hold) {
        // The reply stays with the server until the client cancels it.
        if (then != Then::Nothing)
            emit(0, {}, then);
        return;
    }
    if (s.delayMs) {
        _scheduled.push_back(Scheduled{Clock::now() + std::chrono::milliseconds(s.delayMs), id, rest, then});
        return;
    }
    emit(id, rest, then);
}

// The reply goes out up to the end of its first item (gap), or half-way
// into its second one (or its first, when it has but one).
void Connection::stallReply(uint32_t id, const std::string& bytes, bool insideItem)
{
    auto itemEnd = [&](size_t at) {
        ItemHeader h;
        if (at >= bytes.size() || !peekItemHeader(std::string_view(bytes).substr(at), h))
            return bytes.size();
        return std::min(bytes.size(), at + h.headerSize + h.size);
    };
    const size_t first = itemEnd(0);
    size_t cut = first;
    if (insideItem)
        cut = first < bytes.size() ? first + (itemEnd(first) - first) / 2 : first / 2;
    _out += bytes;
    _pending.erase(id);
    goSilent(_out.size() - bytes.size() + cut,
             std::string(insideItem ? "stall-item" : "stall-gap") + " id=" + std::to_string(id) + " sent "
                 + std::to_string(cut) + " of " + std::to_string(bytes.size()));
}

void Connection::emit(uint32_t id, const std::string& bytes, Then then)
{
    _out += bytes;
    if (id)
        _pending.erase(id);
    if (then == Then::Nothing)
        return;
    TagWriter w;
    w.putEmpty(then == Then::CloseItem ? tagClose : tagKilled);
    send(w);
    beginDrain(then == Then::CloseItem ? "close-item" : "kill-item");
}

void Connection::cancel(uint32_t id)
{
    auto it = _pending.find(id);
    if (it == _pending.end()) {
        _ctx.log.event(_number, "cancel-unknown id=" + std::to_string(id));
        return;
    }
    _pending.erase(it);
    for (auto s = _scheduled.begin(); s != _scheduled.end();) {
        if (s->requestId == id)
            s = _scheduled.erase(s);
        else
            ++s;
    }
    _ctx.log.event(_number, "cancelled id=" + std::to_string(id));
}

void Connection::fireTimers()
{
    const auto now = Clock::now();
    while (!_scheduled.empty() && _phase == Phase::Work) {
        auto first = std::min_element(_scheduled.begin(), _scheduled.end(),
                                      [](const Scheduled& a, const Scheduled& b) { return a.due < b.due; });
        if (first->due > now)
            return;
        Scheduled s = std::move(*first);
        _scheduled.erase(first);
        emit(s.requestId, s.bytes, s.then);
    }
}

} // namespace testserver
