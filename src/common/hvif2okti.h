// Converts icons in HVIF, the compact binary vector icon format, into the
// OKTI text notation that OKTIRenderer draws.
#pragma once

namespace adt {
class InputStream;
class LongString;
class MemoryBuffer;
} // namespace adt

// True when the whole icon was converted into text the notation parser
// accepts; out is left alone otherwise.
bool hvif2okti(adt::InputStream& in, adt::LongString& out);
bool hvif2okti(const adt::MemoryBuffer& data, adt::LongString& out);
