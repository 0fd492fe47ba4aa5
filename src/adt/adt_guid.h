// GUID texts for scripts and records that need a new unique name.
#pragma once

#include "adt/adt_string.h"

namespace adt {

// 36 characters "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", each X drawn at
// random from "0123456789ABCDEF"; every call draws anew, so calls within
// the same second differ too.
LongString GenerateGuid();

} // namespace adt
