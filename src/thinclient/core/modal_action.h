// Records of actions that hold the user interface (a data filter, a
// transaction, a script, a form process), kept on one process-wide stack from
// which the main window decides when to show the wait cursor.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"

namespace core {

// Milliseconds after which a started action without guiModal shows the wait cursor.
inline constexpr uint32_t WAIT_MODAL_ACTION_TIMEOUT = 300;

class ModalActionHolder {
public:
    virtual ~ModalActionHolder() = default;
    // Forms, frames and processes tell whether their action is the current one.
    virtual bool isCurrentModalAction() { return true; }
};

class ModalAction : public adt::RcObject {
public:
    enum State : int32_t { Created = 0, Started = 1, Running = 2, Finished = 3, Ready = 4 };
    enum Flags : uint8_t { NotOnStack = 0x01, guiModal = 0x02 };

    explicit ModalAction(ModalActionHolder* holder);
    ~ModalAction() override = default;
    // As remove().
    void dispose() override;

    // Onto the top of the stack (moved there when already on it).
    void start();
    void run();
    void finish();
    // Off the stack.
    void ready();
    void remove();

    // Clock ticks (milliseconds) of each phase, up to now for the current one.
    uint32_t startTime() const;
    uint32_t workTime() const;
    uint32_t finishTime() const;
    uint32_t runTime() const;
    uint32_t lifeTime() const;

    static int32_t _totalCount;

    int32_t id;
    ModalActionHolder* holder;
    int32_t state = Created;
    uint8_t flags = 0;
    uint32_t created;
    uint32_t started;
    uint32_t running;
    uint32_t finished;
    uint32_t last;
};

class ModalActionStack {
public:
    // The top action when its holder reports it current; else empty.
    adt::SharedPtr<ModalAction> current() const;
    // Some current action on the stack is started and guiModal.
    bool hasGuiModal() const;

    void push(ModalAction* action);
    // Takes every entry of the action off the stack and hands the stack's
    // reference to the caller, so that the action outlives the caller's step.
    adt::SharedPtr<ModalAction> take(ModalAction* action);
    bool contains(const ModalAction* action) const;

    // Empties the stack and restarts the id counter.
    void resetForTests();

    // The top is the last element.
    adt::Array<adt::SharedPtr<ModalAction>> actions;
};

extern ModalActionStack modalActionStack;

} // namespace core
