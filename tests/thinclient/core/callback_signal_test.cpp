#include "thinclient/core/callback_signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using core::CallbackReceiver;
using core::CallbackSender;
using core::Signal;

struct Receiver : CallbackReceiver {
    std::vector<CallbackSender*> senders;
    std::vector<int> ints;
    std::vector<void*> pointers;

    static void onCall(Signal& s)
    {
        auto* self = static_cast<Receiver*>(s.receiver);
        self->senders.push_back(s.sender);
        self->ints.push_back(s.intData);
        self->pointers.push_back(s.data);
    }
};

struct Sender : CallbackSender {};

size_t entriesOf(const CallbackReceiver& r, const Signal* s)
{
    size_t n = 0;
    for (Signal* entry : r.signals)
        n += entry == s;
    return n;
}

void expectCleared(const Signal& s)
{
    EXPECT_EQ(nullptr, s.sender);
    EXPECT_EQ(nullptr, s.receiver);
    EXPECT_EQ(nullptr, s.handler);
    EXPECT_EQ(nullptr, s.invoker);
    EXPECT_EQ(nullptr, s.data);
}

TEST(Signal, CallReachesTheHandlerWithSenderAndUserData)
{
    Receiver r;
    Sender first, second;
    Signal s;
    s.call(&first);
    EXPECT_EQ(nullptr, s.sender);

    s.attach(&r, Receiver::onCall, 42);
    EXPECT_NE(nullptr, s.invoker);
    EXPECT_EQ(1u, entriesOf(r, &s));
    s.call(&first);
    s.call(&second);
    ASSERT_EQ(2u, r.senders.size());
    EXPECT_EQ(&first, r.senders[0]);
    EXPECT_EQ(&second, r.senders[1]);
    EXPECT_EQ(&second, s.sender);
    EXPECT_EQ(42, r.ints[1]);

    int target = 0;
    s.attach(&r, Receiver::onCall, static_cast<void*>(&target));
    s.call(nullptr);
    EXPECT_EQ(&target, r.pointers.back());
}

TEST(Signal, AttachWithoutDataKeepsTheData)
{
    Receiver r;
    Signal s;
    s.attach(&r, Receiver::onCall, -7);
    s.attach(&r, Receiver::onCall);
    EXPECT_EQ(-7, s.intData);
    EXPECT_EQ(1u, entriesOf(r, &s));
    s.attach(&r, nullptr);
    EXPECT_EQ(nullptr, s.invoker);
    s.call(nullptr);
    EXPECT_TRUE(r.senders.empty());
}

TEST(Signal, ReattachingMovesTheSignalToTheNewReceiver)
{
    Receiver a, b;
    Signal s;
    s.attach(&a, Receiver::onCall);
    s.attach(&b, Receiver::onCall);
    EXPECT_EQ(0u, entriesOf(a, &s));
    EXPECT_EQ(1u, entriesOf(b, &s));
    s.attachReceiver(&a);
    EXPECT_EQ(1u, entriesOf(a, &s));
    EXPECT_EQ(0u, entriesOf(b, &s));
    EXPECT_EQ(Signal::Handler(Receiver::onCall), s.handler);
    s.call(nullptr);
    EXPECT_EQ(1u, a.senders.size());
    EXPECT_TRUE(b.senders.empty());
}

TEST(Signal, DetachOnlyByTheConnectedReceiver)
{
    Receiver a, b;
    Signal s;
    s.attach(&a, Receiver::onCall, 3);
    s.detach(&b);
    EXPECT_EQ(&a, s.receiver);
    EXPECT_EQ(1u, entriesOf(a, &s));
    s.detach(&a);
    expectCleared(s);
    EXPECT_EQ(0u, a.signals.count());

    s.attach(&b, Receiver::onCall, 3);
    s.cleanup();
    expectCleared(s);
    EXPECT_EQ(0u, b.signals.count());
    s.cleanup();
}

TEST(Signal, DeadReceiverLeavesItsSignalsInert)
{
    Signal s1, s2;
    auto r = std::make_unique<Receiver>();
    s1.attach(r.get(), Receiver::onCall, 1);
    s2.attach(r.get(), Receiver::onCall, 2);
    Sender sender;
    s1.call(&sender);
    r.reset();
    expectCleared(s1);
    expectCleared(s2);
    // Under the sanitizer a touch of the freed receiver would fail here.
    s1.call(&sender);
    s2.attach(nullptr, nullptr);
}

TEST(Signal, DeadSignalLeavesTheReceiver)
{
    Receiver r;
    Signal kept;
    kept.attach(&r, Receiver::onCall);
    {
        Signal gone;
        gone.attach(&r, Receiver::onCall);
        EXPECT_EQ(2u, r.signals.count());
    }
    ASSERT_EQ(1u, r.signals.count());
    EXPECT_EQ(&kept, r.signals[0]);

    auto heapSignal = std::make_unique<Signal>();
    auto heapReceiver = std::make_unique<Receiver>();
    heapSignal->attach(heapReceiver.get(), Receiver::onCall);
    heapSignal.reset();
    EXPECT_EQ(0u, heapReceiver->signals.count());
    heapReceiver.reset();
}

TEST(Signal, AssignmentTakesTheConnectionButNotTheSender)
{
    Receiver a, b;
    Sender sender;
    Signal source, target;
    source.attach(&a, Receiver::onCall, 9);
    source.call(&sender);
    target.attach(&b, Receiver::onCall, 1);
    target = source;
    EXPECT_EQ(&a, target.receiver);
    EXPECT_EQ(nullptr, target.sender);
    EXPECT_EQ(9, target.intData);
    EXPECT_EQ(0u, b.signals.count());
    EXPECT_EQ(1u, entriesOf(a, &target));
    EXPECT_EQ(1u, entriesOf(a, &source));

    Signal& alias = target;
    target = alias;
    EXPECT_EQ(&a, target.receiver);
    EXPECT_EQ(1u, entriesOf(a, &target));

    Signal copy(source);
    EXPECT_EQ(1u, entriesOf(a, &copy));
    copy.call(&sender);
    EXPECT_EQ(2u, a.senders.size());
}

TEST(Signal, HandlerWithoutReceiverStillRuns)
{
    static int calls = 0;
    Signal s;
    s.attach(nullptr, [](Signal& signal) { calls += signal.intData; }, 5);
    s.call(nullptr);
    EXPECT_EQ(5, calls);
}

} // namespace
