// For tests: the tab library's global state as at start-up.
#pragma once

namespace gui {

void tabsResetForTests();

} // namespace gui
