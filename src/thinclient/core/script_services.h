// What the core uses of the script engine: the record of a script error, the
// exception of a script error and the base of script-visible native objects.
// The engine itself is a later library; it binds script objects and installs
// the detaching of them here (core::ScriptServices).
#pragma once

#include <cstdint>
#include <exception>

#include "adt/adt_string.h"

struct duk_hthread;

// The origin of a script error. The engine names the values; 1 is an engine
// error object, the usual case.
enum ScriptErrorClass : int32_t;

struct ScriptError {
    adt::LongString text;
    adt::LongString detail;
    int32_t line = 0;
    ScriptErrorClass errorClass = static_cast<ScriptErrorClass>(1);
};

class ScriptException : public std::exception {
public:
    ScriptException(const char* message, const char* detail, int32_t line = 0,
                    ScriptErrorClass errorClass = static_cast<ScriptErrorClass>(1));

    // The message, a line break and the detail; the message alone without one.
    const char* what() const noexcept override { return _what.c_str(); }

    adt::LongString message;
    // Empty unless the catcher fills it.
    adt::LongString context;
    adt::LongString detail;
    int32_t line;
    ScriptErrorClass errorClass;

private:
    adt::LongString _what;
};

// A native object that scripts may hold. It starts unbound; the engine binds
// it to a script object and detaches it again.
class ScriptableObject {
public:
    ScriptableObject() = default;
    ScriptableObject(const ScriptableObject&) = delete;
    ScriptableObject& operator=(const ScriptableObject&) = delete;
    virtual ~ScriptableObject();

    virtual void initScriptClass(duk_hthread* ctx);
    // The script object now points at this object.
    virtual void initScriptObject(duk_hthread* ctx);
    // The script object let go of this object.
    virtual void unlinkScriptObject();

    // Scripts see the object as released from now on.
    void disposeScriptObject();

    void* scriptObject() const { return _scriptObject; }
    void bindScriptObject(void* scriptObject) { _scriptObject = scriptObject; }

private:
    void* _scriptObject = nullptr;
};

namespace core {

// The engine's operation behind ScriptableObject::disposeScriptObject: lets
// the script object go. The default only forgets the binding.
struct ScriptServices {
    void (*detach)(ScriptableObject* object) = forgetBinding;

    static void forgetBinding(ScriptableObject* object);
};

// Installs the engine's table, which must stay alive while installed; null
// puts the default back. Answers the table installed before (null for the
// default).
const ScriptServices* installScriptServices(const ScriptServices* services);

} // namespace core
