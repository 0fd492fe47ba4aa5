#include "thinclient/core/metadata_services.h"

#include "thinclient/core/mtd_node_user_tasks.h"

namespace core {

namespace {
NodeContentCacheHooks installedHooks;
LoginSessionHooks installedLoginHooks;
}

void NodeContentCache::refresh(double nodeId)
{
    if (installedHooks.refreshNode)
        installedHooks.refreshNode(nodeId);
}

void NodeContentCache::refresh()
{
    if (installedHooks.refreshAll)
        installedHooks.refreshAll();
}

void NodeContentCache::cacheNodeInfo(double nodeId)
{
    if (installedHooks.cacheNodeInfo)
        installedHooks.cacheNodeInfo(nodeId);
}

NodeContentCacheHooks installNodeContentCacheHooks(const NodeContentCacheHooks& hooks)
{
    NodeContentCacheHooks previous = installedHooks;
    installedHooks = hooks;
    return previous;
}

NetTask* newGetUserUiSettingsRequest()
{
    if (installedLoginHooks.newGetUserUiSettingsRequest)
        return installedLoginHooks.newGetUserUiSettingsRequest();
    return new GetUserUiSettingsRequest();
}

const LoginSessionHooks& loginSessionHooks()
{
    return installedLoginHooks;
}

LoginSessionHooks installLoginSessionHooks(const LoginSessionHooks& hooks)
{
    LoginSessionHooks previous = installedLoginHooks;
    installedLoginHooks = hooks;
    return previous;
}

} // namespace core
