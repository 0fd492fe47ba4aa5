#include "thinclient/core/metadata_services.h"

#include "thinclient/core/mtd_node_user_tasks.h"

namespace core {

namespace {
LoginSessionHooks installedLoginHooks;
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
