// The base of every object the frame loop steps once per frame. Nothing in the
// network pipeline blocks: each piece of work is a step taken from here.
#pragma once

#include <cstdint>

class MainLoopIteration {
public:
    enum State : int32_t {
        Created = 0,
        Initializing = 1,
        Running = 2,
        Stopped = 3,
    };

    MainLoopIteration() = default;
    MainLoopIteration(const MainLoopIteration&) = delete;
    MainLoopIteration& operator=(const MainLoopIteration&) = delete;
    virtual ~MainLoopIteration();

    // Steps the object, only while it runs.
    virtual void iterate();
    // Starts initialising a fresh object; a started or stopped one is left
    // alone (a stopped object is replaced, never restarted).
    virtual void start();
    // Allowed in any state; ends in Stopped, then finalises.
    virtual void stop();
    // Ends initialising. An override that connects or prepares something calls
    // this once it is ready, so the object runs only after that; an object
    // stopped in the meantime stays stopped.
    virtual void initialize();
    virtual void iterationStep();
    virtual void finalize();

    int32_t state = Created;
};
