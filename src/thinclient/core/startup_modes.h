// The start-up modes of the application shell that the lower libraries read.
// The shell sets them from its command line and the executable's name before
// anything else starts; until then they keep the values of a plain start.
#pragma once

#include "adt/adt_string.h"

namespace core {

// A run without a window: no GUI, only events and the work given.
extern bool batchMode;
// "--verbose": diagnostics go to the log at information level.
extern bool globalVerboseMode;
// The agent manager console runs instead of the client.
extern bool agentManagerConsoleMode;
// Developer aids that expose the session's insides (the request dumps of
// the navigator keys) work only while this is set; off by default.
extern bool developerMode;
// The install file given on the command line; empty when none.
extern adt::LongString installFile;

// For tests: every mode as at a plain start.
void resetStartupModes();

} // namespace core
