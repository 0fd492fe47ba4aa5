#include "common/zip.h"

#include "adt/adt_buffer.h"
#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include "support/hex_bytes.h"
#include "support/assert_text.h"
#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes hex(const char* text) { return vuro_test::hexBytes(text); }

Bytes bytesOf(const adt::MemoryBuffer& b) { return Bytes(b.Data(), b.Data() + b.Size()); }
Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

adt::MemoryBuffer bufferOf(const Bytes& bytes)
{
    adt::MemoryBuffer b;
    b.Assign(bytes.data(), bytes.size());
    return b;
}

zip::ZipReader readerOf(const Bytes& bytes) { return zip::ZipReader(bufferOf(bytes)); }

Bytes content(zip::ZipReader& r, int index)
{
    adt::MemoryBuffer out;
    r.getContentEntry(index, out);
    return bytesOf(out);
}

uint16_t le16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8); }
uint32_t le32(const Bytes& b, size_t at) { return le16(b, at) | uint32_t(le16(b, at + 2)) << 16; }
void put16(Bytes& b, size_t at, uint16_t v)
{
    b.at(at) = v & 0xFF;
    b.at(at + 1) = v >> 8;
}
void put32(Bytes& b, size_t at, uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

uint32_t zlibCrc(const Bytes& b) { return static_cast<uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size()))); }

// zlib itself inflates the raw deflate data.
Bytes zlibInflateRaw(const uint8_t* data, size_t n)
{
    z_stream zs{};
    EXPECT_EQ(inflateInit2(&zs, -15), Z_OK);
    Bytes out;
    uint8_t chunk[65536];
    zs.next_in = const_cast<uint8_t*>(data);
    zs.avail_in = static_cast<uInt>(n);
    int r;
    do {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        r = inflate(&zs, Z_NO_FLUSH);
        EXPECT_TRUE(r == Z_OK || r == Z_STREAM_END) << r;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
    } while (r == Z_OK);
    inflateEnd(&zs);
    return out;
}

Bytes semiCompressible(size_t n, uint32_t seed)
{
    static const char* words[] = {"запрос", "reply", "node", "узел", "42", "trace", "время", "ok"};
    std::mt19937 gen(seed);
    Bytes out;
    while (out.size() < n) {
        const char* w = words[gen() % 8];
        out.insert(out.end(), w, w + std::strlen(w));
        out.push_back(gen() % 9 == 0 ? '\n' : ' ');
    }
    out.resize(n);
    return out;
}

Bytes randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& c : out)
        c = static_cast<uint8_t>(gen());
    return out;
}

adt::DateTime dateTime(int year, int month, int day, int hour, int minute, int second)
{
    adt::TimeInfo ti;
    ti.year = year;
    ti.month = month;
    ti.day = day;
    ti.hour = hour;
    ti.minute = minute;
    ti.second = second;
    return adt::DateTime(ti);
}

adt::TimeInfo decoded(adt::DateTime t)
{
    adt::TimeInfo ti;
    t.Decode(&ti);
    return ti;
}

void writeEntry(zip::ZipWriter& w, const char* name, const Bytes& data, adt::CompressionLevel level,
                adt::DateTime time = dateTime(2022, 2, 3, 4, 5, 6))
{
    w.nextEntry(name, level, time);
    w.Write(data.data(), static_cast<unsigned>(data.size()));
}

// ---------------------------------------------------------------------------
// Archives written by python3's zipfile.

// ZipInfo("a.txt", (2020,1,2,3,4,6)) stored "hello\n"; ZipInfo("dir/b.txt",
// (2023,12,31,23,59,58)) deflated "abc" * 10.
const char* pythonStoredDeflated =
    "50 4B 03 04 14 00 00 00 00 00 83 18 22 50 20 30 3A 36 06 00 00 00 06 00 00 00 05 00 00 00 61 2E "
    "74 78 74 68 65 6C 6C 6F 0A 50 4B 03 04 14 00 00 00 08 00 7D BF 9F 57 81 FC B1 48 07 00 00 00 1E "
    "00 00 00 09 00 00 00 64 69 72 2F 62 2E 74 78 74 4B 4C 4A 4E C4 8D 00 50 4B 01 02 14 03 14 00 00 "
    "00 00 00 83 18 22 50 20 30 3A 36 06 00 00 00 06 00 00 00 05 00 00 00 00 00 00 00 00 00 00 00 80 "
    "01 00 00 00 00 61 2E 74 78 74 50 4B 01 02 14 03 14 00 00 00 08 00 7D BF 9F 57 81 FC B1 48 07 00 "
    "00 00 1E 00 00 00 09 00 00 00 00 00 00 00 00 00 00 00 80 01 29 00 00 00 64 69 72 2F 62 2E 74 78 "
    "74 50 4B 05 06 00 00 00 00 02 00 02 00 6A 00 00 00 57 00 00 00 00 00 ";

// A non-ASCII name, which zipfile writes as UTF-8 with flag 0x0800.
const char* pythonUtf8Name =
    "50 4B 03 04 14 00 00 08 00 00 83 18 22 50 30 C9 79 EF 02 00 00 00 02 00 00 00 10 00 00 00 D0 9F "
    "D1 80 D0 B8 D0 B2 D0 B5 D1 82 2E 74 78 74 44 61 50 4B 01 02 14 03 14 00 00 08 00 00 83 18 22 50 "
    "30 C9 79 EF 02 00 00 00 02 00 00 00 10 00 00 00 00 00 00 00 00 00 00 00 80 01 00 00 00 00 D0 9F "
    "D1 80 D0 B8 D0 B2 D0 B5 D1 82 2E 74 78 74 50 4B 05 06 00 00 00 00 01 00 01 00 3E 00 00 00 30 00 "
    "00 00 00 00 ";

// "c.txt" with the comment "entry comment" and a 0xCAFE extra record, then
// "d.txt" with the comment "x".
const char* pythonComments =
    "50 4B 03 04 14 00 00 00 00 00 83 18 22 50 F1 86 6C 7A 03 00 00 00 03 00 00 00 05 00 08 00 63 2E "
    "74 78 74 FE CA 04 00 58 59 5A 57 6F 6E 65 50 4B 03 04 14 00 00 00 00 00 83 18 22 50 66 8A CA 11 "
    "03 00 00 00 03 00 00 00 05 00 00 00 64 2E 74 78 74 74 77 6F 50 4B 01 02 14 03 14 00 00 00 00 00 "
    "83 18 22 50 F1 86 6C 7A 03 00 00 00 03 00 00 00 05 00 08 00 0D 00 00 00 00 00 00 00 80 01 00 00 "
    "00 00 63 2E 74 78 74 FE CA 04 00 58 59 5A 57 65 6E 74 72 79 20 63 6F 6D 6D 65 6E 74 50 4B 01 02 "
    "14 03 14 00 00 00 00 00 83 18 22 50 66 8A CA 11 03 00 00 00 03 00 00 00 05 00 00 00 01 00 00 00 "
    "00 00 00 00 80 01 2E 00 00 00 64 2E 74 78 74 78 50 4B 05 06 00 00 00 00 02 00 02 00 7C 00 00 00 "
    "54 00 00 00 00 00 ";

// zipfile with its ZIP64 threshold lowered to 0: ZIP64 extra records in the
// local and central headers, the ZIP64 end record (at 0xC8) and locator; the
// plain end record's fields then set to their markers, as in a real large
// archive. "a.txt" stored "hello\n", "b.txt" deflated "z" * 20 at offset 61.
const char* pythonZip64 =
    "50 4B 03 04 2D 00 00 00 00 00 83 18 22 50 20 30 3A 36 FF FF FF FF FF FF FF FF 05 00 14 00 61 2E "
    "74 78 74 01 00 10 00 06 00 00 00 00 00 00 00 06 00 00 00 00 00 00 00 68 65 6C 6C 6F 0A 50 4B 03 "
    "04 2D 00 00 00 08 00 83 18 22 50 FB 08 78 EF FF FF FF FF FF FF FF FF 05 00 14 00 62 2E 74 78 74 "
    "01 00 10 00 14 00 00 00 00 00 00 00 05 00 00 00 00 00 00 00 AB AA C2 04 00 50 4B 01 02 2D 03 2D "
    "00 00 00 00 00 83 18 22 50 20 30 3A 36 FF FF FF FF FF FF FF FF 05 00 14 00 00 00 00 00 00 00 00 "
    "00 80 01 00 00 00 00 61 2E 74 78 74 01 00 10 00 06 00 00 00 00 00 00 00 06 00 00 00 00 00 00 00 "
    "50 4B 01 02 2D 03 2D 00 00 00 08 00 83 18 22 50 FB 08 78 EF FF FF FF FF FF FF FF FF 05 00 1C 00 "
    "00 00 00 00 00 00 00 00 80 01 FF FF FF FF 62 2E 74 78 74 01 00 18 00 14 00 00 00 00 00 00 00 05 "
    "00 00 00 00 00 00 00 3D 00 00 00 00 00 00 00 50 4B 06 06 2C 00 00 00 00 00 00 00 2D 00 2D 00 00 "
    "00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 96 00 00 00 00 00 00 00 79 "
    "00 00 00 00 00 00 00 50 4B 06 07 00 00 00 00 0F 01 00 00 00 00 00 00 01 00 00 00 50 4B 05 06 00 "
    "00 00 00 FF FF FF FF FF FF FF FF FF FF FF FF 00 00 ";

TEST(ZipReader, ReadsStoredAndDeflatedEntriesWrittenByPython)
{
    zip::ZipReader r = readerOf(hex(pythonStoredDeflated));
    EXPECT_EQ(r.fileSize(), 215u);
    ASSERT_EQ(r.entryCount(), 2u);

    zip::ZipEntry* a = r.getEntry(0);
    EXPECT_STREQ(a->name.c_str(), "a.txt");
    EXPECT_FALSE(a->compressed);
    EXPECT_EQ(a->compressedSize, 6u);
    EXPECT_EQ(a->uncompressedSize, 6u);
    EXPECT_EQ(a->crc, 0x363A3020u);
    EXPECT_EQ(a->localHeaderOffset, 0u);
    EXPECT_EQ(a->contentOffset, 35u);
    EXPECT_EQ(double(a->time), double(dateTime(2020, 1, 2, 3, 4, 6)));
    EXPECT_EQ(content(r, 0), bytesOf("hello\n"));

    zip::ZipEntry* b = r.getEntry(1);
    EXPECT_STREQ(b->name.c_str(), "dir/b.txt");
    EXPECT_TRUE(b->compressed);
    EXPECT_EQ(b->compressedSize, 7u);
    EXPECT_EQ(b->uncompressedSize, 30u);
    EXPECT_EQ(b->localHeaderOffset, 41u);
    EXPECT_EQ(b->contentOffset, 80u);
    EXPECT_EQ(double(b->time), double(dateTime(2023, 12, 31, 23, 59, 58)));
    EXPECT_EQ(content(r, 1), bytesOf("abcabcabcabcabcabcabcabcabcabc"));

    adt::MemoryBuffer out;
    r.getContentEntryByName("dir/b.txt", out);
    EXPECT_EQ(bytesOf(out), bytesOf("abcabcabcabcabcabcabcabcabcabc"));
    EXPECT_EQ(r.getEntryByName("a.txt"), a);
    EXPECT_EQ(r.indexOfEntry("dir/b.txt"), 1);

    char buf[4];
    EXPECT_EQ(r.Read(buf, sizeof buf), 0u);
}

TEST(ZipReader, ReadsUtf8Names)
{
    zip::ZipReader r = readerOf(hex(pythonUtf8Name));
    ASSERT_EQ(r.entryCount(), 1u);
    EXPECT_STREQ(r.getEntry(0)->name.c_str(), "Привет.txt");
    EXPECT_EQ(r.indexOfEntry("Привет.txt"), 0);
    EXPECT_EQ(content(r, 0), bytesOf("Da"));
}

TEST(ZipReader, SkipsCommentsAndExtraFieldsOfCentralHeaders)
{
    zip::ZipReader r = readerOf(hex(pythonComments));
    ASSERT_EQ(r.entryCount(), 2u);
    EXPECT_STREQ(r.getEntry(0)->name.c_str(), "c.txt");
    EXPECT_STREQ(r.getEntry(1)->name.c_str(), "d.txt");
    // The local extra field of "c.txt" lies between its name and its data.
    EXPECT_EQ(r.getEntry(0)->contentOffset, 30u + 5 + 8);
    EXPECT_EQ(content(r, 0), bytesOf("one"));
    EXPECT_EQ(content(r, 1), bytesOf("two"));
}

TEST(ZipReader, ReadsZip64Records)
{
    zip::ZipReader r = readerOf(hex(pythonZip64));
    ASSERT_EQ(r.entryCount(), 2u);
    zip::ZipEntry* a = r.getEntry(0);
    EXPECT_STREQ(a->name.c_str(), "a.txt");
    EXPECT_EQ(a->uncompressedSize, 6u);
    EXPECT_EQ(a->compressedSize, 6u);
    EXPECT_EQ(a->localHeaderOffset, 0u);
    EXPECT_EQ(a->contentOffset, 30u + 5 + 20);
    zip::ZipEntry* b = r.getEntry(1);
    EXPECT_STREQ(b->name.c_str(), "b.txt");
    EXPECT_TRUE(b->compressed);
    EXPECT_EQ(b->uncompressedSize, 20u);
    EXPECT_EQ(b->compressedSize, 5u);
    EXPECT_EQ(b->localHeaderOffset, 61u);
    EXPECT_EQ(content(r, 0), bytesOf("hello\n"));
    EXPECT_EQ(content(r, 1), bytesOf(std::string(20, 'z')));
    EXPECT_EQ(zip::ZipReader::getCentralDirOffset(hex(pythonZip64).data(), hex(pythonZip64).size()), 0x79u);
}

TEST(ZipReader, CentralDirectoryIsTheAuthorityOnZip64Sizes)
{
    // Local ZIP64 record of "a.txt" zeroed, as streaming writers leave it:
    // the central directory's values stand.
    Bytes b = hex(pythonZip64);
    std::fill(b.begin() + 39, b.begin() + 55, 0);
    {
        zip::ZipReader r = readerOf(b);
        EXPECT_EQ(r.getEntry(0)->uncompressedSize, 6u);
        EXPECT_EQ(content(r, 0), bytesOf("hello\n"));
    }
    // Central ZIP64 record of "a.txt" made unknown (id 9999): the sizes left at
    // the marker come from the local ZIP64 record.
    b = hex(pythonZip64);
    put16(b, 121 + 46 + 5, 0x9999);
    {
        zip::ZipReader r = readerOf(b);
        EXPECT_EQ(r.getEntry(0)->uncompressedSize, 6u);
        EXPECT_EQ(r.getEntry(0)->compressedSize, 6u);
        EXPECT_EQ(content(r, 0), bytesOf("hello\n"));
    }
}

TEST(ZipReader, CentralDirOffsetRecognisesZipData)
{
    Bytes plain = hex(pythonStoredDeflated);
    EXPECT_EQ(zip::ZipReader::getCentralDirOffset(plain.data(), plain.size()), 0x57u);
    EXPECT_EQ(zip::ZipReader::getCentralDirOffset(plain.data(), 0), 0u);
    EXPECT_EQ(zip::ZipReader::getCentralDirOffset(plain.data(), plain.size() - 1), 0u);
    Bytes text = bytesOf("just some text that is certainly not a zip archive");
    EXPECT_EQ(zip::ZipReader::getCentralDirOffset(text.data(), text.size()), 0u);
    // Markers in the end record without the ZIP64 records.
    Bytes z64 = hex(pythonZip64);
    Bytes noLocator(z64.end() - 22, z64.end());
    EXPECT_EQ(zip::ZipReader::getCentralDirOffset(noLocator.data(), noLocator.size()), 0u);
}

TEST(ZipReader, DOSDateAndTime)
{
    struct { uint16_t date, time; int year, month, day, hour, minute, second; } cases[] = {
        {0x5022, 0x1883, 2020, 1, 2, 3, 4, 6},
        {0x579F, 0xBF7D, 2023, 12, 31, 23, 59, 58},
        {0x0021, 0x0000, 1980, 1, 1, 0, 0, 0},
        {0xFF9F, 0xBF7D, 2107, 12, 31, 23, 59, 58},
    };
    for (const auto& c : cases) {
        adt::TimeInfo ti = decoded(zip::ZipReader::DOSToDateTime(c.date, c.time));
        EXPECT_EQ(ti.year, c.year) << c.date;
        EXPECT_EQ(ti.month, c.month) << c.date;
        EXPECT_EQ(ti.day, c.day) << c.date;
        EXPECT_EQ(ti.hour, c.hour) << c.time;
        EXPECT_EQ(ti.minute, c.minute) << c.time;
        EXPECT_EQ(ti.second, c.second) << c.time;
    }
}

// One stored entry "x" with the given name bytes and the header fields that
// choose how the name is decoded.
Bytes oneEntryArchive(const Bytes& name, uint16_t flags, uint8_t version, uint8_t host, uint32_t externalAttributes)
{
    Bytes z;
    auto add16 = [&](uint16_t v) { z.push_back(v & 0xFF), z.push_back(v >> 8); };
    auto add32 = [&](uint32_t v) { add16(v & 0xFFFF), add16(v >> 16); };
    const uint32_t crcX = 0x8CDC1683; // CRC-32 of "x"
    add32(0x04034B50), add16(20), add16(flags), add16(0), add16(0), add16(0x21), add32(crcX), add32(1), add32(1);
    add16(static_cast<uint16_t>(name.size())), add16(0);
    z.insert(z.end(), name.begin(), name.end());
    z.push_back('x');
    uint32_t dirOffset = static_cast<uint32_t>(z.size());
    add32(0x02014B50), z.push_back(version), z.push_back(host), add16(20), add16(flags), add16(0), add16(0), add16(0x21);
    add32(crcX), add32(1), add32(1), add16(static_cast<uint16_t>(name.size())), add16(0), add16(0), add16(0), add16(0);
    add32(externalAttributes), add32(0);
    z.insert(z.end(), name.begin(), name.end());
    uint32_t dirSize = static_cast<uint32_t>(z.size()) - dirOffset;
    add32(0x06054B50), add16(0), add16(0), add16(1), add16(1), add32(dirSize), add32(dirOffset), add16(0);
    return z;
}

TEST(ZipReader, NameCodePageFollowsTheFlagTheHostAndTheAttributes)
{
    const char* cp866 = "8F E0 A8 A2 A5 E2 20 F0 F1 20 E0 EF"; // "Привет Ёё ря"
    const char* cp1251 = "CF F0 E8 E2 E5 F2 20 A8 B8 20 F0 FF";
    const char* utf8 = "Привет Ёё ря";
    struct { const char* bytes; uint16_t flags; uint8_t version, host; uint32_t attributes; } cases[] = {
        {"D0 9F D1 80 D0 B8 D0 B2 D0 B5 D1 82 20 D0 81 D1 91 20 D1 80 D1 8F", 0x0800, 20, 0, 0x20},
        {"D0 9F D1 80 D0 B8 D0 B2 D0 B5 D1 82 20 D0 81 D1 91 20 D1 80 D1 8F", 0x0800, 20, 3, 0x81A40000},
        // MS-DOS host: CP866 unless the Windows archiver's marks are there.
        {cp866, 0, 20, 0, 0x20},
        {cp866, 0, 25, 0, 0x20},
        {cp866, 0, 20, 0, 0x81A40020},
        {cp1251, 0, 25, 0, 0x81A40020},
        {cp1251, 0, 26, 0, 0x00010000},
        // OS/2 HPFS, and NTFS with version 5.0: CP866.
        {cp866, 0, 20, 6, 0},
        {cp866, 0, 50, 11, 0},
        // Any other host: Windows-1251.
        {cp1251, 0, 20, 11, 0},
        {cp1251, 0, 20, 3, 0x81A40000},
        {cp1251, 0, 63, 10, 0},
    };
    for (const auto& c : cases) {
        zip::ZipReader r = readerOf(oneEntryArchive(hex(c.bytes), c.flags, c.version, c.host, c.attributes));
        ASSERT_EQ(r.entryCount(), 1u);
        EXPECT_STREQ(r.getEntry(0)->name.c_str(), utf8) << c.bytes << " host " << int(c.host) << " version " << int(c.version);
        EXPECT_EQ(content(r, 0), bytesOf("x"));
    }
}

TEST(ZipReader, MissingNames)
{
    zip::ZipReader r = readerOf(hex(pythonStoredDeflated));
    EXPECT_EQ(r.indexOfEntry("nope.txt"), -1);
    EXPECT_EQ(r.indexOfEntry("A.TXT"), -1) << "names compare byte for byte";
    EXPECT_EQ(r.indexOfEntry("a.txt "), -1);
    adt::MemoryBuffer out;
    EXPECT_EQ(vuro_test::thrownText([&] { r.getContentEntryByName("nope.txt", out); }), "Не найден \"nope.txt\" в архиве");
    EXPECT_EQ(vuro_test::thrownText([&] { r.getEntryByName("Отчёт"); }), "Не найден \"Отчёт\" в архиве");
}

TEST(ZipReader, IndexOutOfRangeFailsTheAssertion)
{
    zip::ZipReader r = readerOf(hex(pythonStoredDeflated));
    for (int index : {-1, 2, 1000}) {
        EXPECT_EQ(vuro_test::thrownText([&] { r.getEntry(index); }).rfind("ASSERT: entries.validIndex(index)", 0), 0u) << index;
        adt::MemoryBuffer out;
        EXPECT_EQ(vuro_test::thrownText([&] { r.getContentEntry(index, out); }).rfind("ASSERT: entries.validIndex(index)", 0), 0u) << index;
    }
}

TEST(ZipReader, DamagedArchivesAreRefused)
{
    Bytes good = hex(pythonStoredDeflated);
    const size_t eocd = good.size() - 22;
    const size_t central = 0x57;
    const size_t central2 = central + 46 + 5;

    struct Case {
        const char* what;
        Bytes bytes;
        const char* text;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "Файл повреждён: не найдена сигнатура EOCD"});
    cases.push_back({"short", bytesOf("PK\x05\x06"), "Файл повреждён: не найдена сигнатура EOCD"});
    {
        Bytes b = good;
        put16(b, eocd + 20, 2);
        b.push_back('h'), b.push_back('i');
        cases.push_back({"comment after the end record", b, "Файл повреждён: не найдена сигнатура EOCD"});
    }
    {
        Bytes b = good;
        b.pop_back();
        cases.push_back({"cut by one byte", b, "Файл повреждён: не найдена сигнатура EOCD"});
    }
    cases.push_back({"end record alone (an empty archive)", hex("50 4B 05 06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"), nullptr});
    cases.push_back({"end record alone, directory claimed", Bytes(good.begin() + eocd, good.end()), "Файл повреждён: не найдена сигнатура CFH"});
    {
        Bytes b = good;
        put16(b, eocd + 10, 0xFFFF);
        cases.push_back({"entry count marker without ZIP64", b, "Файл повреждён: не найдена сигнатура Z64EOCDL"});
    }
    {
        Bytes b = good;
        put32(b, eocd + 16, 0xFFFFFFFF);
        cases.push_back({"offset marker without ZIP64", b, "Файл повреждён: не найдена сигнатура Z64EOCDL"});
    }
    {
        Bytes b = hex(pythonZip64);
        put32(b, b.size() - 22 - 20 + 8, 0x10);
        cases.push_back({"locator to the wrong place", b, "Файл повреждён: не найдена сигнатура Z64EOCD"});
    }
    {
        Bytes b = hex(pythonZip64);
        put32(b, b.size() - 22 - 20 + 12, 1);
        cases.push_back({"locator far beyond the end", b, "Файл повреждён: не найдена сигнатура Z64EOCD"});
    }
    {
        Bytes b = good;
        put32(b, eocd + 16, 0);
        cases.push_back({"directory at 0", b, nullptr});
    }
    {
        Bytes b = good;
        put32(b, eocd + 16, central + 1);
        cases.push_back({"directory offset off by one", b, "Файл повреждён: не найдена сигнатура CFH"});
    }
    {
        Bytes b = good;
        put32(b, eocd + 16, 0x7FFFFFF0);
        cases.push_back({"directory beyond the end", b, "Файл повреждён: не найдена сигнатура CFH"});
    }
    {
        Bytes b = good;
        put16(b, eocd + 10, 3);
        cases.push_back({"more entries than headers", b, "Файл повреждён: не найдена сигнатура CFH"});
    }
    {
        Bytes b = good;
        put16(b, central2 + 28, 0xFFF0);
        cases.push_back({"name running past the end", b, "Файл повреждён: не найдена сигнатура CFH"});
    }
    {
        Bytes b = good;
        put32(b, central2 + 42, 42);
        cases.push_back({"local header offset wrong", b, "Файл повреждён: не найдена сигнатура LFH."});
    }
    {
        Bytes b = good;
        put32(b, central2 + 42, 0xFFFFFFF0);
        cases.push_back({"local header beyond the end", b, "Файл повреждён: не найдена сигнатура LFH."});
    }
    {
        Bytes b = good;
        put16(b, 41 + 8, 9);
        cases.push_back({"method 9", b, "Неизвестный метод компресии."});
    }

    for (const auto& c : cases) {
        std::string text = vuro_test::thrownText([&] { readerOf(c.bytes); });
        if (c.text)
            EXPECT_EQ(text, c.text) << c.what;
        else
            EXPECT_EQ(text, "Архив пуст или повреждён: нет центрального каталога") << c.what;
    }
}

TEST(ZipReader, DamagedEntryDataIsRefusedOnExtraction)
{
    Bytes good = hex(pythonStoredDeflated);
    const size_t central1 = 0x57;
    const size_t central2 = central1 + 46 + 5;
    struct { const char* what; size_t at; uint32_t value; int entry; const char* text; } cases[] = {
        {"stored CRC", central1 + 16, 0x363A3021, 0, "Файл повреждён: неверная контрольная сумма файла \"a.txt\""},
        {"deflated CRC", central2 + 16, 0x48B1FC82, 1, "Файл повреждён: неверная контрольная сумма файла \"dir/b.txt\""},
        {"stored size beyond the end", central1 + 24, 1000, 0, "Файл повреждён: данные выходят за конец архива у файла \"a.txt\""},
        {"deflated size beyond the end", central2 + 20, 1000, 1, "Файл повреждён: данные выходят за конец архива у файла \"dir/b.txt\""},
        {"uncompressed size too small", central2 + 24, 29, 1, "Файл повреждён: неверный размер файла \"dir/b.txt\""},
        {"uncompressed size too large", central2 + 24, 31, 1, "Файл повреждён: неверный размер файла \"dir/b.txt\""},
        {"uncompressed size no deflate can reach", central2 + 24, 0xFFFFFF00, 1, "Файл повреждён: неверный размер файла \"dir/b.txt\""},
        {"stored size cut short", central1 + 24, 5, 0, "Файл повреждён: неверная контрольная сумма файла \"a.txt\""},
    };
    for (const auto& c : cases) {
        Bytes b = good;
        put32(b, c.at, c.value);
        zip::ZipReader r = readerOf(b);
        adt::MemoryBuffer out;
        EXPECT_EQ(vuro_test::thrownText([&] { r.getContentEntry(c.entry, out); }), c.text) << c.what;
        // The other entry is still fine.
        EXPECT_NO_THROW(r.getContentEntry(1 - c.entry, out)) << c.what;
    }
    {
        Bytes b = good;
        b[80] ^= 0xFF; // inside the deflate data
        zip::ZipReader r = readerOf(b);
        adt::MemoryBuffer out;
        EXPECT_THROW(r.getContentEntry(1, out), adt::Exception);
    }
}

// Every prefix and every single-byte change of a few archives either reads or
// throws adt::Exception; none may crash or read outside the buffer (the
// sanitizer build sees to the latter).
TEST(ZipReader, CorruptionNeverCrashes)
{
    auto tryAll = [](const Bytes& bytes) {
        try {
            zip::ZipReader r = readerOf(bytes);
            for (size_t i = 0; i < r.entryCount(); ++i) {
                adt::MemoryBuffer out;
                try {
                    r.getContentEntry(static_cast<int>(i), out);
                } catch (const adt::Exception&) {
                }
            }
        } catch (const adt::Exception&) {
        }
    };
    for (const char* fixture : {pythonStoredDeflated, pythonZip64, pythonComments}) {
        Bytes good = hex(fixture);
        for (size_t n = 0; n < good.size(); ++n)
            tryAll(Bytes(good.begin(), good.begin() + n));
        for (size_t i = 0; i < good.size(); ++i) {
            for (uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(good[i] ^ 0x01), uint8_t(good[i] + 0x80)}) {
                Bytes b = good;
                b[i] = v;
                tryAll(b);
            }
        }
    }
}

// ---------------------------------------------------------------------------

// Derived by hand from the record layouts: "a.txt" holding "hello" (CRC-32
// 3610A686), stored, 2021-06-15 10:20:30 (DOS time 528F, date 52CF).
TEST(ZipWriter, TinyArchiveWithUtf8NamesHasExactlyTheseBytes)
{
    adt::MemoryBuffer out;
    zip::ZipWriter w(out, true);
    w.nextEntry("a.txt", adt::BestCompression, dateTime(2021, 6, 15, 10, 20, 30));
    w.Write("hello", 5);
    w.finish();
    EXPECT_EQ(bytesOf(out), hex(
        // local header, name, data
        "50 4B 03 04 14 00 00 08 00 00 8F 52 CF 52 86 A6 10 36 05 00 00 00 05 00 00 00 05 00 00 00"
        " 61 2E 74 78 74 68 65 6C 6C 6F"
        // central directory header, name
        " 50 4B 01 02 14 00 14 00 00 08 00 00 8F 52 CF 52 86 A6 10 36 05 00 00 00 05 00 00 00 05 00"
        " 00 00 00 00 00 00 00 00 20 00 00 00 00 00 00 00 61 2E 74 78 74"
        // end record: 1 entry, directory of 51 bytes at 40
        " 50 4B 05 06 00 00 00 00 01 00 01 00 33 00 00 00 28 00 00 00 00 00"));
}

// Without the UTF-8 option the name is Windows-1251, and the central header
// says so to readers that tell the code page by version 2.5 and a non-zero
// upper attribute word (a Unix mode, 0100644).
TEST(ZipWriter, CyrillicNameWithoutUtf8OptionIsWindows1251AndReadsBack)
{
    adt::MemoryBuffer out;
    zip::ZipWriter w(out, false);
    w.nextEntry("Отчёт.txt", adt::DefaultCompression, dateTime(2021, 6, 15, 10, 20, 30));
    w.Write("hello", 5);
    w.finish();
    Bytes z = bytesOf(out);
    EXPECT_EQ(z, hex(
        "50 4B 03 04 14 00 00 00 00 00 8F 52 CF 52 86 A6 10 36 05 00 00 00 05 00 00 00 09 00 00 00"
        " CE F2 F7 B8 F2 2E 74 78 74 68 65 6C 6C 6F"
        " 50 4B 01 02 19 00 14 00 00 00 00 00 8F 52 CF 52 86 A6 10 36 05 00 00 00 05 00 00 00 09 00"
        " 00 00 00 00 00 00 00 00 20 00 A4 81 00 00 00 00 CE F2 F7 B8 F2 2E 74 78 74"
        " 50 4B 05 06 00 00 00 00 01 00 01 00 37 00 00 00 2C 00 00 00 00 00"));

    zip::ZipReader r = readerOf(z);
    ASSERT_EQ(r.entryCount(), 1u);
    EXPECT_STREQ(r.getEntry(0)->name.c_str(), "Отчёт.txt");
    EXPECT_EQ(r.indexOfEntry("Отчёт.txt"), 0);
    EXPECT_EQ(content(r, 0), bytesOf("hello"));
}

TEST(ZipWriter, CyrillicNameWithUtf8OptionSetsTheFlag)
{
    adt::MemoryBuffer out;
    zip::ZipWriter w(out, true);
    w.nextEntry("Отчёт.txt", adt::DefaultCompression, dateTime(2021, 6, 15, 10, 20, 30));
    w.finish();
    Bytes z = bytesOf(out);
    EXPECT_EQ(le16(z, 6), 0x0800);
    EXPECT_EQ(le16(z, 26), 14);
    EXPECT_EQ(Bytes(z.begin() + 30, z.begin() + 44), bytesOf("Отчёт.txt"));
    const size_t central = 44;
    EXPECT_EQ(le32(z, central), 0x02014B50u);
    EXPECT_EQ(le16(z, central + 8), 0x0800);
    zip::ZipReader r = readerOf(z);
    EXPECT_STREQ(r.getEntry(0)->name.c_str(), "Отчёт.txt");
    EXPECT_EQ(r.getEntry(0)->uncompressedSize, 0u);
    EXPECT_TRUE(content(r, 0).empty());
}

TEST(ZipWriter, ArchiveWithoutEntriesIsTheEndRecordAlone)
{
    adt::MemoryBuffer out;
    zip::ZipWriter w(out, true);
    w.finish();
    EXPECT_EQ(bytesOf(out), hex("50 4B 05 06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
}

TEST(ZipWriter, SmallEntriesAreStoredLargerOnesDeflated)
{
    struct { size_t size; adt::CompressionLevel level; bool deflated; } cases[] = {
        {0, adt::BestCompression, false},
        {100, adt::BestCompression, false},
        {128, adt::DefaultCompression, false},
        {129, adt::DefaultCompression, true},
        {129, adt::FastCompression, true},
        {5000, adt::BestCompression, true},
        {5000, adt::NoCompression, false},
        // An unknown level deflates at zlib's default.
        {5000, static_cast<adt::CompressionLevel>(-1), true},
    };
    for (const auto& c : cases) {
        Bytes data = semiCompressible(c.size, static_cast<uint32_t>(c.size));
        adt::MemoryBuffer out;
        zip::ZipWriter w(out, true);
        writeEntry(w, "e", data, c.level);
        w.finish();
        Bytes z = bytesOf(out);
        EXPECT_EQ(le16(z, 8), c.deflated ? 8 : 0) << c.size << "/" << c.level;
        uint32_t compressedSize = le32(z, 18);
        EXPECT_EQ(le32(z, 22), c.size);
        EXPECT_EQ(le32(z, 14), zlibCrc(data));
        const uint8_t* stored = z.data() + 30 + 1;
        if (c.deflated) {
            EXPECT_EQ(zlibInflateRaw(stored, compressedSize), data) << c.size;
            if (c.size > 1000) {
                EXPECT_LT(compressedSize, c.size / 2);
            }
        } else {
            EXPECT_EQ(compressedSize, c.size);
            EXPECT_EQ(Bytes(stored, stored + c.size), data);
        }
        zip::ZipReader r = readerOf(z);
        EXPECT_EQ(r.getEntry(0)->compressed, c.deflated);
        EXPECT_EQ(content(r, 0), data) << c.size;
    }
}

TEST(ZipWriter, EntryWrittenInPiecesReadsBackWithItsCrc)
{
    Bytes data = semiCompressible(1150, 5);
    adt::MemoryBuffer out;
    zip::ZipWriter w(out, true);
    w.nextEntry("pieces.txt", adt::DefaultCompression, dateTime(2022, 1, 1, 0, 0, 0));
    w.Write(data.data(), 50);
    w.Write(data.data() + 50, 0);
    w.Write(data.data() + 50, 100);
    w.Write(data.data() + 150, 1000);
    w.finish();
    zip::ZipReader r = readerOf(bytesOf(out));
    zip::ZipEntry* e = r.getEntry(0);
    EXPECT_TRUE(e->compressed);
    EXPECT_EQ(e->uncompressedSize, data.size());
    EXPECT_EQ(e->crc, zlibCrc(data));
    EXPECT_EQ(content(r, 0), data);
}

TEST(ZipWriter, FlushFixesAStoredEntry)
{
    Bytes data = semiCompressible(600, 6);
    adt::MemoryBuffer out;
    zip::ZipWriter w(out, true);
    w.nextEntry("flushed", adt::BestCompression, dateTime(2022, 1, 1, 0, 0, 0));
    w.Write(data.data(), 10);
    w.Flush();
    w.Write(data.data() + 10, 590);
    w.finish();
    Bytes z = bytesOf(out);
    EXPECT_EQ(le16(z, 8), 0) << "bytes already written as they are keep the entry stored";
    zip::ZipReader r = readerOf(z);
    EXPECT_EQ(content(r, 0), data);
}

TEST(ZipWriter, ManyEntriesReadBackThroughOurReaderAndZlib)
{
    struct { const char* name; Bytes data; adt::CompressionLevel level; } entries[] = {
        {"empty", {}, adt::DefaultCompression},
        {"one", {42}, adt::BestCompression},
        {"edge128", semiCompressible(128, 1), adt::FastCompression},
        {"edge129", semiCompressible(129, 2), adt::FastCompression},
        {"text/big.txt", semiCompressible(300000, 3), adt::BestCompression},
        {"noise.bin", randomBytes(200000, 4), adt::DefaultCompression},
        {"stored.bin", randomBytes(70000, 5), adt::NoCompression},
        {"Папка/файл.txt", semiCompressible(20000, 6), adt::DefaultCompression},
    };
    adt::MemoryBuffer out;
    zip::ZipWriter w(out, true);
    int second = 0;
    for (const auto& e : entries)
        writeEntry(w, e.name, e.data, e.level, dateTime(2020, 5, 6, 7, 8, second += 2));
    w.finish();
    Bytes z = bytesOf(out);

    // The end record, read by hand.
    const size_t eocd = z.size() - 22;
    ASSERT_EQ(le32(z, eocd), 0x06054B50u);
    EXPECT_EQ(le16(z, eocd + 8), 8);
    EXPECT_EQ(le16(z, eocd + 10), 8);
    const uint32_t dirOffset = le32(z, eocd + 16);
    EXPECT_EQ(le32(z, eocd + 12), eocd - dirOffset);

    zip::ZipReader r = readerOf(z);
    ASSERT_EQ(r.entryCount(), 8u);
    size_t central = dirOffset;
    for (int i = 0; i < 8; ++i) {
        const auto& e = entries[i];
        zip::ZipEntry* got = r.getEntry(i);
        EXPECT_STREQ(got->name.c_str(), e.name);
        EXPECT_EQ(got->uncompressedSize, e.data.size());
        EXPECT_EQ(got->crc, zlibCrc(e.data)) << e.name;
        adt::TimeInfo ti = decoded(got->time);
        EXPECT_EQ(ti.second, 2 * (i + 1)) << e.name;
        EXPECT_EQ(content(r, i), e.data) << e.name;

        // The headers, read by hand, agree with each other and with zlib.
        ASSERT_EQ(le32(z, central), 0x02014B50u);
        size_t local = le32(z, central + 42);
        EXPECT_EQ(local, got->localHeaderOffset);
        ASSERT_EQ(le32(z, local), 0x04034B50u);
        // Each local field sits 2 bytes earlier than its central twin.
        for (size_t field : {6u, 8u, 10u, 12u, 26u})
            EXPECT_EQ(le16(z, local + field), le16(z, central + field + 2)) << e.name << " field " << field;
        for (size_t field : {14u, 18u, 22u})
            EXPECT_EQ(le32(z, local + field), le32(z, central + field + 2)) << e.name << " field " << field;
        uint16_t nameLength = le16(z, local + 26);
        EXPECT_EQ(Bytes(z.begin() + local + 30, z.begin() + local + 30 + nameLength), bytesOf(e.name));
        const uint8_t* data = z.data() + local + 30 + nameLength;
        uint32_t compressedSize = le32(z, local + 18);
        if (le16(z, local + 8) == 8)
            EXPECT_EQ(zlibInflateRaw(data, compressedSize), e.data) << e.name;
        else
            EXPECT_EQ(Bytes(data, data + compressedSize), e.data) << e.name;
        central += 46 + nameLength;
    }
    EXPECT_EQ(central, eocd);
}

TEST(ZipWriter, NegativeTimeMeansNow)
{
    vuro_test::FakeClock clock;
    clock.setLocal(2024, 3, 5, 14, 7, 33);
    adt::MemoryBuffer out;
    zip::ZipWriter w(out, true);
    w.nextEntry("now", adt::DefaultCompression, adt::DateTime(-1.0));
    w.finish();
    Bytes z = bytesOf(out);
    // 14:07:32 and 2024-03-05 at DOS resolution.
    EXPECT_EQ(le16(z, 10), (14 << 11) | (7 << 5) | 16);
    EXPECT_EQ(le16(z, 12), (44 << 9) | (3 << 5) | 5);
    zip::ZipReader r = readerOf(z);
    EXPECT_EQ(double(r.getEntry(0)->time), double(dateTime(2024, 3, 5, 14, 7, 32)));
}

TEST(ZipWriter, DatesOutsideTheDosRangeAreClamped)
{
    struct { adt::DateTime time; uint16_t dosDate, dosTime; } cases[] = {
        {dateTime(1970, 6, 1, 12, 0, 0), 0x0021, 0x0000},
        {dateTime(2150, 1, 1, 0, 0, 0), 0xFF9F, 0xBF7D},
        {dateTime(2107, 12, 31, 23, 59, 59), 0xFF9F, 0xBF7D},
        {dateTime(1980, 1, 1, 0, 0, 1), 0x0021, 0x0000},
    };
    for (const auto& c : cases) {
        adt::MemoryBuffer out;
        zip::ZipWriter w(out, true);
        w.nextEntry("t", adt::DefaultCompression, c.time);
        w.finish();
        Bytes z = bytesOf(out);
        EXPECT_EQ(le16(z, 12), c.dosDate) << double(c.time);
        EXPECT_EQ(le16(z, 10), c.dosTime) << double(c.time);
    }
}

TEST(ZipWriter, WritingWithoutAnEntryIsRefused)
{
    adt::MemoryBuffer out;
    zip::ZipWriter w(out, true);
    EXPECT_EQ(vuro_test::thrownText([&] { w.Write("x", 1); }), "ZipWriter: не задан входной файл");
    w.nextEntry("a", adt::DefaultCompression, dateTime(2022, 1, 1, 0, 0, 0));
    w.Write("x", 1);
    w.finish();
    EXPECT_EQ(vuro_test::thrownText([&] { w.Write("x", 1); }), "ZipWriter: не задан входной файл");
}

// The count field's largest value is the ZIP64 marker, which readers (ours
// among them) would take for a ZIP64 archive.
TEST(ZipWriter, RefusesMoreEntriesThanThePlainFormatHolds)
{
    adt::MemoryBuffer out;
    zip::ZipWriter w(out, true);
    char name[16];
    for (int i = 0; i < 65534; ++i) {
        std::snprintf(name, sizeof name, "%d", i);
        w.nextEntry(name, adt::DefaultCompression, dateTime(2022, 1, 1, 0, 0, 0));
    }
    EXPECT_EQ(vuro_test::thrownText([&] { w.nextEntry("one too many", adt::DefaultCompression, dateTime(2022, 1, 1, 0, 0, 0)); }),
              "ZipWriter: больше 65534 файлов в архиве, а ZIP64 не поддерживается");
    w.finish();
    Bytes z = bytesOf(out);
    EXPECT_EQ(le16(z, z.size() - 12), 65534);
    zip::ZipReader r = readerOf(z);
    ASSERT_EQ(r.entryCount(), 65534u);
    EXPECT_STREQ(r.getEntry(65533)->name.c_str(), "65533");
    EXPECT_EQ(r.indexOfEntry("40000"), 40000);
}

// An entry of 2^32 - 1 bytes or more would need ZIP64: the write that would
// reach that size is refused before any of its bytes are taken.
TEST(ZipWriter, RefusesAnEntryThatWouldNeedZip64)
{
    const size_t span = size_t(1) << 32;
    // Zero pages that cost nothing until touched.
    void* region = mmap(nullptr, span, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    adt::MemoryBuffer out;
    zip::ZipWriter w(out, true);
    w.nextEntry("huge", adt::DefaultCompression, dateTime(2022, 1, 1, 0, 0, 0));
    w.Write("0123456789", 10);
    const char* text = "ZipWriter: архив больше 4 ГБ, а ZIP64 не поддерживается";
    EXPECT_EQ(vuro_test::thrownText([&] { w.Write(region, 0xFFFFFFFFu - 10); }), text);
    EXPECT_EQ(vuro_test::thrownText([&] { w.Write(region, 0xFFFFFFFFu); }), text);
    w.finish();
    munmap(region, span);
    zip::ZipReader r = readerOf(bytesOf(out));
    EXPECT_EQ(content(r, 0), bytesOf("0123456789"));
}

class ZipFileTest : public vuro_test::TempDirTest {};

TEST_F(ZipFileTest, ReaderLoadsAnArchiveFromAFile)
{
    Bytes z = hex(pythonStoredDeflated);
    std::string path = _dir.write("archive.zip", std::string(z.begin(), z.end()));
    zip::ZipReader r(adt::LongString(path.c_str()));
    EXPECT_EQ(r.fileSize(), z.size());
    ASSERT_EQ(r.entryCount(), 2u);
    EXPECT_EQ(content(r, 1), bytesOf("abcabcabcabcabcabcabcabcabcabc"));
    r.close();
}

TEST_F(ZipFileTest, MissingFileThrowsTheFileError)
{
    EXPECT_THROW(zip::ZipReader r(adt::LongString(file("missing.zip").c_str())), adt::LastError);
}

} // namespace
