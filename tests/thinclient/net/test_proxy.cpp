#include "test_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace net_test {
namespace {

const char REALM[] = "vuro proxy";
const char NONCE[] = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
const char OPAQUE[] = "5ccc069c403ebaf9f0171e9517f40e41";
const int IO_TIMEOUT_MS = 10000;

std::string md5Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < size; ++i) {
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 15]);
    }
    return out;
}

std::string base64(const std::string& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

void sendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// The value of a header line (name compared without letter case), or
// nothing when the head has no such line.
bool headerValue(const std::string& head, const char* name, std::string& value)
{
    size_t pos = 0;
    size_t nameLength = std::strlen(name);
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(pos, end - pos);
        if (line.size() > nameLength && strncasecmp(line.c_str(), name, nameLength) == 0 && line[nameLength] == ':') {
            value = line.substr(nameLength + 1);
            while (!value.empty() && value[0] == ' ')
                value.erase(0, 1);
            return true;
        }
        pos = end + 2;
    }
    return false;
}

// The Digest parameters as name -> value; quoted values without their quotes.
std::vector<std::pair<std::string, std::string>> digestParams(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ','))
            ++i;
        size_t eq = text.find('=', i);
        if (eq == std::string::npos)
            break;
        std::string name = text.substr(i, eq - i);
        std::string value;
        i = eq + 1;
        if (i < text.size() && text[i] == '"') {
            size_t close = text.find('"', i + 1);
            value = text.substr(i + 1, close - i - 1);
            i = close == std::string::npos ? text.size() : close + 1;
        } else {
            size_t comma = text.find(',', i);
            value = text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
            i = comma == std::string::npos ? text.size() : comma;
        }
        out.emplace_back(name, value);
    }
    return out;
}

} // namespace

TestProxy::TestProxy(Mode mode, std::string user, std::string password)
    : _mode(mode), _user(std::move(user)), _password(std::move(password))
{
    _listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_listen, 16) != 0 ||
        ::getsockname(_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("test proxy");
        return;
    }
    _port = ntohs(address.sin_port);
    _acceptor = std::thread([this] { acceptLoop(); });
}

TestProxy::~TestProxy()
{
    _stop = true;
    if (_acceptor.joinable())
        _acceptor.join();
    for (std::thread& worker : _workers)
        worker.join();
    if (_listen >= 0)
        ::close(_listen);
}

std::vector<std::string> TestProxy::requests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

std::vector<std::string> TestProxy::problems() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _problems;
}

std::vector<std::string> TestProxy::clientNonces() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _clientNonces;
}

void TestProxy::acceptLoop()
{
    while (!_stop) {
        pollfd p{_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        int fd = ::accept(_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(_mutex);
        _workers.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

void TestProxy::serve(int fd)
{
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, IO_TIMEOUT_MS) <= 0)
            return;
        char c;
        if (::recv(fd, &c, 1, 0) != 1)
            return;
        head.push_back(c);
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(head);
    }
    if (head.compare(0, 8, "CONNECT ") != 0) {
        refuse(fd, "HTTP/1.1 400 Bad Request", "");
        return;
    }
    std::string target = head.substr(8, head.find(' ', 8) - 8);

    switch (_mode) {
    case Mode::Forbidden:
        refuse(fd, "HTTP/1.1 403 Forbidden", "Content-Type: text/plain\r\n");
        return;
    case Mode::HugeHeaders: {
        std::string lines;
        for (int i = 0; i < 400; ++i)
            lines += "X-Filler-" + std::to_string(i) + ": " + std::string(60, 'f') + "\r\n";
        refuse(fd, "HTTP/1.1 407 Proxy Authentication Required", lines);
        return;
    }
    default:
        break;
    }
    std::string problem = checkAuthorization(head);
    if (!problem.empty()) {
        std::string challenge;
        switch (_mode) {
        case Mode::Basic:
            challenge = std::string("Proxy-Authenticate: Basic realm=\"") + REALM + "\"\r\n";
            break;
        case Mode::Digest:
            challenge = std::string("Proxy-Authenticate: Digest realm=\"") + REALM + "\", nonce=\"" + NONCE +
                        "\", opaque=\"" + OPAQUE + "\", qop=\"auth\"\r\nProxy-Authenticate: Basic realm=\"" + REALM +
                        "\"\r\n";
            break;
        case Mode::DigestNoQop:
            challenge = std::string("Proxy-Authenticate: Digest realm=\"") + REALM + "\", nonce=\"" + NONCE +
                        "\", algorithm=MD5\r\n";
            break;
        default:
            challenge = std::string("Proxy-Authenticate: Digest realm=\"") + REALM + "\", nonce=\"" + NONCE +
                        "\", algorithm=\"SHA-256\", qop=\"auth\"\r\n";
            break;
        }
        if (problem != "none") {
            std::lock_guard<std::mutex> lock(_mutex);
            _problems.push_back(problem);
        }
        refuse(fd, "HTTP/1.1 407 Proxy Authentication Required", challenge);
        return;
    }
    tunnel(fd, target);
}

std::string TestProxy::checkAuthorization(const std::string& head)
{
    if (_mode == Mode::Open)
        return {};
    std::string value;
    if (!headerValue(head, "Proxy-authorization", value))
        return "none";
    if (_mode == Mode::DigestSha256Only)
        return "an authorization for a scheme that was not offered";
    if (_mode == Mode::Basic) {
        std::string expected = "basic " + base64(_user + ":" + _password);
        return strcasecmp(value.c_str(), expected.c_str()) == 0 ? std::string() : "wrong Basic credentials: " + value;
    }
    if (strncasecmp(value.c_str(), "Digest ", 7) != 0)
        return "not Digest: " + value;
    return checkDigest(value.substr(7));
}

std::string TestProxy::checkDigest(const std::string& text)
{
    std::string username, realm, nonce, uri, response, qop, nc, cnonce, algorithm, opaque;
    for (const auto& [name, value] : digestParams(text)) {
        if (name == "username")
            username = value;
        else if (name == "realm")
            realm = value;
        else if (name == "nonce")
            nonce = value;
        else if (name == "uri")
            uri = value;
        else if (name == "response")
            response = value;
        else if (name == "qop")
            qop = value;
        else if (name == "nc")
            nc = value;
        else if (name == "cnonce")
            cnonce = value;
        else if (name == "algorithm")
            algorithm = value;
        else if (name == "opaque")
            opaque = value;
    }
    if (username != _user || realm != REALM || nonce != NONCE || algorithm != "MD5")
        return "Digest parameters do not match the challenge: " + text;
    std::string ha1 = md5Hex(_user + ":" + REALM + ":" + _password);
    std::string ha2 = md5Hex("CONNECT:" + uri);
    std::string expected;
    if (_mode == Mode::Digest) {
        if (qop != "auth" || nc != "00000001" || cnonce.empty() || opaque != OPAQUE)
            return "Digest qop parameters missing: " + text;
        expected = md5Hex(ha1 + ":" + NONCE + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);
        std::lock_guard<std::mutex> lock(_mutex);
        _clientNonces.push_back(cnonce);
    } else {
        if (!qop.empty() || !cnonce.empty())
            return "Digest qop parameters without a qop challenge: " + text;
        expected = md5Hex(ha1 + ":" + NONCE + ":" + ha2);
    }
    return response == expected ? std::string() : "wrong Digest response: " + text;
}

void TestProxy::refuse(int fd, const std::string& statusLine, const std::string& headers)
{
    const std::string body = "authentication needed";
    sendAll(fd, statusLine + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    ::shutdown(fd, SHUT_WR);
    // Let the client read the answer before the socket goes: until it
    // closes its end, or the proxy is stopped.
    char buf[256];
    for (int slice = 0; slice < IO_TIMEOUT_MS / 50 && !_stop; ++slice) {
        pollfd p{fd, POLLIN, 0};
        int rc = ::poll(&p, 1, 50);
        if (rc < 0 || (rc > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0))
            break;
    }
}

void TestProxy::tunnel(int client, const std::string& target)
{
    size_t colon = target.rfind(':');
    int port = std::atoi(target.c_str() + colon + 1);
    std::string host = target.substr(0, colon);
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if ((host != "127.0.0.1" && host != "localhost") ||
        ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(server);
        refuse(client, "HTTP/1.1 502 Bad Gateway", "");
        return;
    }
    sendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n");
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buf[16384];
    while (!_stop) {
        int rc = ::poll(fds, 2, 50);
        if (rc < 0)
            break;
        if (rc == 0)
            continue;
        bool closed = false;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
            if (n <= 0) {
                closed = true;
                break;
            }
            sendAll(fds[1 - i].fd, std::string(buf, size_t(n)));
        }
        if (closed)
            break;
    }
    ::close(server);
}

} // namespace net_test
