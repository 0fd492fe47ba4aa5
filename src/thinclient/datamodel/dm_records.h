// A record of a table as the client holds it: a stack of record contents,
// one per transaction level that changed it, with the server's version at
// the bottom; its blob values; its lifecycle state and a change number that
// invalidates what was derived from it.
#pragma once

#include <cstdint>
#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/datamodel/record_content.h"

namespace dm {

class ModificationDatasource;
struct ServerModification;

class DataRecord : public adt::RcObject {
public:
    // Rollback's answer when no version is left: the record was new.
    static constexpr uint32_t NoVersionLeft = 0x80000000u;

    // No content, Pending: filled by cloning.
    DataRecord() = default;
    DataRecord(adt::SharedPtr<RecordContent> content, BlobCache blobs);
    ~DataRecord() override;

    double recordId() const;
    // Only the flags RF_DELETED, RF_MODIFIED and RF_NEW of the current version.
    uint32_t transactionFlags() const;
    bool isNewRecord() const;
    // The oldest kept version: what the record held before the transaction.
    adt::SharedPtr<RecordContent> topContent() const;

    // True when the content opened a new transaction level.
    bool pushContent(const adt::SharedPtr<RecordContent>& next);
    // A version from the server goes under the pending edits; reset (a
    // virtual cache) replaces the whole stack.
    void pushFront(bool reset, const adt::SharedPtr<RecordContent>& server);
    void commit(uint32_t transactionNo, const adt::SharedPtr<ModificationDatasource>& datasource,
                const ServerModification* modification);
    // The flags of the version dropped, NoVersionLeft when none is left.
    uint32_t rollback(uint32_t transactionNo);

    bool getDoubleOrInt(int field, double& value, bool& isNull) const;
    uint8_t getMultipleWriteProtectionLabel(int field, double& start, double& end) const;
    void pushSha1(int field, const unsigned char* sha1);
    void dropBlobCache();
    void refreshBlobField(int field);
    adt::SharedPtr<DataRecord> cloneVirtual() const;
    void dispose() override;

    adt::SharedPtr<RecordContent> content;
    // Oldest first; element 0 is the server's version when its number is 0.
    adt::Array<adt::SharedPtr<RecordContent>> olderVersions;
    std::unique_ptr<BlobFileSha1Cache> sha1Cache;
    BlobCache blobCache;
    int32_t changeNo = 0;
    uint32_t deletionTransaction = 0;
    uint8_t state = Pending;
    adt::LongString traceText;

private:
    void checkEditable() const;
};

} // namespace dm
