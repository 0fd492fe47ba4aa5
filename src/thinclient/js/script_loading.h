// Loading a component's script modules, and the eval that every context
// gets in place of the engine's own.
#pragma once

#include <cstdint>

#include "thinclient/js/duktape/duk_extension.h"

// Runs the module's top-level code like an event on the context; code that
// waits is finished by the frame loop.
void dukLoadScript(duk_context* ctx, const char* moduleName, const char* source);
// Defines the eval globals of a new context.
void overrideGlobalFunctions(duk_context* ctx);
void pushEval(const char* expression);
void popEval(const char* expression);

// The expressions being evaluated, the first 16 nesting levels; the count
// goes on rising beyond them.
extern const char* runingEvalStack[16];
extern uint32_t runingEvalCount;

void scriptLoadingResetForTests();
