// Readable names of run-time types, demangled once per type and kept.
#pragma once

#include <typeinfo>

namespace adt {
class LongString;
}

namespace core {

// The demangled, fully qualified name of the type (for example
// "adt::StringBuffer"). Safe to call from any thread.
adt::LongString getTypeName(const std::type_info& type);

} // namespace core
