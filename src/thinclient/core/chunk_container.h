// The producer of a request's upload data, asked for one piece at a time.
#pragma once

#include "adt/adt_rc.h"

namespace adt {
class MemoryBuffer;
}

namespace core {

class IError;

class IChunkContainer : public adt::RcObject {
public:
    // Fills out with the next piece. False, or no bytes, when nothing is
    // left; error is set when the data can't be produced.
    virtual bool nextChunk(adt::MemoryBuffer& out, adt::OwnedPtr<IError>& error) = 0;
};

} // namespace core
