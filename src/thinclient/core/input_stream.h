// The reference-counted byte stream through which a reply (or one piece of
// it) is handed to its reader.
#pragma once

#include <cstdint>

namespace core {

class IInputStream {
public:
    virtual ~IInputStream() = default;
    // Both answer the new count.
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // The number of bytes placed in buf; 0 at the end of the data, -1 when
    // the data can't be had.
    virtual int read(char* buf, int size) = 0;
    virtual void close() = 0;
};

} // namespace core
