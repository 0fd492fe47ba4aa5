#include "testserver/server.h"

#include "testserver/connection.h"
#include "testserver/tag_codec.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <memory>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <optional>
#include <vector>

namespace testserver {

namespace {

std::runtime_error systemError(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

void setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        throw systemError("fcntl");
}

std::string opensslError()
{
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

} // namespace

uint32_t ServerContext::elapsedMs() const
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime).count());
}

Server::Server(const ServerOptions& options) : _options(options)
{
    _ctx.startTime = std::chrono::steady_clock::now();
    if (!options.fixturesDir.empty())
        _ctx.fixtures = Fixtures::load(options.fixturesDir);
    openData(options);
    _ctx.scenarios = options.scenarios;
    _ctx.pushChange = [this](const Connection* except, const std::string& payload) {
        for (const auto& c : _connections)
            if (c.get() != except)
                c->pushChangeNotification(payload);
    };
    if (_ctx.scenarios.serverVersion) {
        const auto& v = *_ctx.scenarios.serverVersion;
        const uint32_t version[4] = {v[0], v[1], v[2], v[3]};
        _ctx.fixtures.setVersion(version);
    }
    if (_ctx.scenarios.redirect) {
        std::string ansi;
        if (!utf8ToCp1251(*_ctx.scenarios.redirect, ansi))
            throw std::runtime_error("the redirect target has no Windows-1251 form");
    }
    if (options.tlsCert.empty() != options.tlsKey.empty())
        throw std::runtime_error("--tls-cert and --tls-key go together");
    if (_ctx.scenarios.tlsDemand && options.tlsCert.empty())
        throw std::runtime_error("scenario tls needs --tls-cert and --tls-key");
    if (!options.tlsCert.empty()) {
        // Owned locally until everything about it has worked: a throwing
        // constructor runs no destructor.
        std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
        if (!tls)
            throw std::runtime_error("cannot create a TLS context: " + opensslError());
        if (SSL_CTX_use_certificate_chain_file(tls.get(), options.tlsCert.c_str()) != 1)
            throw std::runtime_error("cannot load " + options.tlsCert + ": " + opensslError());
        if (SSL_CTX_use_PrivateKey_file(tls.get(), options.tlsKey.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("cannot load " + options.tlsKey + ": " + opensslError());
        if (SSL_CTX_check_private_key(tls.get()) != 1)
            throw std::runtime_error("the TLS key does not fit the certificate");
        SSL_CTX_set_mode(tls.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        _ctx.tls = tls.release();
        // TLS writes go through write(2), which raises SIGPIPE when the peer
        // has gone; plain writes avoid it with MSG_NOSIGNAL. A process that
        // chose its own handler keeps it.
        struct sigaction current{};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
    }
    if (!options.logPath.empty() && !_ctx.log.open(options.logPath))
        throw systemError("cannot open the log " + options.logPath);
    int pipeFds[2];
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0)
        throw systemError("pipe");
    _wakeRead = pipeFds[0];
    _wakeWrite = pipeFds[1];
}

Server::~Server()
{
    _connections.clear();
    if (_listenFd >= 0)
        ::close(_listenFd);
    if (_wakeRead >= 0)
        ::close(_wakeRead);
    if (_wakeWrite >= 0)
        ::close(_wakeWrite);
}

// The data service's tables, and their descriptions as the contents of the
// table nodes, so that every content request serves them alike.
void Server::openData(const ServerOptions& options)
{
    const std::string& sqlText = _ctx.fixtures.dataSql();
    if (sqlText.empty()) {
        if (!options.dataPath.empty() || options.dataReset)
            throw std::runtime_error("--data needs a fixture folder with " + std::string(DataStore::kFixtureFile));
        return;
    }
    _ctx.data = std::make_unique<DataStore>(sqlText, options.dataPath, options.dataReset);
    for (const auto& [id, db] : _ctx.data->databases()) {
        const FixtureNode* node = _ctx.fixtures.findNode(id);
        if (!node || node->type != 10)
            throw DataError("database " + db.name + " needs a node record of type 10");
    }
    for (const auto& [id, table] : _ctx.data->tables()) {
        const FixtureNode* node = _ctx.fixtures.findNode(id);
        if (!node || node->type != 12)
            throw DataError("table " + table.sqlName + " needs a node record of type 12");
        _ctx.fixtures.setContent(id, _ctx.data->tableMetadata(table));
    }
    for (const auto& [id, r] : _ctx.data->retrievals()) {
        const FixtureNode* node = _ctx.fixtures.findNode(id);
        if (!node || node->type != r.nodeType)
            throw DataError(r.caption + " needs a node record of type " + std::to_string(r.nodeType));
        _ctx.fixtures.setContent(id, _ctx.data->retrievalContent(r));
    }
}

ServerContext::~ServerContext()
{
    if (tls)
        SSL_CTX_free(tls);
}

void Server::listen()
{
    _listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listenFd < 0)
        throw systemError("socket");
    const int one = 1;
    setsockopt(_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(_options.port);
    if (bind(_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw systemError("bind 127.0.0.1:" + std::to_string(_options.port));
    if (::listen(_listenFd, 64) != 0)
        throw systemError("listen");
    setNonBlocking(_listenFd);
    socklen_t len = sizeof addr;
    if (getsockname(_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw systemError("getsockname");
    _port = ntohs(addr.sin_port);
}

void Server::stop()
{
    _stopping.store(true);
    const char b = 1;
    // Only async-signal-safe calls here; a full pipe already wakes the loop.
    [[maybe_unused]] const ssize_t n = ::write(_wakeWrite, &b, 1);
}

void Server::acceptAll()
{
    for (;;) {
        const int fd = accept4(_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        _connections.push_back(std::make_unique<Connection>(_ctx, fd, ++_ctx.connectionsMade));
    }
}

void Server::run()
{
    if (_listenFd < 0)
        throw std::logic_error("listen() before run()");
    std::vector<pollfd> fds;
    std::vector<Connection*> owners;
    while (!_stopping.load()) {
        fds.clear();
        owners.clear();
        fds.push_back({_wakeRead, POLLIN, 0});
        fds.push_back({_listenFd, POLLIN, 0});
        std::optional<Connection::Clock::time_point> deadline;
        for (auto& c : _connections) {
            fds.push_back({c->fd(), c->pollEvents(), 0});
            owners.push_back(c.get());
            if (auto d = c->nextDeadline(); d && (!deadline || *d < *deadline))
                deadline = d;
        }
        int timeout = -1;
        if (deadline) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Connection::Clock::now());
            timeout = wait.count() < 0 ? 0 : static_cast<int>(std::min<long long>(wait.count(), INT_MAX));
        }
        const int rc = poll(fds.data(), fds.size(), timeout);
        if (rc < 0 && errno != EINTR)
            throw systemError("poll");
        if (rc > 0 && (fds[0].revents & POLLIN)) {
            char buf[64];
            while (::read(_wakeRead, buf, sizeof buf) > 0) {
            }
        }
        if (_stopping.load())
            break;
        for (size_t i = 0; i < owners.size(); ++i)
            owners[i]->step(rc > 0 ? fds[i + 2].revents : 0);
        if (rc > 0 && (fds[1].revents & POLLIN))
            acceptAll();
        _connections.remove_if([](const std::unique_ptr<Connection>& c) { return c->closed(); });
    }
}

} // namespace testserver
