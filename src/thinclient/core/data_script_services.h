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
    // The constant with that key or an empty pointer; negative keys are the
    // built-in constants.
    adt::SharedPtr<UserConstant> find(int key) const;
};

extern UserConstants globalConstants;

} // namespace dm

namespace core {

// The data model's operation behind dm::UserConstants::find.
struct DataScriptServices {
    adt::SharedPtr<dm::UserConstant> (*findUserConstant)(int key) = noConstant;

    static adt::SharedPtr<dm::UserConstant> noConstant(int key);
};

// Installs the data model's table, which must stay alive while installed;
// null puts the default back. Answers the table installed before (null for
// the default).
const DataScriptServices* installDataScriptServices(const DataScriptServices* services);

} // namespace core
