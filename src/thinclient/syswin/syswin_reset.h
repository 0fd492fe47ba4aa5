// For tests: the dialog library's global state as at start-up.
#pragma once

namespace gui {

void syswinResetForTests();

} // namespace gui
