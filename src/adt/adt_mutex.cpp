#include "adt/adt_mutex.h"

#include "adt/adt_exception.h"

namespace adt {

namespace {

// One attribute object for every mutex, made by the first one.
const pthread_mutexattr_t* recursiveAttributes()
{
    static const pthread_mutexattr_t* attributes = [] {
        static pthread_mutexattr_t made;
        if (pthread_mutexattr_init(&made) != 0 || pthread_mutexattr_settype(&made, PTHREAD_MUTEX_RECURSIVE) != 0)
            ThrowOutOfResourcesError();
        return &made;
    }();
    return attributes;
}

} // namespace

Mutex::Mutex(const char*) : original_this(this)
{
    if (pthread_mutex_init(&_mutex, recursiveAttributes()) != 0)
        ThrowOutOfResourcesError();
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&_mutex);
}

void Mutex::Lock(const char*)
{
    ADT_ASSERT(original_this==this);
    pthread_mutex_lock(&_mutex);
}

void Mutex::Unlock()
{
    pthread_mutex_unlock(&_mutex);
}

Condition::Condition()
{
    if (pthread_cond_init(&_condition, nullptr) != 0)
        ThrowOutOfResourcesError();
}

Condition::~Condition()
{
    pthread_cond_destroy(&_condition);
}

uint64_t CurrentThreadId()
{
    return uint64_t(pthread_self());
}

void SetCurrentThreadName(const char* name)
{
    pthread_setname_np(pthread_self(), name ? name : "");
}

} // namespace adt
