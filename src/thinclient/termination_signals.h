// SIGTERM and SIGINT: the program ends in order, without questions, from the
// frame loop. The handler only raises a flag and writes a byte to a pipe; a
// watcher thread turns the byte into an SDL event, so that a frame loop
// waiting for events wakes at once, however it waits.
#pragma once

#include <cstdint>

namespace shell {

// Takes SIGTERM and SIGINT from their default action (SDL is told to leave
// them) and starts the watcher. Once only; a second call does nothing.
void installTerminationSignals();
// True once either signal has arrived since the install.
bool terminationRequested();
// The SDL event type the watcher pushes when a signal arrives (0 before the
// install). The event carries nothing: it only ends a wait.
uint32_t terminationWakeEventType();
// Ends the watcher before SDL goes; the handlers stay, so a late signal only
// raises the flag. Safe to call more than once.
void stopTerminationWatcher();
// For tests: the default actions back, the watcher ended, the flag down.
void resetTerminationSignals();

} // namespace shell
