// Rows as the client's row reader takes them, for the record requests and
// the load requests alike: the layout (item 27, one 8-byte entry per field:
// id and data type) and per record a row buffer (a null bit map and the
// present values), read from SQLite with statements whose text comes from
// the metadata only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace testserver {

struct DataField;
struct DataTable;

// The layout item's payload for these fields.
std::string rowLayout(const std::vector<const DataField*>& fields);

// "SELECT id, <columns> FROM <table>": the record id, then the fields.
std::string selectRecords(const DataTable& table, const std::vector<const DataField*>& fields);

// How much of a blob a row carries, as a load request's blob receiving asks:
// nothing (the client asks for it later), its size, or the value as the
// record requests send it.
enum : uint32_t { kBlobsDeferred = 0, kBlobsSize = 1, kBlobsValue = 2 };

// The row buffer of the statement's current row, the fields' values from
// column `first` on.
std::string rowBuffer(sqlite3_stmt* stmt, int first, const std::vector<const DataField*>& fields,
                      uint32_t blobReceiving = kBlobsValue);

// The blob kind a row carries a field of this type in: 1 nothing, 3 only
// the size (always for a blob file: its data comes by request 33), 2 the
// data, 4 an 8-byte length and the data (a text blob).
uint32_t recordBlobKind(const DataField& field, uint32_t receiving = kBlobsValue);

// Row values, appended to `out`. A text goes in Windows-1251 where it can,
// else marked UTF-8 followed by one zero byte per code point and one for
// the NUL (the bytes the client's reader steps over after such a text).
void appendRowText(std::string& out, std::string_view utf8);
// UTF-16 code units and a zero unit.
void appendRowUtf16(std::string& out, std::string_view utf8);
void appendRowBlob(std::string& out, uint32_t kind, std::string_view bytes);

// UTF-16LE code units as UTF-8 (an unpaired surrogate becomes U+FFFD),
// up to the first zero unit.
std::string utf16ToUtf8(std::string_view units);

// The table's fields in position order.
std::vector<const DataField*> allFields(const DataTable& table);

} // namespace testserver
