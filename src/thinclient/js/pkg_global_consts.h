// The script object "GlobalConsts": the application's user constants by
// name, by index and by caption, and the built-in constants of the
// connection.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "thinclient/core/data_script_services.h"
#include "thinclient/core/scriptable_rc_object.h"
#include "thinclient/datamodel/scriptable_user_constant.h"

struct duk_hthread;
typedef struct duk_hthread duk_context;

// Where the global object caches its instance; the leading 0xFF byte keeps
// the key out of scripts' reach.
#define SCRIPT_GLOBAL_CONSTANTS_NAME "\xFF__GlobalConstants__"

// Defines the global accessor "GlobalConsts"; the script framework calls it
// for the full set of packages.
void initPkgGlobalConsts(duk_context* ctx);

namespace dm {

class ScriptableGlobalConstants : public ScriptableRcObject {
public:
    // The application's list; the instance deletes itself with its script
    // object.
    ScriptableGlobalConstants();
    // Another owner's list; the owner keeps the instance alive.
    explicit ScriptableGlobalConstants(adt::SharedPtr<UserConstants> owner);
    ~ScriptableGlobalConstants() override;

    uint32_t getScriptCaps() override;
    void initScriptClass(duk_hthread* ctx) override;
    // The items are made here, from the constants of that moment, by the
    // data model, whose objects they are.
    void initScriptObject(duk_hthread* ctx) override;
    void unlinkScriptObject() override;
    bool resolveScriptProperty(duk_hthread* ctx, const char* name) override;

    int getScriptableConstant(duk_context* ctx, int index);

    adt::SharedPtr<UserConstants> owner;
    UserConstants* constants;
    // Empty where the data model made no object.
    adt::Array<adt::SharedPtr<ScriptableRcObject>> items;
};

} // namespace dm
