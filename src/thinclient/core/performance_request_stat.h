// The statistics record in which a request reports to the request inspector.
#pragma once

#include <cstdint>

namespace core {

// A plain value, copied by its users; every field starts at zero.
struct PerformanceRequestStat {
    int32_t id = 0; // the query's request id when set, else serialNo
    double tableId = 0;
    double filterId = 0;
    double formId = 0;
    int32_t requestCode = 0;
    int32_t serialNo = 0;
    int32_t crc = 0;
    int32_t paramCrc = 0;
    int32_t dmId = 0;
    int32_t dsId = 0;
    int32_t uid = 0;
    uint32_t createdAt = 0;
    uint32_t queuedAt = 0;
    uint32_t sendingAt = 0;
    uint32_t sentAt = 0;
    uint32_t firstDataAt = 0;
    uint32_t lastChangeAt = 0;
    uint64_t sentBytes = 0; // the query's body size
    uint64_t receivedBytes = 0;
    int32_t recordCount = 0;
    bool failed = false; // the request ended in state 6
    int32_t traceValue = 0;
    bool traceFlag = false;
    int32_t sendCount = 0;
    // The server's own times for the request, in ms.
    uint32_t serverWaiting = 0;
    uint32_t serverRunning = 0;
    uint32_t serverStanding = 0;
    int32_t createdFrame = 0;
    int32_t queuedFrame = 0;
    int32_t firstDataFrame = 0;
    int32_t completedFrame = 0;
    uint64_t searchStamp = 0;
    uint64_t formStamp = 0;
    bool prefetch = false;
    int32_t prefetchCount = 0;
};

} // namespace core
