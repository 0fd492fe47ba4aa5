// What every layer uses of the script engine: the record of a script error,
// the exception of a script error and the base of script-visible native
// objects. The engine itself is a later library; it binds script objects and
// installs the detaching of them here.
#pragma once

#include <cstdint>
#include <exception>

#include "adt/adt_string.h"

namespace adt {
class StringBuffer;
}

struct duk_hthread;

// Where a script error came from.
enum ScriptErrorClass : int32_t {
    SEC_THROWN_VALUE = 0, // a thrown value that is not an engine error object
    SEC_ERROR = 1,        // an engine error object, or a converted native exception
    SEC_APPLICATION = 2,  // an object with an exceptionText property
};

struct ScriptError {
    adt::LongString text;
    adt::LongString detail;
    int32_t icon = -1;
    ScriptErrorClass errorClass = SEC_ERROR;

    // Throws ScriptException(text, detail, icon, errorClass).
    [[noreturn]] void throwException() const;
};

class ScriptException : public std::exception {
public:
    ScriptException(const char* message, const char* detail, int32_t icon = -1,
                    ScriptErrorClass errorClass = SEC_ERROR);

    // The message when there is no detail; else the message, a line break
    // (only after a message) and the detail.
    const char* what() const noexcept override { return _what.c_str(); }

    adt::LongString message;
    // Empty unless the catcher fills it.
    adt::LongString context;
    adt::LongString detail;
    int32_t icon;
    ScriptErrorClass errorClass;

private:
    adt::LongString _what;
};

// Script caps of a class: what of the script object goes to the native.
enum : uint32_t {
    DUK_NATIVE_CAP_ITEMS = 1,   // number keys go to the item getter and setter
    DUK_NATIVE_CAP_BOUND = 2,   // class prototypes and proxies
    DUK_NATIVE_CAP_RESOLVE = 4, // missing names go to the resolver
    DUK_NATIVE_CAP_GC_ONLY = 8, // added to every proxy
};

// Base of every script-visible native class. It starts unbound; the engine
// binds it to a script object (its proxy) and unlinks it again when either
// side dies.
class ScriptableObject {
public:
    ScriptableObject() = default;
    ScriptableObject(const ScriptableObject&) = delete;
    ScriptableObject& operator=(const ScriptableObject&) = delete;
    // Leaves a zombie proxy behind when scripts still hold it.
    virtual ~ScriptableObject();

    // The type name of the object's dynamic type.
    virtual adt::LongString getClassName();
    virtual bool toNumber(double& out);
    virtual void getDebugDescription(adt::StringBuffer& out);
    virtual void initScriptClass(duk_hthread* ctx) = 0;
    // Called once per new proxy, with the proxy on the stack top.
    virtual void initScriptObject(duk_hthread* ctx);
    virtual uint32_t getScriptCaps();
    // The proxy was collected; script-owned classes delete themselves here.
    virtual void unlinkScriptObject();
    // A handled read pushes the value and returns 1; 0 is not handled.
    virtual int getScriptItem(duk_hthread* ctx, int index);
    // The value to store is at stack index 0.
    virtual int setScriptItem(duk_hthread* ctx, int index);
    virtual bool resolveScriptProperty(duk_hthread* ctx, const char* name);

    // Scripts see the object as released from now on; both sides live on.
    void disposeScriptObject();
    // Drops the proxy's own properties and keeps the link (the engine's).
    void clearScriptPropertys(duk_hthread* ctx);

    void* scriptObject() const { return _jsobject; }
    void bindScriptObject(void* scriptObject) { _jsobject = scriptObject; }

    void* _jsobject = nullptr; // the proxy; not owning, it lives by the collector
    void* _jsheap = nullptr;
};

// Script properties over plain fields, for classes that live below the
// engine (value formats).
using ScriptIntGetter = int32_t (*)(ScriptableObject* self);
using ScriptIntSetter = void (*)(ScriptableObject* self, int32_t value);
using ScriptBoolGetter = bool (*)(ScriptableObject* self);
using ScriptBoolSetter = void (*)(ScriptableObject* self, bool value);

namespace core {

// The engine's operations for objects and classes below it. The engine
// installs its table at its first binding; until then detaching only forgets
// the binding and the property definers define nothing, so a class stays
// without those properties rather than failing.
struct ScriptServices {
    // Clears the proxy's link to the object (ScriptableObject::disposeScriptObject).
    void (*detach)(ScriptableObject* object) = forgetBinding;
    void (*defineIntProperty)(duk_hthread* ctx, const char* name, ScriptIntGetter get,
                              ScriptIntSetter set) = defineNoIntProperty;
    void (*defineBoolProperty)(duk_hthread* ctx, const char* name, ScriptBoolGetter get,
                               ScriptBoolSetter set) = defineNoBoolProperty;

    static void forgetBinding(ScriptableObject* object);
    static void defineNoIntProperty(duk_hthread* ctx, const char* name, ScriptIntGetter get, ScriptIntSetter set);
    static void defineNoBoolProperty(duk_hthread* ctx, const char* name, ScriptBoolGetter get,
                                     ScriptBoolSetter set);
};

// Installs the engine's table, which must stay alive while installed; null
// puts the defaults back. Answers the table installed before (null for the
// defaults).
const ScriptServices* installScriptServices(const ScriptServices* services);

// Read-write properties on the class prototype at the stack top, also under
// the name with a capital first letter; the value's integer and boolean
// reading follows the engine's argument rules.
void dukDefineProperty(duk_hthread* ctx, const char* name, ScriptIntGetter get, ScriptIntSetter set);
void dukDefineBoolProperty(duk_hthread* ctx, const char* name, ScriptBoolGetter get, ScriptBoolSetter set);
} // namespace core
