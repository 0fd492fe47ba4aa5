// Puts every global of the connection library back to how a process starts.
#pragma once

// Called by the shared test main after every test: a connection a test left
// open is closed and freed, and the connection's globals start afresh.
void resetNetForTests();
