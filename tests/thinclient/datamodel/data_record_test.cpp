// The version stack of a data record under pushes, server rows, commit and
// rollback: which version is current, what lies under it, the flags rollback
// answers, server-assigned values at commit, blob entries going with it.
#include "thinclient/datamodel/dm_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "net_test_support.h"
#include "support/assert_text.h"
#include "support/log_capture.h"
#include "thinclient/datamodel/dm_modification.h"
#include "thinclient/datamodel/table_metadata.h"

namespace {

using dm::DataRecord;
using dm::RecordContent;
using dm::TableMetadata;
using Content = adt::SharedPtr<RecordContent>;

std::string i32(uint8_t tag, int32_t v)
{
    return net_test::item(tag, net_test::u32le(uint32_t(v)));
}

// Field 1 integer, field 2 a double that is a write-protection label, field 3 a string.
TableMetadata table()
{
    const std::string stream = i32(10, 1) + i32(12, 1) + i32(10, 2) + i32(12, 2) + i32(67, 1) + i32(10, 3) +
                               i32(12, 3);
    TableMetadata t(new dm::TableDescriptor(805));
    adt::TaggedBufferReader reader(stream.data(), stream.size());
    t->explicitLoad(reader);
    return t;
}

// A record as the server delivered it: field 1 holds `value`.
adt::SharedPtr<DataRecord> loaded(const TableMetadata& t, int32_t value)
{
    Content c(new RecordContent);
    c->initContent(t, 10, 0, false, 0);
    c->updateNumber(0, value, false);
    c->updateNumber(1, 100, false);
    adt::SharedPtr<DataRecord> r(new DataRecord(c, dm::BlobCache(new dm::BlobContainer)));
    r->state = dm::Complete;
    return r;
}

// Edits field 1 of the record's current version in transaction n, pushing a
// copy when the edit made one; answers what the push answered.
bool edit(DataRecord& r, const TableMetadata& t, uint32_t n, int32_t value)
{
    Content copy;
    r.content->editSetInt(t, n, 0, value, copy);
    return copy ? r.pushContent(copy) : false;
}

std::vector<uint32_t> stack(const DataRecord& r)
{
    std::vector<uint32_t> out;
    for (const Content& c : r.olderVersions)
        out.push_back(c->transactionNo());
    out.push_back(r.content ? r.content->transactionNo() : 0xFFFFFFFFu);
    return out;
}

TEST(DataRecord, VersionsUnderPushAndRollback)
{
    const TableMetadata t = table();
    adt::SharedPtr<DataRecord> r = loaded(t, 1);
    EXPECT_TRUE(edit(*r, t, 1, 2)) << "a new level";
    EXPECT_EQ(stack(*r), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(r->changeNo, 1);
    EXPECT_FALSE(edit(*r, t, 1, 3)) << "in place: nothing pushed";
    EXPECT_EQ(r->content->getInt(0), 3);

    Content same = r->content->clone();
    EXPECT_FALSE(r->pushContent(same));
    EXPECT_EQ(r->changeNo, 1) << "equal bytes: nothing happens";
    Content other = r->content->clone();
    other->updateNumber(0, 4, true);
    EXPECT_FALSE(r->pushContent(other)) << "the same transaction replaces";
    EXPECT_EQ(r->content.get(), other.get());
    EXPECT_EQ(r->changeNo, 2);

    EXPECT_TRUE(edit(*r, t, 2, 5));
    EXPECT_EQ(stack(*r), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(r->topContent()->getInt(0), 1) << "the oldest kept version";

    EXPECT_EQ(r->rollback(2), RecordContent::RF_MODIFIED);
    EXPECT_EQ(stack(*r), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(r->content->getInt(0), 4);
    EXPECT_EQ(r->rollback(1), RecordContent::RF_MODIFIED);
    EXPECT_EQ(stack(*r), (std::vector<uint32_t>{0}));
    EXPECT_EQ(r->content->getInt(0), 1);
    EXPECT_EQ(r->rollback(1), 0u) << "the server's version has no flags";
}

TEST(DataRecord, NewRecordRolledBack)
{
    const TableMetadata t = table();
    Content c(new RecordContent);
    c->createNew(1, 20, t);
    adt::SharedPtr<DataRecord> r(new DataRecord(c, nullptr));
    r->state = dm::Complete;
    EXPECT_TRUE(r->isNewRecord());
    EXPECT_EQ(r->transactionFlags(), RecordContent::RF_NEW);
    EXPECT_EQ(r->rollback(1), DataRecord::NoVersionLeft);
    EXPECT_EQ(r->content.get(), c.get()) << "nothing else changes";

    // Created in 1, edited in 2: rolling back 2 and then 1 leaves nothing.
    EXPECT_TRUE(edit(*r, t, 2, 7));
    EXPECT_EQ(r->rollback(2), RecordContent::RF_MODIFIED);
    EXPECT_EQ(r->rollback(1), DataRecord::NoVersionLeft);
}

TEST(DataRecord, DeletionUndoneByItsRollbackOnly)
{
    const TableMetadata t = table();
    adt::SharedPtr<DataRecord> r = loaded(t, 1);
    Content deleted;
    ASSERT_TRUE(r->content->editDelete(2, deleted));
    ASSERT_TRUE(r->pushContent(deleted));
    r->state = dm::Deleted;
    r->deletionTransaction = 2;
    EXPECT_EQ(r->transactionFlags(), RecordContent::RF_MODIFIED | RecordContent::RF_DELETED);
    EXPECT_EQ(vuro_test::assertText([&] { edit(*r, t, 3, 3); }), "ASSERT: state == Complete");

    EXPECT_EQ(r->rollback(3), RecordContent::RF_MODIFIED | RecordContent::RF_DELETED);
    EXPECT_EQ(r->state, dm::Deleted) << "a newer transaction keeps the deletion";
    EXPECT_EQ(stack(*r), (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(r->rollback(2), RecordContent::RF_MODIFIED | RecordContent::RF_DELETED) << "the flags of what went";
    EXPECT_EQ(stack(*r), (std::vector<uint32_t>{0}));
    EXPECT_EQ(r->state, dm::Complete);
    EXPECT_EQ(r->deletionTransaction, 0u);

    // A clone of a deleted record refuses edits.
    r->deletionTransaction = 2;
    adt::SharedPtr<DataRecord> clone = r->cloneVirtual();
    EXPECT_EQ(clone->state, dm::Complete);
    EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { edit(*clone, t, 5, 3); }), "Can not edit deleted record");
}

TEST(DataRecord, ServerRowsGoUnderPendingEdits)
{
    const TableMetadata t = table();
    adt::SharedPtr<DataRecord> r = loaded(t, 1);
    ASSERT_TRUE(edit(*r, t, 1, 2));
    Content row(new RecordContent);
    row->initContent(t, 10, 0, false, 0);
    row->updateNumber(0, 50, false);
    const int32_t changeNo = r->changeNo;
    r->pushFront(false, row);
    EXPECT_EQ(stack(*r), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(r->content->getInt(0), 2) << "the user's edit stays on top";
    EXPECT_EQ(r->topContent()->getInt(0), 50);
    EXPECT_EQ(r->changeNo, changeNo);

    // Without pending edits the row replaces the version; an equal row only
    // drops the server's blob bytes.
    adt::SharedPtr<DataRecord> plain = loaded(t, 1);
    plain->blobCache->add(3, 0, "b", 1);
    plain->blobCache->add(3, 1, "c", 1);
    Content equal = plain->content->clone();
    plain->pushFront(false, equal);
    EXPECT_EQ(plain->changeNo, 1) << "a blob was dropped";
    EXPECT_EQ(plain->blobCache->count(), 1u);
    plain->pushFront(false, equal->clone());
    EXPECT_EQ(plain->changeNo, 1) << "nothing dropped, nothing changed";
    plain->pushFront(false, row);
    EXPECT_EQ(plain->content.get(), row.get());
    EXPECT_EQ(plain->changeNo, 2);

    // A virtual cache's row replaces the whole stack.
    r->pushFront(true, row);
    EXPECT_EQ(stack(*r), (std::vector<uint32_t>{0}));
    EXPECT_EQ(r->content.get(), row.get());
    Content pending = row->clone();
    pending->getContent().transactionAndFlags = 4;
    EXPECT_EQ(vuro_test::assertText([&] { r->pushFront(false, pending); }),
              "ASSERT: content->transactionNo() == 0");
}

TEST(DataRecord, CommitWithServerValues)
{
    const TableMetadata t = table();
    adt::SharedPtr<DataRecord> r = loaded(t, 1);
    ASSERT_TRUE(edit(*r, t, 1, 2));
    ASSERT_TRUE(edit(*r, t, 2, 3));
    r->blobCache->add(3, 2, "x", 1);
    const uint8_t digest[20] = {1};
    r->pushSha1(3, digest);

    dm::ServerModification modification;
    modification.values.pushBack({2, 7.5, "", false});       // field 2 takes 7.5
    modification.values.pushBack({3, 0, "текст", true});      // field 3 a text
    modification.values.pushBack({99, 1, "", false});        // no such field
    modification.values.pushBack({1, 0, "не число", true});  // a text into an integer: logged
    adt::SharedPtr<dm::ModificationDatasource> source(new dm::ModificationDatasource(t, 1));
    vuro_test::LogCapture log;
    r->commit(2, source, &modification);

    EXPECT_EQ(stack(*r), (std::vector<uint32_t>{0}));
    EXPECT_EQ(r->transactionFlags(), 0u);
    EXPECT_EQ(r->content->getInt(0), 3);
    EXPECT_EQ(r->content->getDouble(1), 7.5);
    adt::LongString text;
    r->content->getString(2, text);
    EXPECT_STREQ(text.c_str(), "текст");
    EXPECT_FALSE(r->content->isModified(1));
    EXPECT_TRUE(log.contains(adt::LogError, "RecordContent: Invalid field type")) << log.text();
    EXPECT_EQ(r->blobCache->count(), 0u);
    EXPECT_EQ(r->sha1Cache, nullptr);
}

TEST(DataRecord, NumbersAndWriteProtectionLabels)
{
    const TableMetadata t = table();
    adt::SharedPtr<DataRecord> r = loaded(t, 1);
    Content copy;
    r->content->editSetDouble(t, 1, 1, 150, copy);
    ASSERT_TRUE(r->pushContent(copy));
    double start = -1, end = -1;
    EXPECT_EQ(r->getMultipleWriteProtectionLabel(1, start, end), 2 | 8);
    EXPECT_EQ(start, 100) << "the server's value";
    EXPECT_EQ(end, 150);
    EXPECT_EQ(r->getMultipleWriteProtectionLabel(0, start, end), 0) << "no label";

    double value = -1;
    bool isNull = false;
    EXPECT_TRUE(r->getDoubleOrInt(0, value, isNull));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(isNull);
    EXPECT_FALSE(r->getDoubleOrInt(2, value, isNull)) << "a text";
    EXPECT_TRUE(isNull);
    EXPECT_EQ(value, 0);
}

} // namespace
