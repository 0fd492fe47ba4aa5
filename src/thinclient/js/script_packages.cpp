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

void initPkgDialogs(duk_context* ctx) { defineEmptyGlobals(ctx, {"Dialogs"}); }
void initPkgTaskDialog(duk_context* ctx) { defineEmptyGlobals(ctx, {"TaskDialog"}); }
void initPkgWaitWindow(duk_context* ctx) { defineEmptyGlobals(ctx, {"WaitWindow"}); }
void initPkgServerVariables(duk_context* ctx) { defineEmptyGlobals(ctx, {"ServerVariables"}); }
void initPkgSession(duk_context* ctx) { defineEmptyGlobals(ctx, {"Session"}); }
void initPkgMetadata(duk_context* ctx) { defineEmptyGlobals(ctx, {"Metadata"}); }
void initPkgApplication(duk_context* ctx) { defineEmptyGlobals(ctx, {"Application"}); }
void initPkgBrowser(duk_context* ctx) { defineEmptyGlobals(ctx, {"Browser"}); }
void initPkgMetatreeBrowser(duk_context* ctx) { defineEmptyGlobals(ctx, {"MetatreeBrowser"}); }
void initPkgDocumentBrowser(duk_context* ctx) { defineEmptyGlobals(ctx, {"DocumentBrowser"}); }
void initPkgDocuments(duk_context* ctx) { defineEmptyGlobals(ctx, {"Documents"}); }
void initPkgFormatManager(duk_context* ctx) { defineEmptyGlobals(ctx, {"FormatManager"}); }
void initPkgGraphics(duk_context* ctx) { defineEmptyGlobals(ctx, {"Graphics"}); }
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
