#include "thinclient/core/script_services.h"

#include <atomic>
#include <typeinfo>

#include "adt/adt_string_buffer.h"
#include "thinclient/core/type_names.h"

namespace {

void forgetBinding(ScriptableObject*) {}

std::atomic<ScriptableObject::DetachHook> detachHook{forgetBinding};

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
    detachHook.load()(this);
    _jsobject = nullptr;
    _jsheap = nullptr;
}

ScriptableObject::DetachHook ScriptableObject::setDetachHook(DetachHook hook)
{
    return detachHook.exchange(hook ? hook : forgetBinding);
}

namespace {

void defineNoIntProperty(duk_hthread*, const char*, ScriptIntGetter, ScriptIntSetter) {}
void defineNoBoolProperty(duk_hthread*, const char*, ScriptBoolGetter, ScriptBoolSetter) {}

const ScriptClassServices defaultScriptClassServices{defineNoIntProperty, defineNoBoolProperty};
std::atomic<const ScriptClassServices*> scriptClassServices{&defaultScriptClassServices};

} // namespace

const ScriptClassServices* installScriptClassServices(const ScriptClassServices* services)
{
    return scriptClassServices.exchange(services ? services : &defaultScriptClassServices);
}

void core::dukDefineProperty(duk_hthread* ctx, const char* name, ScriptIntGetter get, ScriptIntSetter set)
{
    scriptClassServices.load()->defineIntProperty(ctx, name, get, set);
}

void core::dukDefineBoolProperty(duk_hthread* ctx, const char* name, ScriptBoolGetter get, ScriptBoolSetter set)
{
    scriptClassServices.load()->defineBoolProperty(ctx, name, get, set);
}
