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
#include "thinclient/core/hash_traits.h"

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

class TableDescriptor;
class RecordBufferParser;

// The table a content was built for, passed into every call that needs it.
using TableMetadata = adt::SharedPtr<TableDescriptor>;

// Every double that becomes a 32-bit integer in the data layer: truncated
// toward zero, held at the bounds of the range, 0 for NaN.
int32_t doubleToInt32(double value);

// One version of one record: a 16-byte header, a field table of 8-byte
// entries in the order of the table's fields, then the values back to back.
// Code elsewhere reads the layout by offset (getContent).
class RecordContent : public adt::RcObject, public adt::MemoryBuffer {
public:
    // Record flags, the top four bits of the header's second word.
    static constexpr uint32_t RF_TIME_LABEL = 0x10000000u;
    static constexpr uint32_t RF_DELETED = 0x20000000u;
    static constexpr uint32_t RF_MODIFIED = 0x40000000u;
    static constexpr uint32_t RF_NEW = 0x80000000u;
    static constexpr uint32_t RF_FLAG_MASK = 0xF0000000u;
    static constexpr uint32_t TransactionMask = 0x0FFFFFFFu;

    enum ContentType : uint8_t {
        RCT_NONE = 0,
        RCT_INT32 = 1,
        RCT_DOUBLE = 2,
        // No value bytes: the offset word is 0 null, 1 true, 2 false.
        RCT_BOOL = 3,
        RCT_ANSI = 4,
        RCT_UTF16 = 5,
        // The blob's size; its bytes are in the record's blob container.
        RCT_BLOB = 6,
        // The offset word is the data record's evaluation slot.
        RCT_REF = 7,
    };

    // Field flags, bits 8-31 of an entry's first word.
    static constexpr uint32_t FF_UNVERSIONED = 0x100u;
    static constexpr uint32_t FF_READ_ONLY = 0x200u;
    static constexpr uint32_t FF_INSERT_ONLY = 0x400u;
    static constexpr uint32_t FF_WP_LABEL = 0x800u;
    static constexpr uint32_t FF_STAMPS_LABEL = 0x1000u;
    static constexpr uint32_t FF_MODIFIED = 0x1000000u;
    static constexpr uint32_t FF_SILENT = 0x2000000u;
    static constexpr uint32_t FF_BLOB_SIZE_LOADING = 0x4000000u;
    static constexpr uint32_t FF_BLOB_SIZE_KNOWN = 0x8000000u;
    static constexpr uint32_t NoSlot = 0xFFFFFFFFu;

    enum EditType : int32_t {
        etOrdinary = 0,
        etSilent = 1,
    };

    struct Field {
        uint32_t typeAndFlags;
        uint32_t offset;

        uint8_t type() const { return uint8_t(typeAndFlags & 0xFF); }
        bool has(uint32_t flag) const { return (typeAndFlags & flag) != 0; }
    };

    struct Content {
        uint32_t fieldCount;
        uint32_t transactionAndFlags;
        double recordId;

        Field* fields() { return reinterpret_cast<Field*>(this + 1); }
        const Field* fields() const { return reinterpret_cast<const Field*>(this + 1); }
    };

    static_assert(sizeof(Field) == 8 && offsetof(Field, typeAndFlags) == 0 && offsetof(Field, offset) == 4,
                  "an entry of the field table: type and flags, then the offset word");
    static_assert(sizeof(Content) == 16 && offsetof(Content, fieldCount) == 0 &&
                      offsetof(Content, transactionAndFlags) == 4 && offsetof(Content, recordId) == 8,
                  "the header: field count, transaction and flags, record id");

    // 16 + 8 per field, never below 24.
    static size_t headerSize(uint32_t fieldCount) { return fieldCount > 1 ? 16 + 8 * size_t(fieldCount) : 24; }

    // A client-made record: RF_NEW, no value bytes.
    void createNew(uint32_t transactionNo, double recordId, const TableMetadata& table);
    void initContent(const TableMetadata& table, double recordId, uint32_t transactionNo, bool isNew,
                     size_t dataSize);
    // A record as loaded: transaction 0, the values of the row; inline blob
    // bytes and blob sizes go to blobCache. fieldMap takes the row's columns
    // to field indexes.
    void createFromParser(const TableMetadata& table, RecordBufferParser& parser, const adt::Array<int32_t>& fieldMap,
                          const BlobCache& blobCache);
    void initRecordId(double id);
    adt::SharedPtr<RecordContent> clone() const;
    bool equals(const RecordContent& other) const;
    Content& getContent();
    const Content& getContent() const;
    // The version as the server holds it after the commit; this one is not
    // changed.
    adt::SharedPtr<RecordContent> commit() const;

    uint32_t fieldCount() const { return getContent().fieldCount; }
    uint32_t transactionNo() const { return getContent().transactionAndFlags & TransactionMask; }
    uint32_t recordFlags() const { return getContent().transactionAndFlags & RF_FLAG_MASK; }
    double recordId() const { return getContent().recordId; }
    const Field& field(int i) const;

    uint8_t typeCode(int i) const;
    uint8_t representingType(int i) const;
    bool isModified(int i) const;
    bool isNull(int i) const;
    bool getBool(int i) const;
    int32_t getInt(int i) const;
    double getDouble(int i) const;
    double getNumber(int i) const;
    void getString(int i, adt::LongString& out) const;
    // Null when the field is null; length is then left as it was.
    const char* get1251Chars(int i, int& length) const;
    const uint16_t* getUTF16Chars(int i, int& length) const;
    bool getBlobSize(int i, int64_t& size) const;
    bool isLoadingBlobSize(int i) const;
    bool isRef(int i) const;
    uint32_t getRef(int i) const;
    bool getRef(int i, uint32_t& slot) const;
    void getStartMWPLanel(int i, double& value, uint32_t& mask) const;
    void getEndMWPLanel(int i, double& value, uint32_t& mask) const;

    // In place, never a new version, no read-only check.
    void setRef(int i, uint32_t slot);
    void isLoadingBlobSize(int i, bool loading);
    void updateBlob(int i, int64_t size);
    void updateNumber(int i, double value, bool markModified);

    // Edits under a transaction: true when a value changed. An edit under
    // another transaction than this version's writes into a copy, handed
    // out in newVersion; otherwise newVersion is left as it was.
    bool editSetBool(const TableMetadata& table, uint32_t transactionNo, int i, bool value,
                     adt::SharedPtr<RecordContent>& newVersion);
    bool editSetInt(const TableMetadata& table, uint32_t transactionNo, int i, int32_t value,
                    adt::SharedPtr<RecordContent>& newVersion, int32_t editType = etOrdinary);
    bool editSetDouble(const TableMetadata& table, uint32_t transactionNo, int i, double value,
                       adt::SharedPtr<RecordContent>& newVersion, int32_t editType = etOrdinary);
    // text is UTF-8.
    bool editSetString(const TableMetadata& table, uint32_t transactionNo, int i, const adt::LongString& text,
                       adt::SharedPtr<RecordContent>& newVersion);
    bool editSetNull(const TableMetadata& table, uint32_t transactionNo, int i,
                     adt::SharedPtr<RecordContent>& newVersion);
    // The new version, or empty when the edit was made in place or the
    // field is no blob.
    adt::SharedPtr<RecordContent> editBlob(const TableMetadata& table, uint32_t transactionNo, int i, int64_t size);
    bool editDelete(uint32_t transactionNo, adt::SharedPtr<RecordContent>& newVersion);

    // The changed fields of this version for a commit, labels first.
    void getModifiedField(adt::Array<int32_t>& order, adt::HashTable<core::IntTraits>& seen,
                          bool& silentOnly) const;

private:
    Field& entry(int i);
    void checkIndex(int i, bool recordIdToo) const;
    [[noreturn]] static void invalidType();
    // Rule of protection of the typed setters.
    bool isProtected(const Field& f) const;
    // The version an edit under transactionNo writes into.
    static RecordContent& editContent(RecordContent& content, uint32_t transactionNo,
                                      adt::SharedPtr<RecordContent>& newVersion);
    uint32_t versionedTransaction(const Field& f, uint32_t transactionNo) const;
    void deleteBytes(size_t start, size_t length);
    size_t valueLength(const Field& f) const;
    // Writes the value at the field's offset, or appends it when null.
    void storeValue(int i, const void* data, size_t size);
    void appendValue(int i, const void* data, size_t size);
    void stampLabel(const TableMetadata& table, int i);
    void storeEdited(const TableMetadata& table, int i, const void* value, size_t size, int32_t editType);
    void checkValue(const Field& f, size_t size) const;
};

} // namespace dm
