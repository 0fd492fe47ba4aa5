// What the benchmarks that talk to the test server share: a fixture folder
// written for the run, the test server in this process on a thread of its
// own, and the client's connection stepped on the benchmark's thread as the
// frame loop would step it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "thinclient/net/server_connection.h"

namespace testserver {
class Server;
}

namespace bench {

// Tagged-stream pieces for fixture records.
std::string item(uint8_t tag, const std::string& payload);
std::string f64(double value);
std::string i32(int32_t value);

// A temporary fixture folder, removed with the object.
class FixtureDir {
public:
    explicit FixtureDir(const char* name);
    ~FixtureDir();
    FixtureDir(const FixtureDir&) = delete;
    FixtureDir& operator=(const FixtureDir&) = delete;

    void write(const std::string& name, const std::string& bytes) const;
    void copy(const std::string& from, const std::string& name) const;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// The test server over a fixture folder, listening on a free port.
class InProcessServer {
public:
    explicit InProcessServer(const std::string& fixturesDir);
    ~InProcessServer();
    uint16_t port() const;

private:
    std::unique_ptr<testserver::Server> _server;
    std::thread _thread;
};

// Run after each frame's connection step (the content caches' flushes).
extern std::function<void()> afterFrame;

// One frame of the shell's loop as far as the connection is concerned.
void frame();

// Frames until done; a frame with nothing to do waits for the socket.
template <class Done>
bool pump(Done done, int frames = 10000000)
{
    for (int i = 0; i < frames; ++i) {
        if (done())
            return true;
        frame();
        if (done())
            return true;
        if (serverConnection->getConnectionState() == CS_CONNECTED)
            serverConnection->_stream.WaitForRead(1);
    }
    return false;
}

// A new connection with the log quiet and Nagle off; not yet connected.
void freshConnection();
// Logs in as the demo's admin; true once connected.
bool logIn(uint16_t port);

} // namespace bench
