#include "adt/adt_nesting.h"

#include <string>

namespace adt {

namespace {

std::string deeperText(const char* what)
{
    return std::string(what ? what : "record") + " nested deeper than " + std::to_string(MaxNestingDepth) +
        " levels";
}

} // namespace

NestingTooDeep::NestingTooDeep(const char* what) : Exception(deeperText(what).c_str()) {}

} // namespace adt
