// Stand-ins for the desktop's programs (xdg-open, xdg-email, browsers):
// shell scripts in a folder of the test that record how they were called,
// and the polling that lets the child process waiter collect them.
#pragma once

#include <string>

#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace vuro_test {

class DesktopStubs {
public:
    DesktopStubs();
    ~DesktopStubs();

    // A program that appends its name and arguments ("name|arg|arg") as one
    // line to the record, then runs the shell text (may be empty).
    std::string add(const std::string& name, const std::string& then = "");
    // Puts the stub folder first in PATH until the object goes.
    void onPath();
    // The lines recorded so far.
    std::string record() const;
    std::string folder() const { return _dir.path(); }

private:
    TempDir _dir;
    std::string _savedPath;
    bool _pathSet = false;
};

// Advances the clock 3 s at a time and runs the global task queue until it
// is empty: every started child has ended and been looked at.
void runTasksUntilDone(FakeClock& clock);

} // namespace vuro_test
