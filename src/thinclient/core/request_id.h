// The process-wide request-id counter. New requests take their serial
// numbers from it, re-sent requests their new wire ids, and the request
// inspector the numbers of its trace entries, so ids do not repeat within a
// run until the 32-bit counter wraps.
#pragma once

#include <atomic>
#include <cstdint>

namespace core {

// Starts at 0; tests may store into it to start over.
extern std::atomic<uint32_t> requestIdGenerator;

// The next id; safe on any thread.
uint32_t GenerateRequestID();

} // namespace core
