// Puts every global of the foundation library back to how a process starts.
#pragma once

namespace adt {

// Called by the shared test main after every test, once the test's own
// objects (fake clocks, log captures) are gone. Threads a test started must
// have ended by then: the list of running threads is left alone.
void resetForTests();

} // namespace adt
