#include "thinclient/js/script_framework.h"

#include "adt/adt_assert.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/js/pkg_global_consts.h"
#include "thinclient/js/pkg_theme.h"
#include "thinclient/js/script_events.h"
#include "thinclient/js/script_loading.h"
#include "thinclient/js/script_packages.h"
#include "thinclient/js/script_utils.h"

int32_t globalScriptFrameworkGen = 0;

namespace {

struct Registration {
    ScriptableObject* rootObject;
    bool reduced;
};

duk_ret_t registerPackages(duk_context* ctx, void* udata)
{
    const auto& r = *static_cast<Registration*>(udata);
    if (r.reduced) {
        initPkgDates(ctx);
        initPkgStrings(ctx);
        initPkgColors(ctx);
        initPkgSystem(ctx, Fl_Window::current(), r.rootObject, true);
        initPkgFormatManager(ctx);
        initPkgLog(ctx);
        return 0;
    }
    initPkgDebug(ctx);
    initPkgLog(ctx);
    initPkgSysLog(ctx);
    initPkgPermissions(ctx);
    initPkgDates(ctx);
    initPkgDialogs(ctx);
    initPkgTaskDialog(ctx);
    initPkgText(ctx);
    initPkgFileSystem(ctx);
    initPkgStrings(ctx);
    initPkgTypes(ctx);
    initPkgColors(ctx);
    initPkgSystem(ctx, Fl_Window::current(), r.rootObject, false);
    initPkgGlobalConsts(ctx);
    initPkgWaitWindow(ctx);
    initPkgServerVariables(ctx);
    initPkgSession(ctx);
    initPkgDecimal(ctx);
    initPkgClipboard(ctx);
    initPkgKeyboard(ctx);
    initPkgMetadata(ctx);
    initPkgTaggedIO(ctx);
    initPkgApplication(ctx);
    initPkgCursors(ctx);
    initPkgBrowser(ctx);
    initPkgMetatreeBrowser(ctx);
    initPkgNet(ctx);
    initPkgGraphs(ctx);
    initPkgDocumentBrowser(ctx);
    initPkgDocuments(ctx);
    initPkgFormatManager(ctx);
    initPkgGraphics(ctx);
    initPkgUnsafe(ctx);
    theme::initPkgTheme(ctx);
    initPkgGeo(ctx);
    initPkgSocket(ctx);
    initPkgCrypto(ctx);
    initPkgControlTypes(ctx);
    initPkgKKM(ctx);
    return 0;
}

} // namespace

ScriptFramework::ScriptFramework() : instance(++globalScriptFrameworkGen)
{
}

ScriptFramework::~ScriptFramework()
{
    dukDestroyContext(_ctx);
}

void ScriptFramework::init(ScriptFramework* root, ScriptableObject* global, ScriptModalCallback* modalCallback,
                           double aNumber, bool reduced)
{
    number = aNumber;
    if (root) {
        if (root->_root) {
            root = root->_root;
            ADT_ASSERT_TEXT(root->_root == nullptr, "root->_root == nullptr");
        }
        ADT_ASSERT_TEXT(root->_ctx != nullptr, "rootCtx");
        _ctx = dukCreateChildContext(root->_ctx, modalCallback);
    } else {
        _ctx = dukCreateContext(modalCallback);
    }
    _root = root;
    ADT_ASSERT_TEXT(_ctx != nullptr, "_ctx");
    ADT_ASSERT_TEXT(global != nullptr, "global");
    dukAttachGlobalNativeObject(_ctx, global);
    if (!root) {
        initGlobals(global, reduced);
        return;
    }
    duk_context* rootCtx = root->_ctx;
    duk_get_global_string(rootCtx, "__rootGlobalObj");
    ScriptableObject* rootObject = duk_is_object(rootCtx, -1) ? dukArgNativeObject(rootCtx, -1) : nullptr;
    duk_pop(rootCtx);
    initGlobals(rootObject, reduced);
}

void ScriptFramework::initGlobals(ScriptableObject* rootObject, bool reduced)
{
    ADT_ASSERT_TEXT(_ctx != nullptr, "_ctx");
    Registration r{rootObject, reduced};
    if (duk_safe_call(_ctx, registerPackages, &r, 0, 1) != DUK_EXEC_SUCCESS)
        dukHandleError(_ctx);
    duk_pop(_ctx);
    ADT_ASSERT_TEXT(duk_get_top(_ctx) == 0, "duk_get_top(ctx) == 0");
}

void ScriptFramework::load(const char* source, const char* moduleName)
{
    if (loaded)
        return;
    ADT_ASSERT_TEXT(moduleName != nullptr, "moduleName != nullptr");
    ADT_ASSERT_TEXT(_ctx != nullptr, "_ctx");
    loaded = true;
    dukLoadScript(_ctx, moduleName, source);
    dukSetContextFileName(_ctx, moduleName);
}

void ScriptFramework::includeScript(const char* source, const char* moduleName)
{
    ADT_ASSERT_TEXT(_ctx != nullptr, "_ctx");
    ADT_ASSERT_TEXT(moduleName != nullptr, "moduleName != nullptr");
    dukLoadScript(_ctx, moduleName, source);
}

void ScriptFramework::executeEvent(const ScriptEvent& event)
{
    if (!loaded)
        return;
    if (event.flags & SCRIPT_EVENT_POSTED)
        dukPostEvent(_ctx, event);
    else
        dukInvokeEvent(_ctx, event);
}

bool ScriptFramework::executeEventSync(const ScriptEvent& event)
{
    if (!loaded)
        return false;
    return dukInvokeEventSync(_ctx, event, nullptr);
}

void ScriptFramework::registerComponent(ScriptableObject* object, const char* name)
{
    if (isEmptyStr(name))
        return;
    dukDefineNativeObject(_ctx, object, name);
}

bool ScriptFramework::isBusy()
{
    return dukIsContextBusy(_ctx);
}

bool ScriptFramework::isRootBusy()
{
    return dukIsRootContextBusy(_ctx);
}

int32_t ScriptFramework::recursionDepth()
{
    return dukGetRecursionDepth(_ctx);
}

void ScriptFramework::collectGarbage()
{
    collectRequested = true;
}

void ScriptFramework::idle()
{
}

void ScriptFramework::close()
{
    dukDestroyContext(_ctx);
    loaded = false;
    _root = nullptr;
    _ctx = nullptr;
}

void scriptFrameworkResetForTests()
{
    globalScriptFrameworkGen = 0;
}
