// What the toolkit core uses of the scripted GUI test framework, which is
// built much later and sets these while it runs a test script. The flag is
// one of the shell's settings (thinclient/core/shell_settings.cpp), where
// the command line sets it.
#pragma once

namespace test {

// A scripted GUI test runs: the pixel width is never changed by itself, so
// that the script sees the geometry it was written for.
extern bool needRunTest;

} // namespace test
