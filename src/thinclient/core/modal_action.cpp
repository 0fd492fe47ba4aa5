#include "thinclient/core/modal_action.h"

#include "adt/adt_date.h"

namespace core {

namespace {

uint32_t now()
{
    return uint32_t(adt::Clock());
}

} // namespace

int32_t ModalAction::_totalCount = 0;
ModalActionStack modalActionStack;

ModalAction::ModalAction(ModalActionHolder* holder) : id(_totalCount++), holder(holder)
{
    created = started = running = finished = last = now();
}

void ModalAction::dispose()
{
    remove();
}

void ModalAction::start()
{
    adt::SharedPtr<ModalAction> held = modalActionStack.take(this);
    flags &= uint8_t(~NotOnStack);
    modalActionStack.push(this);
    state = Started;
    started = running = finished = last = now();
}

void ModalAction::run()
{
    if (state == Running)
        return;
    state = Running;
    running = finished = last = now();
}

void ModalAction::finish()
{
    state = Finished;
    finished = last = now();
}

void ModalAction::ready()
{
    last = now();
    adt::SharedPtr<ModalAction> held = modalActionStack.take(this);
    state = Ready;
}

void ModalAction::remove()
{
    if (flags & NotOnStack)
        return;
    flags |= NotOnStack;
    adt::SharedPtr<ModalAction> held = modalActionStack.take(this);
}

uint32_t ModalAction::startTime() const
{
    return state == Started ? now() - started : running - started;
}

uint32_t ModalAction::workTime() const
{
    return state == Running ? now() - running : finished - running;
}

uint32_t ModalAction::finishTime() const
{
    return state == Finished ? now() - finished : last - finished;
}

uint32_t ModalAction::runTime() const
{
    return last - started;
}

uint32_t ModalAction::lifeTime() const
{
    return last - created;
}

adt::SharedPtr<ModalAction> ModalActionStack::current() const
{
    if (actions.count() == 0)
        return {};
    const adt::SharedPtr<ModalAction>& top = actions[actions.count() - 1];
    if (!top->holder || !top->holder->isCurrentModalAction())
        return {};
    return top;
}

bool ModalActionStack::hasGuiModal() const
{
    for (const adt::SharedPtr<ModalAction>& action : actions)
        if (action->holder && action->holder->isCurrentModalAction() && action->state == ModalAction::Started &&
            (action->flags & ModalAction::guiModal))
            return true;
    return false;
}

void ModalActionStack::push(ModalAction* action)
{
    actions.pushBack(adt::SharedPtr<ModalAction>(action));
}

adt::SharedPtr<ModalAction> ModalActionStack::take(ModalAction* action)
{
    adt::SharedPtr<ModalAction> held;
    for (size_t i = actions.count(); i-- > 0;) {
        if (actions[i].get() == action) {
            held = actions[i];
            actions.deleteAt(i);
        }
    }
    return held;
}

bool ModalActionStack::contains(const ModalAction* action) const
{
    for (const adt::SharedPtr<ModalAction>& entry : actions)
        if (entry.get() == action)
            return true;
    return false;
}

void ModalActionStack::resetForTests()
{
    actions.clear();
    ModalAction::_totalCount = 0;
}

} // namespace core
