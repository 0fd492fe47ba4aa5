// Blob file uploads: the information request (521) tells what the server
// holds of a file, the upload request (520) brings its chunks after the
// body. Uploaded files are kept for the run by their SHA-1, for commits
// that set a blob file field by its checksum (item 35).
#pragma once

#include "testserver/request_handlers.h"

#include <optional>
#include <string>
#include <string_view>

namespace testserver {

class DataStore;
struct FixtureUser;

enum DataUploadCode : uint32_t {
    kUploadBlobFile = 520,
    kGetUploadBlobFileInfo = 521,
};

// 520: its answer waits for the chunks.
bool isDataUploadRequest(uint32_t code);

RequestOutcome answerUploadInfo(DataStore& data, const RequestHeader& header, std::string_view body);
// upload: the chunk messages as they came, one after another.
RequestOutcome answerUpload(DataStore& data, const FixtureUser* user, const RequestHeader& header,
                            std::string_view body, std::string_view upload);

// The bytes of an uploaded file with this SHA-1, if the run has one.
std::optional<std::string> uploadedFile(DataStore& data, std::string_view sha1);

} // namespace testserver
