#include "thinclient/core/modal_action.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace {

using core::ModalAction;
using core::modalActionStack;

struct Holder : core::ModalActionHolder {
    bool current = true;
    bool isCurrentModalAction() override { return current; }
};

class ModalActionTest : public ::testing::Test {
protected:
    void SetUp() override { clock.setMillis(1000); }

    vuro_test::FakeClock clock;
};

TEST_F(ModalActionTest, StatesAndTimes)
{
    Holder holder;
    adt::SharedPtr<ModalAction> a(new ModalAction(&holder));
    EXPECT_EQ(0, a->id);
    EXPECT_EQ(ModalAction::Created, a->state);
    EXPECT_EQ(1000u, a->created);
    EXPECT_EQ(1000u, a->last);

    clock.advance(50);
    a->start();
    EXPECT_EQ(ModalAction::Started, a->state);
    EXPECT_EQ(1050u, a->started);
    clock.advance(400);
    EXPECT_EQ(400u, a->startTime());
    EXPECT_GT(a->startTime(), core::WAIT_MODAL_ACTION_TIMEOUT);

    a->run();
    EXPECT_EQ(ModalAction::Running, a->state);
    EXPECT_EQ(400u, a->startTime());
    clock.advance(30);
    a->run();
    EXPECT_EQ(1450u, a->running);
    EXPECT_EQ(30u, a->workTime());

    clock.advance(20);
    a->finish();
    EXPECT_EQ(ModalAction::Finished, a->state);
    EXPECT_EQ(50u, a->workTime());
    clock.advance(5);
    EXPECT_EQ(5u, a->finishTime());

    clock.advance(5);
    a->ready();
    EXPECT_EQ(ModalAction::Ready, a->state);
    EXPECT_EQ(10u, a->finishTime());
    EXPECT_EQ(460u, a->runTime());
    EXPECT_EQ(510u, a->lifeTime());
    EXPECT_EQ(0u, modalActionStack.actions.count());

    adt::SharedPtr<ModalAction> b(new ModalAction(nullptr));
    EXPECT_EQ(1, b->id);
}

TEST_F(ModalActionTest, StackKeepsOneEntryAndTheLatestOnTop)
{
    Holder holder;
    adt::SharedPtr<ModalAction> a(new ModalAction(&holder));
    adt::SharedPtr<ModalAction> b(new ModalAction(&holder));
    EXPECT_FALSE(modalActionStack.current());
    a->start();
    b->start();
    EXPECT_EQ(b.get(), modalActionStack.current().get());
    a->start();
    a->start();
    EXPECT_EQ(2u, modalActionStack.actions.count());
    EXPECT_EQ(a.get(), modalActionStack.current().get());

    holder.current = false;
    EXPECT_FALSE(modalActionStack.current());
    holder.current = true;

    a->remove();
    EXPECT_EQ(ModalAction::NotOnStack, a->flags & ModalAction::NotOnStack);
    EXPECT_EQ(b.get(), modalActionStack.current().get());
    a->remove();
    EXPECT_EQ(1u, modalActionStack.actions.count());
    b->dispose();
    EXPECT_EQ(0u, modalActionStack.actions.count());

    adt::SharedPtr<ModalAction> orphan(new ModalAction(nullptr));
    orphan->start();
    EXPECT_FALSE(modalActionStack.current());
}

TEST_F(ModalActionTest, StackMayHoldTheLastReference)
{
    ModalAction* a = new ModalAction(nullptr);
    a->start();
    EXPECT_EQ(1u, modalActionStack.actions.count());
    // The stack's reference is released only after ready() is done with the
    // action: under the sanitizer a later write would be a use after free.
    a->ready();
    EXPECT_EQ(0u, modalActionStack.actions.count());
}

TEST_F(ModalActionTest, GuiModalCountsOnlyStartedCurrentActions)
{
    Holder holder, other;
    adt::SharedPtr<ModalAction> a(new ModalAction(&holder));
    adt::SharedPtr<ModalAction> b(new ModalAction(&other));
    adt::SharedPtr<ModalAction> c(new ModalAction(nullptr));
    a->flags |= ModalAction::guiModal;
    c->flags |= ModalAction::guiModal;
    c->start();
    EXPECT_FALSE(modalActionStack.hasGuiModal());
    a->start();
    b->start();
    EXPECT_TRUE(modalActionStack.hasGuiModal());
    holder.current = false;
    EXPECT_FALSE(modalActionStack.hasGuiModal());
    holder.current = true;
    a->run();
    EXPECT_FALSE(modalActionStack.hasGuiModal());
}

} // namespace
