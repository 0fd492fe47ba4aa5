// The request inspector: an in-memory record of every request of the run
// (its times, ids, parameters, errors and traffic) and of the trace entries
// that other components add, bounded by an entry count and a memory size.
// Its records are shown by the developer windows, dumped to the log and
// saved as request trace files (zip archives holding a tagged stream).
// Main thread only.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_date.h"
#include "adt/adt_list.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_vector.h"
#include "thinclient/core/performance_request_stat.h"

namespace adt {
class TaggedWriter;
class TaggedReader;
} // namespace adt

namespace zip {
class ZipWriter;
} // namespace zip

namespace core {

struct Query;

// Request codes of the entries that stand for no request.
enum RequestTraceCode : int32_t {
    TraceLabelCode = 9001,
    TraceServerLabelCode = 9002,
    TraceParamsCode = 9003,
    TraceDiagnosticsCode = 9004,
};

// The list an entry was in when it was exported.
enum RequestListState : int32_t {
    ListCreated = 0,
    ListExecuted = 1,
    ListReady = 2,
};

// Bits of RequestInspecting::flags.
enum RequestInspectingFlags : uint32_t {
    InspectingFailed = 1u << 0,
    InspectingTraceFlag = 1u << 1,
    InspectingHasParams = 1u << 2,
    InspectingHasExtraParams = 1u << 3,
    InspectingHasError = 1u << 4,
    InspectingHasNote = 1u << 5,
};

// One entry of the inspector's lists.
class RequestInspectingItem : public adt::ListItem {
public:
    // Bytes the entry counts for against the memory limit.
    int64_t measure() const;
    // Empties the entry for reuse.
    void clear();

    PerformanceRequestStat stat;
    double nodeId = 0;
    adt::MemoryBuffer params;
    adt::MemoryBuffer extraParams;
    adt::LongString error;
    adt::StringBuffer note;
};

// The exported form of one entry: what a slice holds and a trace file stores.
class RequestInspecting : public adt::RcObject {
public:
    RequestInspecting() = default;
    RequestInspecting(const RequestInspectingItem& item, RequestListState state);

    // Client-side durations in ms; 0 until the request has been sent and answered.
    uint32_t sendingTime() const;
    uint32_t runningTime() const;
    uint32_t receivingTime() const;

    bool isTrace() const;
    // Appends the entry's dump line (without the "rql:" prefix).
    void dumpLine(adt::StringBuffer& out) const;
    // Logs "rql:" and the dump line at information level.
    void dump() const;

    uint32_t id = 0;
    double tableId = 0;
    double filterId = 0;
    double formId = 0;
    double nodeId = 0;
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
    uint64_t sentBytes = 0;
    uint64_t receivedBytes = 0;
    int32_t recordCount = 0;
    uint32_t flags = 0;
    int32_t traceValue = 0;
    int32_t listState = 0;
    int32_t sendCount = 0;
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
    adt::MemoryBuffer params;
    adt::MemoryBuffer extraParams;
    adt::LongString note;
    adt::LongString error;
};

// Appends `text` with the value of every login or credential item (a name
// such as password, pwd, token, secret, login or user, or their Russian
// forms, followed by '=' or ':') replaced by "***", so that dumps written to
// the log never carry them.
void appendMaskedCredentials(adt::StringBuffer& out, const char* text, size_t length);

// The request that sets a user's new password: its body is the salted hash
// of the password and the user's name.
constexpr int32_t SetPasswordRequestCode = 106;

// Assigns the body of a request of that code as the inspector may keep it:
// the body of a request that carries credentials keeps its items' tags with
// every value replaced by "***" (nothing when it is not a tag stream); any
// other body is copied as it is.
void assignMaskedRequestBody(adt::MemoryBuffer& out, int32_t requestCode, const void* data, size_t size);

using RequestInspectingArray = adt::Array<adt::SharedPtr<RequestInspecting>>;

// A copy of the inspector's lists at one moment.
class RequestInspectorSlice : public adt::RcObject {
public:
    // Appends the ids of the entries of `all` that were sent to the server.
    void getRequestNos(adt::Array<int>& out) const;
    // Logs the entries of `all`; a non-zero id keeps only those of that
    // form, node, filter or table.
    void dump(double id) const;
    // Logs the entries that carry records, labels and server labels.
    void dumpWithRecords() const;
    // Writes `all` as a request trace.
    void store(adt::TaggedWriter& writer, adt::DateTime time, uint32_t clock) const;

    RequestInspectingArray created;
    RequestInspectingArray executed;
    RequestInspectingArray ready;
    RequestInspectingArray all;
};

class IRequestInspector;

class RequestInspector {
public:
    struct Settings {
        int32_t requestLimit = 8096;
        bool fetchServerTraces = true;
        bool keepAllRequestParams = false;
        int32_t requestMemoryLimit = 64; // MiB
    };

    // The fixed part of one entry, as a snapshot lists it.
    struct RequestInfo {
        PerformanceRequestStat stat;
        double nodeId;
        int32_t listState;
    };

    static constexpr int InitialFreeItems = 10;
    static constexpr int64_t ItemFixedMeasure = 296;

    RequestInspector();
    RequestInspector(const RequestInspector&) = delete;
    RequestInspector& operator=(const RequestInspector&) = delete;
    ~RequestInspector();

    // Reports of the requests.
    void requestCreated(const PerformanceRequestStat& stat);
    void requestExecuted(double nodeId, const PerformanceRequestStat& stat, const adt::MemoryBuffer& traceParams,
                         const Query& query, const char* note);
    void requestReady(double nodeId, const PerformanceRequestStat& stat, const adt::MemoryBuffer& traceParams,
                      const char* error, const char* note, const char* messages);
    void requestNotSended(const PerformanceRequestStat& stat);
    void requestRemoved(double nodeId, const PerformanceRequestStat& stat);

    // Trace entries.
    void traceLabel(const char* text, double value);
    // The payload of the reader's current item.
    void traceSSLabel(adt::TaggedReader& reader);
    // Nothing is made for empty data; the second number is not used.
    void traceParams(double value, double, int id, const adt::MemoryBuffer& data);
    void traceDiagnostics(const char* text, double value);

    int requestLimit() const { return settings.requestLimit; }
    void requestLimit(int limit) { settings.requestLimit = limit; }
    int requestMemoryLimit() const { return settings.requestMemoryLimit; }
    void requestMemoryLimit(int megabytes) { settings.requestMemoryLimit = megabytes; }
    bool keepAllRequestParams() const { return settings.keepAllRequestParams; }
    void keepAllRequestParams(bool keep) { settings.keepAllRequestParams = keep; }
    bool fetchServerTraces() const { return settings.fetchServerTraces; }
    void fetchServerTraces(bool fetch) { settings.fetchServerTraces = fetch; }

    // Forgets the finished entries; requests in flight stay.
    void clear();

    void getRequestInspectorSlice(RequestInspectorSlice& slice, bool sort) const;
    // Writes the entries of a trace file into the archive: ".data", the trace
    // of every entry (highest id first), and ".readme.txt", the session it
    // came from. Both are stored and stamped with the current time. The
    // caller may add entries before and completes the archive (finish).
    void storeRQLToZip(zip::ZipWriter& zip) const;
    static void storeRQLToZip(RequestInspectingArray& entries, zip::ZipWriter& zip);
    // A snapshot for other components; the caller gets one reference to it
    // and calls release() when done.
    void getRequestInspector(IRequestInspector** out) const;

    // Deletes every entry and puts the settings back to their defaults.
    void resetForTests();

    Settings settings;

    adt::LinkedList<RequestInspectingItem> freeItems;
    int32_t freeItemsCount = 0;
    adt::LinkedList<RequestInspectingItem> created;
    int32_t createdCount = 0;
    adt::LinkedList<RequestInspectingItem> executed;
    int32_t executedCount = 0;
    adt::LinkedList<RequestInspectingItem> ready;
    int32_t readyCount = 0;
    int64_t memory = 0;

private:
    RequestInspectingItem* takeFreeItem();
    static RequestInspectingItem* find(adt::LinkedList<RequestInspectingItem>& list, int32_t id);
    static RequestInspectingItem* findSerial(adt::LinkedList<RequestInspectingItem>& list, int32_t serialNo);
    RequestInspectingItem* takeOut(adt::LinkedList<RequestInspectingItem>& list, int32_t& count, int32_t id);
    RequestInspectingItem* makeTraceItem(int32_t code);
    void putReady(RequestInspectingItem* item);
    void trim();
    void recycle(RequestInspectingItem* item);
    void deleteAll();
};

// A reference-counted snapshot of the inspector's lists. Entries are read by
// index within their list, their texts and parameters by id; each getter
// answers false when there is no such entry or it has nothing of that kind.
class IRequestInspector : public adt::RcObject {
public:
    virtual int createdCount() const = 0;
    virtual int executedCount() const = 0;
    virtual int readyCount() const = 0;
    virtual bool getCreated(int index, RequestInspector::RequestInfo& out) const = 0;
    virtual bool getExecuted(int index, RequestInspector::RequestInfo& out) const = 0;
    virtual bool getReady(int index, RequestInspector::RequestInfo& out) const = 0;
    virtual bool getNote(int id, adt::LongString& out) const = 0;
    virtual bool getError(int id, adt::LongString& out) const = 0;
    virtual bool getFilterParams(int id, adt::MemoryBuffer& out) const = 0;
    virtual bool getExtraParams(int id, adt::MemoryBuffer& out) const = 0;
    // Every entry of the three lists, created first, with its list state.
    virtual void getRequests(adt::Vector<RequestInspector::RequestInfo>& out) const = 0;
};

// The one inspector of the process.
extern RequestInspector requestInspector;

} // namespace core
