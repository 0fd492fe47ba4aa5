// Runs code expected to fail a check and returns "ASSERT: expr" without the
// function and position, or "no throw". The report the hook writes to stderr
// is swallowed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "adt/adt_exception.h"

namespace vuro_test {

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
