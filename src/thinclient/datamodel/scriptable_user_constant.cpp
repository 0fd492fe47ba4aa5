#include "thinclient/datamodel/scriptable_user_constant.h"

#include <cstring>
#include <utility>

namespace dm {

ScriptableUserConstant::ScriptableUserConstant(adt::SharedPtr<UserConstant> constant, UserConstants* list)
    : _constant(std::move(constant)), _list(list), _seenChange(list ? list->changeCounter() : 0)
{
}

void ScriptableUserConstant::initScriptClass(duk_hthread*) {}

void ScriptableUserConstant::unlinkScriptObject() {}

void ScriptableUserConstant::refresh()
{
    if (!_list || _list->changeCounter() == _seenChange)
        return;
    _seenChange = _list->changeCounter();
    // A constant gone from the list stays as it was last seen.
    if (adt::SharedPtr<UserConstant> now = _list->findById(_constant->id))
        _constant = now;
}

bool ScriptableUserConstant::matchCaption(const char* name)
{
    refresh();
    return std::strcmp(_constant->caption.c_str(), name) == 0;
}

namespace {

adt::SharedPtr<ScriptableRcObject> makeScriptableUserConstant(adt::SharedPtr<UserConstant> constant,
                                                              UserConstants* list)
{
    return adt::makeShared<ScriptableUserConstant>(std::move(constant), list);
}

bool matchUserConstantCaption(ScriptableRcObject* item, const char* name)
{
    auto* constant = dynamic_cast<ScriptableUserConstant*>(item);
    return constant && constant->matchCaption(name);
}

} // namespace

const core::DataScriptServices dataScriptServices{
    .makeScriptableConstant = makeScriptableUserConstant,
    .matchConstantCaption = matchUserConstantCaption,
};

} // namespace dm
