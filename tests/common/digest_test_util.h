// Helpers shared by the digest tests.
#pragma once

#include "adt/adt_exception.h"
#include "support/assert_text.h"

#include <gmock/gmock.h>

#include <cstddef>
#include <string>

namespace digest_test {

inline std::string hexOf(const unsigned char* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

MATCHER_P(IsAssertOf, text, "")
{
    return arg.rfind(std::string("ASSERT: ") + text + " ", 0) == 0;
}

} // namespace digest_test
