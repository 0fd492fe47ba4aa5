// The toolkit's UTF-8 and case functions that the core calls. The toolkit
// comes later in the library order, so these forward to the functions it
// installs at start-up; until then built-in versions serve, which know the
// letter case of the ASCII and Russian letters only.
#pragma once

#include "adt/adt_encoding.h"

// Bytes (1 to 6) of the UTF-8 sequence that the byte begins; -1 for a
// continuation byte (0x80..0xBF).
int fl_utf8len(char c);
// As fl_utf8len, but 1 for a continuation byte.
int fl_utf8len1(char c);
// Compares at most n characters after lower-casing each; the first differing
// pair gives its difference, a text that ends first counts as differing.
int fl_utf_strncasecmp(const char* a, const char* b, int n);
// Write the lower- or upper-case form of the len bytes at s into out and
// return the bytes written.
int fl_utf_tolower(const char* s, int len, char* out);
int fl_utf_toupper(const char* s, int len, char* out);
// The lower-case code point, or the code point itself when it has none.
int XUtf8Tolower(int ucs);

namespace core {

// The toolkit's functions behind the forwarders above. The defaults know the
// letter case of the ASCII and Russian letters only.
struct ToolkitUtf8Services {
    int (*utf8len)(char c) = adt::utf8LeadLength;
    int (*utf8len1)(char c) = adt::utf8LeadLengthOrOne;
    int (*utf_strncasecmp)(const char* a, const char* b, int n) = builtinStrncasecmp;
    int (*utf_tolower)(const char* s, int len, char* out) = builtinTolower;
    int (*utf_toupper)(const char* s, int len, char* out) = builtinToupper;
    int (*xutf8Tolower)(int ucs) = builtinXUtf8Tolower;

    static int builtinStrncasecmp(const char* a, const char* b, int n);
    static int builtinTolower(const char* s, int len, char* out);
    static int builtinToupper(const char* s, int len, char* out);
    static int builtinXUtf8Tolower(int ucs);
};

// Installs the toolkit's table, which must stay alive while installed; null
// puts the defaults back. Answers the table installed before (null for the
// defaults).
const ToolkitUtf8Services* installToolkitUtf8Services(const ToolkitUtf8Services* services);

} // namespace core
