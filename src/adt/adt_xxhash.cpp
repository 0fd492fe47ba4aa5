#include "adt/adt_xxhash.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace adt {

namespace {

constexpr uint64_t P1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t P2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t P3 = 0x165667B19E3779F9ull;
constexpr uint64_t P4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t P5 = 0x27D4EB2F165667C5ull;

template <size_t N> struct UnsignedOf;
template <> struct UnsignedOf<1> { using type = uint8_t; };
template <> struct UnsignedOf<2> { using type = uint16_t; };
template <> struct UnsignedOf<4> { using type = uint32_t; };
template <> struct UnsignedOf<8> { using type = uint64_t; };

// The bits of a value, as an unsigned integer of the same size.
template <typename T>
inline typename UnsignedOf<sizeof(T)>::type bitsOf(T v)
{
    return std::bit_cast<typename UnsignedOf<sizeof(T)>::type>(v);
}

template <typename U>
inline U toLittle(U v)
{
    static_assert(std::is_unsigned_v<U>);
    if constexpr (std::endian::native == std::endian::little || sizeof(U) == 1)
        return v;
    else if constexpr (sizeof(U) == 2)
        return __builtin_bswap16(v);
    else if constexpr (sizeof(U) == 4)
        return __builtin_bswap32(v);
    else
        return __builtin_bswap64(v);
}

inline uint64_t read64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return toLittle(v);
}

inline uint32_t read32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return toLittle(v);
}

inline uint64_t xxRound(uint64_t acc, uint64_t input)
{
    acc += input * P2;
    acc = std::rotl(acc, 31);
    return acc * P1;
}

inline uint64_t mergeRound(uint64_t acc, uint64_t v)
{
    acc ^= xxRound(0, v);
    return acc * P1 + P4;
}

inline uint64_t avalanche(uint64_t h)
{
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

// The three tail steps, shared by the one-shot forms of the fixed widths.
inline uint64_t mix8(uint64_t h, uint64_t lane) { return std::rotl(h ^ xxRound(0, lane), 27) * P1 + P4; }
inline uint64_t mix4(uint64_t h, uint32_t lane) { return std::rotl(h ^ (uint64_t(lane) * P1), 23) * P2 + P3; }
inline uint64_t mix1(uint64_t h, uint8_t byte) { return std::rotl(h ^ (byte * P5), 11) * P1; }

// Mixes the last len & 31 bytes and finishes.
inline uint64_t finalize(uint64_t h, const uint8_t* p, size_t len)
{
    len &= 31;
    while (len >= 8) {
        h = mix8(h, read64(p));
        p += 8;
        len -= 8;
    }
    if (len >= 4) {
        h = mix4(h, read32(p));
        p += 4;
        len -= 4;
    }
    while (len > 0) {
        h = mix1(h, *p++);
        --len;
    }
    return avalanche(h);
}

struct Lanes {
    uint64_t v1 = P1 + P2, v2 = P2, v3 = 0, v4 = 0 - P1;

    // Consumes whole 32-byte stripes; returns the position after the last one.
    const uint8_t* stripes(const uint8_t* p, const uint8_t* limit)
    {
        uint64_t a = v1, b = v2, c = v3, d = v4;
        do {
            a = xxRound(a, read64(p));
            b = xxRound(b, read64(p + 8));
            c = xxRound(c, read64(p + 16));
            d = xxRound(d, read64(p + 24));
            p += 32;
        } while (p <= limit);
        v1 = a, v2 = b, v3 = c, v4 = d;
        return p;
    }

    uint64_t merged() const
    {
        uint64_t h = std::rotl(v1, 1) + std::rotl(v2, 7) + std::rotl(v3, 12) + std::rotl(v4, 18);
        h = mergeRound(h, v1);
        h = mergeRound(h, v2);
        h = mergeRound(h, v3);
        return mergeRound(h, v4);
    }
};

uint64_t oneShot(const uint8_t* p, size_t len)
{
    uint64_t h;
    if (len >= 32) {
        Lanes lanes;
        p = lanes.stripes(p, p + len - 32);
        h = lanes.merged();
    } else {
        h = P5;
    }
    return finalize(h + len, p, len);
}

// XXH64 of the little-endian image of one value of 1, 2, 4 or 8 bytes:
// the lane read from that image is the value's own bits.
template <typename T>
inline uint64_t fixed(T v)
{
    auto lane = bitsOf(v);
    uint64_t h = P5 + sizeof(T);
    if constexpr (sizeof(T) == 8)
        return avalanche(mix8(h, lane));
    else if constexpr (sizeof(T) == 4)
        return avalanche(mix4(h, lane));
    else if constexpr (sizeof(T) == 2)
        return avalanche(mix1(mix1(h, uint8_t(lane)), uint8_t(lane >> 8)));
    else
        return avalanche(mix1(h, lane));
}

} // namespace

struct XXHash::State {
    uint64_t totalLength = 0;
    Lanes lanes;
    uint8_t buffer[32] = {};
    uint32_t buffered = 0;

    void update(const void* data, size_t len)
    {
        auto p = static_cast<const uint8_t*>(data);
        totalLength += len;
        if (buffered + len < 32) {
            std::memcpy(buffer + buffered, p, len);
            buffered += static_cast<uint32_t>(len);
            return;
        }
        const uint8_t* end = p + len;
        if (buffered) {
            size_t fill = 32 - buffered;
            std::memcpy(buffer + buffered, p, fill);
            p += fill;
            lanes.stripes(buffer, buffer);
            buffered = 0;
        }
        if (end - p >= 32)
            p = lanes.stripes(p, end - 32);
        if (p < end) {
            std::memcpy(buffer, p, size_t(end - p));
            buffered = static_cast<uint32_t>(end - p);
        }
    }

    // A typed value goes in as its little-endian image.
    template <typename T>
    void addValue(T v)
    {
        auto image = toLittle(bitsOf(v));
        update(&image, sizeof image);
    }

    uint64_t digest() const
    {
        uint64_t h = totalLength >= 32 ? lanes.merged() : P5;
        return finalize(h + totalLength, buffer, buffered);
    }
};

XXHash::XXHash() : _state(new State) {}
XXHash::~XXHash() { delete _state; }

void XXHash::add(signed char v) const { _state->addValue(v); }
void XXHash::add(unsigned char v) const { _state->addValue(v); }
void XXHash::add(short v) const { _state->addValue(v); }
void XXHash::add(unsigned short v) const { _state->addValue(v); }
void XXHash::add(int v) const { _state->addValue(v); }
void XXHash::add(unsigned int v) const { _state->addValue(v); }
void XXHash::add(long v) const { _state->addValue(v); }
void XXHash::add(unsigned long v) const { _state->addValue(v); }
void XXHash::add(double v) const { _state->addValue(v); }
void XXHash::add(const void* data, size_t length) const
{
    if (length)
        _state->update(data, length);
}

uint64_t XXHash::digest() const { return _state->digest(); }

uint64_t XXHash::digest(signed char v) { return fixed(v); }
uint64_t XXHash::digest(unsigned char v) { return fixed(v); }
uint64_t XXHash::digest(short v) { return fixed(v); }
uint64_t XXHash::digest(unsigned short v) { return fixed(v); }
uint64_t XXHash::digest(int v) { return fixed(v); }
uint64_t XXHash::digest(unsigned int v) { return fixed(v); }
uint64_t XXHash::digest(long v) { return fixed(v); }
uint64_t XXHash::digest(unsigned long v) { return fixed(v); }
uint64_t XXHash::digest(double v) { return fixed(v); }
uint64_t XXHash::digest(const void* data, size_t length)
{
    return oneShot(static_cast<const uint8_t*>(data), length);
}

} // namespace adt
