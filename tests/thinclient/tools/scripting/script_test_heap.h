// An engine heap per test with the System package, and running script text
// in it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "thinclient/js/dukcpp.h"

namespace vuro_test {

class ScriptHeapTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The value of the global code as text, or "error: " and the first line
    // of the error's text.
    std::string run(const std::string& code);
    // Two full collections, so that finalizers run.
    void collect();

    duk_context* ctx = nullptr;
};

} // namespace vuro_test
