// The libraries these tests link, the latest first: a later library's globals
// may hold things of an earlier one.
#include "support/library_resets.h"

#include "adt/adt_test_reset.h"

std::span<const vuro_test::LibraryReset> vuro_test::libraryResets()
{
    static constexpr LibraryReset resets[] = {
        adt::resetForTests,
    };
    return resets;
}
