// The rule of the targets that read outside data through code with internal
// checks: a refusal (adt::Exception) is the expected answer to bad bytes,
// while a failed check (an assertion) reached from the input is a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"

namespace vuro_fuzz {

inline void quietLog(adt::LogLevel, const char*) {}

inline void refused(const adt::Exception& e)
{
    const char* text = e.what();
    if (std::strncmp(text, "ASSERT", 6) == 0 || std::strncmp(text, "Expression ", 11) == 0) {
        std::fprintf(stderr, "internal check failed on input: %s\n", text);
        std::abort();
    }
}

} // namespace vuro_fuzz
