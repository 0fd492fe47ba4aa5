#include "thinclient/core/startup_modes.h"

namespace core {

bool batchMode = false;
bool globalVerboseMode = false;
bool agentManagerConsoleMode = false;
bool developerMode = false;
adt::LongString installFile;

void resetStartupModes()
{
    batchMode = false;
    globalVerboseMode = false;
    agentManagerConsoleMode = false;
    developerMode = false;
    installFile.Clear();
}

} // namespace core
