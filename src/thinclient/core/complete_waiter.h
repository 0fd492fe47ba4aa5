// Completion links: a notifier tells its one waiter that its asynchronous
// work completed or failed; a waiter may wait for many notifiers. Either side
// may be destroyed first: the survivor forgets the other.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"

namespace core {

class CompleteNotifier;

class CompleteWaiter {
public:
    CompleteWaiter() = default;
    CompleteWaiter(const CompleteWaiter&) = delete;
    CompleteWaiter& operator=(const CompleteWaiter&) = delete;
    // Leaves every notifier that still waits for this one without a waiter.
    virtual ~CompleteWaiter();

    // The defaults end the link; an override decides itself whether to detach.
    virtual void notifyComplete(CompleteNotifier* cc);
    virtual void notifyError(CompleteNotifier* cc);
    virtual void registerCompleteCallback(CompleteNotifier* cc);
    virtual void detachCompleteCallback(CompleteNotifier* cc);
    virtual void cleanupCompleteCallback();

protected:
    // Not owned; each notifier at most once.
    adt::Array<CompleteNotifier*> _callbacks;

private:
    friend class CompleteNotifier;
    int lastIndexOf(const CompleteNotifier* cc) const;
    // Drops the entry without touching the notifier.
    void forget(const CompleteNotifier* cc);
};

class CompleteNotifier {
public:
    CompleteNotifier() = default;
    CompleteNotifier(const CompleteNotifier&) = delete;
    CompleteNotifier& operator=(const CompleteNotifier&) = delete;
    virtual ~CompleteNotifier();

    // Moves the notifier to `waiter` (null leaves it without one).
    void attachCompleteWaiter(CompleteWaiter* waiter);
    // The notifier's half of ending the link; `waiter` must be the current one.
    void detachCompleteWaiter(CompleteWaiter* waiter);
    void notifyWaiterForComplete();
    void notifyWaiterForError();

    CompleteWaiter* waiter() const { return _waiter; }

    // Kept for the deriving class (a configuration keeps the number given to
    // its load request here).
    int64_t ownerData = 0;

private:
    friend class CompleteWaiter;
    CompleteWaiter* _waiter = nullptr;
};

// A token the data model hands to loaders; whoever still works for its owner
// holds a reference to it.
class CompletionWaiter : public adt::RcObject {
public:
    explicit CompletionWaiter(double value) : value(value) {}

    double value;
};

} // namespace core
