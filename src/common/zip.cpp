#include "common/zip.h"

#include "adt/adt_encoding.h"
#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_string_view.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace zip {

// The records are written and read as their memory images.
static_assert(std::endian::native == std::endian::little, "zip records are little-endian");

namespace {

#pragma pack(push, 1)
struct LocalFileHeader {
    uint32_t signature;
    uint16_t versionNeeded;
    uint16_t flags;
    uint16_t method;
    uint16_t dosTime;
    uint16_t dosDate;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t uncompressedSize;
    uint16_t nameLength;
    uint16_t extraLength;
};

struct CentralDirHeader {
    uint32_t signature;
    uint8_t versionMadeBy;
    uint8_t hostMadeBy;
    uint16_t versionNeeded;
    uint16_t flags;
    uint16_t method;
    uint16_t dosTime;
    uint16_t dosDate;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t uncompressedSize;
    uint16_t nameLength;
    uint16_t extraLength;
    uint16_t commentLength;
    uint16_t diskNumber;
    uint16_t internalAttributes;
    uint32_t externalAttributes;
    uint32_t localHeaderOffset;
};

struct EndOfCentralDir {
    uint32_t signature;
    uint16_t disk;
    uint16_t dirDisk;
    uint16_t diskEntries;
    uint16_t totalEntries;
    uint32_t dirSize;
    uint32_t dirOffset;
    uint16_t commentLength;
};

struct Zip64EndLocator {
    uint32_t signature;
    uint32_t dirDisk;
    uint64_t endOffset;
    uint32_t totalDisks;
};

struct Zip64EndOfCentralDir {
    uint32_t signature;
    uint64_t recordSize;
    uint16_t versionMadeBy;
    uint16_t versionNeeded;
    uint32_t disk;
    uint32_t dirDisk;
    uint64_t diskEntries;
    uint64_t totalEntries;
    uint64_t dirSize;
    uint64_t dirOffset;
};
#pragma pack(pop)

static_assert(sizeof(LocalFileHeader) == 30);
static_assert(sizeof(CentralDirHeader) == 46);
static_assert(sizeof(EndOfCentralDir) == 22);
static_assert(sizeof(Zip64EndLocator) == 20);
static_assert(sizeof(Zip64EndOfCentralDir) == 56);

constexpr uint32_t LocalSignature = 0x04034B50;
constexpr uint32_t CentralSignature = 0x02014B50;
constexpr uint32_t EndSignature = 0x06054B50;
constexpr uint32_t Zip64LocatorSignature = 0x07064B50;
constexpr uint32_t Zip64EndSignature = 0x06064B50;

constexpr uint16_t Utf8NameFlag = 0x0800;
constexpr uint16_t Saturated16 = 0xFFFF;
constexpr uint32_t Saturated32 = 0xFFFFFFFF;
constexpr uint16_t Zip64ExtraId = 1;
constexpr uint16_t MethodDeflated = 8;
constexpr uint16_t VersionNeeded = 20;
// The archive bit of MS-DOS.
constexpr uint32_t ArchiveAttribute = 0x20;
// One length/distance pair of at least two bits gives at most 258 bytes.
constexpr uint64_t MaxDeflateRatio = 1032;

const char* const TooBigText = "ZipWriter: архив больше 4 ГБ, а ZIP64 не поддерживается";
const char* const TooManyText = "ZipWriter: больше 65534 файлов в архиве, а ZIP64 не поддерживается";

void toDos(adt::DateTime t, uint16_t& date, uint16_t& time)
{
    adt::TimeInfo ti;
    t.Decode(&ti);
    // The DOS fields hold the years 1980 to 2107.
    if (ti.year < 1980) {
        date = (1 << 5) | 1;
        time = 0;
    } else if (ti.year > 2107) {
        date = (127 << 9) | (12 << 5) | 31;
        time = (23 << 11) | (59 << 5) | 29;
    } else {
        date = static_cast<uint16_t>(((ti.year - 1980) << 9) | (ti.month << 5) | ti.day);
        time = static_cast<uint16_t>((ti.hour << 11) | (ti.minute << 5) | (ti.second / 2));
    }
}

[[noreturn]] void damaged(const char* what)
{
    throw adt::Exception((std::string("Файл повреждён: ") + what).c_str());
}

// Byte by byte from CP866 to Windows-1251: the Cyrillic letters, Ё and ё.
void cp866ToCp1251(char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<uint8_t>(p[i]);
        if (c >= 0x80 && c <= 0xAF)
            c += 0x40;
        else if (c >= 0xE0 && c <= 0xEF)
            c += 0x10;
        else if (c == 0xF0)
            c = 0xA8;
        else if (c == 0xF1)
            c = 0xB8;
        p[i] = static_cast<char>(c);
    }
}

// Without the UTF-8 flag the code page is guessed from the archiver that made
// the entry: MS-DOS tools and the OS/2 and some NTFS ones wrote CP866, the
// Windows archivers that mark themselves by version 2.5/2.6 and a non-zero
// upper attribute word wrote Windows-1251, as did every other host.
bool namedInCp866(uint8_t host, uint8_t version, uint32_t externalAttributes)
{
    if (host != 0)
        return host == 6 || (host == 11 && version == 50);
    return !((externalAttributes >> 16) != 0 && (version == 25 || version == 26));
}

adt::LongString decodeName(const char* bytes, size_t n, const CentralDirHeader& h)
{
    if (h.flags & Utf8NameFlag)
        return adt::LongString(bytes, static_cast<int>(n));
    std::string ansi(bytes, n);
    if (namedInCp866(h.hostMadeBy, h.versionMadeBy, h.externalAttributes))
        cp866ToCp1251(ansi.data(), n);
    adt::LongString utf8;
    adt::AnsiStringViewToUtf8LongString(adt::StringView(ansi.data(), n), utf8);
    return utf8;
}

// Replaces, in order, the values that hold the ZIP64 marker by the 64-bit
// values of the ZIP64 extended information record, as far as it has them.
void applyZip64Extra(const uint8_t* extra, size_t n, uint64_t* const* values, int count)
{
    size_t pos = 0;
    while (pos + 4 <= n) {
        uint16_t id, size;
        std::memcpy(&id, extra + pos, 2);
        std::memcpy(&size, extra + pos + 2, 2);
        pos += 4;
        size = static_cast<uint16_t>(std::min<size_t>(size, n - pos));
        if (id == Zip64ExtraId) {
            size_t at = 0;
            for (int i = 0; i < count; ++i) {
                if (*values[i] != Saturated32)
                    continue;
                if (at + 8 > size)
                    break;
                std::memcpy(values[i], extra + pos + at, 8);
                at += 8;
            }
            return;
        }
        pos += size;
    }
}

enum class EndStatus { Ok, NoEnd, NoLocator, NoZip64End };

struct EndInfo {
    uint64_t count = 0;
    uint64_t dirSize = 0;
    uint64_t dirOffset = 0;
    bool zip64 = false;
};

EndStatus findEnd(const uint8_t* data, size_t size, EndInfo& info)
{
    EndOfCentralDir end;
    if (size < sizeof end)
        return EndStatus::NoEnd;
    std::memcpy(&end, data + size - sizeof end, sizeof end);
    if (end.signature != EndSignature)
        return EndStatus::NoEnd;
    if (end.totalEntries != Saturated16 && end.dirSize != Saturated32 && end.dirOffset != Saturated32) {
        info = {end.totalEntries, end.dirSize, end.dirOffset, false};
        return EndStatus::Ok;
    }
    Zip64EndLocator locator;
    if (size < sizeof end + sizeof locator)
        return EndStatus::NoLocator;
    std::memcpy(&locator, data + size - sizeof end - sizeof locator, sizeof locator);
    if (locator.signature != Zip64LocatorSignature)
        return EndStatus::NoLocator;
    Zip64EndOfCentralDir end64;
    if (size < sizeof end64 || locator.endOffset > size - sizeof end64)
        return EndStatus::NoZip64End;
    std::memcpy(&end64, data + locator.endOffset, sizeof end64);
    if (end64.signature != Zip64EndSignature)
        return EndStatus::NoZip64End;
    info = {end64.totalEntries, end64.dirSize, end64.dirOffset, true};
    return EndStatus::Ok;
}

} // namespace

// ---------------------------------------------------------------------------

ZipWriter::ZipWriter(adt::MemoryBuffer& out, bool utf8Names)
    : stream(out), position(out.Size()), utf8Names(utf8Names)
{
}

ZipWriter::~ZipWriter() = default;

adt::LongString ZipWriter::encodedName(const adt::LongString& name) const
{
    if (utf8Names)
        return name;
    adt::LongString ansi;
    adt::Utf8LongStringToAnsiLongString(name, ansi);
    return ansi;
}

void ZipWriter::writeOut(const void* data, size_t n)
{
    stream.Write(data, static_cast<unsigned>(n));
    position += n;
}

void ZipWriter::nextEntry(adt::LongString name, adt::CompressionLevel level, adt::DateTime time)
{
    ADT_ASSERT(!finished);
    closeEntry();
    if (entries.count() >= MaxEntries)
        throw adt::Exception(TooManyText);
    if (position > MaxSize)
        throw adt::Exception(TooBigText);
    adt::LongString encoded = encodedName(name);
    if (encoded.Length() > 0xFFFF)
        throw adt::Exception("ZipWriter: имя файла длиннее 65535 байт");

    current = ZipEntry();
    current.name = name;
    current.time = double(time) < 0 ? adt::CurrentDateTime() : time;
    current.localHeaderOffset = position;
    this->level = level;
    state = Opened;

    // Completed by finish, once the sizes and the CRC are known.
    LocalFileHeader h{};
    h.signature = LocalSignature;
    h.nameLength = static_cast<uint16_t>(encoded.Length());
    writeOut(&h, sizeof h);
    writeOut(encoded.c_str(), static_cast<size_t>(encoded.Length()));

    current.contentOffset = position;
    pendingSize = 0;
    entryActive = true;
}

void ZipWriter::startDeflating()
{
    _compressor = new adt::CompressionStream(stream, level, adt::RawDeflate);
    state = Deflating;
    if (pendingSize != 0)
        _compressor->Write(pending, static_cast<unsigned>(pendingSize));
    pendingSize = 0;
}

void ZipWriter::Write(const void* data, unsigned n)
{
    if (!entryActive)
        throw adt::Exception("ZipWriter: не задан входной файл");
    if (n == 0)
        return;
    if (current.uncompressedSize + n > MaxSize)
        throw adt::Exception(TooBigText);

    switch (state) {
    case Opened:
        if (pendingSize + n <= sizeof pending) {
            std::memcpy(pending + pendingSize, data, n);
            pendingSize += static_cast<int>(n);
        } else if (level != adt::NoCompression) {
            startDeflating();
            _compressor->Write(data, n);
        } else {
            Flush();
            writeOut(data, n);
        }
        break;
    case Storing:
        writeOut(data, n);
        break;
    case Deflating:
        _compressor->Write(data, n);
        break;
    default:
        ADT_UNHANDLED_SWITCH(state);
        return;
    }
    current.uncompressedSize += n;
    current.crc = static_cast<uint32_t>(crc32(current.crc, static_cast<const Bytef*>(data), n));
}

void ZipWriter::Flush()
{
    if (state != Opened || pendingSize == 0)
        return;
    // Bytes once written as they are fix the method: later ones may not be deflated.
    writeOut(pending, static_cast<size_t>(pendingSize));
    pendingSize = 0;
    state = Storing;
}

void ZipWriter::closeEntry()
{
    if (!entryActive)
        return;
    entryActive = false;
    Flush();
    current.compressed = state == Deflating;
    if (state == Deflating) {
        _compressor->Flush();
        _compressor.free();
        position = stream.Position();
    }
    state = NoEntry;
    current.compressedSize = position - current.contentOffset;
    if (current.compressedSize > MaxSize)
        throw adt::Exception(TooBigText);
    entries.pushBack(current);
}

void ZipWriter::writeLocalHeader(const ZipEntry& entry, const adt::LongString& name)
{
    LocalFileHeader h{};
    h.signature = LocalSignature;
    h.versionNeeded = VersionNeeded;
    h.flags = utf8Names ? Utf8NameFlag : 0;
    h.method = entry.compressed ? MethodDeflated : 0;
    toDos(entry.time, h.dosDate, h.dosTime);
    h.crc = entry.crc;
    h.compressedSize = static_cast<uint32_t>(entry.compressedSize);
    h.uncompressedSize = static_cast<uint32_t>(entry.uncompressedSize);
    h.nameLength = static_cast<uint16_t>(name.Length());
    stream.Write(&h, sizeof h);
}

void ZipWriter::writeCentralHeader(const ZipEntry& entry, const adt::LongString& name)
{
    CentralDirHeader h{};
    h.signature = CentralSignature;
    h.hostMadeBy = 0;
    if (utf8Names) {
        h.versionMadeBy = VersionNeeded;
        h.externalAttributes = ArchiveAttribute;
    } else {
        // Marks Windows-1251 names for readers that tell the code page by
        // these fields (ours among them); CP866 would be assumed otherwise.
        // The upper word is a Unix mode, rw-r--r-- regular file, as unzip
        // takes it.
        h.versionMadeBy = 25;
        h.externalAttributes = (0100644u << 16) | ArchiveAttribute;
    }
    h.versionNeeded = VersionNeeded;
    h.flags = utf8Names ? Utf8NameFlag : 0;
    h.method = entry.compressed ? MethodDeflated : 0;
    toDos(entry.time, h.dosDate, h.dosTime);
    h.crc = entry.crc;
    h.compressedSize = static_cast<uint32_t>(entry.compressedSize);
    h.uncompressedSize = static_cast<uint32_t>(entry.uncompressedSize);
    h.nameLength = static_cast<uint16_t>(name.Length());
    h.localHeaderOffset = static_cast<uint32_t>(entry.localHeaderOffset);
    writeOut(&h, sizeof h);
    writeOut(name.c_str(), static_cast<size_t>(name.Length()));
}

void ZipWriter::finish()
{
    ADT_ASSERT(!finished);
    closeEntry();
    uint64_t dirOffset = position;
    if (dirOffset > MaxSize)
        throw adt::Exception(TooBigText);

    for (size_t i = 0; i < entries.count(); ++i) {
        const ZipEntry* entry = &entries[i];
        adt::LongString name = encodedName(entry->name);
        uint64_t entryNameLength = static_cast<uint64_t>(name.Length());
        ADT_ASSERT_TEXT((entry->contentOffset - (entry->localHeaderOffset + sizeof(LocalFileHeader))) == entryNameLength,
                        "(entry->contentOffset - (entry->localHeaderOffset + sizeof(LocalFileHeader))) == entryNameLength");
        stream.Seek(entry->localHeaderOffset);
        writeLocalHeader(*entry, name);
    }
    stream.Seek(dirOffset);
    for (size_t i = 0; i < entries.count(); ++i)
        writeCentralHeader(entries[i], encodedName(entries[i].name));

    uint64_t dirSize = position - dirOffset;
    if (dirSize > MaxSize || position > MaxSize)
        throw adt::Exception(TooBigText);
    EndOfCentralDir end{};
    end.signature = EndSignature;
    end.diskEntries = static_cast<uint16_t>(entries.count());
    end.totalEntries = end.diskEntries;
    end.dirSize = static_cast<uint32_t>(dirSize);
    end.dirOffset = static_cast<uint32_t>(dirOffset);
    writeOut(&end, sizeof end);
    finished = true;
}

// ---------------------------------------------------------------------------

ZipReader::ZipReader(adt::LongString path)
    : _stream(_input)
{
    adt::File file(path.c_str(), adt::AccessRead);
    size_t size = file.Size();
    _input.SetSize(size);
    size_t done = 0;
    while (done < size) {
        unsigned piece = static_cast<unsigned>(std::min<size_t>(size - done, 1u << 30));
        unsigned got = file.Read(_input.Data() + done, piece);
        if (got == 0)
            break;
        done += got;
    }
    // A file that shrank while it was read is judged by what was read.
    _input.SetSize(done);
    parse();
}

ZipReader::ZipReader(adt::MemoryBuffer&& archive)
    : _input(std::move(archive)), _stream(_input)
{
    parse();
}

unsigned ZipReader::Read(void*, unsigned)
{
    return 0;
}

bool ZipReader::readAt(uint64_t offset, void* dst, size_t n)
{
    if (offset > _input.Size() || n > _input.Size() - offset)
        return false;
    _stream.Seek(offset);
    return _stream.Read(dst, static_cast<unsigned>(n)) == n;
}

void ZipReader::parse()
{
    uint64_t count = 0;
    readEndOfCentralDir(count);
    readCentralDir(count);
    readLocalHeaders();
}

void ZipReader::readEndOfCentralDir(uint64_t& count)
{
    EndInfo info;
    switch (findEnd(_input.Data(), _input.Size(), info)) {
    case EndStatus::Ok:
        break;
    case EndStatus::NoEnd:
        damaged("не найдена сигнатура EOCD");
    case EndStatus::NoLocator:
        zip64 = true;
        damaged("не найдена сигнатура Z64EOCDL");
    case EndStatus::NoZip64End:
        zip64 = true;
        damaged("не найдена сигнатура Z64EOCD");
    }
    zip64 = info.zip64;
    count = info.count;
    centralDirSize = info.dirSize;
    _centralDirOffset = info.dirOffset;
}

void ZipReader::readCentralDir(uint64_t count)
{
    // The local headers come first, so a directory at 0 holds nothing that
    // could be read (it is what the lone end record of an empty archive says).
    if (_centralDirOffset == 0)
        throw adt::Exception("Архив пуст или повреждён: нет центрального каталога");
    uint64_t pos = _centralDirOffset;
    // Every header takes 46 bytes at least, so a damaged count ends the loop
    // at the end of the buffer.
    for (uint64_t i = 0; i < count; ++i) {
        CentralDirHeader h;
        if (!readAt(pos, &h, sizeof h) || h.signature != CentralSignature)
            damaged("не найдена сигнатура CFH");
        std::string nameAndExtra(size_t(h.nameLength) + h.extraLength, '\0');
        if (!readAt(pos + sizeof h, nameAndExtra.data(), nameAndExtra.size()))
            damaged("не найдена сигнатура CFH");

        ZipEntry entry;
        entry.crc = h.crc;
        entry.compressedSize = h.compressedSize;
        entry.uncompressedSize = h.uncompressedSize;
        entry.localHeaderOffset = h.localHeaderOffset;
        entry.compressed = h.method != 0;
        // The marker means ZIP64 whether or not the end record says so: small
        // archives may hold entries whose sizes alone needed ZIP64.
        uint64_t* values[] = {&entry.uncompressedSize, &entry.compressedSize, &entry.localHeaderOffset};
        applyZip64Extra(reinterpret_cast<const uint8_t*>(nameAndExtra.data()) + h.nameLength, h.extraLength, values, 3);
        entry.name = decodeName(nameAndExtra.data(), h.nameLength, h);
        entries.pushBack(entry);
        pos += sizeof h + h.nameLength + h.extraLength + h.commentLength;
    }
}

void ZipReader::readLocalHeaders()
{
    for (size_t i = 0; i < entries.count(); ++i) {
        ZipEntry& entry = entries[i];
        LocalFileHeader h;
        if (!readAt(entry.localHeaderOffset, &h, sizeof h) || h.signature != LocalSignature)
            damaged("не найдена сигнатура LFH.");
        if (h.method > MethodDeflated)
            throw adt::Exception("Неизвестный метод компресии.");
        entry.compressed = h.method != 0;
        entry.time = DOSToDateTime(h.dosDate, h.dosTime);
        // The central directory is the authority; a local ZIP64 record only
        // fills what it left at the marker.
        if (zip64 && (entry.uncompressedSize == Saturated32 || entry.compressedSize == Saturated32)) {
            std::string extra(h.extraLength, '\0');
            if (readAt(entry.localHeaderOffset + sizeof h + h.nameLength, extra.data(), extra.size())) {
                uint64_t localSizes[2] = {h.uncompressedSize, h.compressedSize};
                uint64_t* values[] = {&localSizes[0], &localSizes[1]};
                applyZip64Extra(reinterpret_cast<const uint8_t*>(extra.data()), extra.size(), values, 2);
                if (entry.uncompressedSize == Saturated32)
                    entry.uncompressedSize = localSizes[0];
                if (entry.compressedSize == Saturated32)
                    entry.compressedSize = localSizes[1];
            }
        }
        entry.contentOffset = entry.localHeaderOffset + sizeof h + h.nameLength + h.extraLength;
    }
}

ZipEntry* ZipReader::getEntry(int index)
{
    ADT_ASSERT_TEXT(entries.validIndex(size_t(index)), "entries.validIndex(index)");
    if (!entries.validIndex(size_t(index)))
        return nullptr;
    return &entries[size_t(index)];
}

int ZipReader::indexOfEntry(adt::LongString name) const
{
    for (size_t i = 0; i < entries.count(); ++i) {
        if (adt::StringCompare(entries[i].name.c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

static void notFound(const adt::LongString& name)
{
    throw adt::Exception((std::string("Не найден \"") + name.c_str() + "\" в архиве").c_str());
}

ZipEntry* ZipReader::getEntryByName(adt::LongString name)
{
    int index = indexOfEntry(name);
    if (index < 0)
        notFound(name);
    return getEntry(index);
}

void ZipReader::getContentEntryByName(adt::LongString name, adt::MemoryBuffer& out)
{
    int index = indexOfEntry(name);
    if (index < 0)
        notFound(name);
    getContentEntry(index, out);
}

void ZipReader::getContentEntry(int index, adt::MemoryBuffer& out)
{
    ZipEntry* entry = getEntry(index);
    if (entry == nullptr)
        return;
    auto entryDamaged = [&](const char* what) {
        damaged((std::string(what) + " \"" + entry->name.c_str() + "\"").c_str());
    };
    uint64_t stored = entry->compressed ? entry->compressedSize : entry->uncompressedSize;
    if (entry->contentOffset > _input.Size() || stored > _input.Size() - entry->contentOffset)
        entryDamaged("данные выходят за конец архива у файла");
    if (entry->compressed && entry->uncompressedSize / MaxDeflateRatio > entry->compressedSize)
        entryDamaged("неверный размер файла");

    if (!entry->compressed) {
        out.Assign(_input.Data() + entry->contentOffset, stored);
    } else {
        // The compressed bytes are read where they lie, without a copy.
        adt::ExternalBuffer compressed(_input.Data() + entry->contentOffset, stored);
        compressed.SetSize(stored);
        adt::CompressionMemoryStream inflater(compressed, true);
        out.SetSize(entry->uncompressedSize);
        uint64_t done = 0;
        while (done < entry->uncompressedSize) {
            unsigned piece = static_cast<unsigned>(std::min<uint64_t>(entry->uncompressedSize - done, 1u << 30));
            unsigned got = inflater.Read(out.Data() + done, piece);
            if (got == 0)
                break;
            done += got;
        }
        uint8_t extra;
        if (done != entry->uncompressedSize || inflater.Read(&extra, 1) != 0)
            entryDamaged("неверный размер файла");
    }
    uLong crc = crc32(0, nullptr, 0);
    for (uint64_t done = 0; done < out.Size();) {
        auto piece = static_cast<uInt>(std::min<uint64_t>(out.Size() - done, 1u << 30));
        crc = crc32(crc, out.Data() + done, piece);
        done += piece;
    }
    if (crc != entry->crc)
        entryDamaged("неверная контрольная сумма файла");
}

uint64_t ZipReader::getCentralDirOffset(const void* data, size_t size)
{
    EndInfo info;
    if (findEnd(static_cast<const uint8_t*>(data), size, info) != EndStatus::Ok)
        return 0;
    return info.dirOffset;
}

adt::DateTime ZipReader::DOSToDateTime(unsigned short date, unsigned short time)
{
    adt::TimeInfo ti;
    ti.second = 2 * (time & 31);
    ti.minute = (time >> 5) & 63;
    ti.hour = time >> 11;
    ti.day = date & 31;
    ti.month = (date >> 5) & 15;
    ti.year = 1980 + (date >> 9);
    return adt::DateTime(ti);
}

} // namespace zip
