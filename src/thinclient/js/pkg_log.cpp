#include "thinclient/js/pkg_log.h"

#include <cstdio>

#include "adt/adt_array.h"
#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_services.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/js/dukcpp.h"
#include "thinclient/js/script_utils.h"
#include "thinclient/tools/dbgmalloc.h"

adt::StringBuffer currentLogLine;
int32_t globalTrapNo = 0;

namespace {

adt::ServiceSlot<LogPackageServices> logServices;

const LogPackageServices& services()
{
    return logServices.get();
}

void appendPending(const char* text)
{
    if (currentLogLine.Length() == 0)
        currentLogLine.Append("[JS] ");
    currentLogLine.Append(text);
}

void flushPending()
{
    if (currentLogLine.Length() == 0)
        currentLogLine.Append("[JS] ");
    adt::WriteLog(adt::LogInfo, currentLogLine.c_str());
    currentLogLine.Clear();
}

// The arguments joined by single spaces, by the engine's own join.
adt::LongString joined(duk_context* ctx)
{
    const duk_idx_t n = duk_get_top(ctx);
    duk_push_string(ctx, " ");
    duk_insert(ctx, 0);
    duk_join(ctx, n);
    duk_size_t len = 0;
    const char* s = duk_safe_to_lstring(ctx, -1, &len);
    return adt::LongString(s, static_cast<int>(len));
}

duk_ret_t logWrite(duk_context* ctx)
{
    mainWindow_writeLog(joined(ctx).c_str());
    return 0;
}

duk_ret_t logWriteLine(duk_context* ctx)
{
    writeScriptLogLine(joined(ctx).c_str(), false);
    return 0;
}

duk_ret_t logClear(duk_context*)
{
    services().clearText();
    return 0;
}

duk_ret_t sysLogWriteLine(duk_context* ctx)
{
    writeScriptLogLine(joined(ctx).c_str(), true);
    return 0;
}

duk_ret_t sysLogTraceLabel(duk_context* ctx)
{
    core::requestInspector.traceLabel(joined(ctx).c_str(), 0);
    return 0;
}

duk_ret_t debugExecuteForm(duk_context* ctx)
{
    const double id = duk_require_number(ctx, 0);
    printf("Debugs.executeForm(%f)\n", id);
    fflush(stdout);
    services().executeNode(id);
    return 0;
}

duk_ret_t debugExceptionToString(duk_context* ctx)
{
    ScriptExceptionInfo info;
    dukExceptionToText(ctx, 0, info);
    adt::StringBuffer out;
    out.Append(info.text.c_str(), info.text.Length());
    if (info.detail.Length() > 0) {
        if (out.Length() > 0)
            out.Append("\n");
        out.Append("detail: ").Append(info.detail.c_str(), info.detail.Length());
    }
    if (info.stack.Length() > 0) {
        if (out.Length() > 0)
            out.Append("\n");
        out.Append("stack:\n").Append(info.stack.c_str(), info.stack.Length());
    }
    duk_push_lstring(ctx, out.c_str(), static_cast<duk_size_t>(out.Length()));
    return 1;
}

duk_ret_t debugExceptionTest(duk_context*)
{
    const adt::Exception made("123");
    (void)made;
    return 0;
}

duk_ret_t debugTrap(duk_context* ctx)
{
    globalTrapNo = dukArgInt(ctx, 0);
    return 0;
}

duk_ret_t debugNothing(duk_context*)
{
    return 0;
}

duk_ret_t debugTestAssert(duk_context*)
{
    const adt::Array<int> empty;
    return empty[0];
}

duk_ret_t debugStartLoader(duk_context*)
{
    services().debugLoaderMode(true);
    services().startMainLoader();
    return 0;
}

duk_ret_t debugStopLoader(duk_context*)
{
    services().debugLoaderMode(false);
    services().stopMainLoader();
    return 0;
}

duk_ret_t debugAllocatedMemory(duk_context* ctx)
{
    tools::DbgMallocStatistics statistics;
    tools::dbgmallocStatictic(statistics);
    duk_push_number(ctx, static_cast<double>(statistics.allocatedBytes));
    return 1;
}

duk_ret_t debugObjectCount(duk_context* ctx)
{
    tools::DbgMallocStatistics statistics;
    tools::dbgmallocStatictic(statistics);
    duk_push_number(ctx, static_cast<double>(statistics.allocatedObjects));
    return 1;
}

// Plain properties under exactly these names: no capitalised variants.
void putFunctions(duk_context* ctx, std::initializer_list<ScriptFunctionDescriptor> functions)
{
    for (const ScriptFunctionDescriptor& f : functions) {
        duk_push_c_function(ctx, f.func, f.nargs < 0 ? DUK_VARARGS : f.nargs);
        duk_put_prop_string(ctx, -2, f.name);
    }
}

void createPkgDebug(duk_context* ctx)
{
    duk_push_object(ctx);
    putFunctions(ctx, {
                          {"executeForm", debugExecuteForm, 1},
                          {"exceptionToString", debugExceptionToString, 1},
                          {"exceptionTest", debugExceptionTest, 1},
                          {"trap", debugTrap, 1},
                          {"beginProfile", debugNothing, 0},
                          {"endProfile", debugNothing, 0},
                          {"testAssert", debugTestAssert, 1},
                          {"testAsan", debugNothing, 1},
                          {"startLoader", debugStartLoader, 1},
                          {"stopLoader", debugStopLoader, 1},
                          {"allocatedMemory", debugAllocatedMemory, 0},
                          {"objectCount", debugObjectCount, 0},
                      });
}

LazyPropertyDescriptor DEBUG_PKG_DESCRIPTOR{"Debug", createPkgDebug};

} // namespace

void LogPackageServices::noWindowText(const char*, bool) {}
void LogPackageServices::noWindowClear() {}
bool LogPackageServices::noTest()
{
    return false;
}
void LogPackageServices::noMainWindow(double) {}
void LogPackageServices::noLoaderMode(bool) {}
void LogPackageServices::noLoader() {}

const LogPackageServices* installLogPackageServices(const LogPackageServices* table)
{
    return logServices.install(table);
}

void mainWindow_writeLog(const char* text)
{
    appendPending(text);
    if (!services().testRunning())
        services().addText(text, false);
}

void writeScriptLogLine(const char* text, bool noWindow)
{
    appendPending(text);
    flushPending();
    if (!noWindow && !services().testRunning())
        services().addText(text, true);
}

void mainWindow_writeLogLine(duk_context* ctx)
{
    adt::WriteLog(adt::LogWarning, dukDebugStack(ctx));
}

void initPkgLog(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    putFunctions(ctx, {{"write", logWrite, -1}, {"writeLine", logWriteLine, -1}, {"clear", logClear, 0}});
    duk_put_global_string(ctx, "Log");
}

void initPkgSysLog(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    putFunctions(ctx, {{"writeLine", sysLogWriteLine, -1}, {"traceLabel", sysLogTraceLabel, -1}});
    duk_put_global_string(ctx, "SysLog");
}

void initPkgDebug(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    dukDefineGlobalLazyProperty(ctx, &DEBUG_PKG_DESCRIPTOR);
}

void resetPkgLogForTests()
{
    currentLogLine.Clear();
    globalTrapNo = 0;
}
