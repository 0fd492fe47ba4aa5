// Readers of the bodies of the record requests and of the commit: tagged
// streams checked as strictly as the application server checks them (item
// sizes, tag order, counts). They throw ProtocolError with the detail the
// refusal carries; nothing here touches the data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testserver {

// Request 30: the records of one table by id.
struct RecordContentBody {
    double tableId = 0;
    std::vector<double> ids;
    std::string constants;          // item 32 as it came; the demo has no per-user constants in SQL
    std::optional<double> point;    // item 33, a point in time
    double formId = 0;              // item 41
    uint32_t sourceUid = 0;         // item 42
};
RecordContentBody readRecordContentBody(std::string_view body);

// One field value of a commit: the value item's tag (0 when the field id
// stands without a value) and its payload as it came.
struct CommitValue {
    int32_t fieldId = 0;
    uint8_t tag = 0;
    std::string payload;
};

enum class CommitKind { None, Append, Modify, Delete };

struct CommitModification {
    CommitKind kind = CommitKind::None;
    double ownerId = 0;                  // item 30
    int32_t sourceUid = 0;               // item 31
    double tableId = 0;                  // item 5, or the one written last before
    std::string message;                 // item 36 (UTF-8), or the one written last before
    std::optional<int32_t> id;           // item 38, the modification id
    double recordId = 0;                 // item 2, 1 or 3
    bool silent = false;                 // item 42
    double parentTableId = 0, parentRecordId = 0;  // item 19
    int32_t linkId = 0;
    std::vector<CommitValue> values;     // the field block, in order
};

struct CommitItem {
    std::optional<double> databaseId;    // item 55
    std::vector<CommitModification> modifications;
};

struct CommitBody {
    std::optional<double> ownerId;       // item 29
    std::optional<double> secondId;      // item 28
    bool several = false;                // item 56
    std::vector<CommitItem> items;
};
CommitBody readCommitBody(std::string_view body);

// Request 553: a chain of directories, the first with its record ids, each
// later one reached through a reference field of the one before.
struct ChainLevel {
    double tableId = 0;
    int32_t viaField = 0;      // item 17; 0 for the first level
};
struct DirectoryChainBody {
    double formId = 0;         // item 41
    uint32_t sourceUid = 0;    // item 42
    std::vector<ChainLevel> levels;
    std::vector<double> ids;   // the first level's items 1
};
DirectoryChainBody readDirectoryChainBody(std::string_view body);

// Requests 33 and 525: the raw 24-byte blob address.
struct BlobAddress {
    double tableId = 0;
    double recordId = 0;
    int32_t fieldId = 0;
};
BlobAddress readBlobAddress(std::string_view body);

// Request 35: the table, the record ids, the check text.
struct DeleteCheckBody {
    double tableId = 0;
    std::vector<double> ids;
    std::string text;          // item 6 as UTF-8; empty when absent
};
DeleteCheckBody readDeleteCheckBody(std::string_view body);

// Request 96: per generator its field, its kind and its text.
struct GeneratorAsk {
    int32_t fieldId = 0;
    int32_t kind = 0;
    std::string text;
};
std::vector<GeneratorAsk> readGeneratorBody(std::string_view body);

// Requests 521 and 520: the file an upload is about.
struct UploadBody {
    uint64_t size = 0;         // item 1
    uint32_t chunkSize = 0;    // item 2
    std::string sha1;          // item 3, 20 bytes
    int32_t fieldId = 0;       // item 4
};
UploadBody readUploadBody(std::string_view body);

// The chunk messages that follow an upload request: item 7 the chunk's
// offset in the file, item 6 its bytes.
struct UploadChunk {
    uint64_t offset = 0;
    std::string_view bytes;
};
std::vector<UploadChunk> readUploadChunks(std::string_view data);

} // namespace testserver
