// One-to-one signals between objects: the firing object holds a Signal, the
// receiving object derives from CallbackReceiver. Whichever side dies first,
// the other is left safe: a dead receiver leaves its signals inert, a dead
// signal takes itself out of its receiver.
#pragma once

#include "adt/adt_array.h"

namespace core {

class Signal;

class CallbackSender {
public:
    virtual ~CallbackSender() = default;
};

class CallbackReceiver {
public:
    CallbackReceiver() = default;
    // A copy is a new receiver: no signal is attached to it.
    CallbackReceiver(const CallbackReceiver&) {}
    CallbackReceiver& operator=(const CallbackReceiver&) { return *this; }
    virtual ~CallbackReceiver();

    void registerSignal(Signal* signal) { signals.pushBack(signal); }
    // Every entry of the signal goes.
    void unregisterSignal(Signal* signal);

    // The signals whose receiver is this object, one entry per attach.
    adt::Array<Signal*> signals;
};

class Signal {
public:
    using Handler = void (*)(Signal& signal);
    using Invoker = void (*)(CallbackReceiver* receiver, Signal& signal);

    Signal() = default;
    // The copy is attached to the same receiver in its own right.
    Signal(const Signal& other) { *this = other; }
    Signal& operator=(const Signal& other);
    ~Signal();

    // Ends the previous connection; the user data stays as it was.
    void attach(CallbackReceiver* receiver, Handler handler);
    void attach(CallbackReceiver* receiver, Handler handler, void* data);
    void attach(CallbackReceiver* receiver, Handler handler, int data);
    void attachReceiver(CallbackReceiver* receiver);
    // Only when receiver is the connected one.
    void detach(const CallbackReceiver* receiver);
    void cleanup();

    void call(CallbackSender* sender);

    CallbackSender* sender = nullptr;
    CallbackReceiver* receiver = nullptr;
    Handler handler = nullptr;
    Invoker invoker = nullptr;
    union {
        void* data = nullptr;
        int intData;
    };

private:
    friend class CallbackReceiver;
    void setReceiver(CallbackReceiver* newReceiver);
    void clear();
};

} // namespace core
