#include "thinclient/core/core_locks.h"

#include <cstdio>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_hash.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/shell_services.h"

namespace core {

LockedNodes globalLocks;

namespace {
// Unlock requests still queued at exit may outlive the global table.
bool globalLocksGone = false;
}

unsigned lockNodeHash(const LockNode& key)
{
    const unsigned node = adt::DoubleHashCode(key.nodeId);
    return adt::DoubleHashCode(key.objectId) ^ ((node << 16) | (node >> 16));
}

// --- LockedItem ---

LockedItem::LockedItem(const LockNode& key) : lockNode(key) {}

LockedItem::~LockedItem() = default;

bool LockedItem::readReply(RequestCallbackTask* task)
{
    bool refused = false;
    auto info = [this]() -> FailLockNodeInfo& {
        if (!failInfo)
            failInfo = std::make_unique<FailLockNodeInfo>();
        return *failInfo;
    };
    adt::TaggedBufferReader reader;
    task->getResultReader(reader);
    while (const adt::Tag tag = reader.NextTag()) {
        switch (tag) {
        case 4:
            refused = true;
            break;
        case 5:
            info().userId = reader.GetDouble();
            refused = true;
            break;
        case 6:
            info().value6 = reader.GetInt32();
            refused = true;
            break;
        case 7: {
            // Read whole before it replaces the name the reply gave so far.
            adt::LongString name;
            reader.GetAnsi(name);
            holderName = name;
            info().userName = holderName.c_str();
            info().userNameLength = holderName.Length();
            break;
        }
        case 8:
            reader.GetRaw(info().value8, sizeof info().value8);
            refused = true;
            break;
        default:
            break;
        }
    }
    return refused;
}

void LockedItem::requestComplete(RequestCallbackTask* task)
{
    // Keeps the item alive should the table let go of it below.
    adt::SharedPtr<LockedItem> self(this);
    failInfo.reset();
    bool refused = false;
    try {
        refused = readReply(task);
    } catch (const std::exception& e) {
        errorText = e.what();
        refused = true;
    }
    if (task->taskKind == ReLock) {
        if (refused) {
            state = Failed;
            if (errorText.Length() == 0) {
                adt::StringBuffer text;
                char node[64];
                std::snprintf(node, sizeof node, "%.17g", lockNode.nodeId);
                text.Append("После переподключения не удалось снова заблокировать узел ");
                text.Append(node);
                if (holderName.Length() != 0)
                    text.Append(": он заблокирован пользователем ").Append(holderName.c_str());
                errorText = text;
            }
            globalLocks.dropHeld(this);
            postError();
        }
    } else if (!pendingUnlock) {
        // With an unlock in flight the lock ends as the unlock leaves it.
        state = refused ? Failed : Answered;
    }
    RequestCallback::requestComplete(task);
}

void LockedItem::requestError(RequestCallbackTask* task)
{
    adt::SharedPtr<LockedItem> self(this);
    errorText = task->failureText;
    errorDetail = task->failureDetail;
    state = Failed;
    if (task->taskKind == ReLock) {
        globalLocks.dropHeld(this);
        postError();
    }
    RequestCallback::requestError(task);
}

void LockedItem::unlock()
{
    state = Waiting;
    auto* task = new UnlockRequestTask(lockNode);
    pendingUnlock = task;
    addServerConnectionNetTask(nullptr, task);
}

bool LockedItem::getError(adt::LongString& text, adt::LongString& detail) const
{
    text = errorText;
    detail = errorDetail;
    return isError();
}

void LockedItem::postError() const
{
    if (isError())
        globalAsyncErrors.add(errorText, errorDetail);
}

void LockedItem::throwError(bool simple) const
{
    if (!isError())
        return;
    if (simple)
        throw adt::Exception(errorText.c_str());
    throw adt::DetailedException(errorText.c_str(), "", errorDetail.c_str());
}

void LockedItem::getFailInfo(FailLockNodeInfo& out) const
{
    out = failInfo ? *failInfo : FailLockNodeInfo();
}

// --- UnlockRequestTask ---

UnlockRequestTask::UnlockRequestTask(const LockNode& key)
    : UnlockNodeCallbackTask(nullptr, adt::MemoryBuffer(), key.nodeId, key.objectId)
{
}

UnlockRequestTask::~UnlockRequestTask()
{
    if (!_reported && !globalLocksGone)
        globalLocks.unlockFinished(this, false);
}

void UnlockRequestTask::changeState(int newState)
{
    UnlockNodeCallbackTask::changeState(newState);
    if (!_reported && (newState == COMPLETE_RESULT || newState == ERROR_RESULT)) {
        _reported = true;
        globalLocks.unlockFinished(this, newState == ERROR_RESULT);
    }
}

// --- LockedNodes ---

LockedNodes::~LockedNodes()
{
    if (this == &globalLocks)
        globalLocksGone = true;
}

void LockedNodes::processDeletingLocks()
{
    failedLocks.remove_if([](const LockingListItem& i) { return i.frame != int32_t(frameTick); });
}

adt::SharedPtr<LockedItem> LockedNodes::findPendingLock(const LockNode& key)
{
    for (auto it = pendingLocks.begin(); it != pendingLocks.end(); ++it) {
        if (!(it->item->lockNode == key))
            continue;
        adt::SharedPtr<LockedItem> item = it->item;
        if (item->state == LockedItem::Waiting)
            return item;
        if (item->errorText.Length() == 0 && item->state != LockedItem::Failed) {
            // A lock still being released under this key gives way: the
            // server released it before it granted this one.
            if (adt::SharedPtr<LockedItem>* old = heldLocks.FindKey(key)) {
                (*old)->pendingUnlock = nullptr;
                (*old)->state = LockedItem::Answered;
                heldLocks.DeleteKey(key);
            }
            heldLocks.Insert(item);
            pendingLocks.erase(it);
        } else {
            it->frame = int32_t(frameTick);
            failedLocks.splice(failedLocks.end(), pendingLocks, it);
        }
        return item;
    }
    return adt::SharedPtr<LockedItem>();
}

adt::SharedPtr<LockedItem> LockedNodes::lookUp(const LockNode& key, bool restamp)
{
    processDeletingLocks();
    for (LockingListItem& failed : failedLocks)
        if (failed.item->lockNode == key) {
            if (restamp)
                failed.frame = int32_t(frameTick);
            return failed.item;
        }
    adt::SharedPtr<LockedItem> pending = findPendingLock(key);
    // A lock being released is not handed out as if it were to be held.
    if (pending && !pending->pendingUnlock)
        return pending;
    adt::SharedPtr<LockedItem>* held = heldLocks.FindKey(key);
    if (held && !(*held)->pendingUnlock)
        return *held;
    return adt::SharedPtr<LockedItem>();
}

adt::SharedPtr<LockedItem> LockedNodes::findLock(const LockNode& key)
{
    return lookUp(key, false);
}

adt::SharedPtr<LockedItem> LockedNodes::getLock(const LockNode& key, bool flag)
{
    if (adt::SharedPtr<LockedItem> found = lookUp(key, true))
        return found;
    adt::SharedPtr<LockedItem> item(new LockedItem(key));
    pendingLocks.push_back(LockingListItem{item, int32_t(frameTick)});
    auto* task = new LockNodeCallbackTask(item.get(), key.nodeId, key.objectId, flag);
    task->taskKind = LockedItem::FirstLock;
    addServerConnectionNetTask(nullptr, task);
    return item;
}

void LockedNodes::reLockAll()
{
    failedLocks.clear();
    for (LockedNodes::HeldTable::Iterator i(heldLocks); i; ++i) {
        LockedItem* item = i->get();
        const LockNode& key = item->lockNode;
        if (item->state == LockedItem::Waiting || item->isError())
            continue;
        auto* task = new LockNodeCallbackTask(item, key.nodeId, key.objectId, true);
        task->taskKind = LockedItem::ReLock;
        addServerConnectionNetTask(nullptr, task);
    }
}

void LockedNodes::unlockFinished(const UnlockRequestTask* task, bool refused)
{
    std::vector<LockNode> released;
    for (LockedNodes::HeldTable::Iterator i(heldLocks); i; ++i) {
        LockedItem* item = i->get();
        const LockNode& key = item->lockNode;
        if (item->pendingUnlock != task)
            continue;
        item->pendingUnlock = nullptr;
        item->state = LockedItem::Answered;
        // A refused unlock leaves the lock with us at the server.
        if (!refused)
            released.push_back(key);
    }
    for (const LockNode& key : released)
        heldLocks.DeleteKey(key);
    // A lock released before it was ever taken into the table: the server
    // took and released it, so it ends answered and not held.
    pendingLocks.remove_if([task](const LockingListItem& i) {
        if (i.item->pendingUnlock != task)
            return false;
        i.item->pendingUnlock = nullptr;
        i.item->state = LockedItem::Answered;
        return true;
    });
}

void LockedNodes::dropHeld(const LockedItem* item)
{
    adt::SharedPtr<LockedItem>* held = heldLocks.FindKey(item->lockNode);
    if (held && held->get() == item)
        heldLocks.DeleteKey(item->lockNode);
}

void LockedNodes::clear()
{
    pendingLocks.clear();
    failedLocks.clear();
    heldLocks.Clear();
}

} // namespace core
