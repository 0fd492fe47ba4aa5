// For tests: the widget library's global state as at start-up.
#pragma once

namespace gui {

void widgetsResetForTests();

} // namespace gui
