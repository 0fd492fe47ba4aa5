// Non-owning view of bytes: a pointer and a length, for passing and cutting
// text without copying. The viewed text must outlive the view.
#pragma once

#include <cstddef>
#include <cstdint>

namespace adt {

class LongString;
class StringBuffer;

class StringView {
public:
    StringView() = default;
    StringView(const char* s);
    StringView(const char* s, size_t length) : _ptr(length ? s : nullptr), _length(s ? length : 0) {}
    StringView(const LongString& s);
    StringView(const StringBuffer& s);

    StringView& operator=(const char* s) { return *this = StringView(s); }
    StringView& operator=(const LongString& s) { return *this = StringView(s); }
    StringView& operator=(const StringBuffer& s) { return *this = StringView(s); }

    const char* data() const { return _ptr; }
    size_t size() const { return _length; }
    size_t length() const { return _length; }
    bool empty() const { return _length == 0; }
    const char* begin() const { return _ptr; }
    const char* end() const { return _ptr + _length; }

    // Leading bytes up to 32 (space and control characters).
    void trimLeft();
    // Trailing spaces only: a trailing tab or line break stays.
    void trimRight();
    // As trimLeft, then trimRight; a view of blanks only ends up empty at its end.
    void trim();
    // One trailing "\n" together with a "\r" before it.
    void trimEol();

    void removePrefix(const char* p);
    void removePrefix(size_t n);
    void removeSuffix(const char* p);
    void removeSuffix(size_t n);

    StringView first(size_t n) const;
    StringView first(const char* p) const;
    StringView last(size_t n) const;
    StringView last(const char* p) const;
    StringView substr(size_t pos, size_t n) const;
    StringView substr(const char* p, size_t n) const;

    const char* find(char c) const;
    const char* rfind(char c) const;
    bool contains(char c) const { return find(c) != nullptr; }
    const char* find(StringView needle) const;
    const char* find(const char* needle) const { return find(StringView(needle)); }

    // The position just after the first "\n", unless that is the last byte.
    const char* findNewLine() const;
    // Cuts the view to its first line, without the line break.
    void extractLine();

    bool startsWith(char c) const;
    bool startsWith(StringView prefix) const;
    bool startsWith(const char* prefix) const { return startsWith(StringView(prefix)); }
    bool endsWith(char c) const;
    bool endsWith(StringView suffix) const;
    bool endsWith(const char* suffix) const { return endsWith(StringView(suffix)); }

    bool equals(StringView other) const;
    // Same byte length and equal UTF-8 text apart from the case of the ASCII
    // and Russian letters.
    bool equalsIgnoreCase(StringView other) const;
    bool equalsIgnoreCase(const char* other) const { return equalsIgnoreCase(StringView(other)); }
    const char* findIgnoreCase(StringView needle) const;
    const char* findIgnoreCase(const char* needle) const { return findIgnoreCase(StringView(needle)); }
    bool operator==(StringView other) const { return equals(other); }
    bool operator==(const char* other) const { return equals(StringView(other)); }
    bool operator==(const LongString& other) const;

private:
    void setEmpty() { _ptr = nullptr; _length = 0; }

    const char* _ptr = nullptr;
    uint64_t _length = 0;
};

} // namespace adt
