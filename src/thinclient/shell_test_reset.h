// For tests: every global of the application shell as at start-up.
#pragma once

namespace shell {
void resetForTests();
} // namespace shell
