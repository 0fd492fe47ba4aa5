#include "adt/adt_test_reset.h"

#include "adt/adt_date.h"
#include "adt/adt_decimal.h"
#include "adt/adt_log.h"
#include "adt/adt_system.h"
#include "adt/adt_thread.h"

namespace adt {

namespace {

// The replaceable functions are constant-initialised, so these copies hold
// the built-in ones whatever runs first.
const Clock64Proc startClock64 = Clock64;
const Decimal::DoubleToString startDoubleToDecimalString = Decimal::doubleToDecimalString;

} // namespace

void resetForTests()
{
    ResetLogForTests();
    setTimeSource(nullptr);
    Clock64 = startClock64;
    Decimal::doubleToDecimalString = startDoubleToDecimalString;
    Thread::OnBeforeThreadInitialize = nullptr;
    SetDetachedStarter(nullptr);
}

} // namespace adt
