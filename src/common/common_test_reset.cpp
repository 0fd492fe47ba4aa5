#include "common/common_test_reset.h"

#include "common/eddsa.h"
#include "common/session_data.h"

namespace common {

void resetForTests()
{
    resetSessionData();
    resetAgentServerVersion();
    resetEddsaSettings();
}

} // namespace common
