// Script contexts for event tests: a root context, scripts loaded as
// modules, a callback that keeps a journal and native functions that wait.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "thinclient/js/script_context.h"

namespace vuro_test {

// Writes "complete <tag> <value>" or "error <tag> <text>" per report.
class Journal : public ScriptCallback {
public:
    void scriptComplete(duk_context* ctx, int32_t tag, const ScriptVar& result) override;
    void scriptCompleteWithError(duk_context* ctx, int32_t tag, const ScriptError& error) override;
    std::string text() const;

    std::vector<std::string> lines;
    ScriptError lastError;
};

class ModalCounter : public ScriptModalCallback {
public:
    void scriptModalBegin() override { ++begins; }
    void scriptModalEnd() override { ++ends; }
    int begins = 0;
    int ends = 0;
};

// ask(x): parks while pending.waits is above 0 (one fewer per call), then
// answers x * 2; askModal() does the same with modal parks and answers 9.
struct Pending {
    int waits = 0;
    int calls = 0;
};
extern Pending pending;
duk_ret_t ask(duk_context* ctx);
duk_ret_t askModal(duk_context* ctx);
// Parks its thread once, answers on the next run.
duk_ret_t tick(duk_context* ctx);

class ScriptContextTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void defineNative(duk_context* ctx, const char* name, duk_c_function f);
    static void load(duk_context* ctx, const char* source);
    static ScriptEvent event(const char* name, const char* handler, ScriptCallback* callback = nullptr,
                             int32_t tag = 0);
    // The value of a global variable, read without running script.
    static double globalNumber(duk_context* ctx, const char* name);
    // The value of an expression, run as an event.
    static std::string globalText(duk_context* ctx, const char* expression);

    duk_context* root = nullptr;
};

} // namespace vuro_test
