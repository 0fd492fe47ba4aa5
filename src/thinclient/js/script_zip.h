// Zip archives for scripts: a reader over a whole archive in memory with one
// object per entry, and a writer that builds the archive in memory and
// writes it to its file when closed.
#pragma once

#include <cstdint>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_date.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "common/zip.h"
#include "thinclient/js/dukcpp.h"

class JSZipReaderEntry : public ScriptableObject {
public:
    void initScriptClass(duk_context* ctx) override;

    static duk_ret_t scriptName(JSZipReaderEntry* self, duk_context* ctx);
    static duk_ret_t scriptSize(JSZipReaderEntry* self, duk_context* ctx);
    static duk_ret_t scriptCompressedSize(JSZipReaderEntry* self, duk_context* ctx);
    static duk_ret_t scriptCrc(JSZipReaderEntry* self, duk_context* ctx);
    static duk_ret_t scriptModificationTime(JSZipReaderEntry* self, duk_context* ctx);
    static duk_ret_t scriptIsDirectory(JSZipReaderEntry* self, duk_context* ctx);
    static duk_ret_t scriptAsBinary(JSZipReaderEntry* self, duk_context* ctx);
    static duk_ret_t scriptSaveToFile(JSZipReaderEntry* self, duk_context* ctx);
    static duk_ret_t scriptSaveToBlob(JSZipReaderEntry* self, duk_context* ctx);

    int32_t index = 0;
    zip::ZipReader* archive = nullptr;
    adt::LongString name;
};

class JSZipReader : public ScriptableObject {
public:
    explicit JSZipReader(adt::MemoryBuffer&& bytes);
    ~JSZipReader() override;
    void initScriptClass(duk_context* ctx) override;
    void unlinkScriptObject() override;

    static duk_ret_t scriptEntry(JSZipReader* self, duk_context* ctx);
    static duk_ret_t scriptClose(JSZipReader* self, duk_context* ctx);
    static duk_ret_t scriptNextEntry(JSZipReader* self, duk_context* ctx);
    static duk_ret_t scriptReset(JSZipReader* self, duk_context* ctx);
    static duk_ret_t scriptExtractTo(JSZipReader* self, duk_context* ctx);

    // Every entry below the folder; refuses entries whose names lead out of it.
    void extractTo(const char* folder);
    void releaseEntries();

    zip::ZipReader archive;
    std::vector<JSZipReaderEntry*> entries;
    int32_t position = -1;
    bool closed = false;

private:
    JSZipReaderEntry* entryAt(int32_t i);
};

class JSZipWriterEntry : public ScriptableObject {
public:
    void initScriptClass(duk_context* ctx) override;

    static duk_ret_t scriptName(JSZipWriterEntry* self, duk_context* ctx);
    static duk_ret_t scriptSize(JSZipWriterEntry* self, duk_context* ctx);
    static duk_ret_t scriptModificationTime(JSZipWriterEntry* self, duk_context* ctx);
    static duk_ret_t scriptIsDirectory(JSZipWriterEntry* self, duk_context* ctx);

    adt::LongString name;
    int32_t size = 0;
    adt::DateTime modificationTime;
};

class JSZipWriter : public ScriptableObject {
public:
    explicit JSZipWriter(const char* target);
    ~JSZipWriter() override;
    void initScriptClass(duk_context* ctx) override;
    void unlinkScriptObject() override;

    static duk_ret_t scriptGetCompressed(JSZipWriter* self, duk_context* ctx);
    static duk_ret_t scriptSetCompressed(JSZipWriter* self, duk_context* ctx);
    static duk_ret_t scriptClose(JSZipWriter* self, duk_context* ctx);
    static duk_ret_t scriptNextEntry(JSZipWriter* self, duk_context* ctx);
    static duk_ret_t scriptWriteFromFile(JSZipWriter* self, duk_context* ctx);
    static duk_ret_t scriptWriteFromBinary(JSZipWriter* self, duk_context* ctx);
    static duk_ret_t scriptWriteFromBlob(JSZipWriter* self, duk_context* ctx);

    // Completes the archive and writes it to a new file at target.
    void close();
    void add(const void* data, size_t n);

    // UTF-8, like every other path of the package.
    adt::LongString target;
    adt::MemoryBuffer output;
    zip::ZipWriter writer{output, true};
    std::vector<JSZipWriterEntry*> entries;
    int32_t position = -1;
    bool started = false;
    bool compressed = true;
    bool closed = false;

private:
    void requireEntry();
    bool finished = false;
};

// FileSystem.createZipReader(path) and FileSystem.createZipWriter(path).
duk_ret_t scriptCreateZipReader(duk_context* ctx);
duk_ret_t scriptCreateZipWriter(duk_context* ctx);
