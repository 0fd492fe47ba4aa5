// The record storage against the test server over TCP, frame by frame: table
// descriptors of the demo application's tables loaded through the runtime
// content cache, the capabilities of their database asked with request 21,
// and records fetched by id with request 30.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "support/temp_dir.h"
#include "testserver_data_bytes.h"
#include "thinclient/core/record_storage_services.h"
#include "thinclient/core/async_error_list.h"
#include "thinclient/core/complete_waiter.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/error.h"
#include "thinclient/datamodel/dm_notify.h"
#include "thinclient/datamodel/dm_records.h"
#include "thinclient/datamodel/dm_requests.h"
#include "thinclient/datamodel/record_content.h"
#include "thinclient/datamodel/table_metadata.h"

namespace net_test {
namespace {

using core::CompletionWaiter;
using dm::TableDescriptor;
using dm::TableDescriptorCache;

constexpr double DemoDatabase = 800;

class TableMetadataServerTest : public ConnectionFixture {
protected:
    // A frame as the frame loop runs it: the content batch is flushed.
    bool frames(const std::function<bool()>& done)
    {
        return pump([&] {
            for (int i = 0; i < 3; ++i)
                core::NodeContentCache::flush(0);
            return done();
        });
    }

    // The demo fixtures with further nodes of metadata: (id, content) pairs.
    std::string fixturesWith(const std::vector<std::pair<int, std::string>>& nodes)
    {
        namespace fs = std::filesystem;
        fixtures = std::make_unique<vuro_test::TempDir>();
        fs::copy(testserver_test::demoFixtures(), fixtures->path(), fs::copy_options::recursive);
        for (const auto& [id, content] : nodes) {
            const std::string record = item(1, f64le(id)) + item(2, std::string("\x0F\x00\x00\x00", 4)) +
                                       item(3, f64le(0)) + item(4, "N" + std::to_string(id));
            fixtures->write("nodes/" + std::to_string(id) + ".info", record);
            fixtures->write("nodes/" + std::to_string(id) + ".content", content);
        }
        return fixtures->path();
    }

    adt::SharedPtr<TableDescriptorCache> cache{new TableDescriptorCache};
    std::unique_ptr<vuro_test::TempDir> fixtures;
};

std::string i32(uint8_t tag, int32_t v)
{
    return item(tag, u32le(uint32_t(v)));
}

struct FieldRow {
    int32_t id;
    const char* rawName;
    const char* caption;
    uint8_t dataType;
};

TEST_F(TableMetadataServerTest, DemoTablesLoadWithTheirFields)
{
    loggedIn();
    adt::SharedPtr<CompletionWaiter> waiter(new CompletionWaiter(0));
    TableDescriptor* clients = cache->getTableDescriptor(801, waiter);
    TableDescriptor* types = cache->getTableDescriptor(807, waiter);
    ASSERT_NE(clients, nullptr);
    ASSERT_NE(types, nullptr);
    EXPECT_FALSE(clients->isFinished());
    EXPECT_EQ(waiter->referenceCount(), 3) << "each descriptor holds the waiter while loading";

    ASSERT_TRUE(frames([&] { return clients->isFinished() && types->isFinished(); }));
    EXPECT_EQ(waiter->referenceCount(), 1) << "released: the completion signal";
    ASSERT_TRUE(clients->isLoaded()) << clients->errorText.c_str();
    EXPECT_STREQ(clients->name.c_str(), "Клиенты");
    EXPECT_EQ(clients->databaseId, DemoDatabase);
    const FieldRow clientFields[] = {
        {1, "name", "Наименование", dm::STRING}, {2, "inn", "ИНН", dm::STRING},
        {3, "phone", "Телефон", dm::STRING},      {4, "city", "Город", dm::STRING},
        {5, "active", "Активен", dm::BOOLEAN},    {6, "created", "Дата регистрации", dm::DATETIME},
        {7, "photo", "Фото", dm::BLOB},           {8, "note", "Примечание", dm::UNICODE},
        {9, "balance", "Баланс", dm::FLOAT},
    };
    ASSERT_EQ(clients->fieldCount(), 9);
    for (int i = 0; i < 9; ++i) {
        const dm::FieldDescriptor& f = clients->fields[i];
        EXPECT_EQ(f.id, clientFields[i].id);
        EXPECT_EQ(f.index, i);
        EXPECT_STREQ(f.rawName.c_str(), clientFields[i].rawName);
        EXPECT_STREQ(f.caption.c_str(), clientFields[i].caption);
        EXPECT_EQ(f.dataType, clientFields[i].dataType) << f.rawName.c_str();
    }
    EXPECT_EQ(clients->fields[1].size, 12);
    EXPECT_EQ(clients->fields[5].stampGeneratorType, 3) << "the registration date is stamped";
    EXPECT_EQ(clients->fields[4].defaultValueKind(), 1);
    ASSERT_NE(clients->findField(-1), nullptr);
    EXPECT_EQ(clients->findField(-1)->index, 9);
    ASSERT_EQ(clients->uniqueConstraints().count(), 1u);
    EXPECT_STREQ(clients->uniqueConstraints()[0].name.c_str(), "ИНН клиента");
    EXPECT_EQ(clients->uniqueConstraints()[0].fields[0].index, 1);

    ASSERT_TRUE(types->isLoaded()) << types->errorText.c_str();
    ASSERT_EQ(types->fieldCount(), 14);
    // Every type a table keeps; variants are taken from other fields.
    const int expectedTypes[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 8};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(types->fields[i].dataType, expectedTypes[i]) << types->fields[i].rawName.c_str();
    EXPECT_EQ(types->fields[5].directory, 801);
    EXPECT_EQ(types->fields[5].directoryField, 1);
    EXPECT_EQ(types->fields[13].textBlob, 1);

    // The database of the tables was asked about once.
    ASSERT_TRUE(frames([&] { return dm::databaseCaps.isComplete(); }));
    dm::DatabaseCaps caps;
    EXPECT_TRUE(dm::databaseCaps.getCaps(DemoDatabase, caps));
    EXPECT_EQ(caps.nullSort, dm::nskLast);
    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_EQ(countLines(lines, "code=21 node=800 "), 1);
    EXPECT_EQ(cache->findTableDescriptor(801), clients);
    EXPECT_EQ(cache->getTableDescriptor(801, waiter), clients) << "finished: no waiter kept";
    EXPECT_EQ(waiter->referenceCount(), 1);
}

TEST_F(TableMetadataServerTest, OneRequestForTwoWaitersAndFailures)
{
    loggedIn();
    adt::SharedPtr<CompletionWaiter> first(new CompletionWaiter(0));
    adt::SharedPtr<CompletionWaiter> second(new CompletionWaiter(0));
    TableDescriptor* orders = cache->getTableDescriptor(802, first);
    EXPECT_EQ(cache->getTableDescriptor(802, second), orders);
    EXPECT_EQ(orders->waiters.count(), 2u);
    TableDescriptor* missing = cache->getTableDescriptor(999, first);
    EXPECT_EQ(cache->getTableDescriptor(0, first), nullptr);
    EXPECT_EQ(cache->findTableDescriptor(0), nullptr);
    EXPECT_EQ(cache->findTableDescriptor(803), nullptr) << "find never requests";
    EXPECT_EQ(cache->count(), 2);

    ASSERT_TRUE(frames([&] { return orders->isFinished() && missing->isFinished(); }));
    EXPECT_EQ(first->referenceCount(), 1);
    EXPECT_EQ(second->referenceCount(), 1);
    EXPECT_TRUE(orders->isLoaded());
    EXPECT_EQ(orders->fieldCount(), 5);
    EXPECT_EQ(orders->fields[0].valueGeneratorType, 1) << "numbered by the server";
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_STREQ(missing->errorText.c_str(), "Узел не найден");
    EXPECT_EQ(missing->fieldCount(), 0);

    // Both tables were asked in one frame: one batch, one question each.
    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_EQ(countLines(lines, "code=554 "), 1);
    const std::string question802 = toHex(hex("01 04 01 00 00 00 05 08") + f64le(802));
    int asked802 = 0;
    for (const std::string& line : lines)
        for (size_t at = line.find(question802); at != std::string::npos; at = line.find(question802, at + 1))
            ++asked802;
    EXPECT_EQ(asked802, 1) << "one content question for both waiters";
}

TEST_F(TableMetadataServerTest, NullSortKinds)
{
    loggedIn();
    int32_t kind = dm::nskFirst;
    dm::databaseCaps.updateNullSortKind(DemoDatabase, kind);
    EXPECT_EQ(kind, dm::nskFirst);
    EXPECT_EQ(dm::databaseCaps.count(), 0) << "another kind asks nothing";

    kind = dm::nskDefault;
    dm::databaseCaps.updateNullSortKind(DemoDatabase, kind);
    EXPECT_EQ(kind, dm::nskLast) << "while the answer is outstanding";
    EXPECT_FALSE(dm::databaseCaps.isComplete());
    ASSERT_TRUE(frames([&] { return dm::databaseCaps.isComplete(); }));
    EXPECT_EQ(dm::databaseCaps.get(DemoDatabase).nullSort, dm::nskLast);

    // A database the server does not know: the request fails, the order
    // stays the default one.
    dm::DatabaseCaps caps;
    EXPECT_FALSE(dm::databaseCaps.getCaps(4242, caps));
    ASSERT_TRUE(frames([&] { return dm::databaseCaps.isComplete(); }));
    EXPECT_TRUE(dm::databaseCaps.getCaps(4242, caps));
    EXPECT_EQ(caps.nullSort, dm::nskDefault);
    kind = dm::nskDefault;
    dm::databaseCaps.updateNullSortKind(4242, kind);
    EXPECT_EQ(kind, dm::nskLast);
    EXPECT_EQ(countLines(receiveLog(*server), "code=21 "), 2) << "each database once";
}

// Damaged metadata fails the descriptor and releases its waiters; lookups
// bring in the descriptors of the tables they name, not their own table's.
TEST_F(TableMetadataServerTest, DamagedMetadataFailsAndLookupsLoadTheirTables)
{
    const std::string damaged = i32(11, 1);
    const std::string lookups = i32(1, 1) + item(2, "") + item(151, f64le(991)) + i32(3, 1) + item(2, "") +
                                item(151, f64le(801)) + i32(3, 1);
    const std::string withLookups =
        hex("14 00") + item(151, f64le(DemoDatabase)) + i32(10, 1) + i32(12, 6) + hex("29 00") + item(200, lookups);
    loggedIn({}, {"--fixtures", fixturesWith({{990, damaged}, {991, withLookups}})});

    adt::SharedPtr<CompletionWaiter> waiter(new CompletionWaiter(0));
    TableDescriptor* broken = cache->getTableDescriptor(990, waiter);
    TableDescriptor* looking = cache->getTableDescriptor(991, waiter);
    ASSERT_TRUE(frames([&] { return broken->isFinished() && looking->isFinished(); }));
    EXPECT_FALSE(broken->isLoaded());
    EXPECT_STREQ(broken->errorText.c_str(),
                 "Метаданные таблицы повреждены: поле (тег 11) до начала первого поля (fieldDescriptor)");
    EXPECT_TRUE(broken->waiters.count() == 0);

    ASSERT_TRUE(looking->isLoaded()) << looking->errorText.c_str();
    TableDescriptor* clients = cache->findTableDescriptor(801);
    ASSERT_NE(clients, nullptr) << "the lookup's table is asked for at once";
    EXPECT_EQ(cache->count(), 3);
    EXPECT_EQ(looking->ownerCache.get(), nullptr);
    ASSERT_TRUE(frames([&] { return clients->isFinished(); }));
    EXPECT_TRUE(clients->isLoaded());
    EXPECT_EQ(waiter->referenceCount(), 1) << "held by the lookup's descriptor until it loaded";
}

// The records of the demo's clients by id through the records cache: the ids
// of a frame go out in one request 30, the rows become records, the id the
// table lacks becomes absent.
TEST_F(TableMetadataServerTest, RecordsArriveByIdInOneRequest)
{
    loggedIn();
    TableDescriptor* clients = cache->getTableDescriptor(801, adt::SharedPtr<CompletionWaiter>(new CompletionWaiter(0)));
    ASSERT_TRUE(frames([&] { return clients->isFinished(); }));
    ASSERT_TRUE(clients->isLoaded());

    adt::SharedPtr<dm::RecordsCache> records(new dm::RecordsCache);
    dm::RecordsCacheParam param;
    param.tableId = 801;
    records->init(param, clients);
    dm::DataActionHint hint;
    hint.modelNodeId = 1001;
    for (double id : {1.0, 2.0, 999999.0, 1.0})
        records->executeLoadRecords(id, hint);
    ASSERT_TRUE(frames([&] { return records->count() == 2 && records->isAbsent(999999); }));
    EXPECT_EQ(records->requestTasks().count(), 0u);

    adt::SharedPtr<dm::DataRecord> first;
    bool absent = true;
    ASSERT_TRUE(records->findRecord(1, first, absent));
    ASSERT_NE(first.get(), nullptr);
    const dm::RecordContent& c = *first->content;
    adt::LongString text;
    c.getString(0, text);
    EXPECT_STREQ(text.c_str(), "ЗАО «АльфаСнаб» 1");
    c.getString(1, text);
    EXPECT_STREQ(text.c_str(), "2197967187");
    EXPECT_FALSE(c.getBool(4));
    EXPECT_EQ(c.getDouble(5), 45409.0);
    EXPECT_EQ(c.getDouble(8), 39912.44);
    EXPECT_FALSE(c.isNull(6)) << "the photo";
    ASSERT_NE(first->blobCache.get(), nullptr);
    adt::SharedPtr<dm::BlobMemory> photo;
    ASSERT_TRUE(first->blobCache->findExactly(7, 0, photo)) << "its bytes came inline";
    ASSERT_GE(photo->contentSize(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(photo->content()), 8), "\x89PNG\r\n\x1a\n");
    adt::SharedPtr<dm::DataRecord> second;
    ASSERT_TRUE(records->findRecord(2, second, absent));
    EXPECT_TRUE(second->content->isNull(6)) << "no photo";
    EXPECT_TRUE(second->content->getBool(4));

    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_EQ(countLines(lines, "code=30 "), 1) << "one request for the frame";
    EXPECT_EQ(countLines(lines, "record-content table=801 asked=3 found=2"), 1);

    // A table the server does not have: the failure is shown, the id is not
    // asked for again.
    adt::SharedPtr<dm::RecordsCache> missing(new dm::RecordsCache);
    param.tableId = 4242;
    missing->init(param, clients);
    async_error_list.clear();
    missing->executeLoadRecords(1, hint);
    ASSERT_TRUE(frames([&] { return missing->requestTasks().count() == 0 && !missing->isQueued(1); }));
    ASSERT_TRUE(frames([&] { return async_error_list.count > 0; }));
    adt::LongString shown;
    async_error_list.pop(shown);
    EXPECT_NE(std::string(shown.c_str()).find("Узел не найден\r\n"), std::string::npos) << shown.c_str();
    EXPECT_NE(std::string(shown.c_str()).find("форма: 1001таблица: 4242источник: 0"), std::string::npos)
        << shown.c_str();
    EXPECT_TRUE(missing->isRequested(1));
    records->dispose();
    missing->dispose();
}

// The demo's client 1 has a 74-byte PNG as its photo, client 2 none.
const char* const PhotoHex = "89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52 00 00 00 08 00 00 00 08 08 02 00 00"
                             " 00 4B 6D 29 DC 00 00 00 11 49 44 41 54 78 9C 63 98 FC E4 3D 56 C4 30 B4 24 00 E3"
                             " 3D 99 81 0D D4 A2 0F 00 00 00 00 49 45 4E 44 AE 42 60 82";

class BlobRequestServerTest : public TableMetadataServerTest {
protected:
    void loadClients()
    {
        loggedIn();
        clients = cache->getTableDescriptor(801, adt::SharedPtr<CompletionWaiter>(new CompletionWaiter(0)));
        ASSERT_TRUE(frames([&] { return clients->isFinished(); }));
        ASSERT_TRUE(clients->isLoaded());
        dm::RecordsCacheParam param;
        param.tableId = 801;
        records->init(param, clients);
        for (double id : {1.0, 2.0})
            records->executeLoadRecords(id, dm::DataActionHint());
        ASSERT_TRUE(frames([&] { return records->count() == 2; }));
        bool absent = false;
        ASSERT_TRUE(records->findRecord(1, first, absent));
        ASSERT_TRUE(records->findRecord(2, second, absent));
    }

    void TearDown() override
    {
        records->dispose();
        TableMetadataServerTest::TearDown();
    }

    // Queues the task and runs frames until the record counts a change.
    bool answered(core::NetTask* task, dm::DataRecord& record)
    {
        const int32_t before = record.changeNo;
        core::addServerConnectionNetTask(nullptr, task);
        return frames([&] { return record.changeNo != before; });
    }

    static std::string address(double table, double record, int32_t field)
    {
        return u32le(0) + f64le(table) + f64le(record) + u32le(uint32_t(field));
    }

    TableDescriptor* clients = nullptr;
    adt::SharedPtr<dm::RecordsCache> records{new dm::RecordsCache};
    adt::SharedPtr<dm::DataRecord> first;
    adt::SharedPtr<dm::DataRecord> second;
};

TEST_F(BlobRequestServerTest, BlobDataArrivesIntoTheRecordsBlobMemory)
{
    ASSERT_NO_FATAL_FAILURE(loadClients());
    first->blobCache = nullptr;
    auto* task = new dm::GetBlobDataRequestTask(*clients, first, 7);
    const adt::SharedPtr<dm::BlobMemory> blob = task->blob();
    ASSERT_NE(first->blobCache.get(), nullptr) << "made for the request";
    core::Error error;
    EXPECT_TRUE(blob->loading(error, dm::brValue)) << "marked as under way";
    EXPECT_EQ(blob->fieldId(), 7);
    ASSERT_TRUE(answered(task, *first));
    EXPECT_EQ(first->changeNo, 1);
    EXPECT_FALSE(blob->isError());
    ASSERT_EQ(blob->contentSize(), 74u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob->content()), 74), hex(PhotoHex));
    EXPECT_FALSE(blob->loading(error, dm::brValue));
    EXPECT_EQ(blob->transactionNo(), 0u);
    adt::SharedPtr<dm::BlobMemory> found;
    EXPECT_TRUE(first->blobCache->findExactly(7, 0, found));
    EXPECT_EQ(found.get(), blob.get());

    // A null blob: no bytes at all.
    auto* none = new dm::GetBlobDataRequestTask(*clients, second, 7);
    const adt::SharedPtr<dm::BlobMemory> empty = none->blob();
    ASSERT_TRUE(answered(none, *second));
    EXPECT_FALSE(empty->isError());
    EXPECT_EQ(empty->contentSize(), 0u);

    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_EQ(countLines(lines, "code=33 node=800 s=-1"), 2) << "to the table's database";
    EXPECT_EQ(countLines(lines, "24 " + toHex(address(801, 1, 7))), 1);
    EXPECT_EQ(countLines(lines, "blob-data table=801 record=1 field=7 bytes=74"), 1);
    EXPECT_EQ(countLines(lines, "blob-data table=801 record=2 field=7 bytes=0"), 1);
}

TEST_F(BlobRequestServerTest, RefusedBlobDataBecomesTheBlobsError)
{
    ASSERT_NO_FATAL_FAILURE(loadClients());
    // Field 1 is the name, no blob: the server refuses.
    auto* task = new dm::GetBlobDataRequestTask(*clients, first, 1);
    const adt::SharedPtr<dm::BlobMemory> blob = task->blob();
    ASSERT_TRUE(answered(task, *first));
    EXPECT_EQ(first->changeNo, 1);
    ASSERT_TRUE(blob->isError());
    core::Error error;
    EXPECT_FALSE(blob->loading(error, dm::brValue)) << "nothing more to wait for";
}

TEST_F(BlobRequestServerTest, BlobSizesSetOnlyByAnEightByteAnswer)
{
    ASSERT_NO_FATAL_FAILURE(loadClients());
    struct Case {
        const char* what;
        adt::SharedPtr<dm::DataRecord>* record;
        int32_t fieldId;
        bool known;
        int64_t size;
    };
    const Case cases[] = {
        {"refused: no blob field", &first, 1, false, 0},
        {"the photo", &first, 7, true, 74},
        {"a null blob", &second, 7, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dm::DataRecord& record = **c.record;
        record.content->isLoadingBlobSize(6, true);
        const int32_t before = record.changeNo;
        ASSERT_TRUE(answered(new dm::GetBlobSizeRequestTask(*clients, *c.record, c.fieldId, 6), record));
        EXPECT_EQ(record.changeNo, before + 1);
        EXPECT_FALSE(record.content->isLoadingBlobSize(6));
        int64_t size = -1;
        EXPECT_EQ(record.content->getBlobSize(6, size), c.known);
        if (c.known)
            EXPECT_EQ(size, c.size);
    }
    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_EQ(countLines(lines, "code=525 node=800 s=-1"), 3);
    EXPECT_EQ(countLines(lines, "24 " + toHex(address(801, 2, 7))), 1);
    EXPECT_EQ(countLines(lines, "blob-size table=801 record=1 field=7 bytes=74"), 1);
}

// A record that let go of its content before the task's turn: nothing is
// asked, nothing is written.
TEST_F(BlobRequestServerTest, ARecordWithoutContentEndsTheBlobTasks)
{
    ASSERT_NO_FATAL_FAILURE(loadClients());
    adt::SharedPtr<dm::DataRecord> gone(new dm::DataRecord);
    gone->content = first->content;
    auto* data = new dm::GetBlobDataRequestTask(*clients, gone, 7);
    auto* size = new dm::GetBlobSizeRequestTask(*clients, gone, 7, 6);
    gone->content = nullptr;
    core::addServerConnectionNetTask(nullptr, data);
    core::addServerConnectionNetTask(nullptr, size);
    // The sized task tells when both are done: the queue keeps its order.
    ASSERT_TRUE(answered(new dm::GetBlobSizeRequestTask(*clients, first, 7, 6), *first));
    EXPECT_EQ(gone->changeNo, 0);
    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_EQ(countLines(lines, "code=33 "), 0);
    EXPECT_EQ(countLines(lines, "code=525 "), 1);
}

// Collects what a generate-values reply writes, as the record initializer
// receives it.
class GeneratedValues : public core::RequestCallback {
public:
    void addNumberConst(int32_t fieldId, double value) { numbers.emplace_back(fieldId, value); }
    void addStringConst(int32_t fieldId, const adt::LongString& text) { texts.emplace_back(fieldId, text.c_str()); }

    void requestComplete(core::RequestCallbackTask* task) override
    {
        static_cast<dm::GenerateFieldValueRequest*>(task)->applyTo(*this);
        ++done;
        core::RequestCallback::requestComplete(task);
    }
    void requestError(core::RequestCallbackTask* task) override
    {
        error = task->failureText.c_str();
        ++done;
        core::RequestCallback::requestError(task);
    }

    std::vector<std::pair<int32_t, double>> numbers;
    std::vector<std::pair<int32_t, std::string>> texts;
    std::string error;
    int done = 0;
};

TEST_F(TableMetadataServerTest, GeneratedOrderNumbersAreTakenOneByOne)
{
    loggedIn();
    TableDescriptor* orders = cache->getTableDescriptor(802, adt::SharedPtr<CompletionWaiter>(new CompletionWaiter(0)));
    TableDescriptor* clients = cache->getTableDescriptor(801, adt::SharedPtr<CompletionWaiter>(new CompletionWaiter(0)));
    ASSERT_TRUE(frames([&] { return orders->isFinished() && clients->isFinished(); }));
    ASSERT_TRUE(orders->isLoaded() && clients->isLoaded());

    dm::DataActionHint hint;
    hint.modelNodeId = 1001;
    GeneratedValues values;
    for (int i = 0; i < 2; ++i) {
        auto* request = new dm::GenerateFieldValueRequest(802, hint, &values);
        request->addGenerator(orders->fields[0]);
        ASSERT_EQ(request->generators().count(), 1u);
        EXPECT_EQ(request->generators()[0].kind, 1);
        core::addServerConnectionNetTask(nullptr, request);
    }
    ASSERT_TRUE(frames([&] { return values.done == 2; }));
    EXPECT_EQ(values.error, "");
    const std::vector<std::pair<int32_t, double>> numbers{{1, 601}, {1, 602}};
    EXPECT_EQ(values.numbers, numbers);

    // The registration date is a stamp: its kind goes when the field has no
    // value generator.
    GeneratedValues stamp;
    auto* dated = new dm::GenerateFieldValueRequest(801, hint, &stamp);
    dated->addGenerator(clients->fields[5]);
    core::addServerConnectionNetTask(nullptr, dated);
    ASSERT_TRUE(frames([&] { return stamp.done == 1; }));
    ASSERT_EQ(stamp.numbers.size(), 1u) << stamp.error;
    EXPECT_EQ(stamp.numbers[0].first, 6);

    // A field without a generator: the server refuses, the receiver hears it.
    GeneratedValues refused;
    auto* wrong = new dm::GenerateFieldValueRequest(802, hint, &refused);
    wrong->addGenerator(orders->fields[1]);
    core::addServerConnectionNetTask(nullptr, wrong);
    ASSERT_TRUE(frames([&] { return refused.done == 1; }));
    EXPECT_EQ(refused.error, "Неверные параметры запроса");
    EXPECT_TRUE(refused.numbers.empty());

    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_EQ(countLines(lines, "code=96 node=802 s=-1"), 3);
    // Field 1, kind 1, no text.
    EXPECT_EQ(countLines(lines, "12 " + toHex(hex("01 04 01 00 00 00 02 04 01 00 00 00"))), 2);
    EXPECT_EQ(countLines(lines, "generate table=802 fields=1"), 2);
    EXPECT_EQ(countLines(lines, "generate table=801 fields=1"), 1);
}

// A commit by another connection: the server pushes item 58, the connection
// hands it to the change registry, and the registered cache drops the
// deleted line and fetches the modified one again.
TEST_F(TableMetadataServerTest, ACommitElsewhereReloadsAndDropsCachedRows)
{
    struct Installed {
        const core::RecordStorageServices* previous = core::installRecordStorageServices(&dm::recordStorageServices);
        ~Installed() { core::installRecordStorageServices(previous); }
    } installed;
    loggedIn();
    TableDescriptor* lines = cache->getTableDescriptor(803, adt::SharedPtr<CompletionWaiter>(new CompletionWaiter(0)));
    ASSERT_TRUE(frames([&] { return lines->isFinished(); }));
    ASSERT_TRUE(lines->isLoaded());
    adt::SharedPtr<dm::RecordsCache> records(new dm::RecordsCache);
    dm::RecordsCacheParam param;
    param.tableId = 803;
    records->init(param, lines);
    for (double id : {1.0, 2.0, 3.0})
        records->executeLoadRecords(id, dm::DataActionHint());
    ASSERT_TRUE(frames([&] { return records->count() == 3; }));
    adt::SharedPtr<dm::DataRecord> first;
    bool absent = false;
    ASSERT_TRUE(records->findRecord(1, first, absent));
    EXPECT_EQ(first->content->getDouble(2), 5.0) << "the quantity";

    // Line 1 gets quantity 6, line 2 goes.
    using testserver_test::ask;
    testserver_test::WireClient other(server->port());
    testserver_test::loginOk(other);
    // Each modification: its head (form, datasource, table, id), then what it does.
    auto head = [](uint32_t modification) {
        return item(30, f64le(101)) + item(31, u32le(1)) + item(5, f64le(803)) + item(38, u32le(modification));
    };
    const std::string commit = item(29, f64le(101)) + item(55, f64le(DemoDatabase)) + head(1) + item(1, f64le(1)) +
                               item(202, i32(4, 3) + item(12, f64le(6))) + head(2) + item(3, f64le(2));
    const testserver_test::Reply r = ask(other, 1, 32, DemoDatabase, commit);
    ASSERT_FALSE(r.failed) << testserver_test::errorText(r) << " " << testserver_test::errorDetail(r);

    ASSERT_TRUE(frames([&] {
        adt::SharedPtr<dm::DataRecord> now;
        bool gone = false;
        return !records->containsRecord(2) && records->findRecord(1, now, gone) && now &&
               now->content->getDouble(2) == 6.0;
    }));
    EXPECT_TRUE(records->containsRecord(3)) << "untouched";
    EXPECT_FALSE(dm::serverDataChangeRegistry().isProcessing(records.get()));
    const std::vector<std::string> log = receiveLog(*server);
    EXPECT_EQ(countLines(log, "record-content table=803 asked=1 found=1"), 1) << "only the modified line again";
    records->dispose();
    EXPECT_FALSE(dm::serverDataChangeRegistry().isRegistered(records.get()));
}

} // namespace
} // namespace net_test
