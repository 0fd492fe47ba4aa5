// The test server's own reader and writer of the tagged stream format.
// Deliberately independent of the client's codec: a byte-format mistake on
// one side must show up as a failure, not be mirrored by the other side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testserver {

constexpr uint8_t kTagLong = 255;
constexpr uint8_t kTagSignature = 201;

// The eight bytes every prelude starts with: tag 201, size 6, "tio", 0, 1, 0.
extern const std::string_view kSignatureItem;

// Largest payload the server takes from a peer; a longer item is a broken
// or hostile stream, not a request.
constexpr uint32_t kMaxItemSize = 64u << 20;

// A stream the server cannot accept: bad framing, wrong item sizes, items
// out of order. The connection that produced it is dropped.
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds a tagged stream in memory.
class TagWriter {
public:
    void put(uint8_t tag, std::string_view payload);
    void putEmpty(uint8_t tag) { put(tag, {}); }
    void putU16(uint8_t tag, uint16_t value);
    void putU32(uint8_t tag, uint32_t value);
    void putI32(uint8_t tag, int32_t value) { putU32(tag, static_cast<uint32_t>(value)); }
    void putU64(uint8_t tag, uint64_t value);
    void putF64(uint8_t tag, double value);
    void putSignature();
    // Windows-1251 when the text has a form there, else 07 0B and UTF-8.
    void putWireText(uint8_t tag, std::string_view utf8);
    // Windows-1251 bytes; the text must be representable there.
    void putAnsiText(uint8_t tag, std::string_view utf8);
    void putNested(uint8_t tag, const TagWriter& inner) { put(tag, inner.bytes()); }
    // Splices ready-made items in without a header of their own.
    void append(std::string_view items) { _out.append(items); }

    const std::string& bytes() const { return _out; }
    std::string take() { return std::move(_out); }
    bool empty() const { return _out.empty(); }

private:
    std::string _out;
};

// Header of one item: its tag and how long the header and payload are.
struct ItemHeader {
    uint8_t tag = 0;
    uint32_t size = 0;
    uint32_t headerSize = 0;
};

// Looks at the start of `bytes` for one item header. Answers false when
// more bytes are needed to know it; throws ProtocolError for an item larger
// than `maxSize`.
bool peekItemHeader(std::string_view bytes, ItemHeader& header, uint32_t maxSize = kMaxItemSize);

struct TagItem {
    uint8_t tag = 0;
    std::string_view payload;
};

// Reads the items of a complete stream (a nested payload, a fixture file).
class TagReader {
public:
    explicit TagReader(std::string_view bytes) : _rest(bytes) {}
    // False at the end of the bytes; ProtocolError when they end inside an item.
    bool next(TagItem& item);
    bool atEnd() const { return _rest.empty(); }

private:
    std::string_view _rest;
};

// Exact-width payload readers; a payload of another size is a ProtocolError
// naming the tag.
uint16_t payloadU16(const TagItem& item);
uint32_t payloadU32(const TagItem& item);
int32_t payloadI32(const TagItem& item);
uint64_t payloadU64(const TagItem& item);
double payloadF64(const TagItem& item);

// Little-endian helpers for fixed records (request and result headers).
void appendU32(std::string& out, uint32_t value);
void appendF64(std::string& out, double value);
uint32_t readU32(const char* p);
double readF64(const char* p);

// Windows-1251 conversions. utf8ToCp1251 answers false (and leaves `out`
// unspecified) when the text is not valid UTF-8 or has a character the
// code page lacks.
bool utf8ToCp1251(std::string_view utf8, std::string& out);
std::string cp1251ToUtf8(std::string_view bytes);

// One code point as UTF-8, appended.
void appendUtf8(std::string& out, uint32_t cp);
// Decodes the UTF-8 sequence at `pos` and moves past it; false (`pos` kept)
// for a malformed or overlong sequence or a surrogate.
bool nextCodePoint(std::string_view s, size_t& pos, uint32_t& cp);

// Wire text payloads, both directions.
std::string encodeWireText(std::string_view utf8);
std::string decodeWireText(std::string_view payload);

// A node id or other double as the log shows it: integers without a point.
std::string formatNumber(double value);
// Payload bytes as lower-case hex separated by blanks, at most `limit` bytes
// followed by "..." when longer.
std::string hexBytes(std::string_view bytes, size_t limit = 64);

} // namespace testserver
