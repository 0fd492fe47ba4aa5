// Arbitrary bytes as the proxy's answer to CONNECT: read up to the end of
// its header and its announced body, then the status, the authentication
// scheme it offers and its first line. The answer comes from the network:
// it may be refused with adt::Exception, never crash, and what is kept may
// not be longer than what came.
#include <cstdint>
#include <cstdlib>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_stream.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/net/connection_info.h"
#include "thinclient/net/proxy_auth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    adt::MemoryBuffer bytes;
    bytes.Assign(data, size);
    adt::SeekableMemoryInputStream in(bytes);
    adt::StringBuffer answer;
    try {
        readProxyResponse(in, answer);
    } catch (const adt::Exception&) {
        return 0;
    }
    if (size_t(answer.Length()) > size)
        std::abort();
    proxyResponseStatus(answer.c_str());
    ConnectionInfo info;
    chooseProxyAuthScheme(answer.c_str(), info);
    const adt::LongString first = proxyResponseFirstLine(answer.c_str());
    if (first.Length() > answer.Length())
        std::abort();
    return 0;
}
