// The check of the installed client files against the checksum list beside
// the executable: once per process, on its own thread, after the first login.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

namespace integrity {

enum State : int32_t { NotStarted = 0, Running = 1, Failed = 2, Passed = 3 };

// What the check thread does, for the executable at exePath: the state
// becomes Passed, or Failed after the texts were written. With the check
// switched off nothing happens.
void runIntegrityCheck(const char* exePath);

State integrityState();
const adt::LongString& integrityErrorText();
const adt::LongString& integrityErrorDetail();

// Waits for a running check and forgets its outcome and its dialog.
void resetIntegrityCheckForTests();

} // namespace integrity
