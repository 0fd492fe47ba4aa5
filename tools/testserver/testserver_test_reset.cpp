#include "testserver/testserver_test_reset.h"

#include "testserver/lock_handlers.h"

namespace testserver {

void resetForTests()
{
    resetLocksForTests();
    setLockRequester(nullptr);
}

} // namespace testserver
