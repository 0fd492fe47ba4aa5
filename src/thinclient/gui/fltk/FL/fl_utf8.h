// The toolkit's UTF-8 text functions: character lengths, decoding and
// encoding, case mapping, conversions to and from UTF-16, wide characters,
// Latin-1 and the locale's multibyte encoding, validity tests, display
// width, and thin wrappers of the file-system calls. Main thread only.
//
// Decoding never fails: a byte that does not start a well-formed sequence is
// taken alone, as Windows-1252 for 0x80..0x9F and as Latin-1 otherwise.
#pragma once

#include <cstdio>

// fl_utf8len, fl_utf8len1, fl_utf_strncasecmp, fl_utf_tolower,
// fl_utf_toupper and XUtf8Tolower are declared by the core, which calls
// them before the toolkit exists; fl_install_text_functions connects them to
// the functions of this unit.
#include "thinclient/core/toolkit_text.h"

struct stat;

extern "C" {

// Characters in len bytes, stepping by fl_utf8len1; a last character that
// reaches past len still counts.
int fl_utf_nb_char(const unsigned char* buf, int len);

// The code point at p and, when len is not null, its byte length (at least
// 1). end, when not null, is the first byte that must not be read.
unsigned fl_utf8decode(const char* p, const char* end, int* len);
// Writes 1 to 4 bytes and returns their count; values above U+10FFFF are
// written as U+FFFD.
int fl_utf8encode(unsigned ucs, char* buf);
int fl_utf8bytes(unsigned ucs);

// When p is inside a character: the start of the next character (fwd) or
// of that character (back); otherwise p.
const char* fl_utf8fwd(const char* p, const char* start, const char* end);
const char* fl_utf8back(const char* p, const char* start, const char* end);

int fl_tolower(unsigned ucs);
int fl_toupper(unsigned ucs);
// The non-spacing code of ucs, 0 for a spacing character.
unsigned fl_nonspacing(unsigned ucs);

// Display columns of a code point (-1 for control characters), or of the
// character at src.
int fl_wcwidth_(unsigned ucs);
int fl_wcwidth(const char* src);

int fl_utf_strcasecmp(const char* s1, const char* s2);

// The conversions write at most dstlen units including a terminating 0 and
// return the number of units the whole conversion needs (without the 0), so
// that a caller can allocate and call again. dstlen 0 only counts.
unsigned fl_utf8toUtf16(const char* src, unsigned srclen, unsigned short* dst, unsigned dstlen);
unsigned fl_ucs_to_Utf16(unsigned ucs, unsigned short* dst, unsigned dstlen);
unsigned fl_utf8towc(const char* src, unsigned srclen, wchar_t* dst, unsigned dstlen);
unsigned fl_utf8fromwc(char* dst, unsigned dstlen, const wchar_t* src, unsigned srclen);
unsigned fl_utf8toa(const char* src, unsigned srclen, char* dst, unsigned dstlen);
unsigned fl_utf8froma(char* dst, unsigned dstlen, const char* src, unsigned srclen);

// 1 when the locale's multibyte encoding is UTF-8, decided once from
// LC_CTYPE, LC_ALL and LANG.
int fl_utf8locale();
unsigned fl_utf8to_mb(const char* src, unsigned srclen, char* dst, unsigned dstlen);
unsigned fl_utf8from_mb(char* dst, unsigned dstlen, const char* src, unsigned srclen);

// 0: not valid UTF-8; 1: ASCII only; 2, 3, 4: valid, with characters of at
// most that many bytes.
int fl_utf8test(const char* src, unsigned srclen);
// The same over at most n + 1 characters.
int fl_utf8test_limit(const char* src, unsigned srclen, unsigned n);

const char* fl_utf2mbcs(const char* s);

char* fl_getenv(const char* name);
int fl_open(const char* fname, int oflags, ...);
FILE* fl_fopen(const char* f, const char* mode);
int fl_system(const char* cmd);
int fl_execvp(const char* file, char* const* argv);
int fl_chmod(const char* f, int mode);
int fl_access(const char* f, int mode);
int fl_stat(const char* path, struct stat* buffer);
int fl_unlink(const char* fname);
int fl_mkdir(const char* f, int mode);
int fl_rmdir(const char* f);
int fl_rename(const char* f, const char* t);

// Creates the directory path and its missing parents (mode 0700): 1 when it
// exists afterwards, 0 when it could not be created.
char fl_make_path(const char* path);
// Creates the directory part of a file path.
void fl_make_path_for_file(const char* path);

} // extern "C"

inline int fl_utf_tolower(const unsigned char* str, int len, char* buf)
{
    return fl_utf_tolower(reinterpret_cast<const char*>(str), len, buf);
}

inline int fl_utf_toupper(const unsigned char* str, int len, char* buf)
{
    return fl_utf_toupper(reinterpret_cast<const char*>(str), len, buf);
}

// Connects the core's text forwarders to this unit; the toolkit's start-up
// calls it.
void fl_install_text_functions();

// For tests: forget the locale answer so that the next fl_utf8locale()
// reads the environment again.
void fl_utf8locale_reset();
