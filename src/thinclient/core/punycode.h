// Punycode (RFC 3492) encoding, for the non-ASCII labels of host names.
#pragma once

#include <cstdint>

namespace adt {
class LongString;
class UnicodeString;
} // namespace adt

enum punycode_status {
    punycode_success,
    punycode_bad_input,
    punycode_big_output,
    punycode_overflow,
};

// Encodes input_length code points into output, whose capacity the caller
// passes in *output_length and which receives the length written (no
// terminator). The basic code points come first, followed by the delimiter
// only when non-basic ones follow, so that an all-ASCII text encodes to
// itself. An arithmetic overflow is a broken invariant.
punycode_status punycode_encode(uint32_t input_length, const uint32_t input[], uint32_t* output_length,
                                char output[]);

namespace core {

// Punycode of a UTF-16 text, at most 1024 characters; "" for an empty text
// and for one whose encoding would be longer.
adt::LongString punycodeEncode(const adt::UnicodeString& text);

} // namespace core
