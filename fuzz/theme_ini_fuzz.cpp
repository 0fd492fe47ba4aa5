// Arbitrary text as theme.ini (a file beside the program, or the server's
// theme node 12 converted from Windows-1251), loaded as the program loads
// it, then the styles that take the theme's sizes, margins and colours are
// built. A value out of range must be refused or kept in range; a sanitizer
// report (a signed overflow, a bad float-to-int) or a failed check is a
// finding.
#include <cstdint>
#include <string>

#include "fuzz_refusal.h"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/grid_style.h"
#include "thinclient/gui/widgets/navigator_style.h"
#include "thinclient/gui/widgets/pages_style.h"
#include "thinclient/gui/widgets/scroll_bar_style.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/gui/widgets/window_style.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    adt::SetLogWriter(vuro_fuzz::quietLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    theme::resetForTests();
    try {
        theme::load(text.c_str());
        gui::GridStyle grid(false);
        gui::GridStyle tree(true);
        gui::ScrollBarStyle scroll;
        gui::PagesStyle pages(false);
        gui::PagesStyle tabs(true);
        gui::EditStyle edit;
        gui::NavigatorStyle navigator;
        gui::WindowStyle window;
    } catch (const adt::Exception& e) {
        vuro_fuzz::refused(e);
    }
    return 0;
}
