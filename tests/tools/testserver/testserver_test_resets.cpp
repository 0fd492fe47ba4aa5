// The libraries these tests link, the latest first: a later library's globals
// may hold things of an earlier one.
#include "support/library_resets.h"

#include "adt/adt_test_reset.h"
#include "common/common_test_reset.h"
#include "testserver/testserver_test_reset.h"

std::span<const vuro_test::LibraryReset> vuro_test::libraryResets()
{
    static constexpr LibraryReset resets[] = {
        testserver::resetForTests,
        common::resetForTests,
        adt::resetForTests,
    };
    return resets;
}
