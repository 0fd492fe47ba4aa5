// Puts every global of the data layer back to how a process starts.
#pragma once

namespace dm {

// Called by the shared test main after every test: the database
// capabilities forgotten, their requests unlinked.
void resetForTests();

} // namespace dm
