#include "adt/adt_unicode_mem_buf.h"

#include "adt/adt_codepage.h"
#include "adt/adt_exception.h"

#include <cstring>
#include <cwchar>

namespace adt {

namespace {

constexpr size_t kCharSize = sizeof(wchar_t);

} // namespace

UnicodeMemBuf::UnicodeMemBuf(const char* ansi)
{
    Assign(ansi);
}

UnicodeMemBuf::UnicodeMemBuf(const wchar_t* s)
{
    Assign(s);
}

UnicodeMemBuf::UnicodeMemBuf(const wchar_t* s, int len)
{
    Assign(s, len);
}

UnicodeMemBuf::UnicodeMemBuf(const UnicodeMemBuf& other) : MemoryBuffer()
{
    if (other.Size() > 0) {
        SetSize(other.Size());
        std::memcpy(Data(), other.Data(), other.Size());
    }
}

void UnicodeMemBuf::Assign(const char* ansi)
{
    const size_t len = ansi ? std::strlen(ansi) : 0;
    // A source inside this buffer is read out before the buffer is resized.
    if (ansi && InRange(ansi, len)) {
        UnicodeMemBuf copy(ansi);
        MoveFrom(copy);
        return;
    }
    SetLength(int(len));
    wchar_t* out = chars();
    for (size_t i = 0; i < len; ++i)
        out[i] = wchar_t(cp1251ToCodePoint(static_cast<unsigned char>(ansi[i])));
}

void UnicodeMemBuf::Assign(const wchar_t* s)
{
    Assign(s, s ? int(std::wcslen(s)) : 0);
}

void UnicodeMemBuf::Assign(const wchar_t* s, int len)
{
    if (len < 0)
        len = 0;
    if (s && len > 0 && InRange(s, 0)) {
        UnicodeMemBuf copy(s, len);
        MoveFrom(copy);
        return;
    }
    SetLength(len);
    wchar_t* out = chars();
    int i = 0;
    if (s) {
        for (; i < len && s[i] != 0; ++i)
            out[i] = s[i];
    }
    for (; i < len; ++i)
        out[i] = 0;
}

void UnicodeMemBuf::SetLength(int n)
{
    if (n < 0)
        n = 0;
    SetSize((size_t(n) + 1) * kCharSize);
    chars()[n] = 0;
}

void UnicodeMemBuf::Append(const wchar_t* s, int n)
{
    if (!s || n <= 0)
        return;
    const int old = Length();
    // Text taken from this buffer itself may move when the storage grows.
    const bool own = InRange(s, 0);
    const size_t offset = own ? size_t(reinterpret_cast<const uint8_t*>(s) - Data()) : 0;
    SetLength(old + n);
    const wchar_t* src = own ? reinterpret_cast<const wchar_t*>(Data() + offset) : s;
    std::memmove(chars() + old, src, size_t(n) * kCharSize);
}

int UnicodeMemBuf::Length() const
{
    ADT_ASSERT(Size() % sizeof(wchar_t) == 0);
    return Size() < kCharSize ? 0 : int(Size() / kCharSize - 1);
}

const wchar_t* UnicodeMemBuf::Begin() const
{
    return Size() < kCharSize ? L"" : reinterpret_cast<const wchar_t*>(Data());
}

wchar_t* UnicodeMemBuf::Begin()
{
    if (Size() < kCharSize)
        SetLength(0);
    return chars();
}

bool UnicodeMemBuf::operator==(const wchar_t* s) const
{
    return std::wcscmp(Begin(), s ? s : L"") == 0;
}

bool UnicodeMemBuf::operator==(const UnicodeMemBuf& other) const
{
    return std::wcscmp(Begin(), other.Begin()) == 0;
}

long UnicodeMemBuf::AsInteger(const wchar_t* s)
{
    return s ? std::wcstol(s, nullptr, 0) : 0;
}

double UnicodeMemBuf::AsDouble(const wchar_t* s)
{
    return s ? std::wcstod(s, nullptr) : 0.0;
}

} // namespace adt
