// Growable, always zero-terminated text builder with the number appenders
// whose output is the text form of numbers throughout the system.
#pragma once

#include <climits>
#include <cstddef>
#include <cstring>

#include "adt/adt_string_view.h"

namespace adt {

class StringBuffer {
public:
    StringBuffer() : _buffer(&emptyBuffer) {}
    // A capacity hint: n > 0 allocates max(128, 2n + 2) bytes at once.
    explicit StringBuffer(int n);
    StringBuffer(const StringBuffer& other);
    StringBuffer& operator=(const StringBuffer& other);
    ~StringBuffer() { freeStorage(); }

    const char* c_str() const { return _buffer; }
    const char* Data() const { return _buffer; }
    int Length() const { return _usedCount; }
    // Bytes allocated behind the text: length + free bytes + the terminator.
    size_t Capacity() const { return size_t(_usedCount) + size_t(_freeCount) + 1; }

    StringBuffer& Append(const char* s);
    StringBuffer& Append(const char* s, size_t len)
    {
        // Text that fits is copied in place; growth and odd lengths go out of line.
        if (s && len > 0 && len <= size_t(INT_MAX) && int(len) <= _freeCount) {
            memcpy(_buffer + _usedCount, s, len);
            _usedCount += int(len);
            _freeCount -= int(len);
            _buffer[_usedCount] = 0;
            return *this;
        }
        return appendSlow(s, len);
    }

    StringBuffer& operator<<(char c);
    StringBuffer& operator<<(int v);
    StringBuffer& operator<<(long v);
    StringBuffer& operator<<(long long v);
    StringBuffer& operator<<(unsigned v);
    StringBuffer& operator<<(unsigned long v);
    StringBuffer& operator<<(unsigned long long v);
    StringBuffer& operator<<(double v);

    // A space or a line break, each only behind existing text.
    StringBuffer& Space();
    StringBuffer& Delimiter();

    void Clear();
    void Swap(StringBuffer& other);

    bool Equals(const StringBuffer& other) const;
    bool operator==(StringView other) const;

    char& operator[](int index);
    char operator[](int index) const;

    void ReallocBuffer(int minLen);

private:
    void freeStorage();
    bool isShared() const { return _buffer == &emptyBuffer; }
    void appendBytes(const char* s, int len);
    StringBuffer& appendSlow(const char* s, size_t len);

    // The buffer of every empty StringBuffer that has never grown: read, never written.
    static char emptyBuffer;

    char* _buffer;
    int _usedCount = 0;
    int _freeCount = 0;
};

// The same text as StringBuffer::operator<<(double).
void doubleToString(StringBuffer& out, double value);

} // namespace adt
