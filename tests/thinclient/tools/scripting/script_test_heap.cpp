#include "script_test_heap.h"

#include "thinclient/js/pkg_system.h"
#include "thinclient/js/script_utils.h"
#include "thinclient/tools/scripting/runnable_process_script.h"

namespace vuro_test {

namespace {

class Root : public ScriptableObject {
public:
    void initScriptClass(duk_context*) override {}
};

Root root;

// As the program installs it at start-up.
const SystemPackageServices processes{.createProcess = tools::newRunnableProcessScript};

} // namespace

void ScriptHeapTest::SetUp()
{
    ctx = dukCreateHeap();
    ASSERT_NE(ctx, nullptr);
    installSystemPackageServices(&processes);
    initPkgSystem(ctx, nullptr, &root, false);
}

void ScriptHeapTest::TearDown()
{
    if (ctx) {
        duk_make_current_thread(ctx, ctx);
        duk_destroy_heap(ctx);
    }
    ctx = nullptr;
    installSystemPackageServices(nullptr);
}

std::string ScriptHeapTest::run(const std::string& code)
{
    if (duk_peval_string(ctx, code.c_str()) != 0) {
        ScriptExceptionInfo info;
        dukGetScriptException(ctx, info);
        std::string text = info.text.c_str();
        return "error: " + text.substr(0, text.find('\n'));
    }
    std::string out = dukArgString(ctx, -1).c_str();
    duk_pop(ctx);
    return out;
}

void ScriptHeapTest::collect()
{
    duk_gc(ctx, 0);
    duk_gc(ctx, 0);
}

} // namespace vuro_test
