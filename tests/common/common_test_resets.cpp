// The libraries these tests link, the latest first.
#include "support/library_resets.h"

#include "common/common_test_reset.h"
#include "adt/adt_test_reset.h"

std::span<const vuro_test::LibraryReset> vuro_test::libraryResets()
{
    static constexpr LibraryReset resets[] = {common::resetForTests, adt::resetForTests};
    return resets;
}
