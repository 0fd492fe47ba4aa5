// Blob entries of a data record: the 8-byte header laid out by hand, the
// versions a transaction sees, loading, errors and sizes, and what rollback,
// commit and refetching remove.
#include "thinclient/datamodel/record_content.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using dm::BlobContainer;
using dm::BlobMemory;

std::string bytesOf(const adt::MemoryBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.Data()), b.Size());
}

std::string hexOf(const adt::MemoryBuffer& b)
{
    std::string out;
    char two[4];
    for (size_t i = 0; i < b.Size(); ++i) {
        std::snprintf(two, sizeof two, i ? " %02X" : "%02X", b.Data()[i]);
        out += two;
    }
    return out;
}

TEST(BlobMemory, HeaderLayout)
{
    BlobMemory m;
    EXPECT_EQ(m.transactionNo(), 0xFFFFFFFFu) << "no header";
    EXPECT_EQ(m.fieldId(), 0);
    m.content(5, 7, "AB", 2);
    EXPECT_EQ(hexOf(m), "05 00 00 00 07 00 00 00 41 42");
    EXPECT_EQ(m.transactionNo(), 5u);
    EXPECT_EQ(m.fieldId(), 7);
    EXPECT_EQ(m.contentSize(), 2u);
    EXPECT_EQ(m.blobSize(), 2);

    m.setLoading(9);
    EXPECT_EQ(hexOf(m), "00 00 00 80 09 00 00 00") << "header only, loading, transaction 0";
    core::Error error;
    EXPECT_TRUE(m.loading(error, dm::brSize));
    m.transactionNo(3);
    EXPECT_EQ(hexOf(m), "03 00 00 80 09 00 00 00") << "the loading bit kept";
    m.content("xyz", 3);
    EXPECT_EQ(hexOf(m), "03 00 00 00 09 00 00 00 78 79 7A") << "bytes in: loading over";
    EXPECT_FALSE(m.loading(error, dm::brValue));
    adt::MemoryBuffer copy;
    m.getContent(copy);
    EXPECT_EQ(bytesOf(copy), "xyz");
}

TEST(BlobMemory, ErrorsAndSizes)
{
    BlobMemory m;
    m.setLoading(4);
    m.setError("Нет доступа", "");
    EXPECT_TRUE(m.isError());
    EXPECT_EQ(hexOf(m), "00 00 00 00 04 00 00 00");
    EXPECT_EQ(m.blobSize(), -1);
    core::Error error;
    EXPECT_FALSE(m.loading(error, dm::brValue));
    EXPECT_STREQ(error.text.c_str(), "Нет доступа");

    m.setError("", "");
    EXPECT_FALSE(m.isError());
    EXPECT_EQ(m.blobSize(), -1) << "two empty texts: no error, size -1";

    m.blobSize(4096);
    EXPECT_EQ(m.Size(), 0u) << "a size alone leaves no header";
    EXPECT_EQ(m.transactionNo(), 0xFFFFFFFFu);
    EXPECT_EQ(m.fieldId(), 0);
    EXPECT_EQ(m.blobSize(), 4096);
    EXPECT_FALSE(m.loading(error, dm::brSize)) << "the size is what was asked";
    EXPECT_TRUE(m.loading(error, dm::brValue)) << "no header: the bytes are still to come";

    adt::SharedPtr<BlobMemory> clone = m.clone();
    EXPECT_EQ(clone->Size(), 0u);
    EXPECT_EQ(clone->blobSize(), 0) << "the size is not cloned";
}

TEST(BlobContainer, NearestVersionInATransaction)
{
    BlobContainer c;
    c.add(5, 0, "s", 1);
    c.add(5, 3, "t3", 2);
    c.add(5, 7, "t7", 2);
    c.add(6, 2, "other", 5);
    adt::SharedPtr<BlobMemory> found;
    struct Case {
        int32_t field;
        uint32_t transaction;
        const char* bytes;
    } cases[] = {
        {5, 5, "t3"}, {5, 0, "s"}, {5, 2, "s"}, {5, 7, "t7"}, {5, BlobContainer::AnyTransaction, "t7"},
        {6, 1, nullptr}, {6, 4, "other"}, {9, 9, nullptr},
    };
    for (const Case& k : cases) {
        const bool ok = c.findNearest(k.field, k.transaction, found);
        EXPECT_EQ(ok, k.bytes != nullptr) << k.field << "/" << k.transaction;
        if (ok && k.bytes) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(found->content()), found->contentSize()), k.bytes)
                << k.field << "/" << k.transaction;
        }
    }
    c.add(5, 5, "t5", 2);
    ASSERT_TRUE(c.findNearest(5, 5, found));
    EXPECT_EQ(found->transactionNo(), 5u);

    EXPECT_FALSE(c.add(5, 5, "again", 5)) << "the same entry takes the bytes";
    EXPECT_EQ(c.count(), 5u);
    ASSERT_TRUE(c.findExactly(5, 5, found));
    EXPECT_EQ(found->contentSize(), 5u);
}

TEST(BlobContainer, EntriesWithoutHeader)
{
    BlobContainer c;
    c.add(3, 1, "a", 1);
    c.setBlobSize(0, 100);
    adt::SharedPtr<BlobMemory> found;
    ASSERT_TRUE(c.findNearest(0, BlobContainer::AnyTransaction, found));
    EXPECT_EQ(found->blobSize(), 100);
    EXPECT_TRUE(c.findExactly(0, 0xFFFFFFFFu, found));
    EXPECT_FALSE(c.findExactly(3, 0xFFFFFFFFu, found));
}

TEST(BlobContainer, RollbackCommitAndRefetch)
{
    BlobContainer c;
    for (uint32_t t = 0; t <= 4; ++t)
        c.add(5, t, "x", 1);
    c.setBlobSize(8, 10);
    c.rollback(3);
    ASSERT_EQ(c.count(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(c.at(i).transactionNo(), uint32_t(i)) << "0 to 2 kept, the size entry gone";

    c.add(6, 0, "y", 1);
    c.refreshField(5);
    EXPECT_EQ(c.count(), 3u) << "the server's bytes of field 5 only";
    adt::SharedPtr<BlobMemory> found;
    EXPECT_FALSE(c.findExactly(5, 0, found));
    EXPECT_TRUE(c.deleteOriginal());
    EXPECT_FALSE(c.deleteOriginal());
    EXPECT_EQ(c.count(), 2u);
    c.deleteTransaction(2);
    EXPECT_EQ(c.count(), 1u);

    adt::SharedPtr<BlobMemory> loading = c.load(7);
    EXPECT_EQ(hexOf(*loading), "00 00 00 80 07 00 00 00");
    EXPECT_EQ(c.load(7).get(), loading.get()) << "the field's transaction-0 entry again";

    adt::SharedPtr<BlobContainer> clone = c.clone();
    EXPECT_EQ(clone->count(), c.count());
    EXPECT_NE(&clone->at(0), &c.at(0));
    BlobContainer other;
    other.add(9, 0, "z", 1);
    c.moveFrom(other);
    EXPECT_EQ(other.count(), 0u);
    EXPECT_EQ(c.count(), 3u);
    EXPECT_EQ(c.at(2).fieldId(), 9);
    c.commit(1);
    EXPECT_EQ(c.count(), 0u);
}

TEST(BlobFileSha1Cache, DigestPerField)
{
    dm::BlobFileSha1Cache cache;
    uint8_t out[20];
    EXPECT_FALSE(cache.getCheckSum(1, out));
    uint8_t a[20], b[20];
    for (int i = 0; i < 20; ++i) {
        a[i] = uint8_t(i);
        b[i] = uint8_t(0xFF - i);
    }
    cache.addCheckSum(1, a);
    cache.addCheckSum(1, b);
    ASSERT_TRUE(cache.getCheckSum(1, out));
    EXPECT_EQ(std::memcmp(out, b, 20), 0) << "replaced";
    EXPECT_FALSE(cache.getCheckSum(2, out));
}

} // namespace
