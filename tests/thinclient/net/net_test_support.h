// What the connection tests share: a fixture that resets the globals the
// connection touches, keeps time on a fake clock, collects the log, and
// steps the connection frame by frame as the shell's frame loop does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "thinclient/core/notify_window.h"
#include "thinclient/core/request.h"
#include "thinclient/net/server_connection.h"
#include "tools/testserver/testserver_harness.h"

namespace net_test {

// Bytes from hex text: "C9 06 74" (blanks ignored).
std::string hex(const char* text);
std::string toHex(const std::string& bytes);
std::string u32le(uint32_t v);
std::string f64le(double v);
// One tagged item as the format lays it out.
std::string item(uint8_t tag, const std::string& payload);
// A 44-byte result header.
std::string resultHeader(uint32_t id, uint32_t code, uint32_t flags, std::vector<uint32_t> trace = {});

// A request that keeps its own parameter bytes; the test owns it.
std::unique_ptr<core::AutoRequest> makeRequest(uint32_t code, double nodeId = 0, const std::string& body = {});

// Lets the connection reconnect by itself after an IO error: it does only
// while some window could show the waits.
class SilentNotifyWindow : public core::INotifyWindow {
public:
    void showWait(core::IWaitState*, const char*) override {}
};

// The test server's receive log so far (a barrier first, so that what
// reached the server is in it); the server goes on running.
std::vector<std::string> receiveLog(testserver_test::ServerProcess& server);
// Whether some line holds the fragment.
bool logHas(const std::vector<std::string>& lines, const std::string& fragment);
int countLines(const std::vector<std::string>& lines, const std::string& fragment);

// The test server with the demo fixtures, each scenario switch given with
// its own option, and any further arguments.
std::unique_ptr<testserver_test::ServerProcess> startServer(const std::vector<std::string>& scenarios = {},
                                                            const std::vector<std::string>& extraArgs = {});
std::string localServer(uint16_t port);

// A file's bytes (the fixtures are the oracle of what the server serves).
std::string readFile(const std::string& path);

struct Login {
    std::string server;
    std::string user = "admin";
    std::string password = "admin";
    std::string database = "demo";
    std::string proxyAddress;
    std::string proxyUser;
    std::string proxyPassword;
    uint32_t flags = 0;  // core::ConnectionParams::Flags
};

class ConnectionFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new connection, registered and started as the login screen does.
    ServerConnection& makeConnection();
    ServerConnection& connection() { return *serverConnection; }
    // A new connection asked to log in, as the login screen does.
    ServerConnection& connectTo(const Login& login);
    // Logs in to the server as the user and steps until the connection is
    // logged in; fails the test (fatally) when it does not get there.
    void logInTo(testserver_test::ServerProcess& to, const std::string& user = "admin",
                 const std::string& password = "admin");
    // Starts server with the scenarios and arguments and logs in as admin.
    void loggedIn(const std::vector<std::string>& scenarios = {}, const std::vector<std::string>& extraArgs = {});
    // Sends the request and steps until it is finished.
    bool complete(core::Request& request, int maxFrames = 1500);
    std::string errorText();
    uint32_t errorCode();

    // One frame: the clock moves on by frameMs, the frame tick follows it,
    // the connection and the deferred queues are stepped.
    void frame();
    // Frames until done() answers true; false after maxFrames. While logging
    // in or logged in, a frame with nothing to read waits for the socket a little (real
    // time: the peer is another process or thread), never for a rule of time.
    bool pump(const std::function<bool()>& done, int maxFrames = 1500);
    bool pumpUntilState(int state, int maxFrames = 1500);

    vuro_test::FakeClock clock;
    vuro_test::LogCapture log;
    SilentNotifyWindow notifyWindow;
    int frameMs = 10;
    // The server loggedIn starts; tests may start it themselves.
    std::unique_ptr<testserver_test::ServerProcess> server;
};

// The connection logged in over one end of a socket; the test plays the
// server at the other end, peer, which TearDown closes.
class PeerConnectionFixture : public ConnectionFixture {
protected:
    void TearDown() override;

    // A new connection over fd, connected, its last data received now.
    ServerConnection& attachConnection(int fd);
    // The same over one end of a new socket pair, whose other end is peer.
    void attachToSocketPair();
    void serverSends(const std::string& bytes);

    int peer = -1;
};

} // namespace net_test
