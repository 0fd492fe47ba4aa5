// What the core and the connection use of desktop integration. That library
// comes later: it sets the values below at start-up.
#pragma once

#include "adt/adt_string.h"

// The folder of authorization key files ("keys" in the user's configuration
// folder), set by core::initStartupVars(); empty until then.
extern adt::LongString authorizedKeyFolder;

namespace core {
// For tests: every value as at start-up.
void resetDesktopServices();
} // namespace core
