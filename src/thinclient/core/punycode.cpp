#include "thinclient/core/punycode.h"

#include "adt/adt_array.h"
#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "adt/adt_unicode_string.h"

namespace {

constexpr uint32_t kBase = 36;
constexpr uint32_t kTmin = 1;
constexpr uint32_t kTmax = 26;
constexpr uint32_t kSkew = 38;
constexpr uint32_t kDamp = 700;
constexpr uint32_t kInitialBias = 72;
constexpr uint32_t kInitialN = 0x80;
constexpr char kDelimiter = '-';
constexpr uint32_t kMaxInt = UINT32_MAX;

constexpr int kMaxOutput = 1024;

bool isBasic(uint32_t cp) { return cp < 0x80; }

// 0..25 are a..z, 26..35 are 0..9.
char encodeDigit(uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

uint32_t adapt(uint32_t delta, uint32_t numPoints, bool firstTime)
{
    delta = firstTime ? delta / kDamp : delta >> 1;
    delta += delta / numPoints;
    uint32_t k = 0;
    for (; delta > ((kBase - kTmin) * kTmax) / 2; k += kBase)
        delta /= kBase - kTmin;
    return k + (kBase - kTmin + 1) * delta / (delta + kSkew);
}

} // namespace

punycode_status punycode_encode(uint32_t input_length, const uint32_t input[], uint32_t* output_length,
                                char output[])
{
    const uint32_t maxOut = *output_length;
    uint32_t out = 0;

    for (uint32_t j = 0; j < input_length; ++j) {
        if (!isBasic(input[j]))
            continue;
        if (maxOut - out < 2)
            return punycode_big_output;
        output[out++] = static_cast<char>(input[j]);
    }

    uint32_t h = out;
    const uint32_t b = out;
    if (b > 0 && h < input_length)
        output[out++] = kDelimiter;

    uint32_t n = kInitialN;
    uint32_t delta = 0;
    uint32_t bias = kInitialBias;
    while (h < input_length) {
        uint32_t m = kMaxInt;
        for (uint32_t j = 0; j < input_length; ++j)
            if (input[j] >= n && input[j] < m)
                m = input[j];

        const bool fits = m - n <= (kMaxInt - delta) / (h + 1);
        ADT_ASSERT_TEXT(fits, "m - n <= (maxint - delta) / (h + 1)");
        if (!fits)
            return punycode_overflow;
        delta += (m - n) * (h + 1);
        n = m;

        for (uint32_t j = 0; j < input_length; ++j) {
            if (input[j] < n) {
                ++delta;
                ADT_ASSERT_TEXT(delta != 0, "++delta != 0");
                if (delta == 0)
                    return punycode_overflow;
            }
            if (input[j] != n)
                continue;
            uint32_t q = delta;
            for (uint32_t k = kBase;; k += kBase) {
                if (out >= maxOut)
                    return punycode_big_output;
                const uint32_t t = k <= bias ? kTmin : k >= bias + kTmax ? kTmax : k - bias;
                if (q < t)
                    break;
                output[out++] = encodeDigit(t + (q - t) % (kBase - t));
                q = (q - t) / (kBase - t);
            }
            output[out++] = encodeDigit(q);
            bias = adapt(delta, h + 1, h == b);
            delta = 0;
            ++h;
        }
        ++delta;
        ++n;
    }

    *output_length = out;
    return punycode_success;
}

namespace core {

adt::LongString punycodeEncode(const adt::UnicodeString& text)
{
    const int length = text.Length();
    if (length == 0)
        return adt::LongString();
    adt::Array<uint32_t> codePoints;
    codePoints.setCount(size_t(length));
    for (int i = 0; i < length; ++i)
        codePoints[size_t(i)] = static_cast<uint32_t>(text[i]);
    char output[kMaxOutput];
    uint32_t outputLength = kMaxOutput;
    if (punycode_encode(uint32_t(length), codePoints.data(), &outputLength, output) != punycode_success)
        return adt::LongString();
    return adt::LongString(output, int(outputLength));
}

} // namespace core
