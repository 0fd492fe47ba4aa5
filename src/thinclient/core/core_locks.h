// The locks the client holds on nodes (or on objects inside nodes) at the
// server. Every caller asking for the same lock shares one item and one
// request; items are polled, never waited on.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "adt/adt_hash_table.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/request_task_catalogue.h"

namespace core {

struct LockNode {
    double objectId = 0; // 0: the node as a whole
    double nodeId = 0;

    bool operator==(const LockNode& other) const
    {
        return objectId == other.objectId && nodeId == other.nodeId;
    }
};

// The hash of a key: both fields' double hashes, the node's turned by 16 bits.
unsigned lockNodeHash(const LockNode& key);

// What a refusing server told about the lock; userName points into the
// owning item's holderName.
struct FailLockNodeInfo {
    uint8_t leadingWord[8] = {};
    double userId = 0;
    int32_t value6 = 0;
    uint8_t value8[8] = {};
    const char* userName = nullptr;
    int32_t userNameLength = 0;
};

class UnlockRequestTask;

class LockedItem : public adt::RcObject, public RequestCallback {
public:
    enum State : int32_t { Failed = 0, Answered = 1, Waiting = 2 };
    // Request kinds of the lock requests an item sends.
    enum Kind : int32_t { FirstLock = 0, ReLock = 1 };

    explicit LockedItem(const LockNode& key);
    ~LockedItem() override;

    void requestComplete(RequestCallbackTask* task) override;
    void requestError(RequestCallbackTask* task) override;

    // Releases the lock at the server; the request goes even when the lock
    // is not held.
    void unlock();

    bool ready() const { return state != Waiting; }
    bool isError() const { return errorText.Length() != 0 || state == Failed; }
    bool getError(adt::LongString& text, adt::LongString& detail) const;
    void postError() const;
    // Throws adt::Exception (simple) or adt::DetailedException by value.
    void throwError(bool simple) const;
    void getFailInfo(FailLockNodeInfo& out) const;

    LockNode lockNode;
    int32_t state = Waiting;
    const UnlockRequestTask* pendingUnlock = nullptr; // only compared
    adt::LongString holderName;
    std::unique_ptr<FailLockNodeInfo> failInfo;
    adt::LongString errorText;
    adt::LongString errorDetail;

private:
    // True when the reply refused the lock.
    bool readReply(RequestCallbackTask* task);
};

// An unlock request that tells the lock table when it ends, however it ends.
class UnlockRequestTask : public UnlockNodeCallbackTask {
public:
    explicit UnlockRequestTask(const LockNode& key);
    ~UnlockRequestTask() override;

    void changeState(int newState) override;

private:
    bool _reported = false;
};

class LockedNodes {
public:
    struct HeldTraits {
        typedef adt::SharedPtr<LockedItem> ItemType;
        typedef LockNode KeyType;
        static unsigned HashCode(const LockNode& key) { return lockNodeHash(key); }
        static const LockNode& GetKey(const ItemType& item) { return item->lockNode; }
        static bool EqualKeys(const LockNode& a, const LockNode& b) { return a == b; }
    };
    using HeldTable = adt::HashTable<HeldTraits, 4>;

    struct LockingListItem {
        adt::SharedPtr<LockedItem> item;
        int32_t frame = 0;
    };

    LockedNodes() = default;
    ~LockedNodes();
    LockedNodes(const LockedNodes&) = delete;
    LockedNodes& operator=(const LockedNodes&) = delete;

    adt::SharedPtr<LockedItem> getLock(const LockNode& key, bool flag);
    adt::SharedPtr<LockedItem> findLock(const LockNode& key);
    adt::SharedPtr<LockedItem> findPendingLock(const LockNode& key);
    void processDeletingLocks();
    // Takes every held lock again at the server, after every login; the
    // replies are read, and a lock the server now refuses is failed,
    // dropped from the held locks and reported.
    void reLockAll();

    // The unlock request ended (complete, failed or destroyed).
    void unlockFinished(const UnlockRequestTask* task, bool refused);
    // A re-lock was refused: the lock is no longer held.
    void dropHeld(const LockedItem* item);
    // Drops everything, for tests and exit.
    void clear();

    std::list<LockingListItem> pendingLocks;
    std::list<LockingListItem> failedLocks;
    HeldTable heldLocks;

private:
    adt::SharedPtr<LockedItem> lookUp(const LockNode& key, bool restamp);
};

extern LockedNodes globalLocks;

} // namespace core
