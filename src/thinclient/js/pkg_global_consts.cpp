#include "thinclient/js/pkg_global_consts.h"

#include <cstring>
#include <iterator>

#include "adt/adt_assert.h"
#include "thinclient/js/dukcpp.h"

namespace {

struct BuiltInConstant {
    const adt::SharedPtr<dm::UserConstant>* constant;
    const char* names[2];
};

const BuiltInConstant BUILT_INS[] = {
    {&dm::UserConstants::_currentTime, {"currentTime", "CurrentTime"}},
    {&dm::UserConstants::_currentUser, {"currentUser", "CurrentUser"}},
    {&dm::UserConstants::_currentUserName, {"currentUserName", "CurrentUserName"}},
    {&dm::UserConstants::_currentUserRoles, {"currentUserGroups", nullptr}},
    {&dm::UserConstants::_databaseName, {"currentDatabaseName", "CurrentDataBaseName"}},
    {&dm::UserConstants::_serverName, {"currentServerName", nullptr}},
};

duk_ret_t constantGetter(dm::ScriptableGlobalConstants* self, duk_context* ctx, int index)
{
    return self->getScriptableConstant(ctx, index);
}

duk_ret_t countGetter(dm::ScriptableGlobalConstants* self, duk_context* ctx)
{
    duk_push_int(ctx, static_cast<int>(self->items.count()));
    return 1;
}

// Forced, so that a later constant of the same name wins over an earlier one.
void defineConstantGetter(duk_context* ctx, duk_idx_t obj, const char* name, int index)
{
    duk_push_string(ctx, name);
    dukPushNativeFunctionM(ctx, dukNativeFuncMTrampoline<dm::ScriptableGlobalConstants>, 0,
                           reinterpret_cast<void*>(&constantGetter), index);
    duk_safe_def_prop(ctx, obj, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_ENUMERABLE | DUK_DEFPROP_FORCE, name);
}

duk_ret_t initGlobalConstants(duk_context* ctx)
{
    duk_push_this(ctx);
    if (!duk_get_prop_string(ctx, -1, SCRIPT_GLOBAL_CONSTANTS_NAME)) {
        duk_pop(ctx);
        dukPushNativeObject(ctx, new dm::ScriptableGlobalConstants());
        duk_dup_top(ctx);
        duk_put_prop_string(ctx, -3, SCRIPT_GLOBAL_CONSTANTS_NAME);
    }
    return 1;
}

} // namespace

void initPkgGlobalConsts(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_global_object(ctx);
    duk_push_string(ctx, "GlobalConsts");
    duk_push_c_function(ctx, initGlobalConstants, 0);
    duk_safe_def_prop(ctx, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE, "GlobalConsts");
    duk_pop(ctx);
}

namespace dm {

ScriptableGlobalConstants::ScriptableGlobalConstants() : constants(&globalConstants) {}

ScriptableGlobalConstants::ScriptableGlobalConstants(adt::SharedPtr<UserConstants> list)
    : owner(std::move(list)), constants(nullptr)
{
    constants = &*owner;
}

ScriptableGlobalConstants::~ScriptableGlobalConstants()
{
    items.clear();
    owner = adt::SharedPtr<UserConstants>();
}

uint32_t ScriptableGlobalConstants::getScriptCaps() { return DUK_NATIVE_CAP_RESOLVE; }

void ScriptableGlobalConstants::initScriptClass(duk_hthread* ctx)
{
    dukDefineNFFuncPropertyInternalIC(ctx, "count", dukNativePropTrampoline<ScriptableGlobalConstants>,
                                      reinterpret_cast<void*>(&countGetter), nullptr);
}

void ScriptableGlobalConstants::initScriptObject(duk_hthread* ctx)
{
    const duk_idx_t obj = duk_get_top_index(ctx);
    const int n = constants->count();
    for (int i = 0; i < n; ++i) {
        const adt::SharedPtr<UserConstant>& constant = constants->item(i);
        items.pushBack(core::makeScriptableConstant(constant, constants));
        if (constant->name.Length() != 0)
            defineConstantGetter(ctx, obj, constant->name.c_str(), i);
        if (items[size_t(i)])
            dukDefineIndexedNativeObjectProperty(ctx, i, &*items[size_t(i)]);
    }
    for (const BuiltInConstant& builtIn : BUILT_INS) {
        const int index = static_cast<int>(items.count());
        items.pushBack(core::makeScriptableConstant(*builtIn.constant, nullptr));
        for (const char* name : builtIn.names)
            if (name)
                defineConstantGetter(ctx, obj, name, index);
    }
}

void ScriptableGlobalConstants::unlinkScriptObject()
{
    if (owner)
        return;
    ADT_ASSERT_TEXT(referenceCount() == 0, "_refCount == 0");
    delete this;
}

bool ScriptableGlobalConstants::resolveScriptProperty(duk_hthread* ctx, const char* name)
{
    // The built-ins have no caption, and no property can be bound under an
    // empty name: an empty key is simply missing.
    if (*name == '\0')
        return false;
    for (const adt::SharedPtr<ScriptableRcObject>& item : items) {
        if (item && core::matchConstantCaption(&*item, name)) {
            dukDefineConstNativeObjectProperty(ctx, name, &*item);
            return true;
        }
    }
    return false;
}

int ScriptableGlobalConstants::getScriptableConstant(duk_context* ctx, int index)
{
    if (index < 0 || size_t(index) >= items.count() || !items[size_t(index)])
        return 0;
    dukPushNativeObject(ctx, &*items[size_t(index)]);
    return 1;
}

} // namespace dm
