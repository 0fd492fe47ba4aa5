#include "adt/adt_string_buffer.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_simple_decimal.h"

namespace adt {

char StringBuffer::emptyBuffer = 0;

namespace {

size_t grownSize(size_t minLen)
{
    size_t size = 2 * minLen + 2;
    return size < 128 ? 128 : size;
}

char* allocateOrThrow(size_t size)
{
    char* p = static_cast<char*>(malloc(size));
    if (!p)
        ThrowStorageError();
    return p;
}

// Reference for indexing a buffer out of range after a failed check that did not throw.
char& strayChar()
{
    thread_local char c;
    c = 0;
    return c;
}

} // namespace

StringBuffer::StringBuffer(int n) : _buffer(&emptyBuffer)
{
    if (n <= 0)
        return;
    size_t size = grownSize(size_t(n));
    _buffer = allocateOrThrow(size);
    _buffer[0] = 0;
    _freeCount = int(size - 1);
}

StringBuffer::StringBuffer(const StringBuffer& other) : _buffer(&emptyBuffer)
{
    if (other._usedCount == 0)
        return;
    size_t size = grownSize(size_t(other._usedCount));
    _buffer = allocateOrThrow(size);
    memcpy(_buffer, other._buffer, size_t(other._usedCount) + 1);
    _usedCount = other._usedCount;
    _freeCount = int(size - 1 - size_t(_usedCount));
}

StringBuffer& StringBuffer::operator=(const StringBuffer& other)
{
    if (this == &other)
        return *this;
    // Copy first, so that a failed allocation leaves this buffer as it was.
    StringBuffer copy(other);
    Swap(copy);
    return *this;
}

void StringBuffer::freeStorage()
{
    if (!isShared())
        free(_buffer);
}

void StringBuffer::ReallocBuffer(int minLen)
{
    if (!(minLen > 0 && minLen > _usedCount + _freeCount)) {
        ADT_ASSERT_TEXT(false, "minLen>0 && minLen>(_usedCount+_freeCount)");
        return;
    }
    size_t size = grownSize(size_t(minLen));
    // _freeCount is an int: the storage never exceeds what the counts can describe.
    if (size > size_t(INT_MAX) + 1)
        size = size_t(INT_MAX) + 1;
    char* p;
    if (isShared()) {
        p = allocateOrThrow(size);
        p[0] = 0;
    } else {
        p = static_cast<char*>(realloc(_buffer, size));
        if (!p)
            ThrowStorageError();
    }
    _buffer = p;
    _freeCount = int(size - 1 - size_t(_usedCount));
}

void StringBuffer::appendBytes(const char* s, int len)
{
    if (len <= 0)
        return;
    if (len > INT_MAX - 1 - _usedCount)
        ThrowStorageError();
    if (_freeCount < len) {
        // Appending the buffer's own text must survive the move of the storage.
        bool own = !isShared() && s >= _buffer && s <= _buffer + _usedCount;
        size_t offset = own ? size_t(s - _buffer) : 0;
        ReallocBuffer(_usedCount + len);
        if (own)
            s = _buffer + offset;
    }
    memcpy(_buffer + _usedCount, s, size_t(len));
    _usedCount += len;
    _freeCount -= len;
    _buffer[_usedCount] = 0;
}

StringBuffer& StringBuffer::Append(const char* s)
{
    if (s && *s) {
        size_t len = strlen(s);
        if (len <= size_t(INT_MAX))
            appendBytes(s, int(len));
    }
    return *this;
}

StringBuffer& StringBuffer::appendSlow(const char* s, size_t len)
{
    if (!s || len > size_t(INT_MAX))
        return *this;
    appendBytes(s, int(len));
    return *this;
}

StringBuffer& StringBuffer::operator<<(char c)
{
    appendBytes(&c, 1);
    return *this;
}

#define ADT_APPEND_FORMATTED(format, value)                                  \
    do {                                                                     \
        char text[32];                                                       \
        int n = snprintf(text, sizeof text, format, value);                  \
        appendBytes(text, n);                                                \
    } while (0)

StringBuffer& StringBuffer::operator<<(int v)
{
    ADT_APPEND_FORMATTED("%d", v);
    return *this;
}

StringBuffer& StringBuffer::operator<<(long v)
{
    ADT_APPEND_FORMATTED("%ld", v);
    return *this;
}

StringBuffer& StringBuffer::operator<<(long long v)
{
    ADT_APPEND_FORMATTED("%lld", v);
    return *this;
}

StringBuffer& StringBuffer::operator<<(unsigned v)
{
    ADT_APPEND_FORMATTED("%u", v);
    return *this;
}

StringBuffer& StringBuffer::operator<<(unsigned long v)
{
    ADT_APPEND_FORMATTED("%lu", v);
    return *this;
}

StringBuffer& StringBuffer::operator<<(unsigned long long v)
{
    ADT_APPEND_FORMATTED("%llu", v);
    return *this;
}

#undef ADT_APPEND_FORMATTED

StringBuffer& StringBuffer::operator<<(double v)
{
    doubleToString(*this, v);
    return *this;
}

StringBuffer& StringBuffer::Space()
{
    if (_usedCount > 0)
        appendBytes(" ", 1);
    return *this;
}

StringBuffer& StringBuffer::Delimiter()
{
    if (_usedCount > 0)
        appendBytes("\n", 1);
    return *this;
}

void StringBuffer::Clear()
{
    freeStorage();
    _buffer = &emptyBuffer;
    _usedCount = 0;
    _freeCount = 0;
}

void StringBuffer::Swap(StringBuffer& other)
{
    char* b = _buffer;
    _buffer = other._buffer;
    other._buffer = b;
    int used = _usedCount;
    _usedCount = other._usedCount;
    other._usedCount = used;
    int free = _freeCount;
    _freeCount = other._freeCount;
    other._freeCount = free;
}

bool StringBuffer::Equals(const StringBuffer& other) const
{
    return _usedCount == other._usedCount && memcmp(_buffer, other._buffer, size_t(_usedCount)) == 0;
}

bool StringBuffer::operator==(StringView other) const
{
    return StringView(_buffer, size_t(_usedCount)).equals(other);
}

char& StringBuffer::operator[](int index)
{
    if (!(index >= 0 && index < Length())) {
        ADT_ASSERT_TEXT(false, "index>=0 && index<Length()");
        return strayChar();
    }
    return _buffer[index];
}

char StringBuffer::operator[](int index) const
{
    if (!(index >= 0 && index < Length())) {
        ADT_ASSERT_TEXT(false, "index>=0 && index<Length()");
        return 0;
    }
    return _buffer[index];
}

void doubleToString(StringBuffer& out, double value)
{
    if (value == 0) {
        out << '0';
        return;
    }
    if (std::isinf(value)) {
        out.Append("Inf");
        return;
    }
    if (std::isnan(value)) {
        out.Append("NaN");
        return;
    }
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    int32_t biased = int32_t((bits >> 52) & 0x7FF);
    if (biased != 0) {
        // 19728 / 65536 is log10(2) closely enough to estimate the decimal exponent.
        int32_t decimalExponent = (((biased - 1023) * 19728) >> 16) + 1;
        if (decimalExponent >= -20 && decimalExponent <= 20) {
            SimpleDecimal(value).finiteToString(out);
            return;
        }
    }
    char text[64];
    int n = snprintf(text, sizeof text, "%.17g", value);
    out.Append(text, size_t(n));
}

} // namespace adt
