#include "thinclient/core/data_script_services.h"

#include <utility>

#include "adt/adt_services.h"

namespace core {

namespace {

adt::ServiceSlot<DataScriptServices> dataModel;

} // namespace

adt::SharedPtr<dm::UserConstant> DataScriptServices::noConstant(int)
{
    return adt::SharedPtr<dm::UserConstant>();
}

adt::SharedPtr<dm::ScriptableRcObject> DataScriptServices::noScriptableConstant(adt::SharedPtr<dm::UserConstant>,
                                                                               dm::UserConstants*)
{
    return adt::SharedPtr<dm::ScriptableRcObject>();
}

bool DataScriptServices::noCaptionMatch(dm::ScriptableRcObject*, const char*) { return false; }

adt::SharedPtr<dm::ScriptableRcObject> makeScriptableConstant(adt::SharedPtr<dm::UserConstant> constant,
                                                              dm::UserConstants* list)
{
    return dataModel.get().makeScriptableConstant(std::move(constant), list);
}

bool matchConstantCaption(dm::ScriptableRcObject* item, const char* name)
{
    return dataModel.get().matchConstantCaption(item, name);
}

const DataScriptServices* installDataScriptServices(const DataScriptServices* services)
{
    return dataModel.install(services);
}

} // namespace core

namespace dm {

UserConstants globalConstants;

namespace {

adt::SharedPtr<UserConstant> builtIn(int32_t id)
{
    adt::SharedPtr<UserConstant> constant = adt::makeShared<UserConstant>();
    constant->id = id;
    return constant;
}

} // namespace

// Negative ids, as the lookup by key knows them.
const adt::SharedPtr<UserConstant> UserConstants::_currentTime = builtIn(-1);
const adt::SharedPtr<UserConstant> UserConstants::_currentUser = builtIn(-2);
const adt::SharedPtr<UserConstant> UserConstants::_currentUserName = builtIn(-3);
const adt::SharedPtr<UserConstant> UserConstants::_currentUserRoles = builtIn(-4);
const adt::SharedPtr<UserConstant> UserConstants::_databaseName = builtIn(-5);
const adt::SharedPtr<UserConstant> UserConstants::_serverName = builtIn(-6);

adt::SharedPtr<UserConstant> UserConstants::find(int key) const
{
    return core::dataModel.get().findUserConstant(key);
}

adt::SharedPtr<UserConstant> UserConstants::findById(int32_t id) const
{
    for (const adt::SharedPtr<UserConstant>& constant : _items)
        if (constant && constant->id == id)
            return constant;
    return adt::SharedPtr<UserConstant>();
}

void UserConstants::append(adt::SharedPtr<UserConstant> constant)
{
    _items.pushBack(std::move(constant));
    ++_changeCounter;
}

void UserConstants::clear()
{
    _items.clear();
    ++_changeCounter;
}

} // namespace dm
