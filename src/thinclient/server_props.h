// The server's password rules: the session values announced at login merged
// with the server properties (the content of runtime node 2).
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

namespace gui {

class ServerProps {
public:
    enum Flags : uint8_t { MustDiffer = 1, Complex = 2 };

    ServerProps() { clear(); }

    // The session values; empty salt text; not ready.
    void clear();
    // 0 once the server properties were read, 1 while they still load.
    int ready();
    bool initialized() const { return _ready; }
    int32_t limit(bool isAdmin, bool isService) const;

    // Reads the server properties content over the session values.
    void read(const void* content, size_t size);

    uint8_t flags = 0;
    int32_t minLength = 0;
    int32_t adminLength = 0;
    int32_t serviceLength = 0;
    adt::LongString saltText;

private:
    bool _ready = false;
};

} // namespace gui
