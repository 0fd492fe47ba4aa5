#include "testserver/tag_codec.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace testserver {

const std::string_view kSignatureItem("\xC9\x06tio\x00\x01\x00", 8);

namespace {

// Unicode code points of the Windows-1251 bytes 0x80..0xFF; 0 marks the one
// byte (0x98) the code page leaves undefined.
const uint16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

int cp1251ByteOf(uint32_t codePoint)
{
    if (codePoint < 0x80)
        return static_cast<int>(codePoint);
    for (int i = 0; i < 128; ++i)
        if (kCp1251High[i] != 0 && kCp1251High[i] == codePoint)
            return 0x80 + i;
    return -1;
}

std::string sizeMismatch(const TagItem& item, size_t need)
{
    return "item " + std::to_string(item.tag) + " must be " + std::to_string(need)
        + " bytes, got " + std::to_string(item.payload.size());
}

} // namespace

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool nextCodePoint(std::string_view s, size_t& pos, uint32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(s[pos]);
    int extra;
    uint32_t min;
    if (b0 < 0x80) {
        cp = b0;
        ++pos;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F; extra = 1; min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F; extra = 2; min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07; extra = 3; min = 0x10000;
    } else {
        return false;
    }
    if (pos + extra >= s.size())
        return false;
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    pos += extra + 1;
    return true;
}

void TagWriter::put(uint8_t tag, std::string_view payload)
{
    if (tag == kTagLong)
        throw std::logic_error("tag 255 is the long-form marker");
    if (tag == 0 && !payload.empty())
        throw std::logic_error("tag 0 carries no payload");
    if (payload.size() <= 240) {
        _out += static_cast<char>(tag);
        _out += static_cast<char>(payload.size());
    } else {
        if (payload.size() > 0x7FFFFFFFu)
            throw std::length_error("item too long");
        _out += static_cast<char>(kTagLong);
        _out += static_cast<char>(tag);
        appendU32(_out, static_cast<uint32_t>(payload.size()));
    }
    _out.append(payload);
}

void TagWriter::putU16(uint8_t tag, uint16_t value)
{
    const char b[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    put(tag, std::string_view(b, 2));
}

void TagWriter::putU32(uint8_t tag, uint32_t value)
{
    std::string b;
    appendU32(b, value);
    put(tag, b);
}

void TagWriter::putU64(uint8_t tag, uint64_t value)
{
    std::string b;
    appendU32(b, static_cast<uint32_t>(value));
    appendU32(b, static_cast<uint32_t>(value >> 32));
    put(tag, b);
}

void TagWriter::putF64(uint8_t tag, double value)
{
    std::string b;
    appendF64(b, value);
    put(tag, b);
}

void TagWriter::putSignature()
{
    _out.append(kSignatureItem);
}

void TagWriter::putWireText(uint8_t tag, std::string_view utf8)
{
    put(tag, encodeWireText(utf8));
}

void TagWriter::putAnsiText(uint8_t tag, std::string_view utf8)
{
    std::string ansi;
    if (!utf8ToCp1251(utf8, ansi))
        throw std::invalid_argument("text has no Windows-1251 form: " + std::string(utf8));
    put(tag, ansi);
}

bool peekItemHeader(std::string_view bytes, ItemHeader& header, uint32_t maxSize)
{
    if (bytes.size() < 2)
        return false;
    const auto first = static_cast<uint8_t>(bytes[0]);
    if (first == kTagLong) {
        if (bytes.size() < 6)
            return false;
        header.tag = static_cast<uint8_t>(bytes[1]);
        header.size = readU32(bytes.data() + 2);
        header.headerSize = 6;
    } else {
        header.tag = first;
        header.size = static_cast<uint8_t>(bytes[1]);
        header.headerSize = 2;
    }
    if (header.size > maxSize)
        throw ProtocolError("item " + std::to_string(header.tag) + " of " + std::to_string(header.size)
                            + " bytes exceeds the limit of " + std::to_string(maxSize));
    return true;
}

bool TagReader::next(TagItem& item)
{
    if (_rest.empty())
        return false;
    ItemHeader h;
    if (!peekItemHeader(_rest, h, 0xFFFFFFFFu) || _rest.size() - h.headerSize < h.size)
        throw ProtocolError("tagged stream ends inside an item");
    item.tag = h.tag;
    item.payload = _rest.substr(h.headerSize, h.size);
    _rest.remove_prefix(h.headerSize + h.size);
    return true;
}

uint16_t payloadU16(const TagItem& item)
{
    if (item.payload.size() != 2)
        throw ProtocolError(sizeMismatch(item, 2));
    return static_cast<uint16_t>(static_cast<uint8_t>(item.payload[0])
                                 | (static_cast<uint8_t>(item.payload[1]) << 8));
}

uint32_t payloadU32(const TagItem& item)
{
    if (item.payload.size() != 4)
        throw ProtocolError(sizeMismatch(item, 4));
    return readU32(item.payload.data());
}

int32_t payloadI32(const TagItem& item)
{
    return static_cast<int32_t>(payloadU32(item));
}

uint64_t payloadU64(const TagItem& item)
{
    if (item.payload.size() != 8)
        throw ProtocolError(sizeMismatch(item, 8));
    return readU32(item.payload.data()) | (static_cast<uint64_t>(readU32(item.payload.data() + 4)) << 32);
}

double payloadF64(const TagItem& item)
{
    if (item.payload.size() != 8)
        throw ProtocolError(sizeMismatch(item, 8));
    return readF64(item.payload.data());
}

void appendU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void appendF64(std::string& out, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    appendU32(out, static_cast<uint32_t>(bits));
    appendU32(out, static_cast<uint32_t>(bits >> 32));
}

uint32_t readU32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}

double readF64(const char* p)
{
    const uint64_t bits = readU32(p) | (static_cast<uint64_t>(readU32(p + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

bool utf8ToCp1251(std::string_view utf8, std::string& out)
{
    out.clear();
    size_t pos = 0;
    while (pos < utf8.size()) {
        uint32_t cp;
        if (!nextCodePoint(utf8, pos, cp))
            return false;
        const int b = cp1251ByteOf(cp);
        if (b < 0)
            return false;
        out += static_cast<char>(b);
    }
    return true;
}

std::string cp1251ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (kCp1251High[b - 0x80] != 0)
            appendUtf8(out, kCp1251High[b - 0x80]);
        else
            appendUtf8(out, 0xFFFD);
    }
    return out;
}

std::string encodeWireText(std::string_view utf8)
{
    std::string ansi;
    if (utf8ToCp1251(utf8, ansi))
        return ansi;
    std::string marked("\x07\x0B");
    marked.append(utf8);
    return marked;
}

std::string decodeWireText(std::string_view payload)
{
    if (payload.size() >= 2 && payload[0] == '\x07' && payload[1] == '\x0B')
        return std::string(payload.substr(2));
    return cp1251ToUtf8(payload);
}

std::string formatNumber(double value)
{
    char buf[40];
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", value);
    else
        std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}

std::string hexBytes(std::string_view bytes, size_t limit)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const size_t n = bytes.size() < limit ? bytes.size() : limit;
    for (size_t i = 0; i < n; ++i) {
        if (i)
            out += ' ';
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    if (bytes.size() > limit)
        out += " ...";
    return out;
}

} // namespace testserver
