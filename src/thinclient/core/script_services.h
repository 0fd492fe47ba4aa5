// What the core uses of the script engine: the record of a script error, as
// native code passes it around. The engine itself is a later library.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

// The origin of a script error. The engine names the values; 1 is an engine
// error object, the usual case.
enum ScriptErrorClass : int32_t;

struct ScriptError {
    adt::LongString text;
    adt::LongString detail;
    int32_t line = 0;
    ScriptErrorClass errorClass = static_cast<ScriptErrorClass>(1);
};
