// VBON: script values (scalars, dates, trees of plain objects and arrays with
// shared and cyclic references) in the tagged stream.
#pragma once

#include "thinclient/js/duktape/duk_extension.h"

namespace adt {
class MemoryBuffer;
class TaggedReader;
class TaggedWriter;
} // namespace adt

namespace VBON {
// Writes the header and the value at index; false when the value has no
// VBON form (a function, an engine buffer or pointer).
bool serialize(duk_context* ctx, int index, adt::TaggedWriter& writer);
// With the reader on the header item: pushes the value read.
bool deserializeCurrentTag(duk_context* ctx, adt::TaggedReader& reader);
} // namespace VBON

void dukSerializeObject(duk_context* ctx, adt::MemoryBuffer& out, int index);
// Reads VBON or the older tagged layout of script objects and pushes the value.
bool dukDeserializeObject(duk_context* ctx, const adt::MemoryBuffer& bytes);
