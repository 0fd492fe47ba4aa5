// What the core library reads of the application shell, which is built on top
// of it: the shell's frame loop and command line keep these values.
#pragma once

#include <cstdint>

namespace core {

// The frame loop's frame counter, one more at the start of every frame.
extern int32_t globalFrameNo;
// The value of the option "--net-activity=": at 2 a queued request is sent at
// once instead of on the next frame. Starts at 2.
extern int netActivityCmdOption;

// For tests: both values as at start-up.
void resetShellServices();

} // namespace core
