#include "thinclient/core/startup_modes.h"

namespace core {

bool batchMode = false;
bool globalVerboseMode = false;
bool agentManagerConsoleMode = false;
adt::LongString installFile;

void resetStartupModes()
{
    batchMode = false;
    globalVerboseMode = false;
    agentManagerConsoleMode = false;
    installFile.Clear();
}

} // namespace core
