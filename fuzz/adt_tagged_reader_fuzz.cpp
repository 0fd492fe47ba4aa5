// Reads arbitrary bytes as a tagged stream. Three passes:
//  - every getter, chosen by the item's tag, nesting into payloads;
//  - the items read from memory in one block and from a stream that trickles
//    a few bytes per read must be the same;
//  - copying all items with TransferTag gives a stream that copies to itself.
// Reader exceptions are the expected answer to bad bytes; anything else
// (an assertion, a sanitizer report) is a finding.

#include "adt/adt_buffer.h"
#include "adt/adt_stream.h"
#include "adt/adt_string.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "adt/adt_unicode_string.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int MaxDepth = 4;
constexpr int MaxItems = 4096;

void readEverything(adt::TaggedReader& r, int depth)
{
    for (int items = 0; items < MaxItems; items++) {
        try {
            const adt::Tag tag = r.NextTag();
            if (tag == 0)
                return;
            switch (tag % 14) {
            case 0: {
                int32_t v;
                r.GetRaw(tag, &v, sizeof v);
                break;
            }
            case 1: {
                uint8_t v[8];
                r.GetEx(v, sizeof v);
                break;
            }
            case 2: {
                bool v;
                r.GetBool(v, true);
                break;
            }
            case 3: {
                adt::LongString s;
                r.GetAnsi(s);
                break;
            }
            case 4: {
                adt::LongString s;
                r.GetUtf8(tag, s);
                break;
            }
            case 5: {
                adt::LongString s;
                r.GetUnicodeAsUtf8(s);
                break;
            }
            case 6: {
                adt::UnicodeString s;
                r.GetUnicode(s);
                break;
            }
            case 7: {
                adt::MemoryBuffer b;
                r.Get(b);
                break;
            }
            case 8: {
                adt::MemoryTaggedReader nested;
                r.Get(tag, nested);
                if (depth < MaxDepth)
                    readEverything(nested, depth + 1);
                break;
            }
            case 9:
                if (tag != adt::TAG_LONG) {
                    adt::MemoryTaggedWriter copy;
                    r.TransferTag(copy);
                }
                break;
            case 10:
                r.GetSignature();
                break;
            case 11: {
                char s[5];
                r.GetAnsiChars(s, sizeof s);
                break;
            }
            case 12:
                r.TagBack();
                if (r.NextTag() != tag)
                    std::abort();
                break;
            default:
                // Left for the next NextTag to skip.
                break;
            }
        } catch (const adt::TaggedReaderException&) {
        } catch (const std::bad_alloc&) {
            // Strings refuse sizes they cannot count.
        }
    }
}

class TricklingStream : public adt::InputStream {
public:
    TricklingStream(const uint8_t* data, size_t size, unsigned piece) : _data(data), _left(size), _piece(piece) {}

    unsigned Read(void* buf, unsigned len) override
    {
        const size_t n = std::min<size_t>(std::min<size_t>(len, _piece), _left);
        if (n > 0)
            std::memcpy(buf, _data, n);
        _data += n;
        _left -= n;
        return static_cast<unsigned>(n);
    }

private:
    const uint8_t* _data;
    size_t _left;
    unsigned _piece;
};

// Tags, sizes and payloads in order; "eof" when the source ran out early.
std::string itemTrace(adt::TaggedReader& r)
{
    std::string trace;
    try {
        for (int items = 0; items < MaxItems; items++) {
            const adt::Tag tag = r.NextTag();
            trace += std::to_string(tag) + ":" + std::to_string(r.CurrentTagSize()) + "=";
            if (tag == 0)
                return trace;
            if (r.CurrentTagSize() <= 65536) {
                adt::MemoryBuffer b;
                r.Get(b);
                trace.append(reinterpret_cast<const char*>(b.Data()), b.Size());
            }
            trace += ";";
        }
    } catch (const adt::TaggedReaderException& e) {
        trace += e.what();
    }
    return trace;
}

std::vector<uint8_t> transferAll(const uint8_t* data, size_t size)
{
    adt::TaggedBufferReader r(data, size);
    adt::MemoryTaggedWriter w;
    try {
        for (int items = 0; items < MaxItems; items++) {
            const adt::Tag tag = r.NextTag();
            if (tag == 0)
                break;
            if (tag != adt::TAG_LONG)
                r.TransferTag(w);
        }
    } catch (const adt::TaggedReaderException&) {
    }
    adt::MemoryBlock block;
    w.GetMemory(block);
    return std::vector<uint8_t>(block.data, block.data + block.size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        adt::TaggedBufferReader r(data, size);
        readEverything(r, 0);
    }

    {
        adt::TaggedBufferReader whole(data, size);
        TricklingStream stream(data, size, size > 0 ? 1 + data[0] % 7 : 1);
        adt::StreamTaggedReader trickled(&stream);
        if (itemTrace(whole) != itemTrace(trickled))
            std::abort();
    }

    const std::vector<uint8_t> once = transferAll(data, size);
    const std::vector<uint8_t> twice = transferAll(once.data(), once.size());
    if (once != twice)
        std::abort();
    return 0;
}
