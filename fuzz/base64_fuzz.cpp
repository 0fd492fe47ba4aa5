// Base64 in both directions. Decoding takes any bytes (whatever is not in
// the alphabet is skipped); encoding the result and decoding that again must
// give the same bytes, and encoding the input itself must decode back to it.

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "common/base64.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    adt::MemoryBuffer decoded;
    DecodeBase64(reinterpret_cast<const char*>(data), int(size), decoded);

    adt::LongString text;
    EncodeBase64(decoded, text);
    adt::MemoryBuffer again;
    DecodeBase64(text.c_str(), text.Length(), again);
    if (!adt::MemoryBuffer::IsEquals(decoded, again))
        std::abort();

    adt::MemoryBuffer input;
    input.Assign(data, size);
    adt::LongString encoded;
    EncodeBase64(input, encoded);
    if (encoded.Length() != int((size + 2) / 3 * 4))
        std::abort();
    adt::MemoryBuffer back;
    DecodeBase64(encoded.c_str(), encoded.Length(), back);
    if (!adt::MemoryBuffer::IsEquals(input, back))
        std::abort();
    return 0;
}
