// Small helpers shared by the core tests.
#pragma once

#include <string>

#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "adt/adt_string_view.h"

namespace core_test {

// The message of the adt::Exception that f throws, or "no exception".
template <typename F>
std::string exceptionOf(F f)
{
    try {
        f();
    } catch (const adt::Exception& e) {
        return e.what();
    }
    return "no exception";
}

inline bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

inline adt::StringView sv(const std::string& s) { return adt::StringView(s.data(), s.size()); }

inline std::string str(const adt::LongString& s) { return std::string(s.c_str(), size_t(s.Length())); }

} // namespace core_test
