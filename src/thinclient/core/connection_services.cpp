#include "thinclient/core/connection_services.h"

#include "adt/adt_services.h"
#include "adt/adt_string.h"
#include "thinclient/core/net_task.h"

namespace core {

bool is_connection_possible = true;
bool connection_active = false;
bool canRebalancingHeavyRequests = false;
uint32_t connectionThreadOperation = 0;

namespace {

adt::ServiceSlot<ConnectionServices> connection;

} // namespace

void ConnectionServices::noStep() {}

uint32_t ConnectionServices::noResultRequestId() { return 0; }

void ConnectionServices::noName(adt::LongString&) {}

void ConnectionServices::keepConnectionless(::ServerConnection*, NetTask* task)
{
    connectionlessNetTasks().add(task);
}

void ConnectionServices::noHttpAddress(adt::LongString&, uint16_t&, bool&) {}

const ConnectionServices* installConnectionServices(const ConnectionServices* services)
{
    return connection.install(services);
}

bool hasServerConnection() { return connection.isInstalled(); }

bool flushServerConnection()
{
    if (!hasServerConnection())
        return false;
    connection.get().flush();
    return true;
}

void stepServerConnection() { connection.get().step(); }

uint32_t connectionThreadResultRequestId() { return connection.get().resultRequestId(); }

void connectionLoginUserName(adt::LongString& out)
{
    out.Clear();
    connection.get().loginUserName(out);
}

void connectionDatabaseName(adt::LongString& out)
{
    out.Clear();
    connection.get().databaseName(out);
}

void connectionHttpAddress(adt::LongString& host, uint16_t& port, bool& https)
{
    host.Clear();
    port = 0;
    https = false;
    connection.get().httpAddress(host, port, https);
}

NetTaskQueue& connectionlessNetTasks()
{
    static NetTaskQueue queue;
    return queue;
}

void addServerConnectionNetTask(::ServerConnection* connection, NetTask* task)
{
    core::connection.get().addNetTask(connection, task);
}

void resetServerConnectionServices()
{
    is_connection_possible = true;
    connection_active = false;
    canRebalancingHeavyRequests = false;
    connectionThreadOperation = 0;
    connection.install(nullptr);
}

} // namespace core
