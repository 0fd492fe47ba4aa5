#include "thinclient/core/metadata_services.h"

#include "adt/adt_tagged_reader.h"

namespace core {

namespace {
NodeContentCacheHooks installedHooks;
LoginSessionHooks installedLoginHooks;
}

void ProductUpdateInfo::load(adt::TaggedReader& reader)
{
    while (reader.NextTag() != 0) {
    }
    _loaded = true;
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

LockedNodes globalLocks;

NetTask* newGetUserUiSettingsRequest()
{
    return installedLoginHooks.newGetUserUiSettingsRequest ? installedLoginHooks.newGetUserUiSettingsRequest()
                                                           : nullptr;
}

void LockedNodes::reLockAll()
{
    if (installedLoginHooks.reLockAll)
        installedLoginHooks.reLockAll();
}

LoginSessionHooks installLoginSessionHooks(const LoginSessionHooks& hooks)
{
    LoginSessionHooks previous = installedLoginHooks;
    installedLoginHooks = hooks;
    return previous;
}

} // namespace core
