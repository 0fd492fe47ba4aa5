#include "thinclient/js/pkg_misc.h"

#include <cfloat>
#include <cmath>

#include "adt/adt_array.h"
#include "adt/adt_assert.h"
#include "adt/adt_log.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/js/dukcpp.h"

namespace {

// ---- Clipboard ----

// The clipboard's text in the format, or the empty text. A transfer still
// on its way parks the script thread; the read is asked again on resume.
duk_ret_t readClipboard(duk_context* ctx, core::Clipboard::Format format)
{
    core::ProxyClipboard& clip = core::globalClipboard;
    if (!clip.readyLoadFromClipboard()) {
        duk_push_string(ctx, "");
        return 1;
    }
    if (clip._state == core::ProxyClipboard::Idle)
        clip.clear();
    adt::Array<core::Clipboard::Format, true> formats;
    formats.pushBack(format);
    core::Clipboard::Format loaded = core::Clipboard::NoFormat;
    const int state = clip.loadFromClipboard(formats, loaded, false);
    if (state == core::AsyncNotYet) {
        duk_async_wait(ctx);
        return 0;
    }
    if (state == core::AsyncYes && loaded == format) {
        const adt::MemoryBuffer& data = clip.read(format);
        duk_push_lstring(ctx, reinterpret_cast<const char*>(data.Data()), data.Size());
        return 1;
    }
    duk_push_string(ctx, "");
    return 1;
}

duk_ret_t getText(duk_context* ctx) { return readClipboard(ctx, core::Clipboard::Text); }

duk_ret_t setText(duk_context* ctx)
{
    if (!core::globalClipboard.readyLoadFromClipboard())
        return 0;
    const adt::LongString text = dukArgString(ctx, 0);
    core::globalClipboard.copy(text.c_str(), static_cast<size_t>(text.Length()));
    return 0;
}

duk_ret_t getTextHtml(duk_context* ctx) { return readClipboard(ctx, core::Clipboard::Html); }

// The HTML form joins whatever the proxy holds of the same copy.
duk_ret_t setTextHtml(duk_context* ctx)
{
    const adt::LongString html = dukArgString(ctx, 0);
    core::globalClipboard.write(core::Clipboard::Html, html.c_str(), static_cast<size_t>(html.Length()));
    core::globalClipboard.storeToClipboard();
    return 0;
}

duk_ret_t clearClipboard(duk_context*)
{
    core::globalClipboard.copy("", 0);
    return 0;
}

// ---- Keyboard ----

duk_ret_t isCtrlKeyPressed(duk_context* ctx)
{
    duk_push_boolean(ctx, Fl::event_state(FL_CTRL) != 0);
    return 1;
}

duk_ret_t isShiftKeyPressed(duk_context* ctx)
{
    duk_push_boolean(ctx, Fl::event_state(FL_SHIFT) != 0);
    return 1;
}

duk_ret_t isAltKeyPressed(duk_context* ctx)
{
    duk_push_boolean(ctx, Fl::event_state(FL_ALT) != 0);
    return 1;
}

// ---- Cursors ----

struct CursorCode {
    const char* name;
    int code;
};

const CursorCode cursorCodes[] = {
    {"AppStart", -19}, {"Arrow", -2},     {"Cross", -3}, {"Default", 0}, {"HandPoint", -21},
    {"HourGlass", -11}, {"None", -1},      {"SizeNESW", -6}, {"Size", -22}, {"SqlWait", -17},
};

duk_ret_t cursorGetter(duk_context* ctx)
{
    duk_push_int(ctx, duk_get_current_magic(ctx));
    return 1;
}

// ---- Unsafe ----

duk_ret_t disableUndefinedPropertyAssignmentChecking(duk_context*)
{
    adt::WriteLog(adt::LogError, " NOT IMPLEMENTED YET : Unsafe disableUndefinedPropertyAssignmentChecking");
    return 0;
}

// ---- Geo ----

struct Cluster {
    // Slot of the value in the holder array, which keeps every value and
    // merge result reachable for the collector while callbacks run.
    duk_uarridx_t slot = 0;
    double distance = 0;
    Cluster* next = nullptr;
    int32_t index = 0;
};

class Clusterer {
public:
    Clusterer(duk_context* ctx, duk_idx_t distance, duk_idx_t merge, duk_idx_t holder)
        : _ctx(ctx), _distance(distance), _merge(merge), _holder(holder)
    {
    }
    ~Clusterer()
    {
        for (Cluster* c = head.next; c;) {
            Cluster* next = c->next;
            delete c;
            c = next;
        }
    }

    duk_uarridx_t keep()
    {
        duk_put_prop_index(_ctx, _holder, _slots);
        return _slots++;
    }

    // Calls fn(value a, value b) protected; an error value stands as the result.
    void call(duk_idx_t fn, duk_uarridx_t a, duk_uarridx_t b)
    {
        duk_dup(_ctx, fn);
        duk_get_prop_index(_ctx, _holder, a);
        duk_get_prop_index(_ctx, _holder, b);
        duk_pcall(_ctx, 2);
    }

    double distance(duk_uarridx_t a, duk_uarridx_t b)
    {
        call(_distance, a, b);
        const double d = duk_is_number(_ctx, -1) ? duk_get_number(_ctx, -1) : NAN;
        duk_pop(_ctx);
        return d;
    }

    duk_uarridx_t merge(duk_uarridx_t a, duk_uarridx_t b)
    {
        call(_merge, a, b);
        return keep();
    }

    Cluster head;

private:
    duk_context* _ctx;
    duk_idx_t _distance;
    duk_idx_t _merge;
    duk_idx_t _holder;
    duk_uarridx_t _slots = 0;
};

duk_ret_t clusterOrdered(duk_context* ctx)
{
    if (!duk_is_array(ctx, 0)) {
        gui::error_dialog("1-st argument must be an array", "", false);
        return 0;
    }
    if (!duk_is_object(ctx, 1)) {
        gui::error_dialog("2-nd argument must be a function", "", false);
        return 0;
    }
    if (!duk_is_object(ctx, 2)) {
        gui::error_dialog("3-nd argument must be a function", "", false);
        return 0;
    }
    const duk_size_t n = duk_get_length(ctx, 0);
    if (n == 0)
        return 0;
    if (n == 1) {
        duk_push_null(ctx);
        return 1;
    }
    duk_push_array(ctx);
    Clusterer c(ctx, 1, 2, duk_get_top_index(ctx));
    Cluster* last = &c.head;
    for (duk_size_t i = 0; i < n; ++i) {
        if (!duk_has_prop_index(ctx, 0, static_cast<duk_uarridx_t>(i)))
            continue;
        auto* cluster = new Cluster;
        duk_get_prop_index(ctx, 0, static_cast<duk_uarridx_t>(i));
        cluster->slot = c.keep();
        cluster->index = static_cast<int32_t>(i);
        last->next = cluster;
        if (last != &c.head)
            last->distance = c.distance(last->slot, cluster->slot);
        last = cluster;
    }
    for (duk_size_t pass = 0; pass + 1 < n && c.head.next && c.head.next->next; ++pass) {
        Cluster* a = nullptr;
        Cluster* beforeA = nullptr;
        Cluster* prev = &c.head;
        for (Cluster* k = c.head.next; k && k->next; prev = k, k = k->next)
            if (k->distance < DBL_MAX && (!a || k->distance < a->distance)) {
                a = k;
                beforeA = prev;
            }
        if (!a)
            continue;
        Cluster* b = a->next;
        a->slot = c.merge(a->slot, b->slot);
        a->next = b->next;
        delete b;
        if (a->next)
            a->distance = c.distance(a->slot, a->next->slot);
        if (beforeA != &c.head)
            beforeA->distance = c.distance(beforeA->slot, a->slot);
    }
    if (!c.head.next)
        return 0;
    duk_get_prop_index(ctx, -1, c.head.next->slot);
    return 1;
}

} // namespace

void initPkgClipboard(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    duk_push_string(ctx, "text");
    duk_push_c_function(ctx, getText, 0);
    duk_push_c_function(ctx, setText, 1);
    duk_def_prop(ctx, -4, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_HAVE_ENUMERABLE);
    duk_push_string(ctx, "textHtml");
    duk_push_c_function(ctx, getTextHtml, 0);
    duk_push_c_function(ctx, setTextHtml, 1);
    duk_def_prop(ctx, -4, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_HAVE_ENUMERABLE);
    duk_push_c_function(ctx, clearClipboard, 0);
    duk_put_prop_string(ctx, -2, "clear");
    duk_put_global_string(ctx, "Clipboard");
}

void initPkgKeyboard(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    dukDefineFunctions(ctx, -1,
                       {{"isCtrlKeyPressed", isCtrlKeyPressed, -1},
                        {"isShiftKeyPressed", isShiftKeyPressed, -1},
                        {"isAltKeyPressed", isAltKeyPressed, -1}});
    char name[] = "KEY_A";
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        name[4] = letter;
        duk_push_int(ctx, letter - 'A' + 'a');
        duk_put_prop_string(ctx, -2, name);
    }
    duk_put_global_string(ctx, "Keyboard");
}

void initPkgCursors(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    for (const CursorCode& c : cursorCodes) {
        duk_push_string(ctx, c.name);
        duk_push_c_function(ctx, cursorGetter, 0);
        duk_set_magic(ctx, -1, c.code);
        duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_ENUMERABLE | DUK_DEFPROP_ENUMERABLE);
    }
    duk_put_global_string(ctx, "Cursors");
}

void initPkgUnsafe(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    duk_push_c_function(ctx, disableUndefinedPropertyAssignmentChecking, 1);
    duk_put_prop_string(ctx, -2, "disableUndefinedPropertyAssignmentChecking");
    duk_put_global_string(ctx, "Unsafe");
}

void initPkgGeo(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    duk_push_c_function(ctx, clusterOrdered, 3);
    duk_put_prop_string(ctx, -2, "clusterOrdered");
    duk_put_global_string(ctx, "Geo");
}
