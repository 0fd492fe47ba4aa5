#include "thinclient/core/script_services.h"

#include <atomic>

#include "adt/adt_string_buffer.h"

namespace {

void forgetBinding(ScriptableObject*) {}

std::atomic<ScriptableObject::DetachHook> detachHook{forgetBinding};

adt::LongString joinedText(const char* message, const char* detail)
{
    adt::StringBuffer out;
    out.Append(message ? message : "");
    if (detail && *detail) {
        out << '\n';
        out.Append(detail);
    }
    return adt::LongString(out);
}

} // namespace

ScriptException::ScriptException(const char* message, const char* detail, int32_t line,
                                 ScriptErrorClass errorClass)
    : message(message ? message : ""), detail(detail ? detail : ""), line(line), errorClass(errorClass),
      _what(joinedText(message, detail))
{
}

ScriptableObject::~ScriptableObject() = default;

void ScriptableObject::initScriptClass(duk_hthread*) {}

void ScriptableObject::initScriptObject(duk_hthread*) {}

void ScriptableObject::unlinkScriptObject() {}

void ScriptableObject::disposeScriptObject()
{
    if (!_scriptObject)
        return;
    detachHook.load()(this);
    _scriptObject = nullptr;
}

ScriptableObject::DetachHook ScriptableObject::setDetachHook(DetachHook hook)
{
    return detachHook.exchange(hook ? hook : forgetBinding);
}
