// The global script packages that the script framework registers in every
// root context. Until each package is built, its registration defines its
// globals as empty objects, so that the names and their order stand.
#pragma once

#include "thinclient/js/duktape/duk_extension.h"

class Fl_Window;
class ScriptableObject;

void initPkgDebug(duk_context* ctx);
void initPkgLog(duk_context* ctx);
void initPkgSysLog(duk_context* ctx);
void initPkgPermissions(duk_context* ctx);
void initPkgDates(duk_context* ctx);
void initPkgDialogs(duk_context* ctx);
void initPkgTaskDialog(duk_context* ctx);
void initPkgText(duk_context* ctx);
void initPkgFileSystem(duk_context* ctx);
void initPkgStrings(duk_context* ctx);
void initPkgTypes(duk_context* ctx);
void initPkgColors(duk_context* ctx);
void initPkgSystem(duk_context* ctx, Fl_Window* window, ScriptableObject* rootObject, bool reduced);
void initPkgWaitWindow(duk_context* ctx);
void initPkgServerVariables(duk_context* ctx);
void initPkgSession(duk_context* ctx);
void initPkgDecimal(duk_context* ctx);
void initPkgClipboard(duk_context* ctx);
void initPkgKeyboard(duk_context* ctx);
void initPkgMetadata(duk_context* ctx);
void initPkgTaggedIO(duk_context* ctx);
void initPkgApplication(duk_context* ctx);
void initPkgCursors(duk_context* ctx);
void initPkgBrowser(duk_context* ctx);
void initPkgMetatreeBrowser(duk_context* ctx);
void initPkgNet(duk_context* ctx);
void initPkgGraphs(duk_context* ctx);
void initPkgDocumentBrowser(duk_context* ctx);
void initPkgDocuments(duk_context* ctx);
void initPkgFormatManager(duk_context* ctx);
void initPkgGraphics(duk_context* ctx);
void initPkgUnsafe(duk_context* ctx);
void initPkgGeo(duk_context* ctx);
void initPkgSocket(duk_context* ctx);
void initPkgCrypto(duk_context* ctx);
void initPkgControlTypes(duk_context* ctx);

// The cash register package lives in a later library, which installs its
// registration here at start-up; until then the default defines its two
// globals, "Fptr" and "KKM", as empty objects.
struct ScriptPackageServices {
    void (*initPkgKKM)(duk_context* ctx) = defineEmptyKKM;

    static void defineEmptyKKM(duk_context* ctx);
};

// Installs the table, which must stay alive while installed; null restores
// the defaults. Answers the table installed before (null for the defaults).
const ScriptPackageServices* installScriptPackageServices(const ScriptPackageServices* services);

void initPkgKKM(duk_context* ctx);
