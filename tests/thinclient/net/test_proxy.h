// A small HTTP CONNECT proxy for the connection tests: it checks the
// client's authorization the way a real proxy does (Basic, or Digest per
// RFC 2617 with MD5), then tunnels the bytes to the target on 127.0.0.1.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net_test {

class TestProxy {
public:
    enum class Mode {
        Open,             // no authorization asked
        Basic,            // asks for Basic only
        Digest,           // offers Digest with qop "auth" (and Basic)
        DigestNoQop,      // offers Digest without qop
        DigestSha256Only, // offers only a Digest the client cannot answer
        Forbidden,        // refuses every tunnel with 403
        HugeHeaders,      // answers with headers far beyond any sane size
    };

    TestProxy(Mode mode, std::string user = {}, std::string password = {});
    ~TestProxy();
    TestProxy(const TestProxy&) = delete;
    TestProxy& operator=(const TestProxy&) = delete;

    uint16_t port() const { return _port; }
    // The head of every CONNECT request received, in order.
    std::vector<std::string> requests() const;
    // What the proxy found wrong in the authorizations it was offered.
    std::vector<std::string> problems() const;
    // The client nonces of the Digest answers.
    std::vector<std::string> clientNonces() const;

private:
    void acceptLoop();
    void serve(int fd);
    // Empty when the authorization passes; else what is wrong with it.
    std::string checkAuthorization(const std::string& head);
    std::string checkDigest(const std::string& params);
    void refuse(int fd, const std::string& statusLine, const std::string& headers);
    void tunnel(int client, const std::string& target);

    Mode _mode;
    std::string _user;
    std::string _password;
    int _listen = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _acceptor;
    mutable std::mutex _mutex;
    std::vector<std::thread> _workers;
    std::vector<std::string> _requests;
    std::vector<std::string> _problems;
    std::vector<std::string> _clientNonces;
};

} // namespace net_test
