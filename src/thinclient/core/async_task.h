// A deferred unit of work: a queue polls it until it reports that it is
// complete, then deletes it.
#pragma once

#include <atomic>
#include <cstdint>

#include "adt/adt_list.h"

namespace core {

// A list item, so that queuing a task allocates nothing.
class AsyncTask : public adt::ListItem {
public:
    AsyncTask();
    AsyncTask(const AsyncTask&) = delete;
    AsyncTask& operator=(const AsyncTask&) = delete;
    ~AsyncTask() override;

    // The task's step: does the next piece of work and answers true once the
    // task is finished.
    virtual bool isComplete() = 0;

    // Live tasks, for diagnostics.
    static std::atomic<int32_t> _asyncTaskCount;
};

} // namespace core
