// The reference-counted error object by which services hand a failure over
// to whoever has to report it.
#pragma once

#include "adt/adt_rc.h"

namespace core {

// Each text may be null when the error has none of that kind.
class IError : public adt::RcObject {
public:
    // The text as the user reads it.
    virtual const char* getMessage() = 0;
    virtual const char* getText() = 0;
    virtual const char* getExtraText() = 0;
    virtual const char* getDetailing() = 0;
};

} // namespace core
