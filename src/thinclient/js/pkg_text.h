// The script object "Text": script strings to bytes in a code page and back,
// Base64 and hexadecimal.
#pragma once

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"

struct duk_hthread;
typedef struct duk_hthread duk_context;

// The code page a script names: "cp1251"/"windows-1251" 1251 (also for an
// empty name), "cp866" 866, "utf8"/"utf-8" 65001, "utf16"/"utf-16" 1200, in
// any case. Any other name raises "Unknown code page " and the name.
int getCodePage(const adt::LongString& name);

// The bytes decoded from the code page into UTF-8; the name is looked up
// before anything is converted.
void binaryToString(const adt::MemoryBuffer& bytes, const adt::LongString& codePage, adt::LongString& out);

// Defines the global "Text"; the script framework calls it for every context.
void initPkgText(duk_context* ctx);
