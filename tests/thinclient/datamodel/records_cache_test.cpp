// The records cache of one table: ids not asked for, queued, requested, then
// cached or absent; the request body and the reply pieces written by hand;
// new records with and without an id; rows for records with pending edits;
// the server's change notices; the failures it shows. The one-frame step is
// run by hand, as the frame loop's task queue runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "net_test_support.h"
#include "support/assert_text.h"
#include "support/log_capture.h"
#include "thinclient/core/async_error_list.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/datamodel/dm_records.h"
#include "thinclient/datamodel/table_metadata.h"

namespace {

using dm::DataRecord;
using dm::GetRecordContentTask;
using dm::RecordsCache;
using net_test::f64le;
using net_test::hex;
using net_test::item;
using net_test::u32le;

std::string i32(uint8_t tag, int32_t v)
{
    return item(tag, u32le(uint32_t(v)));
}

// Table 805: field 1 an integer, field 2 a string.
adt::SharedPtr<dm::TableDescriptor> table()
{
    const std::string stream = i32(10, 1) + i32(12, 1) + i32(10, 2) + i32(12, 3);
    adt::SharedPtr<dm::TableDescriptor> t(new dm::TableDescriptor(805));
    adt::TaggedBufferReader reader(stream.data(), stream.size());
    t->explicitLoad(reader);
    return t;
}

adt::SharedPtr<RecordsCache> makeCache(bool isVirtual = false)
{
    adt::SharedPtr<RecordsCache> cache(new RecordsCache);
    dm::RecordsCacheParam param;
    param.tableId = 805;
    param.isVirtual = isVirtual;
    param.reloadHint.modelNodeId = 900;
    cache->init(param, table());
    return cache;
}

// The request the last step handed to the (absent) connection.
GetRecordContentTask* lastRequest(RecordsCache& cache)
{
    const auto& tasks = cache.requestTasks();
    return tasks.count() ? dynamic_cast<GetRecordContentTask*>(tasks[tasks.count() - 1]) : nullptr;
}

int queuedTasks()
{
    int n = 0;
    for (core::AsyncTaskQueue::Iterator it(core::globalATQ); it.Item(); ++it)
        ++n;
    return n;
}

std::string bodyOf(const GetRecordContentTask& task)
{
    return std::string(reinterpret_cast<const char*>(task.query.body), task.query.bodySize);
}

// The layout of the reply: field 1 an integer, field 2 a string.
std::string layout()
{
    return item(27, hex("01 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00"));
}

std::string recordRow(double id, int32_t value, const char* text)
{
    return item(1, f64le(id)) + item(2, hex("03") + u32le(uint32_t(value)) + text + std::string(1, '\0'));
}

bool deliver(RecordsCache& cache, GetRecordContentTask& task, const std::string& bytes)
{
    return cache.requestChunk(&task, bytes.data(), int(bytes.size()));
}

TEST(RecordsCache, IdsQueuedRequestedThenCachedOrAbsent)
{
    adt::SharedPtr<RecordsCache> cache = makeCache();
    adt::SharedPtr<DataRecord> record;
    bool absent = true;
    EXPECT_FALSE(cache->findRecord(7, record, absent)) << "not asked for";

    dm::DataActionHint hint;
    hint.modelNodeId = 1001;
    hint.datasourceId = 4;
    for (int cell = 0; cell < 100; ++cell)
        cache->executeLoadRecords(7, hint);
    EXPECT_EQ(cache->prefetchRecord(8, hint, 5), RecordsCache::PrefetchQueued);
    EXPECT_EQ(cache->prefetchRecord(9, hint, 0), RecordsCache::PrefetchLimit) << "3 queued, above 0";
    EXPECT_EQ(cache->prefetchRecord(7, hint, 0), RecordsCache::PrefetchKnown);
    ASSERT_TRUE(cache->findRecord(7, record, absent));
    EXPECT_EQ(record.get(), nullptr) << "on its way";
    EXPECT_FALSE(absent);
    EXPECT_EQ(queuedTasks(), 1) << "one step task";

    core::globalATQ.idle();
    EXPECT_EQ(queuedTasks(), 0) << "nothing waits for an id: the step is over";
    GetRecordContentTask* task = lastRequest(*cache);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(cache->requestTasks().count(), 1u) << "one request for all";
    EXPECT_EQ(task->query.requestCode, 30u);
    EXPECT_EQ(task->query.nodeId, 0);
    EXPECT_EQ(task->tableId, 805);
    const std::string body = bodyOf(*task);
    ASSERT_EQ(body.size(), 10u + 6u + 2u + 24u + 10u + 6u);
    EXPECT_EQ(body.substr(0, 16), hex("05 08") + f64le(805) + hex("06 04 03 00 00 00"));
    EXPECT_EQ(body.substr(16, 2), hex("07 18")) << "three ids of 8 bytes";
    std::vector<double> sent(3);
    std::memcpy(sent.data(), body.data() + 18, 24);
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<double>{7, 8, 9})) << "each id once";
    EXPECT_EQ(body.substr(42), hex("29 08") + f64le(1001) + hex("2A 04 04 00 00 00"));
    EXPECT_TRUE(cache->isRequested(7));
    EXPECT_FALSE(cache->isQueued(7));

    ASSERT_TRUE(deliver(*cache, *task, layout() + recordRow(7, 70, "seven")));
    ASSERT_TRUE(deliver(*cache, *task, recordRow(8, 80, "eight") + i32(99, 0)));
    ASSERT_TRUE(cache->findRecord(7, record, absent));
    ASSERT_NE(record.get(), nullptr);
    EXPECT_EQ(record->state, dm::Complete);
    EXPECT_EQ(record->content->getInt(0), 70);
    adt::LongString text;
    record->content->getString(1, text);
    EXPECT_STREQ(text.c_str(), "seven");
    EXPECT_FALSE(cache->isRequested(8));
    EXPECT_TRUE(cache->isRequested(9));

    cache->requestComplete(task);
    EXPECT_TRUE(cache->isAbsent(9)) << "asked for and not delivered";
    EXPECT_FALSE(cache->isRequested(9));
    ASSERT_TRUE(cache->findRecord(9, record, absent));
    EXPECT_TRUE(absent);
    EXPECT_EQ(cache->prefetchRecord(9, hint, 5), RecordsCache::PrefetchKnown);
    cache->notifyReset();
    EXPECT_FALSE(cache->findRecord(9, record, absent)) << "forgotten";
    EXPECT_EQ(cache->count(), 2);
}

TEST(RecordsCache, DamagedRepliesMakeNoRecord)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"layout not of 8-byte entries", item(27, hex("01 00 00 00 01 00 00")),
         "Ошибка протокола: описание полей записей не кратно 8 байтам"},
        {"row without id", layout() + item(2, hex("00")), "Ошибка протокола: строка записи без её идентификатора"},
        {"row past its end", layout() + item(1, f64le(7)) + item(2, hex("03 01 00 00 00 61 62")),
         "Ошибка протокола: строка данных обрывается в поле 2 (тип 3)"},
    };
    for (const Case& c : cases) {
        adt::SharedPtr<RecordsCache> cache = makeCache();
        cache->executeLoadRecords(7, dm::DataActionHint());
        core::globalATQ.idle();
        GetRecordContentTask* task = lastRequest(*cache);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { deliver(*cache, *task, c.bytes); }), c.text) << c.what;
        EXPECT_EQ(cache->count(), 0) << c.what;
        cache->dispose();
    }
}

TEST(RecordsCache, FailedRequestShowsWhereAndKeepsItsIds)
{
    adt::SharedPtr<RecordsCache> cache = makeCache();
    dm::DataActionHint hint;
    hint.modelNodeId = 1001;
    hint.sourceNumber = 3;
    cache->executeLoadRecords(7, hint);
    core::globalATQ.idle();
    GetRecordContentTask* task = lastRequest(*cache);
    ASSERT_NE(task, nullptr);
    task->failureText = "Нет доступа";
    task->failureDetail = "таблица закрыта";
    async_error_list.clear();
    cache->requestError(task);
    adt::LongString shown;
    async_error_list.pop(shown);
    EXPECT_STREQ(shown.c_str(), "Нет доступа\r\nтаблица закрыта\nформа: 1001таблица: 805источник: 3\r\n");
    EXPECT_EQ(cache->requestTasks().count(), 0u);
    EXPECT_TRUE(cache->isRequested(7)) << "not asked again for now";
    adt::SharedPtr<DataRecord> record;
    bool absent = true;
    EXPECT_TRUE(cache->findRecord(7, record, absent));
    EXPECT_FALSE(absent);
}

bool nextId(double& id)
{
    static double counter = 5000;
    id = ++counter;
    return true;
}

TEST(RecordsCache, NewRecordsWithAndWithoutAnId)
{
    adt::SharedPtr<RecordsCache> cache = makeCache();
    adt::SharedPtr<DataRecord> made = cache->createRecord(1, 55);
    EXPECT_EQ(made->state, dm::PendingComplete);
    EXPECT_TRUE(made->isNewRecord());
    EXPECT_TRUE(cache->containsRecord(55));
    EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { cache->createRecord(1, 55); }), "Record ID already exists");

    // No identifier template yet: the record waits for its id.
    adt::SharedPtr<DataRecord> waiting = cache->createRecord(1, 0);
    EXPECT_EQ(waiting->state, dm::Pending);
    EXPECT_EQ(cache->waitingForId(), 1u);
    EXPECT_EQ(cache->count(), 1);
    core::globalATQ.idle();
    EXPECT_EQ(queuedTasks(), 1) << "still waiting: the step stays queued";

    core::ToolsServices tools;
    tools.generateUniqueNumberIdentifier = nextId;
    core::installToolsServices(&tools);
    core::globalATQ.idle();
    core::installToolsServices(nullptr);
    EXPECT_EQ(queuedTasks(), 0);
    EXPECT_EQ(waiting->state, dm::PendingComplete);
    EXPECT_EQ(cache->waitingForId(), 0u);
    EXPECT_TRUE(cache->containsRecord(waiting->recordId()));

    cache->notifyRollbackRecord(55, dm::RecordContent::RF_DELETED);
    EXPECT_TRUE(cache->containsRecord(55)) << "a deletion undone changes nothing";
    cache->notifyRollbackRecord(55, dm::RecordContent::RF_NEW);
    EXPECT_FALSE(cache->containsRecord(55));
    EXPECT_EQ(made->content->getDouble(2), 55) << "a dropped record keeps its content";
}

TEST(RecordsCache, RowsUnderPendingEditsAndAddedRecords)
{
    adt::SharedPtr<RecordsCache> cache = makeCache();
    cache->executeLoadRecords(7, dm::DataActionHint());
    core::globalATQ.idle();
    GetRecordContentTask* task = lastRequest(*cache);
    ASSERT_TRUE(deliver(*cache, *task, layout() + recordRow(7, 70, "a")));
    adt::SharedPtr<DataRecord> record;
    bool absent = false;
    ASSERT_TRUE(cache->findRecord(7, record, absent));
    adt::SharedPtr<dm::RecordContent> copy;
    record->content->editSetInt(table(), 1, 0, 71, copy);
    ASSERT_TRUE(record->pushContent(copy));

    ASSERT_TRUE(deliver(*cache, *task, recordRow(7, 72, "b")));
    EXPECT_EQ(record->content->getInt(0), 71) << "the edit stays on top";
    EXPECT_EQ(record->topContent()->getInt(0), 72);

    adt::SharedPtr<dm::RecordContent> other(new dm::RecordContent);
    other->initContent(table(), 7, 0, false, 0);
    EXPECT_EQ(cache->addRecord(other).get(), record.get()) << "the cached record, not a disposed one";
    other = new dm::RecordContent;
    other->initContent(table(), 8, 0, false, 0);
    adt::SharedPtr<DataRecord> added = cache->addRecord(other);
    EXPECT_EQ(added->state, dm::Complete);
    EXPECT_TRUE(cache->containsRecord(8));

    // A row for a record deleted here is not read.
    record->state = dm::Deleted;
    vuro_test::LogCapture log;
    ASSERT_TRUE(deliver(*cache, *task, recordRow(7, 73, "c")));
    EXPECT_TRUE(log.contains(adt::LogError, "Получение записей источника, которые были удалены"));
    EXPECT_EQ(record->topContent()->getInt(0), 72);
    cache->notifyCommitDeleteRecord(7);
    EXPECT_FALSE(cache->containsRecord(7));
}

TEST(RecordsCache, ServerChangeNotices)
{
    adt::SharedPtr<RecordsCache> cache = makeCache();
    adt::SharedPtr<dm::RecordContent> c(new dm::RecordContent);
    c->initContent(table(), 7, 0, false, 0);
    cache->addRecord(c);
    c = new dm::RecordContent;
    c->initContent(table(), 8, 0, false, 0);
    cache->addRecord(c);

    adt::Array<double> none, seven, eight;
    seven.pushBack(7);
    eight.pushBack(8);
    EXPECT_FALSE(cache->notifyServerDataModified(806, seven)) << "another table";
    EXPECT_FALSE(cache->notifyServerDataModified(805, none));
    EXPECT_TRUE(cache->notifyServerDataModified(805, seven));
    EXPECT_TRUE(cache->notifyServerDataDeleted(805, eight));
    EXPECT_FALSE(cache->processServerDataChanges());
    EXPECT_TRUE(cache->isQueued(7)) << "reloaded in the next batch";
    EXPECT_FALSE(cache->containsRecord(8));
    core::globalATQ.idle();
    GetRecordContentTask* task = lastRequest(*cache);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->hint.modelNodeId, 900) << "with the reload hint";

    adt::SharedPtr<RecordsCache> virtualCache = makeCache(true);
    EXPECT_FALSE(virtualCache->notifyServerDataModified(805, seven));
    adt::SharedPtr<DataRecord> record;
    bool absent = false;
    EXPECT_TRUE(virtualCache->findRecord(7, record, absent));
    EXPECT_TRUE(absent) << "a virtual cache never loads";
    EXPECT_EQ(virtualCache->prefetchRecord(7, dm::DataActionHint(), 0), RecordsCache::PrefetchQueued);
    EXPECT_FALSE(virtualCache->isQueued(7));
    EXPECT_TRUE(virtualCache->cloneVirtualRecord(7, cache, true, record));
    EXPECT_TRUE(virtualCache->containsRecord(7));
    EXPECT_FALSE(virtualCache->cloneVirtualRecord(9, cache, true, record));
}

TEST(RecordsCache, ProviderTellsTheFirstCacheOfTheTable)
{
    adt::SharedPtr<dm::RecordsCacheProvider> provider(new dm::RecordsCacheProvider);
    for (int i = 0; i < 2; ++i) {
        adt::SharedPtr<RecordsCache> cache = makeCache();
        adt::SharedPtr<dm::RecordContent> c(new dm::RecordContent);
        c->initContent(table(), 7, 0, false, 0);
        cache->addRecord(c);
        provider->caches.pushBack(cache);
    }
    provider->notifyCommitDeleteRecord(805, 7);
    EXPECT_FALSE(provider->caches[0]->containsRecord(7));
    EXPECT_TRUE(provider->caches[1]->containsRecord(7));
    provider->notifyRollbackRecord(805, 7, dm::RecordContent::RF_NEW);
    EXPECT_TRUE(provider->caches[1]->containsRecord(7)) << "the first cache of the table only";
    provider->dispose();
    EXPECT_EQ(provider->caches.count(), 0u);
}

} // namespace
