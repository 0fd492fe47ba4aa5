// Looking into a buffer of the tagged document format without building a
// document.
#pragma once

#include "adt/adt_buffer.h"

namespace doc {

// True when the buffer begins as a document does: more than five bytes, the
// document mark (tag 150) first, and a block (tag 202) right after the first
// item list (tag 1). Values are not examined.
bool isDocument(const adt::MemoryBuffer& data);

} // namespace doc
