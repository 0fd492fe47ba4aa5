// What the core uses of the data script objects, which are built on top of
// this library: the application's user constants, of which the number format
// reads the digit count it is told to take from one. The data model installs
// the lookup when it has loaded the constants; until then no constant is
// known.
#pragma once

#include <cstdint>
#include <vector>

#include "adt/adt_rc.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/core/typed_value.h"

namespace dm {

// One constant as far as the core reads it.
class UserConstant : public adt::RcObject {
public:
    int32_t id = 0;
    DataType dataType = NONE;
    bool isNull = true;
    std::vector<core::TypedValue> values;
};

class UserConstants {
public:
    using FindHook = adt::SharedPtr<UserConstant> (*)(int key);

    // The constant with that key or an empty pointer; negative keys are the
    // built-in constants.
    adt::SharedPtr<UserConstant> find(int key) const;

    // Null puts back the default, which knows no constant. Returns the
    // previous hook.
    static FindHook setFindHook(FindHook hook);
};

extern UserConstants globalConstants;

} // namespace dm
