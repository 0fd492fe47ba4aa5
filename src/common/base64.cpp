#include "common/base64.h"

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_string.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t NotInAlphabet = 255;

constexpr std::array<char, 64> base64Map = [] {
    std::array<char, 64> map{};
    for (unsigned i = 0; i < 64; ++i)
        map[i] = alphabet[i];
    return map;
}();

constexpr std::array<uint8_t, 256> base64RevMap = [] {
    std::array<uint8_t, 256> rev{};
    for (auto& entry : rev)
        entry = NotInAlphabet;
    for (unsigned i = 0; i < 64; ++i)
        rev[static_cast<uint8_t>(alphabet[i])] = static_cast<uint8_t>(i);
    return rev;
}();

// Both characters of every 12-bit value: half the lookups per group of three bytes.
constexpr std::array<std::array<char, 2>, 4096> pairMap = [] {
    std::array<std::array<char, 2>, 4096> pairs{};
    for (unsigned i = 0; i < 4096; ++i)
        pairs[i] = {alphabet[i >> 6], alphabet[i & 63]};
    return pairs;
}();

// The decoder's view of a character: its six bits already shifted to their
// place in a 24-bit group, or a high flag for characters outside the
// alphabet, so that one test per group of four tells whether it is clean.
constexpr uint32_t StrayFlag = 0x80000000u;

constexpr std::array<uint32_t, 256> placedBits(unsigned shift)
{
    std::array<uint32_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c)
        table[c] = base64RevMap[c] == NotInAlphabet ? StrayFlag : uint32_t(base64RevMap[c]) << shift;
    return table;
}

constexpr auto placed0 = placedBits(18);
constexpr auto placed1 = placedBits(12);
constexpr auto placed2 = placedBits(6);
constexpr auto placed3 = placedBits(0);

uint64_t loadBigEndian64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

void storeBigEndian64(uint8_t* p, uint64_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

void storeBigEndian32(uint8_t* p, uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

void putGroup(char* out, uint32_t group)
{
    std::memcpy(out, pairMap[group >> 12].data(), 2);
    std::memcpy(out + 2, pairMap[group & 0xFFF].data(), 2);
}

// Writes exactly 4 * ((n + 2) / 3) characters.
void encodeBytes(const uint8_t* in, size_t n, char* out)
{
    // One 8-byte load feeds two groups; the two bytes past them are read
    // again by the next round.
    while (n >= 8) {
        uint64_t w = loadBigEndian64(in);
        putGroup(out, static_cast<uint32_t>(w >> 40));
        putGroup(out + 4, static_cast<uint32_t>(w >> 16) & 0xFFFFFF);
        in += 6;
        n -= 6;
        out += 8;
    }
    while (n >= 3) {
        putGroup(out, uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2]);
        in += 3;
        n -= 3;
        out += 4;
    }
    if (n == 1) {
        out[0] = alphabet[in[0] >> 2];
        out[1] = alphabet[(in[0] & 3) << 4];
        out[2] = '=';
        out[3] = '=';
    } else if (n == 2) {
        out[0] = alphabet[in[0] >> 2];
        out[1] = alphabet[(in[0] & 3) << 4 | in[1] >> 4];
        out[2] = alphabet[(in[1] & 15) << 2];
        out[3] = '=';
    }
}

// Returns the number of bytes written. out must hold (len + 3) / 4 * 3
// bytes: the fast rounds store a few bytes past their output, which that
// capacity always covers while enough characters remain behind them.
size_t decodeText(const uint8_t* s, size_t len, uint8_t* out)
{
    uint8_t* o = out;
    size_t i = 0;
    uint32_t bits = 0;
    unsigned bitCount = 0;
    for (;;) {
        if (bitCount == 0) {
            while (len - i >= 12) {
                uint32_t a = placed0[s[i]] | placed1[s[i + 1]] | placed2[s[i + 2]] | placed3[s[i + 3]];
                uint32_t b = placed0[s[i + 4]] | placed1[s[i + 5]] | placed2[s[i + 6]] | placed3[s[i + 7]];
                if ((a | b) & StrayFlag)
                    break;
                storeBigEndian64(o, (uint64_t(a) << 24 | b) << 16);
                o += 6;
                i += 8;
            }
            while (len - i >= 8) {
                uint32_t a = placed0[s[i]] | placed1[s[i + 1]] | placed2[s[i + 2]] | placed3[s[i + 3]];
                if (a & StrayFlag)
                    break;
                storeBigEndian32(o, a << 8);
                o += 3;
                i += 4;
            }
        }
        // One character at a time near the end and around stray characters,
        // until the bits line up with whole groups again.
        if (i == len)
            break;
        uint8_t v = base64RevMap[s[i++]];
        if (v == NotInAlphabet)
            continue;
        bits = bits << 6 | v;
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            *o++ = static_cast<uint8_t>(bits >> bitCount);
            bits &= (1u << bitCount) - 1;
        }
    }
    return static_cast<size_t>(o - out);
}

// The text's length is an int: more input would not fit in it.
constexpr uint64_t MaxEncodedInput = 1610612733;

} // namespace

char Base64Map(unsigned index)
{
    if (index >= sizeof(base64Map)) {
        ADT_ASSERT_TEXT(false, "index<sizeof(base64Map)");
        return '=';
    }
    return base64Map[index];
}

unsigned char Base64RevMap(unsigned index)
{
    if (index >= sizeof(base64RevMap)) {
        ADT_ASSERT_TEXT(false, "index<sizeof(base64RevMap)");
        return NotInAlphabet;
    }
    return base64RevMap[index];
}

void EncodeBase64(const adt::MemoryBuffer& in, adt::LongString& out)
{
    uint64_t n = in.Size();
    if (n > MaxEncodedInput)
        throw adt::Exception("EncodeBase64: too big input buffer");
    int length = static_cast<int>(4 * ((n + 2) / 3));
    out.SetLength(length);
    if (length)
        encodeBytes(in.Data(), n, out.Data());
}

void DecodeBase64(const char* data, int len, adt::MemoryBuffer& out)
{
    size_t count = len > 0 ? static_cast<size_t>(len) : 0;
    out.SetSize(0);
    out.Allocate((count + 3) / 4 * 3);
    if (count)
        out.SetSize(decodeText(reinterpret_cast<const uint8_t*>(data), count, out.Data()));
}
