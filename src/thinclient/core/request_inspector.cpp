#include "thinclient/core/request_inspector.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "adt/adt_encoding.h"
#include "adt/adt_log.h"
#include "adt/adt_sort.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/product_descriptor.h"
#include "common/session_data.h"
#include "common/zip.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/date_time_text.h"
#include "thinclient/core/query.h"
#include "thinclient/core/request_id.h"
#include "thinclient/core/shell_services.h"

namespace core {

RequestInspector requestInspector;

namespace {

uint32_t clockNow()
{
    return static_cast<uint32_t>(adt::Clock());
}

void assignText(adt::StringBuffer& out, const char* text)
{
    out.Clear();
    if (text)
        out.Append(text);
}

// Clock values wrap at 32 bits; a pair that went backwards reads as the
// wrapped distance, and a missing end or start gives no duration at all.
uint32_t duration(uint32_t from, uint32_t to)
{
    if (from == 0 || to == 0)
        return 0;
    if (to >= from)
        return to - from;
    return from - to - 1;
}

// The time of day of a clock value, counted from the start of the run.
void appendClockTime(adt::StringBuffer& out, uint32_t clock)
{
    const uint32_t sinceStart = clock - applicationStartClock;
    const double value = applicationStartDateTime + static_cast<double>(sinceStart) / 86400000.0;
    const adt::LongString time = dateTimeToString(value, false, true, true);
    out.Append(time.c_str(), static_cast<size_t>(time.Length()));
}

} // namespace

int64_t RequestInspectingItem::measure() const
{
    return RequestInspector::ItemFixedMeasure + static_cast<int64_t>(params.Size()) +
           static_cast<int64_t>(extraParams.Size()) + error.Length() + note.Length();
}

void RequestInspectingItem::clear()
{
    stat = PerformanceRequestStat();
    nodeId = 0;
    params.Clear();
    extraParams.Clear();
    error.Clear();
    note.Clear();
}

RequestInspecting::RequestInspecting(const RequestInspectingItem& item, RequestListState state)
{
    const PerformanceRequestStat& s = item.stat;
    id = static_cast<uint32_t>(s.id);
    tableId = s.tableId;
    filterId = s.filterId;
    formId = s.formId;
    nodeId = item.nodeId;
    requestCode = s.requestCode;
    serialNo = s.serialNo;
    crc = s.crc;
    paramCrc = s.paramCrc;
    dmId = s.dmId;
    dsId = s.dsId;
    uid = s.uid;
    createdAt = s.createdAt;
    queuedAt = s.queuedAt;
    sendingAt = s.sendingAt;
    sentAt = s.sentAt;
    firstDataAt = s.firstDataAt;
    lastChangeAt = s.lastChangeAt;
    sentBytes = s.sentBytes;
    receivedBytes = s.receivedBytes;
    recordCount = s.recordCount;
    traceValue = s.traceValue;
    listState = state;
    sendCount = s.sendCount;
    serverWaiting = s.serverWaiting;
    serverRunning = s.serverRunning;
    serverStanding = s.serverStanding;
    createdFrame = s.createdFrame;
    queuedFrame = s.queuedFrame;
    firstDataFrame = s.firstDataFrame;
    completedFrame = s.completedFrame;
    searchStamp = s.searchStamp;
    formStamp = s.formStamp;
    prefetch = s.prefetch;
    prefetchCount = s.prefetchCount;
    params.Assign(item.params.Data(), item.params.Size());
    extraParams.Assign(item.extraParams.Data(), item.extraParams.Size());
    note = item.note;
    error = item.error;

    if (s.failed || error.Length() > 0)
        flags |= InspectingFailed;
    if (s.traceFlag)
        flags |= InspectingTraceFlag;
    if (!params.IsEmpty())
        flags |= InspectingHasParams;
    if (!extraParams.IsEmpty())
        flags |= InspectingHasExtraParams;
    if (error.Length() > 0)
        flags |= InspectingHasError;
    if (note.Length() > 0)
        flags |= InspectingHasNote;
}

uint32_t RequestInspecting::sendingTime() const
{
    if (lastChangeAt == 0 || sendingAt == 0)
        return 0;
    return sendingAt - createdAt;
}

uint32_t RequestInspecting::runningTime() const
{
    if (lastChangeAt == 0 || sendingAt == 0 || firstDataAt == 0)
        return 0;
    return firstDataAt - sendingAt;
}

uint32_t RequestInspecting::receivingTime() const
{
    if (lastChangeAt == 0 || sendingAt == 0 || firstDataAt == 0)
        return 0;
    return lastChangeAt - firstDataAt;
}

bool RequestInspecting::isTrace() const
{
    return requestCode == TraceLabelCode || requestCode == TraceServerLabelCode;
}

namespace {

bool isNameByte(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' ||
           c >= 0x80;
}

bool isCredentialName(const char* name, size_t length)
{
    static const char* const words[] = {
        "password", "passwd", "pwd", "login", "user", "token", "secret", "credential",
        "пароль", "Пароль", "ПАРОЛЬ", "логин", "Логин", "ЛОГИН",
    };
    std::string lower(name, length);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    for (const char* word : words)
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

} // namespace

void appendMaskedCredentials(adt::StringBuffer& out, const char* text, size_t length)
{
    size_t i = 0;
    while (i < length) {
        const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        if (!isNameByte(at(i))) {
            out << text[i++];
            continue;
        }
        size_t nameEnd = i;
        while (nameEnd < length && isNameByte(at(nameEnd)))
            ++nameEnd;
        size_t k = nameEnd;
        while (k < length && text[k] == ' ')
            ++k;
        if (k >= length || (text[k] != '=' && text[k] != ':') || !isCredentialName(text + i, nameEnd - i)) {
            out.Append(text + i, nameEnd - i);
            i = nameEnd;
            continue;
        }
        ++k;
        while (k < length && text[k] == ' ')
            ++k;
        out.Append(text + i, k - i);
        size_t valueEnd = k;
        if (k < length && (text[k] == '"' || text[k] == '\'')) {
            valueEnd = k + 1;
            while (valueEnd < length && text[valueEnd] != text[k])
                ++valueEnd;
            if (valueEnd < length)
                ++valueEnd;
        } else {
            while (valueEnd < length && !std::strchr(" \t\r\n,;&)", text[valueEnd]))
                ++valueEnd;
        }
        if (valueEnd > k)
            out.Append("***");
        i = valueEnd;
    }
}

void assignMaskedRequestBody(adt::MemoryBuffer& out, int32_t requestCode, const void* data, size_t size)
{
    if (requestCode != SetPasswordRequestCode) {
        out.Assign(data, size);
        return;
    }
    out.Clear();
    if (size == 0)
        return;
    adt::MemoryTaggedWriter masked;
    try {
        adt::TaggedBufferReader reader(data, static_cast<unsigned>(size));
        adt::MemoryBuffer value;
        for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
            reader.Get(value);
            masked.PutRaw(tag, "***", 3);
        }
    } catch (const adt::Exception&) {
        // A body that is not a tag stream shows nothing of itself.
        return;
    }
    masked.Flush();
    masked.AssignTo(out);
}

namespace {

adt::LongString maskedText(const adt::LongString& text)
{
    adt::StringBuffer out;
    appendMaskedCredentials(out, text.c_str(), static_cast<size_t>(text.Length()));
    return adt::LongString(out.c_str());
}

} // namespace

void RequestInspecting::dumpLine(adt::StringBuffer& out) const
{
    switch (listState) {
    case ListCreated:
        out << '!';
        break;
    case ListExecuted:
        out << '*';
        break;
    default:
        out << ' ';
        break;
    }
    out << id;
    if (isTrace()) {
        out.Append(" trace ");
        appendClockTime(out, createdAt);
        out << ' ';
        appendMaskedCredentials(out, note.c_str(), size_t(note.Length()));
        if (nodeId != 0)
            out << ' ' << nodeId;
        return;
    }
    out.Append(" rq: ") << requestCode << ' ';
    appendClockTime(out, createdAt);
    out.Append(" time: ") << duration(createdAt, lastChangeAt) << '(' << duration(queuedAt, lastChangeAt);
    out.Append(") ms ");
    out.Append(" records: ") << recordCount;
    out.Append(" f: ") << formId;
    out.Append(" n: ") << nodeId << ' ' << (filterId != 0 ? filterId : tableId);
    out.Append(" dm: ") << dmId << ' ' << dsId << ' ' << uid;
    out.Append(" crc: ") << static_cast<uint32_t>(crc) << ' ' << static_cast<uint32_t>(paramCrc);
    out.Append(" traffic: ") << static_cast<unsigned long long>(sentBytes) << ' '
                             << static_cast<unsigned long long>(receivedBytes);
    if (note.Length() > 0) {
        out.Append(" note: ");
        appendMaskedCredentials(out, note.c_str(), size_t(note.Length()));
    }
}

void RequestInspecting::dump() const
{
    adt::StringBuffer line;
    line.Append("rql:");
    dumpLine(line);
    adt::WriteLog(adt::LogInfo, line.c_str());
}

void RequestInspectorSlice::getRequestNos(adt::Array<int>& out) const
{
    for (const auto& entry : all) {
        switch (entry->requestCode) {
        case TraceLabelCode:
        case TraceServerLabelCode:
        case TraceDiagnosticsCode:
        case 112:
            break;
        default:
            out.pushBack(static_cast<int>(entry->id));
            break;
        }
    }
}

void RequestInspectorSlice::dump(double id) const
{
    for (const auto& entry : all) {
        if (id != 0 && entry->formId != id && entry->nodeId != id && entry->filterId != id && entry->tableId != id)
            continue;
        entry->dump();
    }
}

void RequestInspectorSlice::dumpWithRecords() const
{
    for (const auto& entry : all) {
        const int32_t code = entry->requestCode;
        if (code == 30 || code == 31 || code == TraceLabelCode || code == TraceServerLabelCode ||
            entry->recordCount != 0)
            entry->dump();
    }
}

void RequestInspectorSlice::store(adt::TaggedWriter& writer, adt::DateTime time, uint32_t clock) const
{
    adt::MemoryTaggedWriter item;
    for (const auto& entryPtr : all) {
        const RequestInspecting& e = *entryPtr;
        item.Reset();
        item.PutUint32(1, e.id);
        item.PutDouble(2, e.tableId);
        item.PutDouble(3, e.filterId);
        item.PutDouble(4, e.formId);
        item.PutDouble(5, e.nodeId);
        item.PutInt32(6, e.requestCode);
        item.PutInt32(7, e.serialNo);
        item.PutInt32(8, e.crc);
        item.PutInt32(9, e.paramCrc);
        item.PutInt32(10, e.dmId);
        item.PutInt32(11, e.dsId);
        item.PutInt32(12, e.uid);
        item.PutUint32(13, e.createdAt);
        item.PutUint32(14, e.queuedAt);
        item.PutUint32(15, e.sendingAt);
        item.PutUint32(16, e.sentAt);
        item.PutUint32(17, e.firstDataAt);
        item.PutUint32(18, e.lastChangeAt);
        item.PutUint64(19, e.sentBytes);
        item.PutUint64(20, e.receivedBytes);
        item.PutInt32(21, e.recordCount);
        item.PutUint64(37, e.searchStamp);
        item.PutUint64(38, e.formStamp);
        if (e.flags & InspectingFailed)
            item.PutFlag(22);
        item.PutInt32(23, e.traceValue);
        if (e.flags & InspectingTraceFlag)
            item.PutFlag(24);
        item.PutInt32(25, e.listState);
        if (!e.params.IsEmpty())
            item.Put(26, e.params);
        // A trace file leaves the machine: its texts carry no credentials.
        if (e.error.Length() > 0)
            item.PutAnsiUtf8(27, maskedText(e.error));
        if (e.note.Length() > 0)
            item.PutAnsiUtf8(28, maskedText(e.note));
        item.PutUint32(29, e.serverWaiting);
        item.PutUint32(30, e.serverRunning);
        item.PutUint32(31, e.serverStanding);
        if (!e.extraParams.IsEmpty())
            item.Put(32, e.extraParams);
        item.PutInt32(33, e.createdFrame);
        item.PutInt32(34, e.queuedFrame);
        item.PutInt32(35, e.firstDataFrame);
        item.PutInt32(36, e.completedFrame);
        writer.Put(1, item);
    }
    writer.PutDouble(2, time);
    writer.PutUint32(3, clock);
}

RequestInspector::RequestInspector()
{
    for (int i = 0; i < InitialFreeItems; ++i) {
        freeItems.PushBack(new RequestInspectingItem);
        ++freeItemsCount;
    }
}

RequestInspector::~RequestInspector() = default;

RequestInspectingItem* RequestInspector::takeFreeItem()
{
    if (RequestInspectingItem* item = freeItems.PopBack()) {
        --freeItemsCount;
        return item;
    }
    return new RequestInspectingItem;
}

RequestInspectingItem* RequestInspector::find(adt::LinkedList<RequestInspectingItem>& list, int32_t id)
{
    for (RequestInspectingItem* item = list.Head(); item; item = list.Next(item))
        if (item->stat.id == id)
            return item;
    return nullptr;
}

RequestInspectingItem* RequestInspector::findSerial(adt::LinkedList<RequestInspectingItem>& list, int32_t serialNo)
{
    for (RequestInspectingItem* item = list.Head(); item; item = list.Next(item))
        if (item->stat.serialNo == serialNo)
            return item;
    return nullptr;
}

RequestInspectingItem* RequestInspector::takeOut(adt::LinkedList<RequestInspectingItem>& list, int32_t& count,
                                                 int32_t id)
{
    RequestInspectingItem* item = find(list, id);
    if (item) {
        list.UnlinkItem(item);
        --count;
    }
    return item;
}

void RequestInspector::recycle(RequestInspectingItem* item)
{
    if (freeItemsCount > settings.requestLimit) {
        delete item;
        return;
    }
    item->clear();
    freeItems.PushBack(item);
    ++freeItemsCount;
}

void RequestInspector::trim()
{
    const int64_t memoryLimit = static_cast<int64_t>(settings.requestMemoryLimit) * 1048576;
    while (readyCount > 0 && (readyCount > settings.requestLimit || memory > memoryLimit)) {
        RequestInspectingItem* oldest = ready.PopBack();
        --readyCount;
        memory -= oldest->measure();
        recycle(oldest);
    }
}

void RequestInspector::putReady(RequestInspectingItem* item)
{
    ready.PushFront(item);
    ++readyCount;
    memory += item->measure();
    trim();
}

void RequestInspector::requestCreated(const PerformanceRequestStat& stat)
{
    RequestInspectingItem* item = takeFreeItem();
    item->stat = stat;
    created.PushBack(item);
    ++createdCount;
}

void RequestInspector::requestExecuted(double nodeId, const PerformanceRequestStat& stat,
                                       const adt::MemoryBuffer& traceParams, const Query& query, const char* note)
{
    RequestInspectingItem* item = takeOut(created, createdCount, stat.id);
    // A request sent again after a reconnection comes back under a new wire
    // id: its entry is the one already awaiting the reply, not a second one
    // that nothing would ever take out of `executed`.
    if (!item && stat.serialNo != 0) {
        item = findSerial(executed, stat.serialNo);
        if (item) {
            executed.UnlinkItem(item);
            --executedCount;
        }
    }
    if (!item)
        item = takeFreeItem();
    item->stat = stat;
    item->nodeId = nodeId;
    if (!traceParams.IsEmpty()) {
        assignMaskedRequestBody(item->params, stat.requestCode, traceParams.Data(), traceParams.Size());
    } else if (settings.keepAllRequestParams) {
        if (query.body && query.bodySize > 0)
            assignMaskedRequestBody(item->params, stat.requestCode, query.body, query.bodySize);
        if (query.extra && query.extraSize > 0)
            item->extraParams.Assign(query.extra, query.extraSize);
    }
    assignText(item->note, note);
    executed.PushBack(item);
    ++executedCount;
}

void RequestInspector::requestReady(double nodeId, const PerformanceRequestStat& stat,
                                    const adt::MemoryBuffer& traceParams, const char* error, const char* note,
                                    const char* messages)
{
    RequestInspectingItem* item = takeOut(executed, executedCount, stat.id);
    if (!item)
        item = takeOut(created, createdCount, stat.id);
    if (!item) {
        // An entry already in ready leaves it, and with it its share of the memory.
        item = takeOut(ready, readyCount, stat.id);
        if (item)
            memory -= item->measure();
    }
    if (!item)
        item = takeFreeItem();
    item->stat = stat;
    item->nodeId = nodeId;
    if (item->params.IsEmpty() && !traceParams.IsEmpty())
        assignMaskedRequestBody(item->params, stat.requestCode, traceParams.Data(), traceParams.Size());
    if (error)
        item->error.Assign(error);
    else
        item->error.Clear();
    assignText(item->note, note);
    if (messages) {
        if (item->note.Length() > 0)
            item->note << '\n';
        item->note.Append(messages);
    }
    putReady(item);
}

void RequestInspector::requestNotSended(const PerformanceRequestStat& stat)
{
    if (RequestInspectingItem* item = takeOut(created, createdCount, stat.id))
        recycle(item);
}

void RequestInspector::requestRemoved(double nodeId, const PerformanceRequestStat& stat)
{
    RequestInspectingItem* item = takeOut(created, createdCount, stat.id);
    if (!item)
        item = takeOut(executed, executedCount, stat.id);
    if (!item)
        return;
    item->stat = stat;
    item->nodeId = nodeId;
    putReady(item);
}

RequestInspectingItem* RequestInspector::makeTraceItem(int32_t code)
{
    RequestInspectingItem* item = takeFreeItem();
    item->clear();
    item->stat.id = static_cast<int32_t>(GenerateRequestID());
    item->stat.requestCode = code;
    const uint32_t now = clockNow();
    item->stat.createdAt = now;
    item->stat.queuedAt = now;
    item->stat.sendingAt = now;
    item->stat.sentAt = now;
    item->stat.firstDataAt = now;
    item->stat.lastChangeAt = now;
    return item;
}

void RequestInspector::traceLabel(const char* text, double value)
{
    RequestInspectingItem* item = makeTraceItem(TraceLabelCode);
    assignText(item->note, text);
    item->nodeId = value;
    putReady(item);
}

void RequestInspector::traceSSLabel(adt::TaggedReader& reader)
{
    RequestInspectingItem* item = makeTraceItem(TraceServerLabelCode);
    try {
        reader.Get(item->params);
    } catch (...) {
        recycle(item);
        throw;
    }
    putReady(item);
}

void RequestInspector::traceParams(double value, double, int id, const adt::MemoryBuffer& data)
{
    if (data.IsEmpty())
        return;
    RequestInspectingItem* item = makeTraceItem(TraceParamsCode);
    item->params.Assign(data.Data(), data.Size());
    item->nodeId = value;
    item->stat.dmId = id;
    putReady(item);
}

void RequestInspector::traceDiagnostics(const char* text, double value)
{
    RequestInspectingItem* item = makeTraceItem(TraceDiagnosticsCode);
    assignText(item->note, text);
    item->nodeId = value;
    putReady(item);
}

void RequestInspector::clear()
{
    memory = 0;
    while (RequestInspectingItem* oldest = ready.PopBack()) {
        --readyCount;
        recycle(oldest);
    }
}

void RequestInspector::getRequestInspectorSlice(RequestInspectorSlice& slice, bool sort) const
{
    struct Source {
        const adt::LinkedList<RequestInspectingItem>& list;
        RequestInspectingArray& out;
        RequestListState state;
    };
    const Source sources[] = {
        {created, slice.created, ListCreated},
        {executed, slice.executed, ListExecuted},
        {ready, slice.ready, ListReady},
    };
    slice.created.clear();
    slice.executed.clear();
    slice.ready.clear();
    slice.all.clear();
    for (const Source& source : sources) {
        for (RequestInspectingItem* item = source.list.Head(); item; item = source.list.Next(item)) {
            adt::SharedPtr<RequestInspecting> entry(new RequestInspecting(*item, source.state));
            source.out.pushBack(entry);
            slice.all.pushBack(entry);
        }
    }
    if (sort)
        adt::QuickSort(slice.all.begin(), slice.all.end(),
                       [](const adt::SharedPtr<RequestInspecting>& a, const adt::SharedPtr<RequestInspecting>& b) {
                           return a->id > b->id;
                       });
}

namespace {

// Copies of the three lists, taken at once so that the reader sees one moment.
class RequestInspectorSnapshot : public IRequestInspector {
public:
    explicit RequestInspectorSnapshot(const RequestInspector& inspector)
    {
        copyList(inspector.created, ListCreated, _created);
        copyList(inspector.executed, ListExecuted, _executed);
        copyList(inspector.ready, ListReady, _ready);
    }

    int createdCount() const override { return static_cast<int>(_created.size()); }
    int executedCount() const override { return static_cast<int>(_executed.size()); }
    int readyCount() const override { return static_cast<int>(_ready.size()); }

    bool getCreated(int index, RequestInspector::RequestInfo& out) const override
    {
        return getByIndex(_created, index, out);
    }
    bool getExecuted(int index, RequestInspector::RequestInfo& out) const override
    {
        return getByIndex(_executed, index, out);
    }
    bool getReady(int index, RequestInspector::RequestInfo& out) const override
    {
        return getByIndex(_ready, index, out);
    }

    bool getNote(int id, adt::LongString& out) const override
    {
        const Entry* entry = findEntry(id);
        if (!entry || entry->note.Length() == 0)
            return false;
        // What the inspector windows show carries no credentials.
        out = maskedText(entry->note);
        return true;
    }
    bool getError(int id, adt::LongString& out) const override
    {
        const Entry* entry = findEntry(id);
        if (!entry || entry->error.Length() == 0)
            return false;
        out = maskedText(entry->error);
        return true;
    }
    bool getFilterParams(int id, adt::MemoryBuffer& out) const override
    {
        const Entry* entry = findEntry(id);
        if (!entry || entry->params.IsEmpty())
            return false;
        out.Assign(entry->params.Data(), entry->params.Size());
        return true;
    }
    bool getExtraParams(int id, adt::MemoryBuffer& out) const override
    {
        const Entry* entry = findEntry(id);
        if (!entry || entry->extraParams.IsEmpty())
            return false;
        out.Assign(entry->extraParams.Data(), entry->extraParams.Size());
        return true;
    }

    void getRequests(adt::Vector<RequestInspector::RequestInfo>& out) const override
    {
        for (const std::vector<Entry>* list : {&_created, &_executed, &_ready})
            for (const Entry& entry : *list)
                out.PushBack(entry.info);
    }

private:
    struct Entry {
        RequestInspector::RequestInfo info;
        adt::LongString note;
        adt::LongString error;
        adt::MemoryBuffer params;
        adt::MemoryBuffer extraParams;
    };

    static void copyList(const adt::LinkedList<RequestInspectingItem>& list, RequestListState state,
                         std::vector<Entry>& out)
    {
        for (RequestInspectingItem* item = list.Head(); item; item = list.Next(item)) {
            Entry entry;
            entry.info.stat = item->stat;
            entry.info.nodeId = item->nodeId;
            entry.info.listState = state;
            entry.note = item->note;
            entry.error = item->error;
            entry.params.Assign(item->params.Data(), item->params.Size());
            entry.extraParams.Assign(item->extraParams.Data(), item->extraParams.Size());
            out.push_back(std::move(entry));
        }
    }

    static bool getByIndex(const std::vector<Entry>& list, int index, RequestInspector::RequestInfo& out)
    {
        if (index < 0 || static_cast<size_t>(index) >= list.size())
            return false;
        out = list[static_cast<size_t>(index)].info;
        return true;
    }

    const Entry* findEntry(int id) const
    {
        for (const std::vector<Entry>* list : {&_created, &_executed, &_ready})
            for (const Entry& entry : *list)
                if (entry.info.stat.id == id)
                    return &entry;
        return nullptr;
    }

    std::vector<Entry> _created;
    std::vector<Entry> _executed;
    std::vector<Entry> _ready;
};

} // namespace

void RequestInspector::getRequestInspector(IRequestInspector** out) const
{
    ADT_ASSERT(out != nullptr);
    adt::SharedPtr<IRequestInspector> snapshot(new RequestInspectorSnapshot(*this));
    // The caller's reference: the holder is never destroyed, so the count it
    // added stays until the caller's release().
    alignas(adt::SharedPtr<IRequestInspector>) unsigned char holder[sizeof(adt::SharedPtr<IRequestInspector>)];
    ::new (static_cast<void*>(holder)) adt::SharedPtr<IRequestInspector>(snapshot);
    *out = snapshot.get();
}

void RequestInspector::storeRQLToZip(zip::ZipWriter& zip) const
{
    RequestInspectorSlice slice;
    getRequestInspectorSlice(slice, true);
    storeRQLToZip(slice.all, zip);
}

namespace {

// major[.minor].build, then the channel and its number when there is a channel.
void appendClientVersion(adt::StringBuffer& out)
{
    const uint32_t major = client_version[0];
    const uint32_t minor = client_version[1];
    out << major;
    if (major == 0 || minor != 0)
        out << '.' << minor;
    out << '.' << client_version[2];
    const char* channel = productDescriptor.channel;
    if (channel && *channel)
        out.Append(channel) << client_version[3];
}

void appendLine(adt::StringBuffer& out, const char* caption, const adt::LongString& value)
{
    out << '\n';
    out.Append(caption);
    out.Append(value.c_str(), static_cast<size_t>(value.Length()));
}

} // namespace

void RequestInspector::storeRQLToZip(RequestInspectingArray& entries, zip::ZipWriter& zip)
{
    const adt::DateTime now = adt::CurrentDateTime();
    const uint32_t clock = clockNow();

    zip.nextEntry(".data", adt::NoCompression, now);
    {
        RequestInspectorSlice slice;
        slice.all = entries;
        adt::StreamTaggedWriter writer(&zip);
        slice.store(writer, now, clock);
        writer.Flush();
    }

    adt::StringBuffer readme;
    const adt::LongString date = dateTimeToString(now);
    readme.Append(date.c_str(), static_cast<size_t>(date.Length()));
    adt::LongString value;
    connectionLoginUserName(value);
    appendLine(readme, "Пользователь: ", value);
    connectionDatabaseName(value);
    appendLine(readme, "БД: ", value);
    readme.Append("\nВерсия тонкого клиента: ");
    appendClientVersion(readme);
    readme.Append("\nКоличество запросов: ") << static_cast<unsigned long long>(entries.count());

    adt::LongString ansi;
    adt::Utf8CharsToAnsiLongString(readme.c_str(), ansi);
    zip.nextEntry(".readme.txt", adt::NoCompression, now);
    zip.Write(ansi.c_str(), static_cast<unsigned>(ansi.Length()));
}

void RequestInspector::deleteAll()
{
    freeItems.Clear();
    created.Clear();
    executed.Clear();
    ready.Clear();
    freeItemsCount = createdCount = executedCount = readyCount = 0;
    memory = 0;
}

void RequestInspector::resetForTests()
{
    deleteAll();
    settings = Settings();
    for (int i = 0; i < InitialFreeItems; ++i) {
        freeItems.PushBack(new RequestInspectingItem);
        ++freeItemsCount;
    }
}

} // namespace core
