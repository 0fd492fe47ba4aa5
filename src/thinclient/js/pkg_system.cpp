#include "thinclient/js/pkg_system.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "adt/adt_assert.h"
#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_guid.h"
#include "adt/adt_path.h"
#include "adt/adt_services.h"
#include "adt/adt_string_buffer.h"
#include "common/session_data.h"
#include "thinclient/core/core_files.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/js/pkg_types.h"

namespace {

adt::ServiceSlot<SystemPackageServices> systemServices;

const SystemPackageServices& services()
{
    return systemServices.get();
}

// A box slot: the one open box and the script thread that opened it. Only
// that thread takes the answer; another one asking meanwhile waits until the
// slot is free and then opens its own box.
struct BoxSlot {
    gui::Window* window = nullptr;
    duk_context* owner = nullptr;
};

} // namespace

// The one message box (alert, confirm, messageBox) and the one prompt not
// yet answered.
BoxSlot globalMessageBoxWindow;
BoxSlot globalPrompt;

namespace {

struct UintConst {
    const char* name;
    unsigned value;
};

const UintConst MESSAGE_BOX_CONSTS[] = {
    {"IDOK", 1},          {"IDCANCEL", 2},      {"IDYES", 6},
    {"IDNO", 7},          {"IDHELP", 9},        {"IDRETRY", 4},
    {"IDCLOSE", 8},       {"MB_OK", 0},         {"MB_OKCANCEL", 1},
    {"MB_YESNOCANCEL", 3}, {"MB_YESNO", 4},      {"MB_HELP", 0x4000},
    {"MB_ICONERROR", 16}, {"MB_ICONQUESTION", 32}, {"MB_ICONVOVIRUATION", 64},
    {"MB_ICONWARNING", 48}, {"MB_DEFBUTTON1", 0}, {"MB_DEFBUTTON2", 256},
    {"MB_DEFBUTTON3", 512}, {"MB_DEFBUTTON4", 768},
};

void pushUintConsts(duk_context* ctx, duk_idx_t target)
{
    for (const UintConst& c : MESSAGE_BOX_CONSTS) {
        duk_push_uint(ctx, c.value);
        duk_put_prop_string(ctx, target, c.name);
    }
}

// A plain number argument; anything else counts as NaN.
double plainNumber(duk_context* ctx, duk_idx_t i)
{
    return duk_is_number(ctx, i) ? duk_get_number(ctx, i) : NAN;
}

// The value argument of roundTo and simpleRoundTo; false when it is already
// the answer (pushed).
bool roundingValue(duk_context* ctx, double& value)
{
    if (duk_is_undefined(ctx, 0)) {
        duk_push_nan(ctx);
        return false;
    }
    if (duk_is_null(ctx, 0)) {
        duk_push_number(ctx, 0);
        return false;
    }
    value = dukArgDouble(ctx, 0);
    if (!std::isfinite(value)) {
        duk_push_number(ctx, value);
        return false;
    }
    return true;
}

duk_ret_t native_roundTo(duk_context* ctx)
{
    double value = 0;
    if (!roundingValue(ctx, value))
        return 1;
    const double scale = std::pow(10.0, -dukArgInt(ctx, 1));
    double y = std::fabs(value) * scale;
    if (y < 9.2e18) {
        // An even integer part leans down: an exact half goes to the even
        // neighbour, and so does a value a hair above it.
        if (static_cast<int64_t>(y) % 2 == 0)
            y -= 0.00001;
        y = std::round(y);
    }
    const double r = y / scale;
    duk_push_number(ctx, value < 0 ? -r : r);
    return 1;
}

duk_ret_t native_simpleRoundTo(duk_context* ctx)
{
    double value = 0;
    if (!roundingValue(ctx, value))
        return 1;
    const double scale = std::pow(10.0, -dukArgInt(ctx, 1));
    const double y = std::fabs(value * scale);
    double n = std::trunc(y);
    if (y - n >= 0.4999999)
        n += 1;
    const double r = n / scale;
    duk_push_number(ctx, value < 0 ? -r : r);
    return 1;
}

duk_ret_t native_int(duk_context* ctx)
{
    const double v = dukArgDouble(ctx, 0);
    if (!std::isfinite(v) || std::fabs(v) >= 4503599627370496.0)
        duk_push_number(ctx, v);
    else
        duk_push_number(ctx, std::trunc(v));
    return 1;
}

duk_ret_t native_isNumberEquals(duk_context* ctx)
{
    const duk_idx_t n = duk_get_top(ctx);
    const double a = plainNumber(ctx, 0);
    const double b = n > 1 ? plainNumber(ctx, 1) : 0;
    const double tolerance = n > 2 ? plainNumber(ctx, 2) : 0;
    bool result = false;
    if (n == 0 || std::isnan(a) || std::isnan(b) || std::isnan(tolerance))
        result = false;
    else if (n == 1)
        result = a == 0;
    else
        result = std::fabs(b - a) <= tolerance;
    duk_push_boolean(ctx, result);
    return 1;
}

duk_ret_t native_isNumberZero(duk_context* ctx)
{
    const duk_idx_t n = duk_get_top(ctx);
    const double x = plainNumber(ctx, 0);
    const double tolerance = n > 1 ? plainNumber(ctx, 1) : 0;
    duk_push_boolean(ctx, n > 0 && !std::isnan(x) && !std::isnan(tolerance) && std::fabs(x) <= tolerance);
    return 1;
}

duk_ret_t native_compareNumbers(duk_context* ctx)
{
    const duk_idx_t n = duk_get_top(ctx);
    const double a = plainNumber(ctx, 0);
    const double b = n > 1 ? plainNumber(ctx, 1) : 0;
    const double tolerance = n > 2 ? plainNumber(ctx, 2) : 0;
    int result = 0;
    if (n > 0 && !std::isnan(a) && !std::isnan(b) && !std::isnan(tolerance) && std::fabs(b - a) > tolerance)
        result = a > b ? 1 : -1;
    duk_push_int(ctx, result);
    return 1;
}

duk_ret_t native_getTickCount(duk_context* ctx)
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
    duk_push_uint(ctx, static_cast<uint32_t>(ms));
    return 1;
}

// The title of the boxes: the caption of the context's form, else the
// database name of the connection.
adt::LongString dialogTitle(duk_context* ctx)
{
    adt::LongString caption;
    duk_get_global_string(ctx, "__rootGlobalObj");
    if (ScriptableObject* root = dukArgNativeObject(ctx, -1))
        caption = services().formCaption(root);
    duk_pop(ctx);
    if (caption.Length() == 0)
        caption = application::agentName();
    return caption;
}

enum class BoxKind { Alert, Confirm, MessageBox };

// The answer of a message box from its modal result.
void pushBoxAnswer(duk_context* ctx, BoxKind kind, int r, unsigned flags)
{
    if (kind == BoxKind::Alert)
        return;
    if (kind == BoxKind::Confirm) {
        duk_push_boolean(ctx, r == 1);
        return;
    }
    const unsigned buttons = flags & 3;
    const bool help = (flags & 0x4000) != 0;
    unsigned answer = 0;
    if (r == 1)
        answer = ((flags & 4) || buttons == 3) ? 6 : help ? 9 : 1;
    else if (r == 7)
        answer = help ? 1 : 7;
    else if (r == 2)
        answer = (buttons == 1 || buttons == 3) ? 2 : 0;
    duk_push_uint(ctx, answer);
}

// One entry of a dialog function. Returns true when the slot's box was
// answered (r set, box gone); false after parking the thread.
bool boxStep(duk_context* ctx, BoxSlot& slot, int& r, adt::LongString* promptText)
{
    if (gui::is_flush_draw_state()) {
        duk_async_wait(ctx);
        return false;
    }
    if (!slot.window)
        return true;
    if (slot.owner != ctx || slot.window->modalResult() == 0) {
        duk_async_wait(ctx);
        return false;
    }
    r = slot.window->modalResult();
    if (promptText && r == 1)
        services().getPromptBuffer(slot.window, *promptText);
    gui::Window* done = slot.window;
    slot = BoxSlot();
    services().destroyWindow(done);
    return true;
}

// The request trace's label for the box of each kind.
const char* traceTag(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Alert:
        return "[ALERT]";
    case BoxKind::Confirm:
        return "[CONFIRM]";
    case BoxKind::MessageBox:
        break;
    }
    return "[MESSAGEBOX]";
}

duk_ret_t messageBoxFunction(duk_context* ctx, BoxKind kind, const adt::LongString& text,
                             const adt::LongString& caption, unsigned flags)
{
    int r = 0;
    const bool hadBox = globalMessageBoxWindow.window && globalMessageBoxWindow.owner == ctx;
    if (!boxStep(ctx, globalMessageBoxWindow, r, nullptr))
        return 0;
    if (!hadBox) {
        // A recorded trace shows which script code asked the user.
        writeScriptCallstackToRql(ctx, traceTag(kind), text.c_str());
        gui::Window* box = services().createMessageBox(caption.c_str(), text.c_str(), flags, true);
        if (box) {
            globalMessageBoxWindow = {box, ctx};
            duk_async_wait(ctx);
            return 0;
        }
        // No dialogs: the box counts as closed unanswered.
        r = 2;
    }
    pushBoxAnswer(ctx, kind, r, flags);
    return kind == BoxKind::Alert ? 0 : 1;
}

// All arguments as strings joined by single spaces.
adt::LongString joinedArguments(duk_context* ctx)
{
    adt::StringBuffer b;
    const duk_idx_t n = duk_get_top(ctx);
    for (duk_idx_t i = 0; i < n; ++i) {
        if (i > 0)
            b.Append(" ");
        duk_dup(ctx, i);
        duk_size_t len = 0;
        const char* s = duk_safe_to_lstring(ctx, -1, &len);
        b.Append(s, len);
        duk_pop(ctx);
    }
    return adt::LongString(b.c_str(), b.Length());
}

duk_ret_t native_alert(duk_context* ctx)
{
    return messageBoxFunction(ctx, BoxKind::Alert, joinedArguments(ctx), dialogTitle(ctx), 64);
}

duk_ret_t native_confirm(duk_context* ctx)
{
    return messageBoxFunction(ctx, BoxKind::Confirm, dukArgString(ctx, 0), dialogTitle(ctx), 292);
}

duk_ret_t native_messageBox(duk_context* ctx)
{
    adt::LongString caption = dukArgString(ctx, 1);
    if (caption.Length() == 0)
        caption = dialogTitle(ctx);
    const unsigned flags = duk_get_top(ctx) >= 3 ? static_cast<unsigned>(dukArgInt(ctx, 2)) : 0;
    return messageBoxFunction(ctx, BoxKind::MessageBox, dukArgString(ctx, 0), caption, flags);
}

duk_ret_t native_prompt(duk_context* ctx)
{
    int r = 0;
    adt::LongString typed;
    const bool hadBox = globalPrompt.window && globalPrompt.owner == ctx;
    if (!boxStep(ctx, globalPrompt, r, &typed))
        return 0;
    if (!hadBox) {
        const adt::LongString caption = duk_get_top(ctx) >= 3 ? dukArgString(ctx, 2) : dialogTitle(ctx);
        gui::Window* window = services().createPrompt(caption.c_str(), dukArgString(ctx, 0).c_str(),
                                                      dukArgString(ctx, 1).c_str(), true, 56, 0);
        if (window) {
            globalPrompt = {window, ctx};
            duk_async_wait(ctx);
            return 0;
        }
        r = 2;
    }
    if (r != 1)
        typed = adt::LongString();
    duk_push_lstring(ctx, typed.c_str(), static_cast<duk_size_t>(typed.Length()));
    return 1;
}

// The pause of a script thread is kept in the thread's own stash, so that
// two scripts sleeping at once each wait their own time.
duk_ret_t native_sleep(duk_context* ctx)
{
    static const char key[] = "\xFF" "sleepClock";
    const duk_idx_t nargs = duk_get_top(ctx);
    duk_push_thread_stash(ctx, ctx);
    const duk_idx_t stash = duk_get_top_index(ctx);
    if (!duk_get_prop_string(ctx, stash, key)) {
        duk_pop(ctx);
        const double ms = nargs > 0 ? dukArgDouble(ctx, 0) : 0;
        const uint32_t delay = std::isfinite(ms) && ms > 0 ? static_cast<uint32_t>(std::fmod(ms, 4294967296.0)) : 0;
        duk_push_array(ctx);
        duk_push_uint(ctx, static_cast<uint32_t>(adt::Clock()));
        duk_put_prop_index(ctx, -2, 0);
        duk_push_uint(ctx, delay);
        duk_put_prop_index(ctx, -2, 1);
        duk_put_prop_string(ctx, stash, key);
        duk_pop(ctx);
        duk_async_wait(ctx);
        return 0;
    }
    duk_get_prop_index(ctx, -1, 0);
    const uint32_t start = duk_get_uint(ctx, -1);
    duk_get_prop_index(ctx, -2, 1);
    const uint32_t delay = duk_get_uint(ctx, -1);
    duk_pop_3(ctx);
    if (static_cast<uint32_t>(static_cast<uint32_t>(adt::Clock()) - start) >= delay) {
        duk_del_prop_string(ctx, stash, key);
        duk_pop(ctx);
        return 0;
    }
    duk_pop(ctx);
    duk_async_wait(ctx);
    return 0;
}

duk_ret_t native_createGuid(duk_context* ctx)
{
    const adt::LongString guid = adt::GenerateGuid();
    duk_push_lstring(ctx, guid.c_str(), static_cast<duk_size_t>(guid.Length()));
    return 1;
}

duk_ret_t native_collectGarbage(duk_context*)
{
    return 0;
}

duk_ret_t native_shellExecute(duk_context* ctx)
{
    const duk_idx_t n = duk_get_top(ctx);
    if (n >= 3 && duk_is_string(ctx, 2) && duk_get_length(ctx, 2) > 0)
        throw adt::Exception("native_shellExecute: You only can pass no more than 2 and at least 1 parameters: "
                             "the path or/and the verb");
    if (!duk_is_string(ctx, 0))
        throw adt::Exception("native_shellExecute: The first parameter must be a path");
    adt::FilePath path;
    core::encodePathForOS(dukArgString(ctx, 0).c_str(), path);
    if (n < 2) {
        adt::File::SystemExecute(path.c_str());
        return 0;
    }
    if (!duk_is_string(ctx, 1))
        throw adt::Exception("native_shellExecute: The second parameter must be a verb");
    const adt::LongString verb = dukArgString(ctx, 1);
    if (std::strcmp(verb.c_str(), "open") == 0)
        adt::File::SystemExecute(path.c_str());
    else
        adt::File::SystemExecute(path.c_str(), verb.c_str());
    return 0;
}

duk_ret_t native_createProcess(duk_context* ctx)
{
    const duk_idx_t n = duk_get_top(ctx);
    const adt::LongString application = n > 0 && duk_is_string(ctx, 0) ? dukArgString(ctx, 0) : adt::LongString();
    adt::Array<adt::LongString> arguments;
    for (duk_idx_t i = 1; i < n; ++i)
        arguments.pushBack(duk_is_string(ctx, i) ? dukArgString(ctx, i) : adt::LongString());
    dukPushNativeObject(ctx, services().createProcess(application, arguments));
    return 1;
}

duk_ret_t native_ApplicationException(duk_context* ctx)
{
    if (duk_get_top(ctx) == 0) {
        gui::error_dialog("Arguments expexted", "", false);
        return 0;
    }
    auto* e = new ScriptableApplicationException(dukArgString(ctx, 0), iconFromFlags(dukArgInt(ctx, 1)),
                                                 dukArgString(ctx, 2));
    dukPushNativeObject(ctx, e);
    return 1;
}

using E = ScriptableApplicationException;

duk_ret_t exceptionToString(E* self, duk_context* ctx)
{
    const adt::LongString s = self->toString();
    duk_push_lstring(ctx, s.c_str(), static_cast<duk_size_t>(s.Length()));
    return 1;
}

duk_ret_t exceptionText(E* self, duk_context* ctx)
{
    duk_push_lstring(ctx, self->text.c_str(), static_cast<duk_size_t>(self->text.Length()));
    return 1;
}

duk_ret_t exceptionDetail(E* self, duk_context* ctx)
{
    duk_push_lstring(ctx, self->detail.c_str(), static_cast<duk_size_t>(self->detail.Length()));
    return 1;
}

duk_ret_t exceptionIcon(E* self, duk_context* ctx)
{
    duk_push_uint(ctx, static_cast<uint32_t>(self->icon));
    return 1;
}

void defineScreenProperties(duk_context* ctx, Fl_Window* window)
{
    dukDefineConstIntPropertyIC(ctx, "screenWidth", window ? window->w() : 0);
    dukDefineConstIntPropertyIC(ctx, "screenHeight", window ? window->h() : 0);
    dukDefineConstIntPropertyIC(ctx, "screenPixelsPerInch", window ? 96 : 0);
}

void defineFunctions(duk_context* ctx, duk_idx_t target, bool reduced)
{
    dukDefineFunctions(ctx, target,
                       {
                           {"roundTo", native_roundTo, -1},
                           {"simpleRoundTo", native_simpleRoundTo, -1},
                           {"int", native_int, 1},
                           {"isNumberEquals", native_isNumberEquals, -1},
                           {"isNumberZero", native_isNumberZero, -1},
                           {"compareNumbers", native_compareNumbers, -1},
                       });
    if (reduced)
        return;
    dukDefineFunctions(ctx, target,
                       {
                           {"getTickCount", native_getTickCount, 0},
                           {"alert", native_alert, -1},
                           {"messageBox", native_messageBox, -1},
                           {"messagebox", native_messageBox, -1},
                           {"prompt", native_prompt, -1},
                           {"confirm", native_confirm, -1},
                           {"sleep", native_sleep, -1},
                           {"createGuid", native_createGuid, 0},
                           {"collectGarbage", native_collectGarbage, 0},
                           {"shellExecute", native_shellExecute, -1},
                           {"createProcess", native_createProcess, -1},
                       });
}

} // namespace

gui::Window* SystemPackageServices::noBox(const char*, const char*, unsigned, bool)
{
    return nullptr;
}

gui::Window* SystemPackageServices::noPrompt(const char*, const char*, const char*, bool, unsigned, uint8_t)
{
    return nullptr;
}

void SystemPackageServices::emptyPromptBuffer(gui::Window*, adt::LongString& out)
{
    out = adt::LongString();
}

void SystemPackageServices::deleteWindow(gui::Window* window)
{
    delete window;
}

adt::LongString SystemPackageServices::noFormCaption(ScriptableObject*)
{
    return adt::LongString();
}

ScriptableObject* SystemPackageServices::noProcess(const adt::LongString&, const adt::Array<adt::LongString>&)
{
    return nullptr;
}

const SystemPackageServices* installSystemPackageServices(const SystemPackageServices* table)
{
    return systemServices.install(table);
}

double sharedRoundTo(double value, int digits, bool banker)
{
    const double scale = std::pow(10.0, -digits);
    const double scaled = (value * scale * 10) / 10;
    const double r = banker ? std::nearbyint(scaled) : std::round(scaled);
    // The integer step would overflow: such a value has no fraction at this
    // scale anyway.
    if (!std::isfinite(r) || std::fabs(r) >= 9.2e18)
        return value;
    return static_cast<double>(static_cast<int64_t>(r)) / scale;
}

int32_t iconFromFlags(int64_t value)
{
    switch (value) {
    case 48: return core::Warning;
    case 32: return core::Question;
    case 16: return core::Error;
    case 64: return core::Information;
    default: return core::None;
    }
}

void ScriptableApplicationException::initScriptClass(duk_context* ctx)
{
    dukDefineMethod<E>(ctx, "toString", 0, exceptionToString);
    dukDefineProperty<E>(ctx, "exceptionText", exceptionText, nullptr);
    dukDefineProperty<E>(ctx, "exceptionDetail", exceptionDetail, nullptr);
    dukDefineProperty<E>(ctx, "exceptionIcon", exceptionIcon, nullptr);
}

void ScriptableApplicationException::unlinkScriptObject()
{
    delete this;
}

adt::LongString ScriptableApplicationException::toString() const
{
    adt::StringBuffer b;
    b.Append("ApplicationException('").Append(text.c_str()).Append("'");
    if (icon != 0 || detail.Length() > 0) {
        b.Append(", ");
        b << icon;
        if (detail.Length() > 0)
            b.Append(", '").Append(detail.c_str()).Append("'");
    }
    b.Append(")");
    return adt::LongString(b.c_str(), b.Length());
}

void initPkgSystem(duk_context* ctx, Fl_Window* window, ScriptableObject* root, bool reduced)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_c_function(ctx, native_ApplicationException, DUK_VARARGS);
    duk_push_object(ctx);
    duk_put_prop_string(ctx, -2, "prototype");
    duk_put_global_string(ctx, "ApplicationException");

    duk_push_c_function(ctx, native_alert, DUK_VARARGS);
    duk_put_global_string(ctx, "alert");

    duk_push_global_object(ctx);
    const duk_idx_t global = duk_get_top_index(ctx);
    pushUintConsts(ctx, global);

    dukPushNativeObject(ctx, root);
    duk_put_prop_string(ctx, global, "__rootGlobalObj");

    duk_push_object(ctx);
    defineFunctions(ctx, -1, reduced);
    defineScreenProperties(ctx, window);
    pushUintConsts(ctx, duk_get_top_index(ctx));
    duk_put_prop_string(ctx, global, "System");

    defineFunctions(ctx, global, reduced);
    defineScreenProperties(ctx, window);
    duk_pop(ctx);
}

void resetPkgSystemForTests()
{
    globalMessageBoxWindow = BoxSlot();
    globalPrompt = BoxSlot();
}
