#include "desktop_stubs.h"

#include <cstdlib>
#include <sys/stat.h>

#include "thinclient/core/async_task_queue.h"

namespace vuro_test {

DesktopStubs::DesktopStubs() = default;

DesktopStubs::~DesktopStubs()
{
    if (_pathSet)
        setenv("PATH", _savedPath.c_str(), 1);
}

std::string DesktopStubs::add(const std::string& name, const std::string& then)
{
    const std::string script = "#!/bin/sh\n"
                               "line=\"" + name + "\"\n"
                               "for a in \"$@\"; do line=\"$line|$a\"; done\n"
                               "printf '%s\\n' \"$line\" >> '" + _dir.file("record") + "'\n" + then + "\n";
    const std::string path = _dir.write(name, script);
    chmod(path.c_str(), 0755);
    return path;
}

void DesktopStubs::onPath()
{
    const char* path = getenv("PATH");
    _savedPath = path ? path : "";
    _pathSet = true;
    setenv("PATH", (_dir.path() + ":" + _savedPath).c_str(), 1);
}

std::string DesktopStubs::record() const
{
    struct stat st;
    if (stat(_dir.file("record").c_str(), &st) != 0)
        return "";
    return TempDir::read(_dir.file("record"));
}

void runTasksUntilDone(FakeClock& clock)
{
    while (!core::globalATQ.IsEmpty()) {
        clock.advance(3000);
        core::globalATQ.idle();
    }
}

} // namespace vuro_test
