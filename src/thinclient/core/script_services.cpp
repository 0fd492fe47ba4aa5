#include "thinclient/core/script_services.h"

#include "adt/adt_services.h"
#include "adt/adt_string_buffer.h"

namespace {

adt::ServiceSlot<core::ScriptServices> engine;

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
    engine.get().detach(this);
    _scriptObject = nullptr;
}

namespace core {

void ScriptServices::forgetBinding(ScriptableObject*) {}

const ScriptServices* installScriptServices(const ScriptServices* services)
{
    return engine.install(services);
}

} // namespace core
