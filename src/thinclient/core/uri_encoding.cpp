#include "thinclient/core/uri_encoding.h"

#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_unicode_string.h"
#include "thinclient/core/punycode.h"
#include "thinclient/core/text_utils.h"

namespace core {

namespace {

bool keptInUri(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.'
        || c == '/' || c == '_' || c == '~';
}

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

void appendUriEncoded(adt::StringView text, adt::StringBuffer& out)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (keptInUri(c)) {
            out << ch;
            continue;
        }
        const char escaped[3] = {'%', kDigits[c >> 4], kDigits[c & 15]};
        out.Append(escaped, 3);
    }
}

// The query stays readable for the server's parameter parser: the separators
// of its name=value pairs are not escaped, and blanks are written as +.
void appendQueryEncoded(adt::StringView query, adt::StringBuffer& out)
{
    const adt::LongString encoded = uriEncode(query.data(), int(query.size()));
    const adt::LongString readable = replaceString(
        replaceString(replaceString(replaceString(encoded, "%3D", "=", false), "%26", "&", false), "%2B", "+", false),
        "%20", "+", false);
    out.Append(readable.c_str(), size_t(readable.Length()));
}

bool startsWithScheme(adt::StringView url, adt::StringView& scheme)
{
    for (const char* candidate : {"http://", "https://", "ftp://"}) {
        if (url.startsWith(candidate)) {
            scheme = url.first(adt::StringView(candidate).size());
            return true;
        }
    }
    return false;
}

// Appends the host's labels joined by "."; false when it has none.
bool appendEncodedHost(adt::StringView host, adt::StringBuffer& out)
{
    const adt::Array<adt::LongString> labels = splitStringEx(host, ".");
    if (labels.count() == 0)
        return false;
    for (size_t i = 0; i < labels.count(); ++i) {
        const adt::LongString& label = labels[i];
        adt::UnicodeString wide;
        wide.AssignUtf8(label.c_str());
        const adt::LongString encoded = punycodeEncode(wide);
        if (i > 0)
            out << '.';
        if (encoded.Equals(label)) {
            out.Append(label.c_str(), size_t(label.Length()));
        } else {
            out.Append("xn--");
            out.Append(encoded.c_str(), size_t(encoded.Length()));
        }
    }
    return true;
}

} // namespace

adt::LongString uriEncode(const char* text, int length)
{
    if (!text || length < 1)
        return adt::LongString();
    adt::StringBuffer out(length);
    appendUriEncoded(adt::StringView(text, size_t(length)), out);
    return adt::LongString(out);
}

adt::LongString uriDecode(const char* text, int length)
{
    if (!text || length < 1)
        return adt::LongString();
    adt::StringBuffer out(length);
    appendUriDecoded(out, text, size_t(length), true);
    return adt::LongString(out);
}

void appendUriDecoded(adt::StringBuffer& out, const char* text, size_t length, bool plusIsBlank)
{
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '%') {
            if (length - i < 3)
                throw adt::Exception("uriDecode: unexpected end of stream");
            const int value = hexValue(static_cast<unsigned char>(text[i + 1])) * 16
                + hexValue(static_cast<unsigned char>(text[i + 2]));
            out << static_cast<char>(value);
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            out << ' ';
        } else {
            out << c;
        }
    }
}

void urlEncode(adt::LongString& url)
{
    const adt::StringView whole(url);
    adt::StringView scheme;
    if (whole.empty() || !startsWithScheme(whole, scheme))
        return;

    adt::StringView address = whole;
    address.removePrefix(scheme.size());
    adt::StringView query;
    bool hasQuery = false;
    if (const char* mark = address.find('?')) {
        hasQuery = true;
        query = adt::StringView(mark + 1, size_t(address.end() - (mark + 1)));
        address = adt::StringView(address.data(), size_t(mark - address.data()));
    }
    adt::StringView host = address;
    adt::StringView path;
    if (const char* slash = address.find('/')) {
        host = adt::StringView(address.data(), size_t(slash - address.data()));
        path = adt::StringView(slash, size_t(address.end() - slash));
    }

    adt::StringBuffer out(int(whole.size()));
    out.Append(scheme.data(), scheme.size());
    if (!appendEncodedHost(host, out))
        return;
    appendUriEncoded(path, out);
    if (hasQuery) {
        out << '?';
        appendQueryEncoded(query, out);
    }
    url = adt::LongString(out);
}

} // namespace core
