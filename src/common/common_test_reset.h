// Puts every global of the common library back to how a process starts.
#pragma once

namespace common {

// Called by the shared test main after every test.
void resetForTests();

} // namespace common
