// The stored form of records: the blob values a data record keeps beside its
// versions (one entry per field and transaction), and the record content, one
// version of one record packed into one byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/error.h"

namespace dm {

// How a datasource receives blobs.
enum BlobReceiving : int32_t {
    brDeferred = 0,
    brSize = 1,
    brValue = 2,
};

extern const char* const blobReceivingTitles[3];

// The bytes of one blob field in one transaction, behind an 8-byte header:
// the transaction number (bit 31: a data request is under way) and the field
// id. An entry that only knows a size has no header at all.
class BlobMemory : public adt::RcObject, public adt::MemoryBuffer {
public:
    static constexpr uint32_t LoadingBit = 0x80000000u;
    static constexpr uint32_t TransactionMask = 0x0FFFFFFFu;
    static constexpr size_t HeaderSize = 8;

    // All ones without a header.
    uint32_t transactionNo() const;
    void transactionNo(uint32_t n);
    // 0 without a header.
    int32_t fieldId() const;
    void fieldId(int32_t id);
    bool hasHeader() const { return Size() >= HeaderSize; }

    void setLoading(int32_t id);
    // The blob bytes: null when there are none.
    const uint8_t* content() const;
    const uint8_t* content(size_t& size) const;
    void getContent(adt::MemoryBuffer& out) const;
    size_t contentSize() const;
    void content(const void* data, size_t size);
    void content(uint32_t transactionNo, int32_t fieldId, const void* data, size_t size);

    void setError(const adt::LongString& text, const adt::LongString& detail);
    bool isError() const;
    int64_t blobSize() const;
    void blobSize(int64_t size);
    // Whether a caller should go on waiting; an owned error is handed out
    // instead.
    bool loading(core::Error& error, int32_t receiving) const;
    adt::SharedPtr<BlobMemory> clone() const;

private:
    void ensureHeader();
    uint32_t word() const;
    void setWord(uint32_t w);
    void dropErrorAndSize();

    std::unique_ptr<core::Error> _error;
    std::optional<int64_t> _size;
};

class BlobContainer : public adt::RcObject {
public:
    static constexpr uint32_t AnyTransaction = 0xFFFFFFFFu;

    bool findExactly(int32_t fieldId, uint32_t transactionNo, adt::SharedPtr<BlobMemory>& out) const;
    // The version of the field seen in the transaction; AnyTransaction for
    // the newest.
    bool findNearest(int32_t fieldId, uint32_t transactionNo, adt::SharedPtr<BlobMemory>& out) const;
    adt::SharedPtr<BlobMemory> load(int32_t fieldId);
    bool add(int32_t fieldId, uint32_t transactionNo, const void* data, size_t size);
    void setBlobSize(int32_t fieldId, int64_t size);
    void deleteTransaction(uint32_t n);
    void refreshField(int32_t fieldId);
    bool deleteOriginal();
    void commit(uint32_t n);
    void rollback(uint32_t n);
    void moveFrom(BlobContainer& other);
    adt::SharedPtr<BlobContainer> clone() const;

    size_t count() const { return _entries.count(); }
    BlobMemory& at(size_t i) const { return *_entries[i]; }

private:
    // Removes the entries the test picks, from the end.
    template <class Test>
    bool removeWhere(Test test);

    adt::Array<adt::SharedPtr<BlobMemory>> _entries;
};

using BlobCache = adt::SharedPtr<BlobContainer>;

// The SHA-1 of the file uploaded for each blob-file field.
class BlobFileSha1Cache : public adt::RcObject {
public:
    void addCheckSum(int32_t fieldId, const uint8_t sha1[20]);
    bool getCheckSum(int32_t fieldId, uint8_t sha1[20]) const;

private:
    struct Item {
        int32_t fieldId;
        uint8_t sha1[20];
    };
    struct Sha1Traits {
        using ItemType = Item;
        using KeyType = int32_t;
        static unsigned HashCode(int32_t id) { return unsigned(id); }
        static int32_t GetKey(const Item& item) { return item.fieldId; }
        static bool EqualKeys(int32_t a, int32_t b) { return a == b; }
    };
    adt::HashTable<Sha1Traits> _items;
};

} // namespace dm
