#include "thinclient/core/desktop_services.h"

adt::LongString authorizedKeyFolder;

namespace core {

void resetDesktopServices()
{
    authorizedKeyFolder.Clear();
}

} // namespace core
