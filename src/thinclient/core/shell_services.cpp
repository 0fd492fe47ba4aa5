#include "thinclient/core/shell_services.h"

namespace core {

int32_t globalFrameNo = 0;
int netActivityCmdOption = 2;

void resetShellServices()
{
    globalFrameNo = 0;
    netActivityCmdOption = 2;
}

} // namespace core
