#include "thinclient/core/script_services.h"

#include <typeinfo>

#include "adt/adt_services.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/type_names.h"

namespace {

adt::ServiceSlot<core::ScriptServices> engine;

adt::LongString joinedText(const char* message, const char* detail)
{
    adt::StringBuffer out;
    out.Append(message ? message : "");
    if (detail && *detail) {
        if (out.Length() > 0)
            out << '\n';
        out.Append(detail);
    }
    return adt::LongString(out);
}

} // namespace

void ScriptError::throwException() const
{
    throw ScriptException(text.c_str(), detail.c_str(), icon, errorClass);
}

ScriptException::ScriptException(const char* message, const char* detail, int32_t icon,
                                 ScriptErrorClass errorClass)
    : message(message ? message : ""), detail(detail ? detail : ""), icon(icon), errorClass(errorClass),
      _what(joinedText(message, detail))
{
}

ScriptableObject::~ScriptableObject()
{
    disposeScriptObject();
}

adt::LongString ScriptableObject::getClassName() { return core::getTypeName(typeid(*this)); }

bool ScriptableObject::toNumber(double&) { return false; }

void ScriptableObject::getDebugDescription(adt::StringBuffer&) {}

void ScriptableObject::initScriptObject(duk_hthread*) {}

uint32_t ScriptableObject::getScriptCaps() { return 0; }

void ScriptableObject::unlinkScriptObject() {}

int ScriptableObject::getScriptItem(duk_hthread*, int) { return 0; }

int ScriptableObject::setScriptItem(duk_hthread*, int) { return 0; }

bool ScriptableObject::resolveScriptProperty(duk_hthread*, const char*) { return false; }

void ScriptableObject::disposeScriptObject()
{
    if (!_jsobject)
        return;
    engine.get().detach(this);
    _jsobject = nullptr;
    _jsheap = nullptr;
}

namespace core {

void ScriptServices::forgetBinding(ScriptableObject*) {}

const ScriptServices* installScriptServices(const ScriptServices* services)
{
    return engine.install(services);
}

void ScriptServices::defineNoIntProperty(duk_hthread*, const char*, ScriptIntGetter, ScriptIntSetter) {}

void ScriptServices::defineNoBoolProperty(duk_hthread*, const char*, ScriptBoolGetter, ScriptBoolSetter) {}

void dukDefineProperty(duk_hthread* ctx, const char* name, ScriptIntGetter get, ScriptIntSetter set)
{
    engine.get().defineIntProperty(ctx, name, get, set);
}

void dukDefineBoolProperty(duk_hthread* ctx, const char* name, ScriptBoolGetter get, ScriptBoolSetter set)
{
    engine.get().defineBoolProperty(ctx, name, get, set);
}

} // namespace core
