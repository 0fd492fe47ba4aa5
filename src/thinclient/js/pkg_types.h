// The constant objects "Types" and "DataTypes" (the data model's type codes),
// the package "TaggedIO" (script values to tagged bytes and back) and the
// script call stack as a label of the request trace.
#pragma once

#include <cstdint>

struct duk_hthread;
typedef struct duk_hthread duk_context;

struct DataTypeName {
    const char* name;
    int8_t code;
};

// The type names scripts see, synonyms included, in the order they are defined.
extern const DataTypeName dataTypeNames[22];

void initPkgTypes(duk_context* ctx);
void initPkgTaggedIO(duk_context* ctx);

// Adds label, extra (when not null) and the script call stack of the context,
// innermost call first, to the request trace: a recorded trace then shows
// which script code sent each request.
void writeScriptCallstackToRql(duk_context* ctx, const char* label, const char* extra);
