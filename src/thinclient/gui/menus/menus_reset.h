// For tests: the menu library's global state as at start-up.
#pragma once

namespace gui {

void menusResetForTests();

} // namespace gui
