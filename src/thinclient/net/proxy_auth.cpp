#include "thinclient/net/proxy_auth.h"

#include <openssl/rand.h>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_stream.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_string_view.h"
#include "common/base64.h"
#include "common/md5.h"
#include "common/security.h"
#include "thinclient/net/connection_info.h"

namespace {

const char PROXY_ERROR[] = "Ошибка при подключении к прокси-серверу.";
const char NONCE_COUNT[] = "00000001";

[[noreturn]] void throwProxyError()
{
    throw adt::Exception(PROXY_ERROR);
}

// The line without the CR of its CR LF end.
adt::StringView withoutCr(adt::StringView line)
{
    if (line.endsWith('\r'))
        line.removeSuffix(1);
    return line;
}

bool startsWithIgnoreCase(adt::StringView line, const char* prefix)
{
    adt::StringView p(prefix);
    return line.size() >= p.size() && line.first(p.size()).equalsIgnoreCase(p);
}

// Calls f for each line of the headers (without its line end); the empty line
// that ends them stops the walk.
template <class F>
void forEachHeaderLine(const char* response, F f)
{
    adt::StringView rest(response);
    while (!rest.empty()) {
        const char* lf = rest.find('\n');
        adt::StringView line = lf ? adt::StringView(rest.data(), size_t(lf - rest.data())) : rest;
        rest = lf ? adt::StringView(lf + 1, size_t(rest.end() - lf - 1)) : adt::StringView();
        line = withoutCr(line);
        if (line.empty())
            return;
        f(line);
    }
}

// The value of key="value" (or key=token) in a challenge; empty when the key
// is missing. The key counts only at the start of a parameter, so "nonce"
// does not match inside another name.
adt::LongString challengeValue(adt::StringView params, const char* key)
{
    adt::StringView k(key);
    const char* p = params.begin();
    const char* end = params.end();
    while (p < end) {
        const char* found = adt::StringView(p, size_t(end - p)).findIgnoreCase(k);
        if (!found)
            break;
        const char* after = found + k.size();
        bool atStart = found == params.begin() || found[-1] == ' ' || found[-1] == ',' || found[-1] == '\t';
        if (atStart && after < end && *after == '=') {
            ++after;
            if (after < end && *after == '"') {
                const char* close = adt::StringView(after + 1, size_t(end - after - 1)).find('"');
                if (!close)
                    return adt::LongString(after + 1, int(end - after - 1));
                return adt::LongString(after + 1, int(close - after - 1));
            }
            // Some proxies send tokens such as algorithm=MD5 unquoted.
            const char* stop = after;
            while (stop < end && *stop != ',' && *stop != ' ' && *stop != '\t')
                ++stop;
            return adt::LongString(after, int(stop - after));
        }
        p = found + 1;
    }
    return adt::LongString();
}

adt::LongString md5HexOf(const adt::StringBuffer& text)
{
    return digestMD5_hex(text.c_str(), size_t(text.Length()));
}

void appendDigestAuthorization(const ConnectionInfo& info, const char* clientNonce, adt::StringBuffer& out)
{
    adt::StringBuffer hostPort;
    hostPort.Append(info.host.c_str()) << ':' << unsigned(info.port);

    adt::StringBuffer a1;
    a1.Append(info.proxyUser.c_str()) << ':';
    a1.Append(info.realm.c_str()) << ':';
    a1.Append(info.proxyPassword.c_str());
    adt::LongString ha1 = md5HexOf(a1);

    adt::StringBuffer a2;
    a2.Append("CONNECT:").Append(hostPort.c_str());
    adt::LongString ha2 = md5HexOf(a2);

    bool withQop = info.qop.Length() != 0;
    adt::StringBuffer digestInput;
    digestInput.Append(ha1.c_str()) << ':';
    digestInput.Append(info.nonce.c_str()) << ':';
    if (withQop) {
        digestInput.Append(NONCE_COUNT) << ':';
        digestInput.Append(clientNonce) << ':';
        digestInput.Append("auth:");
    }
    digestInput.Append(ha2.c_str());
    adt::LongString response = md5HexOf(digestInput);

    out.Append("Proxy-authorization: Digest ");
    out.Append("username=\"").Append(info.proxyUser.c_str()).Append("\",");
    if (info.realm.Length() != 0)
        out.Append("realm=\"").Append(info.realm.c_str()).Append("\",");
    out.Append("nonce=\"").Append(info.nonce.c_str()).Append("\",");
    if (info.opaque.Length() != 0)
        out.Append("opaque=\"").Append(info.opaque.c_str()).Append("\",");
    if (withQop) {
        out.Append("qop=auth,");
        out.Append("cnonce=\"").Append(clientNonce).Append("\",");
        out.Append("nc=").Append(NONCE_COUNT).Append(",");
    }
    out.Append("uri=\"").Append(hostPort.c_str()).Append("\",");
    out.Append("algorithm=\"MD5\",");
    out.Append("response=\"").Append(response.c_str()).Append("\"\r\n");
}

void appendBasicAuthorization(const ConnectionInfo& info, adt::StringBuffer& out)
{
    adt::MemoryBuffer credentials;
    credentials.Append(info.proxyUser.c_str(), size_t(info.proxyUser.Length()));
    credentials.Append(":", 1);
    credentials.Append(info.proxyPassword.c_str(), size_t(info.proxyPassword.Length()));
    adt::LongString encoded;
    EncodeBase64(credentials, encoded);
    out.Append("Proxy-authorization: basic ").Append(encoded.c_str()).Append("\r\n");
}

// The announced body length; a value that is no number counts as none, one
// too large to hold as more than the limit.
size_t contentLength(adt::StringView value)
{
    value.trim();
    size_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + size_t(c - '0');
        if (n > PROXY_BODY_LIMIT)
            return PROXY_BODY_LIMIT + 1;
    }
    return n;
}

} // namespace

adt::LongString digestMD5_hex(const char* data, size_t size)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, data, size);
    unsigned char digest[16];
    MD5Final(digest, &context);
    char hex[33];
    security::MD5HashToHex(digest, hex, sizeof hex);
    return adt::LongString(hex, 32);
}

adt::LongString makeProxyClientNonce()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw adt::Exception("RAND_bytes");
    static const char digits[] = "0123456789abcdef";
    char hex[32];
    for (size_t i = 0; i < sizeof bytes; ++i) {
        hex[2 * i] = digits[bytes[i] >> 4];
        hex[2 * i + 1] = digits[bytes[i] & 15];
    }
    return adt::LongString(hex, 32);
}

void appendProxyConnectRequest(const ConnectionInfo& info, const char* clientNonce, adt::StringBuffer& out)
{
    out.Append("CONNECT ").Append(info.host.c_str()) << ':' << unsigned(info.port);
    out.Append(" HTTP/1.1\r\n");
    out.Append("User-agent: Tovar\r\n");
    switch (info.proxyAuthScheme) {
    case PROXY_AUTH_BASIC:
        appendBasicAuthorization(info, out);
        break;
    case PROXY_AUTH_DIGEST:
        appendDigestAuthorization(info, clientNonce, out);
        break;
    default:
        break;
    }
    out.Append("\r\n");
}

bool ProxyResponseReader::take(char c)
{
    _text << c;
    if (_headersDone) {
        --_body;
        return _body == 0;
    }
    const int n = _text.Length();
    if (size_t(n) >= PROXY_HEADER_LIMIT && !adt::StringView(_text).endsWith("\r\n\r\n"))
        throwProxyError();
    if (n < 5 || !adt::StringView(_text).endsWith("\r\n\r\n"))
        return false;
    _headersDone = true;
    forEachHeaderLine(_text.c_str(), [&](adt::StringView line) {
        if (startsWithIgnoreCase(line, "Content-Length: "))
            _body = contentLength(line.substr(16, line.size() - 16));
    });
    if (_body > PROXY_BODY_LIMIT)
        throwProxyError();
    return _body == 0;
}

void ProxyResponseReader::fail()
{
    throwProxyError();
}

void readProxyResponse(adt::InputStream& in, adt::StringBuffer& out)
{
    ProxyResponseReader reader;
    for (;;) {
        char c;
        if (in.Read(&c, 1) != 1)
            throwProxyError();
        if (reader.take(c))
            break;
    }
    out = reader.text();
}

int proxyResponseStatus(const char* response)
{
    adt::StringView text(response);
    const char* space = text.find(' ');
    if (!space || text.end() - space < 4)
        return -1;
    int status = 0;
    for (int i = 1; i <= 3; ++i) {
        char c = space[i];
        if (c < '0' || c > '9')
            return -1;
        status = status * 10 + (c - '0');
    }
    return status;
}

bool chooseProxyAuthScheme(const char* response, ConnectionInfo& info)
{
    forEachHeaderLine(response, [&](adt::StringView line) {
        if (!startsWithIgnoreCase(line, "Proxy-authenticate: "))
            return;
        if (startsWithIgnoreCase(line, "Proxy-authenticate: Digest")) {
            adt::StringView params = line.substr(26, line.size() - 26);
            params.trimLeft();
            info.realm = challengeValue(params, "realm");
            info.nonce = challengeValue(params, "nonce");
            info.opaque = challengeValue(params, "opaque");
            info.qop = challengeValue(params, "qop");
            info.uri = challengeValue(params, "uri");
            info.algorithm = challengeValue(params, "algorithm");
            if (info.algorithm.Length() == 0 || adt::StringView(info.algorithm).equalsIgnoreCase("MD5"))
                info.proxyAuthScheme = PROXY_AUTH_DIGEST;
        } else if (startsWithIgnoreCase(line, "Proxy-authenticate: Basic")) {
            if (info.proxyAuthScheme == PROXY_AUTH_NONE)
                info.proxyAuthScheme = PROXY_AUTH_BASIC;
        }
    });
    return info.proxyAuthScheme != PROXY_AUTH_NONE;
}

adt::LongString proxyResponseFirstLine(const char* response)
{
    adt::StringView text(response);
    const char* lf = text.find('\n');
    adt::StringView line = lf ? adt::StringView(text.data(), size_t(lf - text.data())) : text;
    return adt::LongString(withoutCr(line));
}
