#include "testserver/data_upload.h"

#include "testserver/data_commit.h"
#include "testserver/data_record_bodies.h"
#include "testserver/data_record_rows.h"
#include "testserver/data_store.h"
#include "testserver/fixtures.h"
#include "testserver/tag_codec.h"

#include <openssl/sha.h>
#include <sqlite3.h>

namespace testserver {

namespace {

std::string sha1Of(std::string_view bytes)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// Uploaded files live in a temporary table of the store's connection: kept
// for the run, never written into the kept data file.
void ensureStore(DataStore& data)
{
    if (sqlite3_exec(data.db(), "CREATE TEMP TABLE IF NOT EXISTS uploaded_files(sha1 BLOB PRIMARY KEY, data BLOB NOT NULL)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DataError(std::string("SQL error: ") + sqlite3_errmsg(data.db()));
}

// The blob file field an upload is for; a refusal when the table or the
// field does not fit.
std::optional<RequestOutcome> checkTarget(const DataStore& data, const RequestHeader& header, const UploadBody& b)
{
    const DataTable* table = data.findTable(header.nodeId);
    if (!table)
        return failedOutcome(kNodeNotFound, "[ид таблицы: " + formatNumber(header.nodeId) + "]");
    const DataField* f = table->findField(b.fieldId);
    if (!f || f->dataType != kTypeBlobFile)
        return failedOutcome(kBadParameters, "поле " + std::to_string(b.fieldId) + " таблицы "
                                                 + formatNumber(table->id) + " не файл");
    if (b.size > kMaxItemSize)
        return failedOutcome(kBadParameters, "файл больше " + std::to_string(kMaxItemSize) + " байт");
    return std::nullopt;
}

} // namespace

bool isDataUploadRequest(uint32_t code)
{
    return code == kUploadBlobFile;
}

std::optional<std::string> uploadedFile(DataStore& data, std::string_view sha1)
{
    ensureStore(data);
    SqlStatement s(data.db(), "SELECT data FROM temp.uploaded_files WHERE sha1 = ?");
    s.bindBlob(1, sha1);
    if (!s.step())
        return std::nullopt;
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s.get(), 0));
    return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(s.get(), 0)));
}

// 521: item 3 the file's SHA-1, item 5 per chunk its SHA-1, item 1 the size,
// when the server holds the file; nothing when it does not, so that the
// client sends every chunk.
RequestOutcome answerUploadInfo(DataStore& data, const RequestHeader& header, std::string_view body)
{
    const UploadBody b = readUploadBody(body);
    if (auto refused = checkTarget(data, header, b))
        return *refused;
    TagWriter w;
    const std::optional<std::string> held = uploadedFile(data, b.sha1);
    if (held && held->size() == b.size) {
        w.put(3, b.sha1);
        for (size_t at = 0; at < held->size(); at += b.chunkSize)
            w.put(5, sha1Of(std::string_view(*held).substr(at, b.chunkSize)));
        w.putU64(1, held->size());
    }
    RequestOutcome out = dataOutcome(w.take());
    out.events.push_back("upload-info field=" + std::to_string(b.fieldId) + (held ? " held" : " new"));
    return out;
}

// 520: the chunks make up the file; its size and SHA-1 must be the body's.
RequestOutcome answerUpload(DataStore& data, const FixtureUser* user, const RequestHeader& header,
                            std::string_view body, std::string_view upload)
{
    if (!user || !user->mayWriteData)
        return failedOutcome(kNoRights, "[пользователь: " + (user ? user->login : std::string()) + "]");
    const UploadBody b = readUploadBody(body);
    if (auto refused = checkTarget(data, header, b))
        return *refused;
    std::string file(b.size, '\0');
    uint64_t covered = 0;
    for (const UploadChunk& c : readUploadChunks(upload)) {
        if (c.offset > b.size || c.bytes.size() > b.size - c.offset)
            return failedOutcome(kBadParameters, "часть файла со смещением " + std::to_string(c.offset)
                                                     + " выходит за его размер " + std::to_string(b.size));
        file.replace(c.offset, c.bytes.size(), c.bytes);
        covered += c.bytes.size();
    }
    if (covered < b.size)
        return failedOutcome(kBadParameters, "файл передан не полностью: " + std::to_string(covered) + " байт из "
                                                 + std::to_string(b.size));
    if (sha1Of(file) != b.sha1)
        return failedOutcome(kBadParameters, "контрольная сумма файла не совпадает");
    ensureStore(data);
    SqlStatement s(data.db(), "INSERT OR REPLACE INTO temp.uploaded_files(sha1, data) VALUES(?, ?)");
    s.bindBlob(1, b.sha1);
    s.bindBlob(2, file);
    s.step();
    RequestOutcome out = dataOutcome({});
    out.events.push_back("upload field=" + std::to_string(b.fieldId) + " bytes=" + std::to_string(file.size()));
    return out;
}

} // namespace testserver
