#include "thinclient/core/complete_waiter.h"

#include "adt/adt_exception.h"

namespace core {

// --- CompleteWaiter ---

CompleteWaiter::~CompleteWaiter()
{
    CompleteWaiter::cleanupCompleteCallback();
}

void CompleteWaiter::notifyComplete(CompleteNotifier* cc)
{
    detachCompleteCallback(cc);
}

void CompleteWaiter::notifyError(CompleteNotifier* cc)
{
    detachCompleteCallback(cc);
}

void CompleteWaiter::registerCompleteCallback(CompleteNotifier* cc)
{
    ADT_ASSERT_TEXT(cc != nullptr, "cc != nullptr");
    if (!cc)
        return;
    ADT_ASSERT_TEXT(lastIndexOf(cc) < 0, "!_callbacks.find(cc)");
    // Only attachCompleteWaiter registers: a notifier listed here must name
    // this waiter, or its destructor would leave a dangling entry behind.
    ADT_ASSERT_TEXT(cc->_waiter == this, "_waiter == w");
    if (lastIndexOf(cc) >= 0 || cc->_waiter != this)
        return;
    _callbacks.pushBack(cc);
}

void CompleteWaiter::detachCompleteCallback(CompleteNotifier* cc)
{
    ADT_ASSERT_TEXT(cc != nullptr, "cc != nullptr");
    if (!cc)
        return;
    int index = lastIndexOf(cc);
    ADT_ASSERT_TEXT(index >= 0, "_callbacks.find(cc)");
    if (index < 0)
        return;
    _callbacks.deleteAt(size_t(index));
    cc->detachCompleteWaiter(this);
}

void CompleteWaiter::cleanupCompleteCallback()
{
    for (CompleteNotifier* cc : _callbacks)
        cc->_waiter = nullptr;
    _callbacks.clear();
}

int CompleteWaiter::lastIndexOf(const CompleteNotifier* cc) const
{
    for (size_t i = _callbacks.count(); i-- > 0;) {
        if (_callbacks[i] == cc)
            return int(i);
    }
    return -1;
}

void CompleteWaiter::forget(const CompleteNotifier* cc)
{
    int index = lastIndexOf(cc);
    if (index >= 0)
        _callbacks.deleteAt(size_t(index));
}

// --- CompleteNotifier ---

CompleteNotifier::~CompleteNotifier()
{
    if (_waiter) {
        adt::NoThrowScope noThrow;
        _waiter->detachCompleteCallback(this);
    }
}

void CompleteNotifier::attachCompleteWaiter(CompleteWaiter* waiter)
{
    if (waiter == _waiter)
        return;
    if (_waiter)
        _waiter->detachCompleteCallback(this);
    _waiter = waiter;
    if (!waiter)
        return;
    try {
        waiter->registerCompleteCallback(this);
    } catch (...) {
        // Not listed by the waiter, so not attached to it either.
        if (_waiter == waiter && waiter->lastIndexOf(this) < 0)
            _waiter = nullptr;
        throw;
    }
}

void CompleteNotifier::detachCompleteWaiter(CompleteWaiter* waiter)
{
    ADT_ASSERT_TEXT(_waiter == waiter, "_waiter == w");
    if (_waiter != waiter)
        return;
    _waiter = nullptr;
    // Called by someone other than the waiter: the waiter must not keep the entry.
    if (waiter)
        waiter->forget(this);
}

void CompleteNotifier::notifyWaiterForComplete()
{
    if (_waiter)
        _waiter->notifyComplete(this);
}

void CompleteNotifier::notifyWaiterForError()
{
    if (_waiter)
        _waiter->notifyError(this);
}

} // namespace core
