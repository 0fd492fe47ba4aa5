#include "thinclient/datamodel/datamodel_test_reset.h"

#include "thinclient/datamodel/dm_notify.h"
#include "thinclient/datamodel/table_metadata.h"

namespace dm {

void resetForTests()
{
    databaseCaps.resetForTests();
    serverDataChangeRegistry().resetForTests();
}

} // namespace dm
