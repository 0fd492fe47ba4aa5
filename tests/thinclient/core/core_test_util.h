// Small helpers shared by the core tests.
#pragma once

#include <string>

#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "adt/adt_string_view.h"
#include "support/assert_text.h"

namespace core_test {

inline bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

inline adt::StringView sv(const std::string& s) { return adt::StringView(s.data(), s.size()); }

inline std::string str(const adt::LongString& s) { return std::string(s.c_str(), size_t(s.Length())); }

} // namespace core_test
