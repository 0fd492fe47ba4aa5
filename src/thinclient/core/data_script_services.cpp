#include "thinclient/core/data_script_services.h"

#include "adt/adt_services.h"

namespace core {

namespace {

adt::ServiceSlot<DataScriptServices> dataModel;

} // namespace

adt::SharedPtr<dm::UserConstant> DataScriptServices::noConstant(int)
{
    return adt::SharedPtr<dm::UserConstant>();
}

const DataScriptServices* installDataScriptServices(const DataScriptServices* services)
{
    return dataModel.install(services);
}

} // namespace core

namespace dm {

UserConstants globalConstants;

adt::SharedPtr<UserConstant> UserConstants::find(int key) const
{
    return core::dataModel.get().findUserConstant(key);
}

} // namespace dm
