// The application's few operating-system threads, for background jobs
// outside the request pipeline, and the pool they are started on.
#pragma once

#include <cstdint>

#include "adt/adt_thread.h"

namespace core {

// The standard kinds of application threads, kept in adt::Thread::type.
enum StdThreadType : int32_t {
    // The check of the installed files against their checksum list.
    StdThreadIntegrityCheck = 1,
    // The installer's check of the agent manager's port.
    StdThreadAgentManagerPortCheck = 2,
};

// Derived classes supply ThreadBody; a body must not touch the request
// pipeline, which belongs to the main thread.
class Thread : public adt::Thread {
public:
    explicit Thread(StdThreadType type);
};

// Constructed before main runs; at exit it stops, waits for and deletes the
// threads still in it.
extern adt::TaskList<Thread> globalThreadPool;

// Stops every thread of the pool, waits for them and deletes them.
void resetThreadPoolForTests();

} // namespace core
