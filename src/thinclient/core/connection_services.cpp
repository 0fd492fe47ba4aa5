#include "thinclient/core/connection_services.h"

#include "adt/adt_string.h"
#include "thinclient/core/net_task.h"

namespace core {

bool is_connection_possible = true;
bool connection_active = false;
bool canRebalancingHeavyRequests = false;
uint32_t connectionThreadOperation = 0;

namespace {
ServerConnectionHooks installedHooks;
}

ServerConnectionHooks installServerConnectionHooks(const ServerConnectionHooks& hooks)
{
    ServerConnectionHooks previous = installedHooks;
    installedHooks = hooks;
    return previous;
}

bool hasServerConnection() { return installedHooks.addNetTask != nullptr; }

bool flushServerConnection()
{
    if (!installedHooks.flush)
        return false;
    installedHooks.flush();
    return true;
}

void stepServerConnection()
{
    if (installedHooks.step)
        installedHooks.step();
}

uint32_t connectionThreadResultRequestId()
{
    return installedHooks.resultRequestId ? installedHooks.resultRequestId() : 0;
}

void connectionLoginUserName(adt::LongString& out)
{
    out.Clear();
    if (installedHooks.loginUserName)
        installedHooks.loginUserName(out);
}

void connectionDatabaseName(adt::LongString& out)
{
    out.Clear();
    if (installedHooks.databaseName)
        installedHooks.databaseName(out);
}

void connectionHttpAddress(adt::LongString& host, uint16_t& port, bool& https)
{
    host.Clear();
    port = 0;
    https = false;
    if (installedHooks.httpAddress)
        installedHooks.httpAddress(host, port, https);
}

NetTaskQueue& connectionlessNetTasks()
{
    static NetTaskQueue queue;
    return queue;
}

void addServerConnectionNetTask(::ServerConnection* connection, NetTask* task)
{
    if (installedHooks.addNetTask)
        installedHooks.addNetTask(connection, task);
    else
        connectionlessNetTasks().add(task);
}

void resetServerConnectionServices()
{
    is_connection_possible = true;
    connection_active = false;
    canRebalancingHeavyRequests = false;
    connectionThreadOperation = 0;
    installedHooks = ServerConnectionHooks();
}

} // namespace core
