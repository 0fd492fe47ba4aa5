// The libraries these tests link, the latest first: a later library's globals
// may hold things of an earlier one.
#include "support/library_resets.h"

#include "adt/adt_test_reset.h"
#include "common/common_test_reset.h"
#include "thinclient/core/core_test_reset.h"
#include "thinclient/gui/fltk/fltk_test_reset.h"
#include "thinclient/gui/gui_test_reset.h"
#include "thinclient/gui/widgets/widgets_reset.h"
#include "thinclient/js/dukcpp.h"
#include "thinclient/js/pkg_system.h"
#include "thinclient/net/net_test_reset.h"
#include "thinclient/tools/tools_test_reset.h"

std::span<const vuro_test::LibraryReset> vuro_test::libraryResets()
{
    static constexpr LibraryReset resets[] = {
        resetPkgSystemForTests,
        dukResetForTests,
        tools::toolsResetForTests,
        gui::widgetsResetForTests,
        gui::resetForTests,
        gui::resetToolkitForTests,
        resetNetForTests,
        core::resetForTests,
        common::resetForTests,
        adt::resetForTests,
    };
    return resets;
}
