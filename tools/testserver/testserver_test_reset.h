// Puts every global of the test server's library back to how a process starts.
#pragma once

namespace testserver {

// Called by the shared test main after every test.
void resetForTests();

} // namespace testserver
