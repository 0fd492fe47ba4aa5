// The test application server: a loopback stand-in of the application
// server that speaks the client's wire protocol (prelude, login dialogue
// with the password challenge, request and reply frames, pushed items) over
// TCP on 127.0.0.1, optionally in TLS, and answers from a fixture folder.
#pragma once

#include "testserver/config_handlers.h"
#include "testserver/data_store.h"
#include "testserver/fixtures.h"
#include "testserver/receive_log.h"
#include "testserver/request_handlers.h"
#include "testserver/scenarios.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace testserver {

class Connection;

struct ServerOptions {
    uint16_t port = 0;              // 0: the system chooses
    std::string fixturesDir;        // empty: no users, no nodes
    Scenarios scenarios;
    std::string logPath;            // empty: no receive log
    std::string tlsCert, tlsKey;    // PEM files; both or neither
    // The demo data (the fixture folder's data.sql): kept in this SQLite
    // file when set, else in memory for the run; dataReset makes the file
    // afresh from the fixture.
    std::string dataPath;
    bool dataReset = false;
};

// What all connections of one server share.
struct ServerContext {
    ServerContext() = default;
    ~ServerContext();
    ServerContext(const ServerContext&) = delete;
    ServerContext& operator=(const ServerContext&) = delete;

    Fixtures fixtures;
    std::unique_ptr<DataStore> data;  // null: the fixtures have no data
    ConfigStore configs;            // what the users stored, by user
    AuditEvents auditEvents;        // registered and not yet closed
    Scenarios scenarios;
    ReceiveLog log;
    SSL_CTX* tls = nullptr;         // owned
    std::chrono::steady_clock::time_point startTime;
    uint32_t requestsSeen = 0;      // request frames of the whole run
    uint32_t stallNodeRequests = 0; // of them, those on the stall-node
    uint32_t loginsDone = 0;
    uint32_t sessionsMade = 0;
    int connectionsMade = 0;
    // Pushes a change notification payload to every logged-in connection
    // but `except` (null: to all). Set by the server, which owns the list.
    std::function<void(const Connection* except, const std::string& payload)> pushChange;

    // Milliseconds since the server started, for the result headers' traces.
    uint32_t elapsedMs() const;
};

class Server {
public:
    // Loads the fixtures and the TLS key pair; throws std::runtime_error
    // (FixtureError among them) when anything is wrong.
    explicit Server(const ServerOptions& options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds 127.0.0.1 and listens; throws on failure.
    void listen();
    uint16_t port() const { return _port; }

    // Serves until stop() is called.
    void run();
    // Safe from another thread and from a signal handler.
    void stop();

private:
    void acceptAll();
    void openData(const ServerOptions& options);

    ServerOptions _options;
    ServerContext _ctx;
    int _listenFd = -1;
    int _wakeRead = -1, _wakeWrite = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stopping{false};
    std::list<std::unique_ptr<Connection>> _connections;
};

} // namespace testserver
