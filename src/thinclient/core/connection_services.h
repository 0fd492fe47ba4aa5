// What the request layer needs of the server connection. The connection is
// built on top of this library, so it sets the flags below and installs its
// table here when it is made; until then the defaults stand in.
#pragma once

#include <cstdint>

namespace adt {
class LongString;
}

// The server connection is a later library's class.
class ServerConnection;

namespace core {

class NetTask;
class NetTaskQueue;

// False after the reconnect limit: new requests fail at once. Starts true.
extern bool is_connection_possible;
// True only while the connection is logged in.
extern bool connection_active;
// The server keeps heavy requests on a connection of their own, so they wait
// in their own queue until the connection rebalances them.
extern bool canRebalancingHeavyRequests;
// What the connection's sending or receiving step is doing, for diagnostics.
extern uint32_t connectionThreadOperation;

// The connection's operations behind the forwarders below. The defaults are
// those of no connection at all.
struct ConnectionServices {
    // The connection's flush: runs the sending step now.
    void (*flush)() = noStep;
    // One network step, for waits that must let replies come in.
    void (*step)() = noStep;
    // The request id of the last reply header read, for diagnostics.
    uint32_t (*resultRequestId)() = noResultRequestId;
    // The logged-in user's name and the database logged in to, as the
    // request trace files name them; out arrives empty.
    void (*loginUserName)(adt::LongString& out) = noName;
    void (*databaseName)(adt::LongString& out) = noName;
    // Hands the task to the connection's network task queue; a null
    // connection means the global one.
    void (*addNetTask)(::ServerConnection* connection, NetTask* task) = keepConnectionless;
    // Where the server's web interface is, as the login announced it: its
    // host, its http port (0 when it announced none) and whether it speaks
    // https. The outputs arrive empty, 0 and false.
    void (*httpAddress)(adt::LongString& host, uint16_t& port, bool& https) = noHttpAddress;

    static void noStep();
    static uint32_t noResultRequestId();
    static void noName(adt::LongString& out);
    // The task waits in connectionlessNetTasks().
    static void keepConnectionless(::ServerConnection* connection, NetTask* task);
    static void noHttpAddress(adt::LongString& host, uint16_t& port, bool& https);
};

// Installed by the connection when it is made, and null again when it goes;
// the table must stay alive while installed. Answers the table installed
// before (null for the defaults).
const ConnectionServices* installConnectionServices(const ConnectionServices* services);

// Whether a connection exists (its table is installed).
bool hasServerConnection();
// False, doing nothing, while no connection exists.
bool flushServerConnection();
void stepServerConnection();
// 0 while no connection exists.
uint32_t connectionThreadResultRequestId();
// Empty while no connection exists.
void connectionLoginUserName(adt::LongString& out);
void connectionDatabaseName(adt::LongString& out);
// Queues the task on the connection (the global one when null). While no
// connection exists the task waits in connectionlessNetTasks(), whose
// requests sit in the request queues until a connection sends them.
void addServerConnectionNetTask(::ServerConnection* connection, NetTask* task);
NetTaskQueue& connectionlessNetTasks();
// The server's web interface; empty host and port 0 while no connection exists.
void connectionHttpAddress(adt::LongString& host, uint16_t& port, bool& https);

// For tests: the flags and the table as at start-up.
void resetServerConnectionServices();

} // namespace core
