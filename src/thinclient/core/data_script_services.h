// What the lower libraries use of the data script objects, which are built on
// top of them: the application's user constants, of which the number format
// reads the digit count it is told to take from one, and the script objects
// of the constants, which "GlobalConsts" hands to scripts. Until the data
// model installs its table no constant is known and no constant has a script
// object.
#pragma once

#include <cstdint>
#include <vector>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/core/scriptable_rc_object.h"
#include "thinclient/core/typed_value.h"

namespace dm {

// One constant as far as the core reads it.
class UserConstant : public adt::RcObject {
public:
    int32_t id = 0;
    DataType dataType = NONE;
    bool isNull = true;
    std::vector<core::TypedValue> values;
    // The script property name; may be empty.
    adt::LongString name;
    adt::LongString caption;
};

// Shared by reference: a form's own list lives as long as the script objects
// made for it.
class UserConstants : public adt::RcObject {
public:
    // The constant with that key or an empty pointer; negative keys are the
    // built-in constants.
    adt::SharedPtr<UserConstant> find(int key) const;

    int count() const { return static_cast<int>(_items.count()); }
    const adt::SharedPtr<UserConstant>& item(int index) const { return _items[size_t(index)]; }
    // The constant of the list with that id or an empty pointer.
    adt::SharedPtr<UserConstant> findById(int32_t id) const;
    // Moves on whenever the list changes, so that holders of a constant know
    // to look it up again by id.
    uint32_t changeCounter() const { return _changeCounter; }

    void append(adt::SharedPtr<UserConstant> constant);
    void clear();

    // The built-in constants of the connection.
    static const adt::SharedPtr<UserConstant> _currentTime;
    static const adt::SharedPtr<UserConstant> _currentUser;
    static const adt::SharedPtr<UserConstant> _currentUserName;
    static const adt::SharedPtr<UserConstant> _currentUserRoles;
    static const adt::SharedPtr<UserConstant> _databaseName;
    static const adt::SharedPtr<UserConstant> _serverName;

private:
    adt::Array<adt::SharedPtr<UserConstant>> _items;
    uint32_t _changeCounter = 0;
};

extern UserConstants globalConstants;

} // namespace dm

namespace core {

// The data model's operations behind dm::UserConstants::find and the items of
// "GlobalConsts".
struct DataScriptServices {
    adt::SharedPtr<dm::UserConstant> (*findUserConstant)(int key) = noConstant;
    // The script object of one constant; list is the list it came from, null
    // for a built-in constant. An empty pointer leaves the item out.
    adt::SharedPtr<dm::ScriptableRcObject> (*makeScriptableConstant)(adt::SharedPtr<dm::UserConstant> constant,
                                                                     dm::UserConstants* list) = noScriptableConstant;
    // True when item, made by makeScriptableConstant, stands for the constant
    // captioned name at this moment.
    bool (*matchConstantCaption)(dm::ScriptableRcObject* item, const char* name) = noCaptionMatch;

    static adt::SharedPtr<dm::UserConstant> noConstant(int key);
    static adt::SharedPtr<dm::ScriptableRcObject> noScriptableConstant(adt::SharedPtr<dm::UserConstant> constant,
                                                                       dm::UserConstants* list);
    static bool noCaptionMatch(dm::ScriptableRcObject* item, const char* name);
};

// The forwarders "GlobalConsts" calls.
adt::SharedPtr<dm::ScriptableRcObject> makeScriptableConstant(adt::SharedPtr<dm::UserConstant> constant,
                                                              dm::UserConstants* list);
bool matchConstantCaption(dm::ScriptableRcObject* item, const char* name);

// Installs the data model's table, which must stay alive while installed;
// null puts the default back. Answers the table installed before (null for
// the default).
const DataScriptServices* installDataScriptServices(const DataScriptServices* services);

} // namespace core
