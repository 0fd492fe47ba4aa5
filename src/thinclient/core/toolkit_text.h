// The toolkit's UTF-8 and case functions that the core calls. The toolkit
// comes later in the library order, so these forward to the functions it
// installs at start-up; until then built-in versions serve, which know the
// letter case of the ASCII and Russian letters only.
#pragma once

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

struct ToolkitTextFunctions {
    int (*utf8len)(char c);
    int (*utf8len1)(char c);
    int (*utf_strncasecmp)(const char* a, const char* b, int n);
    int (*utf_tolower)(const char* s, int len, char* out);
    int (*utf_toupper)(const char* s, int len, char* out);
    int (*xutf8Tolower)(int ucs);
};

const ToolkitTextFunctions& builtinToolkitTextFunctions();
// Installs the toolkit's functions; null puts back the built-in ones. The
// table must stay alive while installed. Returns the previous table.
const ToolkitTextFunctions* setToolkitTextFunctions(const ToolkitTextFunctions* functions);

} // namespace core
