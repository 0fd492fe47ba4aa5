// What the test server's tests share: the server started as a real process
// on a free port, and a deliberately small client that writes hand-made
// bytes and reads items back over real TCP (optionally TLS) on 127.0.0.1.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace vuro_test {
class TempDir;
}

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace testserver_test {

// Bytes from hex text: "C9 06 74" (blanks ignored).
std::string hex(std::string_view text);
// Bytes as "c9 06 74" for failure messages.
std::string toHex(std::string_view bytes);
// Windows-1251 bytes of a UTF-8 text, from the C library's converter.
std::string cp1251(const std::string& utf8);
std::string u32le(uint32_t v);
std::string f64le(double v);
uint32_t readU32(std::string_view bytes, size_t at = 0);
double readF64(std::string_view bytes, size_t at = 0);

// The demo fixture folder of the source tree.
std::string demoFixtures();

// vuro-testserver as a child process.
class ServerProcess {
public:
    // Starts it with --port 0 and the given extra arguments, a receive log in
    // a fresh temporary folder, and waits for the "PORT n" line.
    explicit ServerProcess(std::vector<std::string> args);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    uint16_t port() const { return _port; }
    // Stops the server with SIGTERM and answers its exit status (as waitpid).
    int stop();
    // Returns once the server has handled everything that reached it before
    // the call (a closed client's end of stream included): a connection of
    // its own that the server drops at its first bytes, which are handled
    // after the earlier connections' input.
    void barrier();
    // The receive log's lines; passes a barrier and stops the server first,
    // so that all are there. The barrier's connection logs two lines of its own.
    std::vector<std::string> logLines();
    // Only the lines of one connection, without the connection number.
    std::vector<std::string> logLinesOf(int connection);
    const std::string& folder() const { return _folder; }

private:
    pid_t _pid = -1;
    uint16_t _port = 0;
    std::unique_ptr<vuro_test::TempDir> _dir;
    std::string _folder;
    std::string _logPath;
};

// Runs a command line through the shell; answers its exit status.
int runCommand(const std::string& command);

// A throwaway certificate authority and a certificate for "localhost" it
// signed, made with the openssl command in a temporary folder.
class TestCertificates {
public:
    TestCertificates();
    ~TestCertificates();
    std::string caFile() const;
    std::string certFile() const;
    std::string keyFile() const;
    // A second authority that signed nothing the server presents.
    std::string otherCaFile() const;

private:
    std::unique_ptr<vuro_test::TempDir> _dir;
};

// A TLS client context that trusts one CA file and checks host names.
class TlsClientContext {
public:
    explicit TlsClientContext(const std::string& caFile);
    ~TlsClientContext();
    SSL_CTX* get() const { return _ctx; }

private:
    SSL_CTX* _ctx = nullptr;
};

struct Item {
    uint8_t tag = 0;
    std::string payload;
};

class WireClient {
public:
    // Connects to 127.0.0.1:port; with a TLS context, also does the
    // handshake, checking the certificate against "localhost".
    explicit WireClient(uint16_t port, const TlsClientContext* tls = nullptr);
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    bool tlsEstablished() const { return _ssl != nullptr; }
    // Whether a TLS handshake with the server at the port succeeds, for
    // the handshakes that are meant to fail.
    static bool tlsHandshakeSucceeds(uint16_t port, const TlsClientContext& tls);
    void send(std::string_view bytes);
    // Exactly n raw bytes, or fewer when the stream ends first.
    std::string readBytes(size_t n);
    // The next item; nothing when the stream ends (also in the middle of
    // an item). Fails the test after a generous time-out.
    std::optional<Item> readItem();
    // Reads items up to and including the first one with the tag.
    std::vector<Item> readUntil(uint8_t tag);
    // True when the server closed the connection (after any unread items
    // were drained into `rest`).
    bool atEof(std::vector<Item>* rest = nullptr);
    // Unread bytes and whatever else comes within ms (plain TCP only), for
    // a server that is meant to fall silent; `ended` tells whether it
    // closed meanwhile.
    std::string takeArrived(int ms, bool& ended);

private:
    bool fill();
    int _fd = -1;
    SSL* _ssl = nullptr;
    std::string _buffer;
    bool _eof = false;
};

// ---- the client side of the login dialogue, written out by hand

struct PreludeOptions {
    std::string user = "admin";     // Windows-1251 bytes
    std::string database = "demo";  // Windows-1251 bytes
    uint32_t protocol = 10;
    bool osLogin = false;
};

// The client's prelude exactly as the client writes it.
std::string clientPrelude(const PreludeOptions& o = {});

// H2 for a salt challenge: hash(hash(user ':' salt ':' password) ':' challenge),
// MD5 for 8-byte salts, SHA-256 for 16-byte ones.
std::string answerChallenge(const std::string& user, const std::string& password, const std::string& salt,
                            const std::string& challenge);

struct LoginResult {
    std::vector<Item> beforeChallenge;  // agent prelude and session items
    std::string hashName;               // item 43, when sent
    std::string salt, challenge;
    std::vector<Item> afterAnswer;      // up to LoginOK's three items, or the refusal
};

// Sends the prelude and answers the challenge with the password; reads the
// answer up to item 29 (LoginOK's last item) or item 11/13.
LoginResult login(WireClient& c, const std::string& user, const std::string& password,
                  const PreludeOptions& o = {});
// Logs in and fails the test unless LoginOK came.
void loginOk(WireClient& c, const std::string& user = "admin", const std::string& password = "admin");

// A request frame: item 1 with the 20-byte header, item 3 with the body.
std::string requestFrame(uint32_t id, uint32_t code, double node, std::string_view body = {}, int32_t s = 0);

struct Reply {
    uint32_t id = 0, code = 0;
    std::vector<uint32_t> flags;      // of each item 2
    std::string data;                 // item 3 / inflated item 86 pieces joined
    std::vector<Item> pieces;         // the raw data items
    std::string info;                 // the result information block (item 79), when sent
    bool failed = false;
    std::vector<Item> errorItems;     // after item 5
    std::vector<Item> progress;       // the item 3 of each item 18
    std::vector<Item> trailing;       // items after the reply frame that were asked for
};

// Reads one complete reply (items 18, 2, 3/86 ... then 4 or 5 with its
// error items). Fails the test on anything else.
Reply readReply(WireClient& c);

} // namespace testserver_test
