// A fresh engine heap per test, and running script text in it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "thinclient/js/dukcpp.h"

namespace vuro_test {

class JsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the text as global code and returns its value as text (the
    // binding's text rules), or "error: " and the first line of the error's text.
    std::string run(const char* code);
    // Runs the text as global code under a protected call and leaves its
    // value (or the error) on the stack top; true on success.
    bool eval(const char* code);
    // Two full collections, so that finalizers run.
    void collect();

    duk_context* ctx = nullptr;
};

} // namespace vuro_test
