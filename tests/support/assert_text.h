// What a call that is expected to fail throws, as text.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "adt/adt_exception.h"

namespace vuro_test {

// The text of the E the call throws, or "(nothing thrown)" when it returns.
// An exception of another type passes through and fails the test.
template <class E = std::exception, class F>
std::string thrownText(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// For a failed check: "ASSERT: expr" without the function and position, or
// "no throw". The report the check writes to stderr is swallowed.
template <class F>
std::string assertText(F f)
{
    try {
        ::testing::internal::CaptureStderr();
        f();
        ::testing::internal::GetCapturedStderr();
        return "no throw";
    } catch (const adt::Exception& e) {
        ::testing::internal::GetCapturedStderr();
        std::string text = e.what();
        size_t in = text.find(" in ");
        return in == std::string::npos ? text : text.substr(0, in);
    }
}

} // namespace vuro_test
