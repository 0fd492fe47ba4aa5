// The HTTP CONNECT dialogue with a proxy: the request with its Basic or
// Digest (RFC 2617, MD5) authorization, reading the proxy's answer within
// fixed bounds, and choosing a scheme from the proxy's challenges.
#pragma once

#include <cstddef>

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"

namespace adt {
class InputStream;
class StringBuffer;
}

struct ConnectionInfo;

// Bounds of a proxy's answer: a proxy is outside input, and the answer is
// read before anything else is known about the peer.
constexpr size_t PROXY_HEADER_LIMIT = 16384;
constexpr size_t PROXY_BODY_LIMIT = 65536;

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
adt::LongString digestMD5_hex(const char* data, size_t size);

// A fresh Digest client nonce from the system's cryptographic random source:
// 32 lower-case hexadecimal digits.
adt::LongString makeProxyClientNonce();

// The whole CONNECT request for host and port, each line ended by CR LF,
// with the authorization line of the chosen scheme and the closing empty
// line. clientNonce is used only by Digest with a qop.
void appendProxyConnectRequest(const ConnectionInfo& info, const char* clientNonce,
                               adt::StringBuffer& out);

// The proxy's answer taken as it arrives, a byte at a time, so that nothing
// of the tunnel behind it is consumed: the headers up to their empty line,
// then the body that Content-Length announces. Headers above
// PROXY_HEADER_LIMIT or a body above PROXY_BODY_LIMIT throw adt::Exception
// with the proxy error text.
class ProxyResponseReader {
public:
    // True once the answer is whole with this byte.
    bool take(char c);
    // The stream ended or broke before the answer was whole.
    [[noreturn]] static void fail();
    const adt::StringBuffer& text() const { return _text; }

private:
    adt::StringBuffer _text;
    bool _headersDone = false;
    size_t _body = 0;
};

// Reads the answer byte by byte up to the end of its headers, then the body
// that Content-Length announces, so that nothing of the tunnel behind it is
// consumed. A read that ends early, headers above PROXY_HEADER_LIMIT or a
// body above PROXY_BODY_LIMIT throw adt::Exception with the proxy error text.
void readProxyResponse(adt::InputStream& in, adt::StringBuffer& out);

// The number of the three characters after the first space; -1 when they are
// not three digits.
int proxyResponseStatus(const char* response);

// Looks at the answer's "Proxy-authenticate:" lines and chooses a scheme for
// the next request: Digest with MD5 before Basic. Digest takes the
// challenge's values into info. Answers whether a scheme was chosen.
bool chooseProxyAuthScheme(const char* response, ConnectionInfo& info);

// The answer's first line, without its line end.
adt::LongString proxyResponseFirstLine(const char* response);
