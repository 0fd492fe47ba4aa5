// Percent-encoding of URI parts and the encoding of whole URLs with
// international host names.
#pragma once

#include <cstddef>

namespace adt {
class LongString;
class StringBuffer;
}

namespace core {

// Keeps - . / 0-9 A-Z _ a-z ~; every other byte becomes % and two upper-case
// hexadecimal digits. Null or a length below 1 gives "".
adt::LongString uriEncode(const char* text, int length);
// % and two hexadecimal digits become that byte (a character that is not a
// hexadecimal digit counts as 0), + becomes a blank, other bytes stay. A %
// with fewer than two characters after it throws adt::Exception.
adt::LongString uriDecode(const char* text, int length);
// The decoding of uriDecode appended to out; + becomes a blank only when
// plusIsBlank (in a file URI's path it is a plus).
void appendUriDecoded(adt::StringBuffer& out, const char* text, size_t length, bool plusIsBlank);

// Makes an http, https or ftp URL fit to send: non-ASCII host labels become
// Punycode ("xn--" labels), the path and the query are percent-encoded with
// =, & and + kept readable in the query. Other URLs stay as they are.
void urlEncode(adt::LongString& url);

} // namespace core
