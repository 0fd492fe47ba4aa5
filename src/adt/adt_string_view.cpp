#include "adt/adt_string_view.h"

#include <cstring>

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"

namespace adt {

StringView::StringView(const char* s)
{
    if (s && *s) {
        _ptr = s;
        _length = strlen(s);
    }
}

StringView::StringView(const LongString& s) : StringView(s.c_str(), size_t(s.Length())) {}

StringView::StringView(const StringBuffer& s) : StringView(s.c_str(), size_t(s.Length())) {}

void StringView::trimLeft()
{
    size_t n = 0;
    while (n < _length && static_cast<unsigned char>(_ptr[n]) <= 32)
        ++n;
    if (n == _length)
        setEmpty();
    else {
        _ptr += n;
        _length -= n;
    }
}

void StringView::trimRight()
{
    while (_length > 0 && _ptr[_length - 1] == ' ')
        --_length;
    if (_length == 0)
        setEmpty();
}

void StringView::trim()
{
    size_t n = 0;
    while (n < _length && static_cast<unsigned char>(_ptr[n]) <= 32)
        ++n;
    _ptr += n;
    _length -= n;
    // A view of blanks only stays at its end rather than becoming null.
    if (_length == 0)
        return;
    while (_length > 0 && _ptr[_length - 1] == ' ')
        --_length;
}

void StringView::trimEol()
{
    if (_length == 0 || _ptr[_length - 1] != '\n')
        return;
    --_length;
    if (_length > 0 && _ptr[_length - 1] == '\r')
        --_length;
    if (_length == 0)
        setEmpty();
}

void StringView::removePrefix(const char* p)
{
    if (_length == 0 || p <= _ptr || p > end())
        return;
    _length = size_t(end() - p);
    _ptr = p;
    if (_length == 0)
        setEmpty();
}

void StringView::removePrefix(size_t n)
{
    if (n < _length) {
        _ptr += n;
        _length -= n;
    } else
        setEmpty();
}

void StringView::removeSuffix(const char* p)
{
    if (_length == 0 || p < _ptr || p >= end())
        return;
    _length = size_t(p - _ptr);
    if (_length == 0)
        setEmpty();
}

void StringView::removeSuffix(size_t n)
{
    if (n < _length)
        _length -= n;
    else
        setEmpty();
}

StringView StringView::first(size_t n) const
{
    return StringView(_ptr, n < _length ? n : _length);
}

StringView StringView::first(const char* p) const
{
    if (_length == 0 || p <= _ptr || p > end())
        return StringView();
    return StringView(_ptr, size_t(p - _ptr));
}

StringView StringView::last(size_t n) const
{
    if (n > _length)
        n = _length;
    return StringView(end() - n, n);
}

StringView StringView::last(const char* p) const
{
    if (_length == 0 || p < _ptr || p >= end())
        return StringView();
    return StringView(p, size_t(end() - p));
}

StringView StringView::substr(size_t pos, size_t n) const
{
    if (n == 0 || pos >= _length)
        return StringView();
    size_t rest = _length - pos;
    return StringView(_ptr + pos, n < rest ? n : rest);
}

StringView StringView::substr(const char* p, size_t n) const
{
    if (_length == 0 || p < _ptr || p >= end())
        return StringView();
    size_t rest = size_t(end() - p);
    return StringView(p, n < rest ? n : rest);
}

const char* StringView::find(char c) const
{
    if (_length == 0)
        return nullptr;
    return static_cast<const char*>(memchr(_ptr, c, _length));
}

const char* StringView::rfind(char c) const
{
    if (_length == 0)
        return nullptr;
    return static_cast<const char*>(memrchr(_ptr, c, _length));
}

const char* StringView::find(StringView needle) const
{
    if (needle._length == 0 || needle._length > _length)
        return nullptr;
    return static_cast<const char*>(memmem(_ptr, _length, needle._ptr, needle._length));
}

const char* StringView::findNewLine() const
{
    const char* nl = find('\n');
    if (!nl || nl + 1 == end())
        return nullptr;
    return nl + 1;
}

void StringView::extractLine()
{
    if (const char* next = findNewLine())
        _length = size_t(next - _ptr);
    trimEol();
}

bool StringView::startsWith(char c) const
{
    return _length > 0 && _ptr[0] == c;
}

bool StringView::startsWith(StringView prefix) const
{
    if (prefix._length == 0)
        return true;
    return prefix._length <= _length && memcmp(_ptr, prefix._ptr, prefix._length) == 0;
}

bool StringView::endsWith(char c) const
{
    return _length > 0 && _ptr[_length - 1] == c;
}

bool StringView::endsWith(StringView suffix) const
{
    if (suffix._length == 0)
        return true;
    return suffix._length <= _length && memcmp(end() - suffix._length, suffix._ptr, suffix._length) == 0;
}

bool StringView::equals(StringView other) const
{
    return _length == other._length && (_length == 0 || memcmp(_ptr, other._ptr, _length) == 0);
}

bool StringView::operator==(const LongString& other) const
{
    return equals(StringView(other));
}

} // namespace adt
