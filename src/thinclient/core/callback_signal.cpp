#include "thinclient/core/callback_signal.h"

namespace core {

namespace {

void invokeHandler(CallbackReceiver*, Signal& signal)
{
    signal.handler(signal);
}

} // namespace

CallbackReceiver::~CallbackReceiver()
{
    // A copy: nothing here must depend on the array while signals change.
    adt::Array<Signal*> attached(signals);
    for (Signal* signal : attached)
        if (signal->receiver == this)
            signal->clear();
    signals.clear();
}

void CallbackReceiver::unregisterSignal(Signal* signal)
{
    for (size_t i = signals.count(); i-- > 0;)
        if (signals[i] == signal)
            signals.deleteAt(i);
}

Signal& Signal::operator=(const Signal& other)
{
    if (this == &other)
        return *this;
    setReceiver(other.receiver);
    handler = other.handler;
    invoker = other.invoker;
    data = other.data;
    return *this;
}

Signal::~Signal()
{
    if (receiver)
        receiver->unregisterSignal(this);
}

void Signal::setReceiver(CallbackReceiver* newReceiver)
{
    if (receiver)
        receiver->unregisterSignal(this);
    receiver = newReceiver;
    if (receiver)
        receiver->registerSignal(this);
}

void Signal::attach(CallbackReceiver* newReceiver, Handler newHandler)
{
    setReceiver(newReceiver);
    handler = newHandler;
    invoker = newHandler ? invokeHandler : nullptr;
}

void Signal::attach(CallbackReceiver* newReceiver, Handler newHandler, void* newData)
{
    attach(newReceiver, newHandler);
    data = newData;
}

void Signal::attach(CallbackReceiver* newReceiver, Handler newHandler, int newData)
{
    attach(newReceiver, newHandler);
    // The whole word is cleared so that reading it as a pointer is defined.
    data = nullptr;
    intData = newData;
}

void Signal::attachReceiver(CallbackReceiver* newReceiver)
{
    setReceiver(newReceiver);
}

void Signal::detach(const CallbackReceiver* connected)
{
    if (receiver != connected)
        return;
    if (receiver)
        receiver->unregisterSignal(this);
    clear();
}

void Signal::cleanup()
{
    if (receiver)
        receiver->unregisterSignal(this);
    clear();
}

void Signal::clear()
{
    sender = nullptr;
    receiver = nullptr;
    handler = nullptr;
    invoker = nullptr;
    data = nullptr;
}

void Signal::call(CallbackSender* callSender)
{
    if (!handler)
        return;
    sender = callSender;
    invoker(receiver, *this);
}

} // namespace core
