#include "thinclient/core/data_script_services.h"

namespace dm {

UserConstants globalConstants;

namespace {

UserConstants::FindHook findHook = nullptr;

} // namespace

adt::SharedPtr<UserConstant> UserConstants::find(int key) const
{
    if (!findHook)
        return adt::SharedPtr<UserConstant>();
    return findHook(key);
}

UserConstants::FindHook UserConstants::setFindHook(FindHook hook)
{
    FindHook previous = findHook;
    findHook = hook;
    return previous;
}

} // namespace dm
