#include "thinclient/tools/tools_test_reset.h"

#include "thinclient/tools/object_launcher_task.h"

namespace tools {

void toolsResetForTests()
{
    installLauncherServices(nullptr);
}

} // namespace tools
