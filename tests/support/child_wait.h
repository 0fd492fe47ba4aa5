// Watching a child process end without collecting it, so that what the code
// under test answers about it next is its own doing.
#pragma once

#include <sys/types.h>

namespace vuro_test {

// Blocks until the child has ended, leaving it for the code under test to
// collect. A failed wait fails the test.
void awaitEnd(pid_t pid);

// Whether the ended child is gone from the process table (collected); looks
// without collecting.
bool collected(pid_t pid);

} // namespace vuro_test
