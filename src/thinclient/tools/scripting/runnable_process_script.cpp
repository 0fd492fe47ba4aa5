#include "thinclient/tools/scripting/runnable_process_script.h"

#include "thinclient/js/dukcpp.h"

namespace tools {

namespace {

using S = RunnableProcessScript;

void pushText(duk_context* ctx, const adt::LongString& text)
{
    duk_push_lstring(ctx, text.c_str(), duk_size_t(text.Length()));
}

duk_ret_t scriptToString(S*, duk_context* ctx)
{
    duk_push_string(ctx, "[object RunnableProcess]");
    return 1;
}

duk_ret_t scriptAddArgument(S* self, duk_context* ctx)
{
    self->process->addArgument(dukArgString(ctx, 0));
    duk_push_this(ctx);
    return 1;
}

duk_ret_t scriptAddFileArgument(S* self, duk_context* ctx)
{
    self->process->addFileArgument(dukArgString(ctx, 0));
    return 0;
}

duk_ret_t scriptAddFileToArgument(S* self, duk_context* ctx)
{
    self->process->addFileToArgument(dukArgString(ctx, 0));
    return 0;
}

duk_ret_t scriptClearArguments(S* self, duk_context*)
{
    self->process->clearArguments();
    return 0;
}

duk_ret_t scriptRun(S* self, duk_context*)
{
    self->process->run();
    return 0;
}

duk_ret_t scriptWait(S* self, duk_context* ctx)
{
    if (!self->process->launched()) {
        duk_push_false(ctx);
        return 1;
    }
    const int answer = self->process->waitAnswer(dukArgInt(ctx, 0));
    if (answer == 2) {
        duk_async_wait(ctx);
        return 0;
    }
    duk_push_boolean(ctx, answer == 1);
    return 1;
}

duk_ret_t scriptTerminate(S* self, duk_context*)
{
    self->process->terminate();
    return 0;
}

duk_ret_t scriptGetApplication(S* self, duk_context* ctx)
{
    pushText(ctx, self->process->application);
    return 1;
}

duk_ret_t scriptSetApplication(S* self, duk_context* ctx)
{
    self->process->application = dukArgString(ctx, 0);
    return 0;
}

duk_ret_t scriptIsRunning(S* self, duk_context* ctx)
{
    duk_push_boolean(ctx, self->process->isRunning());
    return 1;
}

duk_ret_t scriptResultCode(S* self, duk_context* ctx)
{
    duk_push_int(ctx, self->process->resultCode());
    return 1;
}

duk_ret_t scriptConsoleOutput(S* self, duk_context* ctx)
{
    pushText(ctx, self->process->consoleOutput());
    return 1;
}

duk_ret_t scriptConsoleError(S* self, duk_context* ctx)
{
    pushText(ctx, self->process->consoleError());
    return 1;
}

} // namespace

RunnableProcessScript::RunnableProcessScript() : process(new RunnableProcess()) {}

RunnableProcessScript::~RunnableProcessScript() = default;

void RunnableProcessScript::initScriptClass(duk_hthread* ctx)
{
    dukDefineMethod<S>(ctx, "toString", 0, scriptToString);
    dukDefineMethod<S>(ctx, "addArgument", 1, scriptAddArgument);
    dukDefineMethod<S>(ctx, "addFileArgument", 1, scriptAddFileArgument);
    dukDefineMethod<S>(ctx, "addFileToArgument", 1, scriptAddFileToArgument);
    dukDefineMethod<S>(ctx, "clearArguments", 0, scriptClearArguments);
    dukDefineMethod<S>(ctx, "run", 0, scriptRun);
    dukDefineMethod<S>(ctx, "wait", 1, scriptWait);
    dukDefineMethod<S>(ctx, "terminate", 0, scriptTerminate);
    dukDefineProperty<S>(ctx, "application", scriptGetApplication, scriptSetApplication);
    dukDefineProperty<S>(ctx, "isRunning", scriptIsRunning, nullptr);
    dukDefineProperty<S>(ctx, "resultCode", scriptResultCode, nullptr);
    dukDefineProperty<S>(ctx, "consoleOutput", scriptConsoleOutput, nullptr);
    dukDefineProperty<S>(ctx, "consoleError", scriptConsoleError, nullptr);
}

void RunnableProcessScript::unlinkScriptObject() { delete this; }

ScriptableObject* newRunnableProcessScript(const adt::LongString& application,
                                           const adt::Array<adt::LongString>& arguments)
{
    auto* script = new RunnableProcessScript();
    script->process->application = application;
    script->process->arguments = arguments;
    return script;
}

} // namespace tools
