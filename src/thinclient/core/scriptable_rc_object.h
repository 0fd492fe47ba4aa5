// Base of the reference-counted objects that scripts see: the data model's
// and the script packages' own.
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/core/script_services.h"

namespace dm {

class ScriptableRcObject : public ScriptableObject, public adt::RcObject {
public:
    // Scripts that still hold the object see it as released from now on.
    void dispose() override;
};

} // namespace dm
