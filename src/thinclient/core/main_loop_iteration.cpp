#include "thinclient/core/main_loop_iteration.h"

MainLoopIteration::~MainLoopIteration() = default;

void MainLoopIteration::iterate()
{
    if (state == Running)
        iterationStep();
}

void MainLoopIteration::start()
{
    if (state > Created)
        return;
    state = Initializing;
    initialize();
}

void MainLoopIteration::stop()
{
    state = Stopped;
    finalize();
}

void MainLoopIteration::initialize()
{
    // An initialisation that finishes late must not bring a stopped object back.
    if (state == Initializing)
        state = Running;
}

void MainLoopIteration::iterationStep() {}

void MainLoopIteration::finalize() {}
