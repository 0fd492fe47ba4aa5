#include "thinclient/tools/tools_test_reset.h"

#include "thinclient/tools/desktop_integration.h"
#include "thinclient/tools/dbus_activation.h"
#include "thinclient/tools/object_launcher_task.h"
#include "thinclient/tools/unique_identifiers.h"

namespace tools {

void toolsResetForTests()
{
    installLauncherServices(nullptr);
    resetUniqueIdentifiers();
    desktopIntegrationResetForTests();
    resetDBusActivation();
}

} // namespace tools
