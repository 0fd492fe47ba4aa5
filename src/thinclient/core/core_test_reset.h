// Puts every global of the core library back to how a process starts.
#pragma once

namespace core {

// Called by the shared test main after every test: the request pipeline and
// its queues, the metadata caches, the error and task queues, the installed
// service tables back to their defaults, the start-up settings.
void resetForTests();

} // namespace core
