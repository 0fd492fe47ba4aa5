#include "thinclient/core/complete_waiter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "adt/adt_container_test_util.h"

using container_test::assertFails;
using core::CompleteNotifier;
using core::CompleteWaiter;

namespace {

// Shows its list, so that both sides of every link can be checked.
class Waiter : public CompleteWaiter {
public:
    std::vector<CompleteNotifier*> callbacks() const
    {
        return std::vector<CompleteNotifier*>(_callbacks.begin(), _callbacks.end());
    }
};

// Records the notifications and keeps the link, as overriding waiters may.
class KeepingWaiter : public Waiter {
public:
    void notifyComplete(CompleteNotifier* cc) override { completed.push_back(cc); }
    void notifyError(CompleteNotifier* cc) override { failed.push_back(cc); }

    std::vector<CompleteNotifier*> completed;
    std::vector<CompleteNotifier*> failed;
};

// Acts on the notification, then ends the link through the base class.
class PassingWaiter : public Waiter {
public:
    void notifyComplete(CompleteNotifier* cc) override
    {
        seenAttached = cc->waiter() == this;
        CompleteWaiter::notifyComplete(cc);
    }

    bool seenAttached = false;
};

using Callbacks = std::vector<CompleteNotifier*>;

TEST(CompleteWaiter, AttachLinksBothSides)
{
    Waiter w;
    CompleteNotifier a, b;
    a.attachCompleteWaiter(&w);
    b.attachCompleteWaiter(&w);
    EXPECT_EQ(a.waiter(), &w);
    EXPECT_EQ(b.waiter(), &w);
    EXPECT_EQ(w.callbacks(), (Callbacks{&a, &b}));
}

TEST(CompleteWaiter, AttachingToTheSameWaiterAgainChangesNothing)
{
    Waiter w;
    CompleteNotifier a;
    a.attachCompleteWaiter(&w);
    a.attachCompleteWaiter(&w);
    EXPECT_EQ(a.waiter(), &w);
    EXPECT_EQ(w.callbacks(), (Callbacks{&a}));
}

TEST(CompleteWaiter, AttachingElsewhereMovesTheNotifier)
{
    Waiter first, second;
    CompleteNotifier a, b;
    a.attachCompleteWaiter(&first);
    b.attachCompleteWaiter(&first);
    a.attachCompleteWaiter(&second);
    EXPECT_EQ(a.waiter(), &second);
    EXPECT_EQ(first.callbacks(), (Callbacks{&b}));
    EXPECT_EQ(second.callbacks(), (Callbacks{&a}));

    a.attachCompleteWaiter(nullptr);
    EXPECT_EQ(a.waiter(), nullptr);
    EXPECT_TRUE(second.callbacks().empty());
}

TEST(CompleteWaiter, DestroyedWaiterLeavesItsNotifiersUnattached)
{
    CompleteNotifier a, b;
    {
        Waiter w;
        a.attachCompleteWaiter(&w);
        b.attachCompleteWaiter(&w);
    }
    EXPECT_EQ(a.waiter(), nullptr);
    EXPECT_EQ(b.waiter(), nullptr);
    // Nothing to notify and nothing touched: the sanitizer build catches a
    // call through the dead waiter.
    a.notifyWaiterForComplete();
    b.notifyWaiterForError();

    Waiter next;
    a.attachCompleteWaiter(&next);
    EXPECT_EQ(next.callbacks(), (Callbacks{&a}));
}

TEST(CompleteWaiter, DestroyedNotifierLeavesItsWaitersList)
{
    Waiter w;
    CompleteNotifier a, c;
    a.attachCompleteWaiter(&w);
    {
        CompleteNotifier b;
        b.attachCompleteWaiter(&w);
        c.attachCompleteWaiter(&w);
        EXPECT_EQ(w.callbacks(), (Callbacks{&a, &b, &c}));
    }
    EXPECT_EQ(w.callbacks(), (Callbacks{&a, &c}));
}

TEST(CompleteWaiter, DefaultNotificationsEndTheLink)
{
    for (bool error : {false, true}) {
        SCOPED_TRACE(error ? "error" : "complete");
        Waiter w;
        CompleteNotifier a, b;
        a.attachCompleteWaiter(&w);
        b.attachCompleteWaiter(&w);
        if (error)
            a.notifyWaiterForError();
        else
            a.notifyWaiterForComplete();
        EXPECT_EQ(a.waiter(), nullptr);
        EXPECT_EQ(b.waiter(), &w);
        EXPECT_EQ(w.callbacks(), (Callbacks{&b}));
    }
}

TEST(CompleteWaiter, OverridingWaiterDecidesAboutTheLink)
{
    KeepingWaiter keeping;
    CompleteNotifier a, b;
    a.attachCompleteWaiter(&keeping);
    b.attachCompleteWaiter(&keeping);
    a.notifyWaiterForComplete();
    b.notifyWaiterForError();
    a.notifyWaiterForComplete();
    EXPECT_EQ(keeping.completed, (Callbacks{&a, &a}));
    EXPECT_EQ(keeping.failed, (Callbacks{&b}));
    EXPECT_EQ(a.waiter(), &keeping);
    EXPECT_EQ(keeping.callbacks(), (Callbacks{&a, &b}));

    PassingWaiter passing;
    a.attachCompleteWaiter(&passing);
    a.notifyWaiterForComplete();
    EXPECT_TRUE(passing.seenAttached);
    EXPECT_EQ(a.waiter(), nullptr);
    EXPECT_TRUE(passing.callbacks().empty());
}

TEST(CompleteWaiter, CleanupForgetsEveryNotifier)
{
    Waiter w;
    CompleteNotifier a, b;
    a.attachCompleteWaiter(&w);
    b.attachCompleteWaiter(&w);
    w.cleanupCompleteCallback();
    EXPECT_EQ(a.waiter(), nullptr);
    EXPECT_EQ(b.waiter(), nullptr);
    EXPECT_TRUE(w.callbacks().empty());
}

TEST(CompleteWaiter, NotifierDetachedByAThirdPartyLeavesTheWaiterToo)
{
    auto w = std::make_unique<Waiter>();
    auto a = std::make_unique<CompleteNotifier>();
    a->attachCompleteWaiter(w.get());
    a->detachCompleteWaiter(w.get());
    EXPECT_EQ(a->waiter(), nullptr);
    EXPECT_TRUE(w->callbacks().empty());
    // Neither side keeps a pointer to the other: either order of destruction is safe.
    a.reset();
    w.reset();
}

TEST(CompleteWaiter, BrokenInvariantsAreAssertions)
{
    Waiter w, other;
    CompleteNotifier a, stranger;
    a.attachCompleteWaiter(&w);

    EXPECT_TRUE(assertFails([&] { w.registerCompleteCallback(nullptr); }, "cc != nullptr"));
    EXPECT_TRUE(assertFails([&] { w.registerCompleteCallback(&a); }, "!_callbacks.find(cc)"));
    // Registering goes through attachCompleteWaiter, which names the waiter first.
    EXPECT_TRUE(assertFails([&] { w.registerCompleteCallback(&stranger); }, "_waiter == w"));
    EXPECT_TRUE(assertFails([&] { w.detachCompleteCallback(nullptr); }, "cc != nullptr"));
    EXPECT_TRUE(assertFails([&] { w.detachCompleteCallback(&stranger); }, "_callbacks.find(cc)"));
    EXPECT_TRUE(assertFails([&] { a.detachCompleteWaiter(&other); }, "_waiter == w"));
    EXPECT_TRUE(assertFails([&] { stranger.detachCompleteWaiter(&w); }, "_waiter == w"));

    // None of the failures changed a link.
    EXPECT_EQ(a.waiter(), &w);
    EXPECT_EQ(stranger.waiter(), nullptr);
    EXPECT_EQ(w.callbacks(), (Callbacks{&a}));
    EXPECT_TRUE(other.callbacks().empty());
}

TEST(CompleteWaiter, OwnerDataIsKeptForTheDerivedClass)
{
    Waiter w;
    CompleteNotifier a;
    EXPECT_EQ(a.ownerData, 0);
    a.ownerData = int64_t(1) << 40;
    a.attachCompleteWaiter(&w);
    a.notifyWaiterForComplete();
    EXPECT_EQ(a.ownerData, int64_t(1) << 40);
}

TEST(CompletionWaiter, SharedTokenCarriesItsValue)
{
    adt::SharedPtr<core::CompletionWaiter> token(new core::CompletionWaiter(42.5));
    adt::SharedPtr<core::CompletionWaiter> held = token;
    EXPECT_EQ(held->value, 42.5);
    EXPECT_EQ(held.get(), token.get());
}

} // namespace
