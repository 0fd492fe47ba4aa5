// Exception family and assertion hooks of the foundation library.
// Provisional: message kept in std::string until the string classes exist.
#pragma once

#include <exception>
#include <string>

namespace adt {

class Exception : public std::exception {
public:
    explicit Exception(const char* message);
    ~Exception() override;
    const char* what() const noexcept override;
    virtual int dumpSkips() const { return 0; }

protected:
    std::string _message;
};

[[noreturn]] void assertFailHook(const char* expr, const char* file, int line, const char* function);
[[noreturn]] void mustBeTrueFailHook(const char* expr, const char* file, int line, const char* function);
[[noreturn]] void unhandledSwitchValue(double value, const char* file, int line, const char* function);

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
