// Zip archives in memory: a writer that builds one in a caller's buffer and a
// reader over a whole archive held in one buffer. Entries are stored or
// deflated. The writer writes the plain format only and refuses what would
// need ZIP64; the reader also understands ZIP64 records.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_compress.h"
#include "adt/adt_date.h"
#include "adt/adt_rc.h"
#include "adt/adt_stream.h"
#include "adt/adt_string.h"

#include <cstddef>
#include <cstdint>

namespace zip {

struct ZipEntry {
    // UTF-8.
    adt::LongString name;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    adt::DateTime time;
    uint64_t localHeaderOffset = 0;
    uint64_t contentOffset = 0;
    // Deflated, else stored.
    bool compressed = false;
    // CRC-32 of the uncompressed data.
    uint32_t crc = 0;
};

// Writes entries one after another straight into the caller's buffer; finish
// rewrites the local headers in place and appends the central directory.
// An entry of 128 bytes or fewer is always stored: deflating cannot pay there.
class ZipWriter : public adt::OutputStream {
public:
    // The plain format's limits: values at or above these are ZIP64 markers.
    static constexpr uint64_t MaxEntries = 0xFFFF - 1;
    static constexpr uint64_t MaxSize = 0xFFFFFFFFu - 1;

    // out must be empty. Without utf8Names the names are written in Windows-1251.
    ZipWriter(adt::MemoryBuffer& out, bool utf8Names);
    ~ZipWriter() override;

    // Closes the current entry and opens the next; a negative time means now.
    void nextEntry(adt::LongString name, adt::CompressionLevel level, adt::DateTime time);
    void Write(const void* data, unsigned n) override;
    // Writes the held-back first bytes of the entry as they are: the entry is stored.
    void Flush() override;
    // Closes the current entry and completes the archive.
    void finish();

private:
    enum State { NoEntry = 0, Opened = 1, Storing = 2, Deflating = 3 };

    void closeEntry();
    void writeOut(const void* data, size_t n);
    void startDeflating();
    adt::LongString encodedName(const adt::LongString& name) const;
    void writeLocalHeader(const ZipEntry& entry, const adt::LongString& name);
    void writeCentralHeader(const ZipEntry& entry, const adt::LongString& name);

    adt::Array<ZipEntry> entries;
    ZipEntry current;
    adt::SeekableMemoryOutputStream stream;
    adt::UniquePtr<adt::CompressionStream> _compressor;
    uint64_t position = 0;
    bool entryActive = false;
    adt::CompressionLevel level = adt::DefaultCompression;
    int state = NoEntry;
    uint8_t pending[128];
    int pendingSize = 0;
    bool utf8Names;
    bool finished = false;
};

// Parses the whole archive when constructed; read-only afterwards. Damaged
// archives throw adt::Exception, never read outside the buffer.
class ZipReader : public adt::InputStream {
public:
    // Reads the whole file.
    explicit ZipReader(adt::LongString path);
    // Takes the archive over.
    explicit ZipReader(adt::MemoryBuffer&& archive);

    // Read through the operations below; as a stream it is always at its end.
    unsigned Read(void* buf, unsigned len) override;

    size_t entryCount() const { return entries.count(); }
    ZipEntry* getEntry(int index);
    // The first entry of exactly this name, or -1.
    int indexOfEntry(adt::LongString name) const;
    ZipEntry* getEntryByName(adt::LongString name);
    // The entry's uncompressed data, checked against its size and CRC-32.
    void getContentEntry(int index, adt::MemoryBuffer& out);
    void getContentEntryByName(adt::LongString name, adt::MemoryBuffer& out);
    size_t fileSize() const { return _input.Size(); }
    void close() {}

    // The central directory offset of an archive held in memory, or 0 when
    // the bytes do not end with an end record (or its ZIP64 records are
    // missing). Recognises zip data.
    static uint64_t getCentralDirOffset(const void* data, size_t size);
    static adt::DateTime DOSToDateTime(unsigned short date, unsigned short time);

private:
    void parse();
    void readEndOfCentralDir(uint64_t& count);
    void readCentralDir(uint64_t count);
    void readLocalHeaders();
    bool readAt(uint64_t offset, void* dst, size_t n);

    adt::MemoryBuffer _input;
    uint64_t _centralDirOffset = 0;
    uint64_t centralDirSize = 0;
    adt::Array<ZipEntry> entries;
    adt::SeekableMemoryInputStream _stream;
    bool zip64 = false;
};

} // namespace zip
