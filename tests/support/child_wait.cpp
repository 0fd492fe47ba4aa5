#include "support/child_wait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>

namespace vuro_test {

void awaitEnd(pid_t pid)
{
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT), 0);
}

bool collected(pid_t pid)
{
    // WNOWAIT leaves a waitable child as it is.
    siginfo_t info{};
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

} // namespace vuro_test
