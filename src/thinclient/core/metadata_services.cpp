#include "thinclient/core/metadata_services.h"

#include "thinclient/core/mtd_node_user_tasks.h"

namespace core {

NetTask* newGetUserUiSettingsRequest()
{
    return new GetUserUiSettingsRequest();
}

} // namespace core
