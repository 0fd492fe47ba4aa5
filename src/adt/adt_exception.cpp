#include "adt/adt_exception.h"

namespace adt {

Exception::Exception(const char* message) : _message(message ? message : "") {}
Exception::~Exception() = default;
const char* Exception::what() const noexcept { return _message.c_str(); }

static std::string position(const char* file, int line, const char* function)
{
    std::string s;
    if (function) { s += " in "; s += function; }
    s += " at "; s += file ? file : ""; s += ":"; s += std::to_string(line);
    return s;
}

void assertFailHook(const char* expr, const char* file, int line, const char* function)
{
    throw Exception(("ASSERT: " + std::string(expr ? expr : "") + position(file, line, function)).c_str());
}

void mustBeTrueFailHook(const char* expr, const char* file, int line, const char* function)
{
    throw Exception(("Expression " + std::string(expr ? expr : "") + position(file, line, function)
                     + " must be true, but it is not").c_str());
}

void unhandledSwitchValue(double, const char* file, int line, const char* function)
{
    throw Exception(("Unhandled value inside switch block" + position(file, line, function)).c_str());
}

} // namespace adt
