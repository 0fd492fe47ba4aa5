// Assertion hooks and the check macros.
// Kept apart from adt_exception.h so that the string and pointer headers,
// which the exception classes themselves need, can use the checks without an
// include cycle. Code elsewhere includes adt_exception.h, which brings this in.
#pragma once

namespace adt {

// Each hook logs what failed (the message, then the calling thread and the
// call stack as a second entry) and throws. They return instead of throwing
// when an exception is already propagating or inside a NoThrowScope, because
// a throw there would terminate the process; code after a check that guards
// memory access must therefore still leave things safe.
void assertFailHook(const char* expr, const char* file, int line, const char* function);
void mustBeTrueFailHook(const char* expr, const char* file, int line, const char* function);
void unhandledSwitchValue(double value, const char* file, int line, const char* function);

// Marks code on the calling thread that must not throw (object deletion,
// destructors of owning pointers): failed checks inside it are logged only.
class NoThrowScope {
public:
    NoThrowScope() noexcept;
    ~NoThrowScope();
    NoThrowScope(const NoThrowScope&) = delete;
    NoThrowScope& operator=(const NoThrowScope&) = delete;

    // True when a failed check on this thread may throw.
    static bool assertMayThrow() noexcept;
};

} // namespace adt

// Checks pass the source position and the full signature of the enclosing function.
#define ADT_ASSERT(expr) \
    ((expr) ? (void)0 : ::adt::assertFailHook(#expr, __FILE__, __LINE__, __PRETTY_FUNCTION__))
// For checks whose reported expression text is fixed and differs from the C++ expression.
#define ADT_ASSERT_TEXT(expr, text) \
    ((expr) ? (void)0 : ::adt::assertFailHook(text, __FILE__, __LINE__, __PRETTY_FUNCTION__))
#define ADT_MUST_BE_TRUE(expr) \
    ((expr) ? (void)0 : ::adt::mustBeTrueFailHook(#expr, __FILE__, __LINE__, __PRETTY_FUNCTION__))
#define ADT_UNHANDLED_SWITCH(value) \
    ::adt::unhandledSwitchValue(static_cast<double>(value), __FILE__, __LINE__, __PRETTY_FUNCTION__)
