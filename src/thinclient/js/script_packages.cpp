#include "thinclient/js/script_packages.h"

#include <initializer_list>

#include "adt/adt_assert.h"
#include "adt/adt_services.h"

namespace {

adt::ServiceSlot<ScriptPackageServices> packageServices;

void defineEmptyGlobals(duk_context* ctx, std::initializer_list<const char*> names)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    for (const char* name : names) {
        duk_push_object(ctx);
        duk_put_global_string(ctx, name);
    }
}

} // namespace

void initPkgDebug(duk_context* ctx) { defineEmptyGlobals(ctx, {"Debug"}); }
void initPkgLog(duk_context* ctx) { defineEmptyGlobals(ctx, {"Log"}); }
void initPkgSysLog(duk_context* ctx) { defineEmptyGlobals(ctx, {"SysLog"}); }
void initPkgPermissions(duk_context* ctx) { defineEmptyGlobals(ctx, {"Permissions"}); }
void initPkgDates(duk_context* ctx) { defineEmptyGlobals(ctx, {"Dates"}); }
void initPkgDialogs(duk_context* ctx) { defineEmptyGlobals(ctx, {"Dialogs"}); }
void initPkgTaskDialog(duk_context* ctx) { defineEmptyGlobals(ctx, {"TaskDialog"}); }
void initPkgText(duk_context* ctx) { defineEmptyGlobals(ctx, {"Text"}); }
void initPkgFileSystem(duk_context* ctx) { defineEmptyGlobals(ctx, {"FileSystem"}); }
void initPkgStrings(duk_context* ctx) { defineEmptyGlobals(ctx, {"Strings"}); }
void initPkgTypes(duk_context* ctx) { defineEmptyGlobals(ctx, {"Types", "DataTypes"}); }
void initPkgColors(duk_context* ctx) { defineEmptyGlobals(ctx, {"Colors"}); }
void initPkgSystem(duk_context* ctx, Fl_Window*, ScriptableObject*, bool) { defineEmptyGlobals(ctx, {"System"}); }
void initPkgGlobalConsts(duk_context* ctx) { defineEmptyGlobals(ctx, {"GlobalConsts"}); }
void initPkgWaitWindow(duk_context* ctx) { defineEmptyGlobals(ctx, {"WaitWindow"}); }
void initPkgServerVariables(duk_context* ctx) { defineEmptyGlobals(ctx, {"ServerVariables"}); }
void initPkgSession(duk_context* ctx) { defineEmptyGlobals(ctx, {"Session"}); }
void initPkgDecimal(duk_context* ctx) { defineEmptyGlobals(ctx, {"Decimal"}); }
void initPkgClipboard(duk_context* ctx) { defineEmptyGlobals(ctx, {"Clipboard"}); }
void initPkgKeyboard(duk_context* ctx) { defineEmptyGlobals(ctx, {"Keyboard"}); }
void initPkgMetadata(duk_context* ctx) { defineEmptyGlobals(ctx, {"Metadata"}); }
void initPkgTaggedIO(duk_context* ctx) { defineEmptyGlobals(ctx, {"TaggedIO"}); }
void initPkgApplication(duk_context* ctx) { defineEmptyGlobals(ctx, {"Application"}); }
void initPkgCursors(duk_context* ctx) { defineEmptyGlobals(ctx, {"Cursors"}); }
void initPkgBrowser(duk_context* ctx) { defineEmptyGlobals(ctx, {"Browser"}); }
void initPkgMetatreeBrowser(duk_context* ctx) { defineEmptyGlobals(ctx, {"MetatreeBrowser"}); }
void initPkgNet(duk_context* ctx) { defineEmptyGlobals(ctx, {"Net"}); }
void initPkgGraphs(duk_context* ctx) { defineEmptyGlobals(ctx, {"Graphs"}); }
void initPkgDocumentBrowser(duk_context* ctx) { defineEmptyGlobals(ctx, {"DocumentBrowser"}); }
void initPkgDocuments(duk_context* ctx) { defineEmptyGlobals(ctx, {"Documents"}); }
void initPkgFormatManager(duk_context* ctx) { defineEmptyGlobals(ctx, {"FormatManager"}); }
void initPkgGraphics(duk_context* ctx) { defineEmptyGlobals(ctx, {"Graphics"}); }
void initPkgUnsafe(duk_context* ctx) { defineEmptyGlobals(ctx, {"Unsafe"}); }
void initPkgGeo(duk_context* ctx) { defineEmptyGlobals(ctx, {"Geo"}); }
void initPkgSocket(duk_context* ctx) { defineEmptyGlobals(ctx, {"Socket"}); }
void initPkgCrypto(duk_context* ctx) { defineEmptyGlobals(ctx, {"Crypto"}); }
void initPkgControlTypes(duk_context* ctx) { defineEmptyGlobals(ctx, {"ControlTypes"}); }

void ScriptPackageServices::defineEmptyKKM(duk_context* ctx)
{
    defineEmptyGlobals(ctx, {"Fptr", "KKM"});
}

const ScriptPackageServices* installScriptPackageServices(const ScriptPackageServices* services)
{
    return packageServices.install(services);
}

void initPkgKKM(duk_context* ctx)
{
    packageServices.get().initPkgKKM(ctx);
}
