// The threading needed before any thread object exists: the recursive
// mutex, the condition variable and the calling thread's identity and name.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace adt {

// Recursive: the holder may lock again, and each Lock needs its Unlock.
// The object must stay where it was made (no moves, no bitwise copies).
class Mutex {
public:
    // The name only documents the mutex at its definition; it is not kept.
    explicit Mutex(const char* name);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // The label tells the reader of the code what is being guarded.
    void Lock(const char* label);
    void Unlock();

private:
    pthread_mutex_t _mutex;
    // Set by the constructor; a mutex found elsewhere was moved bitwise.
    const Mutex* original_this;
};

class Condition {
public:
    Condition();
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

private:
    pthread_cond_t _condition;
};

// The calling thread's system handle.
uint64_t CurrentThreadId();
// Names longer than 15 bytes are refused by the system: the old name stays.
void SetCurrentThreadName(const char* name);

} // namespace adt
