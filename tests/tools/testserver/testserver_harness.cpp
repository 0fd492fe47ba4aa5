#include "tools/testserver/testserver_harness.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testserver_test {

namespace {

constexpr int kTimeoutMs = 15000;

} // namespace

std::string hex(std::string_view text)
{
    std::string out;
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            out += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    return out;
}

std::string toHex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ' ';
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The C library's converter, not the server's table nor the client's, so
// that a wrong byte in either shows up against a third opinion.
std::string cp1251(const std::string& utf8)
{
    iconv_t converter = iconv_open("CP1251", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no UTF-8 to CP1251 converter: " << std::strerror(errno);
        return {};
    }
    // No character takes more bytes in CP1251 than in UTF-8.
    std::string out(utf8.size(), '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* to = out.data();
    size_t outLeft = out.size();
    const size_t result = iconv(converter, &in, &inLeft, &to, &outLeft);
    const int error = errno;
    iconv_close(converter);
    if (result == static_cast<size_t>(-1)) {
        ADD_FAILURE() << "cannot encode " << utf8 << " in CP1251: " << std::strerror(error);
        return {};
    }
    out.resize(out.size() - outLeft);
    return out;
}

std::string u32le(uint32_t v)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::string f64le(double v)
{
    std::string out(8, '\0');
    std::memcpy(out.data(), &v, 8);
    return out;
}

uint32_t readU32(std::string_view bytes, size_t at)
{
    uint32_t v = 0;
    if (bytes.size() >= at + 4)
        std::memcpy(&v, bytes.data() + at, 4);
    else
        ADD_FAILURE() << "no u32 at " << at << " in " << toHex(bytes);
    return v;
}

double readF64(std::string_view bytes, size_t at)
{
    double v = 0;
    if (bytes.size() >= at + 8)
        std::memcpy(&v, bytes.data() + at, 8);
    else
        ADD_FAILURE() << "no f64 at " << at << " in " << toHex(bytes);
    return v;
}

std::string demoFixtures()
{
    return VURO_TESTSERVER_DEMO;
}

int runCommand(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---------------------------------------------------------------- process

ServerProcess::ServerProcess(std::vector<std::string> args)
{
    _dir = std::make_unique<vuro_test::TempDir>();
    _folder = _dir->path();
    _logPath = _folder + "/receive.log";

    std::vector<std::string> argv = {VURO_TESTSERVER_EXE, "--port", "0", "--log", _logPath};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int rc = posix_spawn(&_pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        _pid = -1;
        ADD_FAILURE() << "cannot start " << cargv[0] << ": " << std::strerror(rc);
        return;
    }
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos) {
        if (poll(&p, 1, kTimeoutMs) <= 0)
            break;
        char buf[64];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, n);
    }
    ::close(out[0]);
    unsigned port = 0;
    if (std::sscanf(line.c_str(), "PORT %u\n", &port) != 1 || port == 0 || port > 65535)
        ADD_FAILURE() << "the server did not print its port; it printed: " << line;
    _port = static_cast<uint16_t>(port);
}

ServerProcess::~ServerProcess()
{
    // A crash, a sanitizer report or a leak shows in the exit status.
    const int status = stop();
    if (status != -1) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "server exit status " << status;
    }
}

int ServerProcess::stop()
{
    if (_pid <= 0)
        return -1;
    kill(_pid, SIGTERM);
    int status = 0;
    waitpid(_pid, &status, 0);
    _pid = -1;
    return status;
}

void ServerProcess::barrier()
{
    if (_pid <= 0)
        return;
    WireClient c(_port);
    c.send("XX");
    EXPECT_TRUE(c.atEof());
}

std::vector<std::string> ServerProcess::logLines()
{
    barrier();
    const int status = stop();
    if (status != -1) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "server exit status " << status;
    }
    std::ifstream in(_logPath);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> ServerProcess::logLinesOf(int connection)
{
    const std::string prefix = std::to_string(connection) + " ";
    std::vector<std::string> out;
    for (const std::string& l : logLines())
        if (l.compare(0, prefix.size(), prefix) == 0)
            out.push_back(l.substr(prefix.size()));
    return out;
}

// ---------------------------------------------------------------- TLS

TestCertificates::TestCertificates() : _dir(std::make_unique<vuro_test::TempDir>())
{
    const std::string d = _dir->path();
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    _dir->write("ext.cnf", "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n");
    const std::string script = "cd '" + d + "' && "
        "openssl req -x509" + ec + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Vuro Test CA' && "
        "openssl req -x509" + ec + " -keyout other.key -out other.pem -days 2 -subj '/CN=Other CA' && "
        "openssl req" + ec + " -keyout server.key -out server.csr -subj '/CN=localhost' && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem"
        " -days 2 -extfile ext.cnf";
    EXPECT_EQ(runCommand("( " + script + " ) > '" + d + "/openssl.out' 2>&1"), 0)
        << vuro_test::TempDir::read(d + "/openssl.out");
}

TestCertificates::~TestCertificates() = default;

std::string TestCertificates::caFile() const
{
    return _dir->file("ca.pem");
}

std::string TestCertificates::certFile() const
{
    return _dir->file("server.pem");
}

std::string TestCertificates::keyFile() const
{
    return _dir->file("server.key");
}

std::string TestCertificates::otherCaFile() const
{
    return _dir->file("other.pem");
}

TlsClientContext::TlsClientContext(const std::string& caFile)
{
    _ctx = SSL_CTX_new(TLS_client_method());
    EXPECT_NE(_ctx, nullptr);
    if (!_ctx)
        return;
    EXPECT_EQ(SSL_CTX_load_verify_locations(_ctx, caFile.c_str(), nullptr), 1) << caFile;
    SSL_CTX_set_verify(_ctx, SSL_VERIFY_PEER, nullptr);
}

TlsClientContext::~TlsClientContext()
{
    if (_ctx)
        SSL_CTX_free(_ctx);
}

// ---------------------------------------------------------------- client

WireClient::WireClient(uint16_t port, const TlsClientContext* tls)
{
    _fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ADD_FAILURE() << "connect to port " << port << ": " << std::strerror(errno);
        _eof = true;
        return;
    }
    timeval tv{kTimeoutMs / 1000, 0};
    setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (!tls)
        return;
    _ssl = SSL_new(tls->get());
    SSL_set_fd(_ssl, _fd);
    SSL_set1_host(_ssl, "localhost");
    SSL_set_tlsext_host_name(_ssl, "localhost");
    if (SSL_connect(_ssl) != 1) {
        char buf[256];
        ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
        ADD_FAILURE() << "TLS handshake failed: " << buf;
        SSL_free(_ssl);
        _ssl = nullptr;
        _eof = true;
    }
}

bool WireClient::tlsHandshakeSucceeds(uint16_t port, const TlsClientContext& tls)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    timeval tv{kTimeoutMs / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    SSL* ssl = SSL_new(tls.get());
    SSL_set_fd(ssl, fd);
    SSL_set1_host(ssl, "localhost");
    const bool ok = SSL_connect(ssl) == 1;
    ERR_clear_error();
    SSL_free(ssl);
    ::close(fd);
    return ok;
}

WireClient::~WireClient()
{
    if (_ssl) {
        SSL_shutdown(_ssl);
        SSL_free(_ssl);
    }
    if (_fd >= 0)
        ::close(_fd);
}

void WireClient::send(std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n;
        if (_ssl)
            n = SSL_write(_ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
        else
            n = ::send(_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            ADD_FAILURE() << "send failed: " << std::strerror(errno);
            return;
        }
        done += n;
    }
}

bool WireClient::fill()
{
    if (_eof)
        return false;
    char buf[65536];
    ssize_t n;
    if (_ssl) {
        n = SSL_read(_ssl, buf, sizeof buf);
    } else {
        do
            n = ::recv(_fd, buf, sizeof buf, 0);
        while (n < 0 && errno == EINTR);
    }
    if (n > 0) {
        _buffer.append(buf, n);
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !_ssl)
        ADD_FAILURE() << "no answer from the server within " << kTimeoutMs << " ms";
    _eof = true;
    return false;
}

std::string WireClient::takeArrived(int ms, bool& ended)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!_eof) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{_fd, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0)
            break;
        char buf[65536];
        const ssize_t n = ::recv(_fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            _buffer.append(buf, size_t(n));
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            _eof = true;
    }
    ended = _eof;
    std::string out;
    out.swap(_buffer);
    return out;
}

std::string WireClient::readBytes(size_t n)
{
    while (_buffer.size() < n && fill()) {
    }
    const std::string out = _buffer.substr(0, n);
    _buffer.erase(0, out.size());
    return out;
}

std::optional<Item> WireClient::readItem()
{
    for (;;) {
        if (_buffer.size() >= 2) {
            const auto first = static_cast<uint8_t>(_buffer[0]);
            size_t header = 2;
            size_t size = static_cast<uint8_t>(_buffer[1]);
            uint8_t tag = first;
            bool known = true;
            if (first == 0xFF) {
                known = _buffer.size() >= 6;
                if (known) {
                    tag = static_cast<uint8_t>(_buffer[1]);
                    size = readU32(_buffer, 2);
                    header = 6;
                }
            }
            if (known && _buffer.size() >= header + size) {
                Item item{tag, _buffer.substr(header, size)};
                _buffer.erase(0, header + size);
                return item;
            }
        }
        if (!fill())
            return std::nullopt;
    }
}

std::vector<Item> WireClient::readUntil(uint8_t tag)
{
    std::vector<Item> items;
    while (auto item = readItem()) {
        items.push_back(*item);
        if (item->tag == tag)
            return items;
    }
    ADD_FAILURE() << "the stream ended before item " << int(tag);
    return items;
}

bool WireClient::atEof(std::vector<Item>* rest)
{
    while (auto item = readItem()) {
        if (!rest) {
            ADD_FAILURE() << "unexpected item " << int(item->tag) << ": " << toHex(item->payload);
            return false;
        }
        rest->push_back(*item);
    }
    return _eof;
}

// ---------------------------------------------------------------- login

std::string clientPrelude(const PreludeOptions& o)
{
    return hex("C9 06 74 69 6F 00 01 00")                  // signature
        + hex("07 04") + u32le(o.protocol)                  // 7: protocol version
        + hex("1E 04 00 00 00 00")                          // 30: login number 0
        + hex("4E 04 06 00 00 00")                          // 78: 6
        + hex("61 08 00 00 00 00 00 00 00 00")              // 97: session id 0
        + hex("2C 09") + "localhost"                        // 44: host
        + hex("14") + static_cast<char>(o.user.size()) + o.user   // 20: user
        + hex("1A 04") + "user"                             // 26: operating-system user
        + hex("1B 02") + "pc"                               // 27: computer name
        + hex("29 00")                                      // 41: domain
        + (o.osLogin ? hex("2A 00") : std::string())        // 42: OS user login
        + hex("86 04 02 00 00 00")                          // 134: 2, no web token
        + hex("80 22")                                      // 128: product descriptor
        + hex("01 0B") + "vuro-client" + hex("02 05") + "linux" + hex("03 03") + "x64"
        + hex("04 01") + "r" + hex("05 04 01 00 00 00")
        + hex("47 10 01 00 00 00 00 00 00 00 02 00 00 00 01 00 00 00")  // 71: version 1.0.2.1
        + hex("83 04 04 00 00 00")                          // 131: 4
        + hex("8A 04 30 2A 00 00")                          // 138: +10800 s
        + hex("0E") + static_cast<char>(o.database.size()) + o.database  // 14: database
        + hex("09 00");                                     // 9: end
}

std::string answerChallenge(const std::string& user, const std::string& password, const std::string& salt,
                            const std::string& challenge)
{
    const EVP_MD* md = salt.size() == 16 ? EVP_sha256() : EVP_md5();
    auto digest = [&](const std::string& data) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        EVP_Digest(data.data(), data.size(), out, &len, md, nullptr);
        return std::string(reinterpret_cast<char*>(out), len);
    };
    const std::string h1 = digest(user + ":" + salt + ":" + password);
    return digest(h1 + ":" + challenge);
}

LoginResult login(WireClient& c, const std::string& user, const std::string& password, const PreludeOptions& given)
{
    PreludeOptions o = given;
    o.user = user;
    c.send(clientPrelude(o));
    LoginResult r;
    while (auto item = c.readItem()) {
        if (item->tag == 43) {
            r.hashName = item->payload;
        } else if (item->tag == 22) {
            r.salt = item->payload;
        } else if (item->tag == 24) {
            r.challenge = item->payload;
            break;
        } else {
            r.beforeChallenge.push_back(*item);
            if (item->tag == 11 || item->tag == 13)
                return r;
        }
    }
    if (r.challenge.empty())
        return r;
    const std::string h2 = answerChallenge(r.hashName.empty() ? user : r.hashName, password, r.salt, r.challenge);
    c.send(hex("15") + static_cast<char>(h2.size()) + h2 + hex("09 00"));
    while (auto item = c.readItem()) {
        r.afterAnswer.push_back(*item);
        if (item->tag == 29 || item->tag == 11 || item->tag == 13)
            break;
    }
    return r;
}

void loginOk(WireClient& c, const std::string& user, const std::string& password)
{
    const LoginResult r = login(c, user, password);
    ASSERT_FALSE(r.afterAnswer.empty()) << "no answer to the challenge";
    ASSERT_EQ(r.afterAnswer.front().tag, 10) << "expected LoginOK, got item " << int(r.afterAnswer.front().tag)
                                             << ": " << r.afterAnswer.front().payload;
    ASSERT_EQ(r.afterAnswer.back().tag, 29);
}

std::string requestFrame(uint32_t id, uint32_t code, double node, std::string_view body, int32_t s)
{
    std::string frame = hex("01 14") + u32le(id) + u32le(code) + f64le(node) + u32le(static_cast<uint32_t>(s));
    if (body.size() <= 240)
        frame += hex("03") + static_cast<char>(body.size());
    else
        frame += hex("FF 03") + u32le(static_cast<uint32_t>(body.size()));
    frame.append(body);
    return frame;
}

Reply readReply(WireClient& c)
{
    Reply r;
    auto expectData = [&](const char* after) -> std::optional<Item> {
        auto data = c.readItem();
        if (!data || (data->tag != 3 && data->tag != 86)) {
            ADD_FAILURE() << "no data item after " << after;
            return std::nullopt;
        }
        return data;
    };
    while (auto item = c.readItem()) {
        if (item->payload.size() != 44 && (item->tag == 2 || item->tag == 4 || item->tag == 5 || item->tag == 18)) {
            ADD_FAILURE() << "result header of item " << int(item->tag) << " has " << item->payload.size()
                          << " bytes";
            return r;
        }
        switch (item->tag) {
        case 18:
            if (auto data = expectData("item 18"))
                r.progress.push_back(*data);
            break;
        case 2: {
            r.id = readU32(item->payload, 0);
            r.code = readU32(item->payload, 4);
            const uint32_t flags = readU32(item->payload, 8);
            r.flags.push_back(flags);
            auto readInfo = [&] {
                if (!(flags & 4))
                    return true;
                auto info = c.readItem();
                if (!info || info->tag != 79) {
                    ADD_FAILURE() << "no item 79 after a data frame flagged with information";
                    return false;
                }
                r.info = info->payload;
                return true;
            };
            if (flags & 1) {
                if (!readInfo())
                    return r;
                break;
            }
            auto data = expectData("item 2");
            if (!data)
                return r;
            r.pieces.push_back(*data);
            if (data->tag == 3) {
                r.data += data->payload;
            } else {
                std::string out(4 << 20, '\0');
                uLongf size = out.size();
                EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                                     reinterpret_cast<const Bytef*>(data->payload.data()), data->payload.size()),
                          Z_OK);
                r.data.append(out.data(), size);
            }
            if (!readInfo())
                return r;
            break;
        }
        case 4:
            r.id = readU32(item->payload, 0);
            r.code = readU32(item->payload, 4);
            return r;
        case 5:
            r.id = readU32(item->payload, 0);
            r.code = readU32(item->payload, 4);
            r.failed = true;
            while (auto e = c.readItem()) {
                r.errorItems.push_back(*e);
                if (e->tag == 19) {
                    if (auto text = c.readItem())
                        r.errorItems.push_back(*text);
                    continue;
                }
                if (e->tag != 3)
                    ADD_FAILURE() << "item " << int(e->tag) << " inside an error";
                return r;
            }
            ADD_FAILURE() << "the stream ended inside an error";
            return r;
        default:
            ADD_FAILURE() << "unexpected item " << int(item->tag) << " in a reply: " << toHex(item->payload);
            return r;
        }
    }
    ADD_FAILURE() << "the stream ended inside a reply";
    return r;
}

} // namespace testserver_test
