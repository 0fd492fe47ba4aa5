// Small file services of the tools: opening a file with the desktop,
// writing downloaded bytes, and file tests.
#pragma once

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"

namespace adt {
class FilePath;
}

namespace tools {

// Opens the file with the desktop's default program (adt::File::SystemExecute);
// the verb is not used here.
void executeFile(const char* path, const char* verb);
// Replaces the file at path with the bytes (any length); name is not used.
// Errors of the file layer are thrown.
void downloadFile(const char* path, const char* name, const adt::MemoryBuffer& buffer);
// The path exists and is not a folder.
bool onlyFileExist(const char* path);
// The path is a folder.
bool directoryExist(const char* path);
// This platform has no download folder of its own: the path stays as it is.
void getDefaultDownloadFolder(adt::FilePath& path);

} // namespace tools
