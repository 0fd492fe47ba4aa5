#include "thinclient/js/dukcpp.h"

#include <cmath>
#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/paint_services.h"
#include "thinclient/js/binary_object.h"
#include "thinclient/js/dukvbon.h"
#include "thinclient/js/script_utils.h"

// ---- Scriptable objects ----

namespace {

// Clears the proxy's link to a native that goes or is disposed of.
void unlinkFromProxy(ScriptableObject* obj)
{
    duk_unlink_native(obj->_jsobject, obj);
}

// Field properties of classes below the engine: one trampoline, the getter
// called without arguments and the setter with one.
duk_ret_t intFieldAccessor(duk_context* ctx)
{
    NativeFuncInfo info;
    if (!dukGetNativePropFunc(ctx, info))
        return 0;
    if (duk_get_top(ctx) == 0) {
        duk_push_int(ctx, reinterpret_cast<ScriptIntGetter>(info.func)(info.self));
        return 1;
    }
    reinterpret_cast<ScriptIntSetter>(info.func)(info.self, dukArgInt(ctx, 0));
    return 0;
}

duk_ret_t boolFieldAccessor(duk_context* ctx)
{
    NativeFuncInfo info;
    if (!dukGetNativePropFunc(ctx, info))
        return 0;
    if (duk_get_top(ctx) == 0) {
        duk_push_boolean(ctx, reinterpret_cast<ScriptBoolGetter>(info.func)(info.self));
        return 1;
    }
    reinterpret_cast<ScriptBoolSetter>(info.func)(info.self, dukArgBool(ctx, 0));
    return 0;
}

void defineIntProperty(duk_context* ctx, const char* name, ScriptIntGetter get, ScriptIntSetter set)
{
    dukDefineNFFuncPropertyInternalIC(ctx, name, intFieldAccessor, reinterpret_cast<void*>(get),
                                      reinterpret_cast<void*>(set));
}

void defineBoolProperty(duk_context* ctx, const char* name, ScriptBoolGetter get, ScriptBoolSetter set)
{
    dukDefineNFFuncPropertyInternalIC(ctx, name, boolFieldAccessor, reinterpret_cast<void*>(get),
                                      reinterpret_cast<void*>(set));
}

const core::ScriptServices scriptServices{
    .detach = unlinkFromProxy, .defineIntProperty = defineIntProperty, .defineBoolProperty = defineBoolProperty};

// Every binding goes through here, so the core's table is in place before
// a class below the engine registers or a native outlives its proxy.
void installEngineServices()
{
    core::installScriptServices(&scriptServices);
}

} // namespace

void ScriptableObject::clearScriptPropertys(duk_context* ctx)
{
    if (!_jsobject)
        return;
    duk_push_jsobject(ctx, _jsobject);
    duk_push_undefined(ctx);
    duk_set_finalizer(ctx, -2);
    duk_jsobject_clear(ctx, _jsobject);
    duk_push_c_lightfunc(ctx, dukNativeObjectFinalizer, 1, 1, 0);
    duk_set_finalizer(ctx, -2);
    duk_pop(ctx);
}

void dukCreateObjectProxy(duk_context* ctx, ScriptableObject* obj)
{
    installEngineServices();
    adt::StringBuffer key;
    key << '\xFF';
    key.Append(obj->getClassName().c_str());
    key.Append("Proto");
    uint32_t caps = obj->getScriptCaps() | DUK_NATIVE_CAP_BOUND;
    if (!duk_get_global_string(ctx, key.c_str())) {
        duk_pop(ctx);
        duk_push_object(ctx);
        obj->initScriptClass(ctx);
        duk_set_native_caps(ctx, -1, caps);
        duk_dup_top(ctx);
        duk_put_global_string(ctx, key.c_str());
    }
    obj->_jsobject = duk_push_object_native(ctx, obj, caps);
    obj->_jsheap = duk_get_context_heap(ctx);
    duk_swap_top(ctx, -2);
    duk_set_prototype(ctx, -2);
    duk_push_c_lightfunc(ctx, dukNativeObjectFinalizer, 1, 1, 0);
    duk_set_finalizer(ctx, -2);
    obj->initScriptObject(ctx);
}

void dukPushNativeObject(duk_context* ctx, ScriptableObject* obj)
{
    if (!obj) {
        duk_push_null(ctx);
        return;
    }
    if (obj->_jsobject) {
        void* heap = duk_get_context_heap(ctx);
        ADT_ASSERT(heap == obj->_jsheap);
        duk_push_jsobject(ctx, obj->_jsobject);
        return;
    }
    dukCreateObjectProxy(ctx, obj);
}

void dukAttachGlobalNativeObject(duk_context* ctx, ScriptableObject* nglobal)
{
    ADT_ASSERT(ctx);
    ADT_ASSERT(nglobal);
    if (nglobal->_jsobject) {
        void* heap = duk_get_context_heap(ctx);
        ADT_ASSERT(heap == nglobal->_jsheap);
        duk_push_jsobject(ctx, nglobal->_jsobject);
        duk_set_global_object(ctx);
        return;
    }
    installEngineServices();
    duk_push_global_object(ctx);
    nglobal->_jsobject = duk_attach_object_native(ctx, nglobal, nglobal->getScriptCaps());
    nglobal->_jsheap = duk_get_context_heap(ctx);
    nglobal->initScriptClass(ctx);
    nglobal->initScriptObject(ctx);
    duk_pop(ctx);
}

void dukZombieReport(duk_context* ctx)
{
    adt::StringBuffer text;
    text.Append("JS zombi object");
    text.Append("\r\nstacktrace:\r\n");
    dukGetStackTrace(ctx, text);
    adt::WriteLog(adt::LogWarning, text.c_str());
}

ScriptableObject* dukGetSelf(duk_context* ctx)
{
    auto* self = static_cast<ScriptableObject*>(duk_get_this_native(ctx));
    if (!self)
        dukZombieReport(ctx);
    return self;
}

duk_ret_t dukNativeObjectFinalizer(duk_context* ctx)
{
    void* object = duk_get_heapptr(ctx, 0);
    auto* native = static_cast<ScriptableObject*>(duk_get_native_from_jsobject(object));
    if (native && native->_jsobject == object) {
        native->_jsobject = nullptr;
        native->_jsheap = nullptr;
        duk_unlink_native(object, native);
        native->unlinkScriptObject();
    }
    return 0;
}

int duk_nativeobj_getitem(duk_context* ctx, void* native, int index)
{
    ADT_ASSERT(ctx);
    auto* obj = static_cast<ScriptableObject*>(native);
    ADT_ASSERT(obj);
    return obj->getScriptItem(ctx, index);
}

duk_ret_t duk_nativeobj_setitem(duk_context* ctx)
{
    auto* obj = static_cast<ScriptableObject*>(duk_get_this_native(ctx));
    int index = duk_require_int(ctx, 1);
    if (!obj)
        dukZombieReport(ctx);
    ADT_ASSERT(obj);
    obj->setScriptItem(ctx, index);
    return 0;
}

bool duk_nativeobj_resolveprop(duk_context* ctx, void* native, const char* name)
{
    ADT_ASSERT(ctx);
    auto* obj = static_cast<ScriptableObject*>(native);
    ADT_ASSERT(obj);
    return obj->resolveScriptProperty(ctx, name);
}

// ---- Registration ----

namespace {

// Runs one engine call that may fail with a script error, leaving the error on
// the stack top when it does.
template <class F>
bool safeCall(duk_context* ctx, int nargs, F f)
{
    struct Call {
        F* f;
        static duk_ret_t run(duk_context* c, void* udata)
        {
            (*static_cast<Call*>(udata)->f)(c);
            return 0;
        }
    } call{&f};
    return duk_safe_call(ctx, Call::run, &call, nargs, 1) == DUK_EXEC_SUCCESS;
}

// The capitalised alias of a name, or false when the name gets none.
bool capitalised(const char* name, char (&out)[65])
{
    if (!name || name[0] < 'a' || name[0] > 'z')
        return false;
    strncpy(out, name, 64);
    out[64] = '\0';
    out[0] = char(out[0] - 'a' + 'A');
    return true;
}

void defineLight(duk_context* ctx, int obj, const char* name, duk_c_function func, int nargs)
{
    obj = duk_normalize_index(ctx, obj);
    int n = nargs < 0 ? DUK_VARARGS : nargs;
    duk_push_string(ctx, name);
    duk_push_c_lightfunc(ctx, func, n, nargs < 0 ? 0 : nargs, 0);
    duk_def_prop(ctx, obj, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE |
                               DUK_DEFPROP_FORCE);
}

void defineBound(duk_context* ctx, const char* name, duk_c_function trampoline, int nargs, void* member)
{
    duk_idx_t obj = duk_get_top_index(ctx);
    duk_push_string(ctx, name);
    dukPushNativeFunction(ctx, trampoline, nargs, member);
    duk_def_prop(ctx, obj, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE |
                               DUK_DEFPROP_FORCE);
}

} // namespace

[[noreturn]] void definePropertyError(duk_context* ctx, const char* name)
{
    ScriptExceptionInfo info;
    dukGetScriptException(ctx, info);
    formatException(info);
    adt::StringBuffer text;
    text.Append("define property '");
    text.Append(name);
    text.Append("'\n");
    text.Append(info.text.c_str());
    throw adt::DetailedException(text.c_str(), info.detail.c_str(), "");
}

void duk_safe_def_prop(duk_context* ctx, int obj, uint32_t flags, const char* name)
{
    obj = duk_normalize_index(ctx, obj);
    // The key and the value or accessors lie on the top; the safe call takes
    // them with a copy of the target below them.
    int n = 1 + ((flags & DUK_DEFPROP_HAVE_VALUE) ? 1 : 0) + ((flags & DUK_DEFPROP_HAVE_GETTER) ? 1 : 0) +
            ((flags & DUK_DEFPROP_HAVE_SETTER) ? 1 : 0);
    duk_dup(ctx, obj);
    duk_insert(ctx, -(n + 1));
    // The target is addressed from the top: inside a native function the
    // safe call's frame still counts from that function's first argument.
    if (!safeCall(ctx, n + 1, [flags, n](duk_context* c) { duk_def_prop(c, -(n + 1), flags); }))
        definePropertyError(ctx, name);
    duk_pop(ctx);
}

void duk_safe_put_global_string(duk_context* ctx, const char* name)
{
    if (!safeCall(ctx, 1, [name](duk_context* c) { duk_put_global_string(c, name); }))
        definePropertyError(ctx, name);
    duk_pop(ctx);
}

void dukDefineMethodInternal(duk_context* ctx, int obj, const char* name, duk_c_function func, int nargs)
{
    defineLight(ctx, obj, name, func, nargs);
}

void dukDefineMethodInternalIC(duk_context* ctx, int obj, const char* name, duk_c_function func, int nargs)
{
    obj = duk_normalize_index(ctx, obj);
    defineLight(ctx, obj, name, func, nargs);
    char alias[65];
    if (capitalised(name, alias))
        defineLight(ctx, obj, alias, func, nargs);
}

void dukDefineNFMethodInternal(duk_context* ctx, const char* name, duk_c_function trampoline, int nargs, void* member)
{
    defineBound(ctx, name, trampoline, nargs, member);
}

void dukDefineNFMethodInternalIC(duk_context* ctx, const char* name, duk_c_function trampoline, int nargs, void* member)
{
    defineBound(ctx, name, trampoline, nargs, member);
    char alias[65];
    if (capitalised(name, alias))
        defineBound(ctx, alias, trampoline, nargs, member);
}

void dukDefineFunctions(duk_context* ctx, int obj, std::initializer_list<ScriptFunctionDescriptor> functions)
{
    obj = duk_normalize_index(ctx, obj);
    for (const ScriptFunctionDescriptor& f : functions)
        dukDefineMethodInternalIC(ctx, obj, f.name, f.func, f.nargs);
}

static const uint32_t accessorFlags = DUK_DEFPROP_HAVE_ENUMERABLE;

void dukDefinePropertyInternal(duk_context* ctx, const char* name, duk_c_function getter, duk_c_function setter)
{
    duk_idx_t obj = duk_get_top_index(ctx);
    uint32_t flags = accessorFlags;
    duk_push_string(ctx, name);
    if (getter) {
        duk_push_c_function(ctx, getter, 0);
        flags |= DUK_DEFPROP_HAVE_GETTER;
    }
    if (setter) {
        duk_push_c_function(ctx, setter, 1);
        flags |= DUK_DEFPROP_HAVE_SETTER;
    }
    duk_safe_def_prop(ctx, obj, flags, name);
}

void dukDefinePropertyInternalIC(duk_context* ctx, const char* name, duk_c_function getter, duk_c_function setter)
{
    dukDefinePropertyInternal(ctx, name, getter, setter);
    char alias[65];
    if (capitalised(name, alias))
        dukDefinePropertyInternal(ctx, alias, getter, setter);
}

void dukDefineNFFuncPropertyInternal(duk_context* ctx, const char* name, duk_c_function trampoline, void* getMember,
                                     void* setMember)
{
    duk_idx_t obj = duk_get_top_index(ctx);
    uint32_t flags = accessorFlags;
    duk_push_string(ctx, name);
    if (getMember) {
        dukPushNativeFunction(ctx, trampoline, 0, getMember);
        flags |= DUK_DEFPROP_HAVE_GETTER;
    }
    if (setMember) {
        dukPushNativeFunction(ctx, trampoline, 1, setMember);
        flags |= DUK_DEFPROP_HAVE_SETTER;
    }
    duk_safe_def_prop(ctx, obj, flags, name);
}

void dukDefineNFFuncPropertyInternalIC(duk_context* ctx, const char* name, duk_c_function trampoline, void* getMember,
                                       void* setMember)
{
    dukDefineNFFuncPropertyInternal(ctx, name, trampoline, getMember, setMember);
    char alias[65];
    if (capitalised(name, alias))
        dukDefineNFFuncPropertyInternal(ctx, alias, trampoline, getMember, setMember);
}

static duk_ret_t indexedGetter(duk_context* ctx)
{
    NativeFuncInfoM info;
    if (!dukGetNativeFuncM(ctx, info))
        return 0;
    return info.self->getScriptItem(ctx, info.magic) > 0 ? 1 : 0;
}

static duk_ret_t indexedSetter(duk_context* ctx)
{
    NativeFuncInfoM info;
    if (!dukGetNativeFuncM(ctx, info))
        return 0;
    info.self->setScriptItem(ctx, info.magic);
    return 0;
}

void dukDefineIndexedProperty(duk_context* ctx, ScriptableObject*, const char* name, int index)
{
    duk_idx_t obj = duk_get_top_index(ctx);
    duk_push_string(ctx, name);
    dukPushNativeFunctionM(ctx, indexedGetter, 0, nullptr, index);
    dukPushNativeFunctionM(ctx, indexedSetter, 1, nullptr, index);
    duk_safe_def_prop(ctx, obj, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_FORCE, name);
}

void dukDefineConstIntProperty(duk_context* ctx, const char* name, int value)
{
    ADT_ASSERT_TEXT(name && *name != '\0', "name && *name != '\\0'");
    duk_idx_t obj = duk_get_top_index(ctx);
    duk_push_string(ctx, name);
    duk_push_int(ctx, value);
    duk_safe_def_prop(ctx, obj, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE,
                      name);
}

void dukDefineConstIntPropertyIC(duk_context* ctx, const char* name, int value)
{
    dukDefineConstIntProperty(ctx, name, value);
    char alias[65];
    if (capitalised(name, alias))
        dukDefineConstIntProperty(ctx, alias, value);
}

void dukDefineConstNativeObjectProperty(duk_context* ctx, const char* name, ScriptableObject* obj)
{
    ADT_ASSERT_TEXT(name && *name != '\0', "name && *name != '\\0'");
    duk_idx_t target = duk_get_top_index(ctx);
    duk_push_string(ctx, name);
    dukPushNativeObject(ctx, obj);
    duk_safe_def_prop(ctx, target, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE,
                      name);
}

void dukDefineNativeObject(duk_context* ctx, ScriptableObject* obj, const char* name)
{
    dukPushNativeObject(ctx, obj);
    if (!name) {
        duk_pop(ctx);
        return;
    }
    duk_safe_put_global_string(ctx, name);
}

void dukDefineIndexedNativeObjectProperty(duk_context* ctx, int index, ScriptableObject* obj)
{
    dukPushNativeObject(ctx, obj);
    duk_put_prop_index(ctx, -2, duk_uarridx_t(index));
}

static duk_ret_t lazyGetter(duk_context* ctx)
{
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, DUK_LAZYDESCR_PROP);
    auto* lazyProp = static_cast<LazyPropertyDescriptor*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    ADT_ASSERT(lazyProp);
    lazyProp->createVal(ctx);
    duk_push_global_object(ctx);
    duk_push_string(ctx, lazyProp->name);
    duk_dup(ctx, -3);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
    duk_pop(ctx);
    return 1;
}

void dukDefineGlobalLazyProperty(duk_context* ctx, LazyPropertyDescriptor* desc)
{
    ADT_ASSERT(desc);
    ADT_ASSERT(desc->name);
    ADT_ASSERT(desc->createVal);
    duk_push_global_object(ctx);
    duk_idx_t global = duk_get_top_index(ctx);
    duk_push_string(ctx, desc->name);
    duk_push_c_function(ctx, lazyGetter, 0);
    duk_push_pointer(ctx, desc);
    duk_put_prop_string(ctx, -2, DUK_LAZYDESCR_PROP);
    duk_safe_def_prop(ctx, global, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_ENUMERABLE, desc->name);
    duk_pop(ctx);
}

static void compileAndStore(duk_context* ctx, const char* name, const adt::StringBuffer& text)
{
    duk_idx_t obj = duk_get_top_index(ctx);
    duk_push_string(ctx, "");
    duk_compile_lstring_filename(ctx, DUK_COMPILE_EVAL | DUK_COMPILE_NOSOURCE, text.c_str(), size_t(text.Length()));
    duk_call(ctx, 0);
    duk_put_prop_string(ctx, obj, name);
}

void dukDefineScriptMethod(duk_context* ctx, const char* name, const char* params, const char* body)
{
    adt::StringBuffer text;
    text.Append("( function(");
    text.Append(params ? params : "");
    text.Append(") {");
    text.Append(body ? body : "");
    text.Append("})");
    compileAndStore(ctx, name, text);
}

void dukDefineScriptEvent(duk_context* ctx, const char* name, const char* code)
{
    bool plainName = code != nullptr;
    for (const char* p = code; p && *p && *p != ';'; ++p)
        if (*p == '(' || *p == ')')
            plainName = false;
    if (plainName && strchr(code, ';'))
        plainName = false;
    adt::StringBuffer text;
    text.Append("( function (){");
    if (code)
        text.Append(code);
    if (plainName)
        text.Append("(); ");
    text.Append("})");
    compileAndStore(ctx, name, text);
}

bool isFunctionName(const char* text)
{
    return text && !strpbrk(text, "();");
}

bool dukHasProperty(duk_context* ctx, const char* name)
{
    return duk_has_prop_string(ctx, -1, name);
}

void dukPushNativeFunction(duk_context* ctx, duk_c_function trampoline, int nargs, void* member)
{
    duk_push_c_function(ctx, trampoline, nargs < 0 ? DUK_VARARGS : nargs);
    duk_push_pointer(ctx, member);
    duk_put_prop_string(ctx, -2, DUK_NATIVE_FUNC_PROP);
}

void dukPushNativeFunctionM(duk_context* ctx, duk_c_function trampoline, int nargs, void* member, int magic)
{
    dukPushNativeFunction(ctx, trampoline, nargs, member);
    duk_push_int(ctx, magic);
    duk_put_prop_string(ctx, -2, DUK_NATIVE_FUNC_M_PROP);
}

static void* currentFunctionProp(duk_context* ctx, const char* key)
{
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, key);
    void* p = duk_get_pointer(ctx, -1);
    duk_pop_2(ctx);
    return p;
}

bool dukGetNativeFunc(duk_context* ctx, NativeFuncInfo& info)
{
    info.self = static_cast<ScriptableObject*>(duk_get_this_native(ctx));
    if (!info.self) {
        dukZombieReport(ctx);
        return false;
    }
    info.func = currentFunctionProp(ctx, DUK_NATIVE_FUNC_PROP);
    return info.func != nullptr;
}

bool dukGetNativePropFunc(duk_context* ctx, NativeFuncInfo& info)
{
    if (duk_get_top(ctx) == 1 && duk_is_undefined(ctx, 0))
        return false;
    return dukGetNativeFunc(ctx, info);
}

bool dukGetNativeFuncM(duk_context* ctx, NativeFuncInfoM& info)
{
    info.self = static_cast<ScriptableObject*>(duk_get_this_native(ctx));
    if (!info.self) {
        dukZombieReport(ctx);
        return false;
    }
    info.func = currentFunctionProp(ctx, DUK_NATIVE_FUNC_PROP);
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, DUK_NATIVE_FUNC_M_PROP);
    info.magic = duk_get_int(ctx, -1);
    duk_pop_2(ctx);
    return true;
}

bool duk_delphiident_equals(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    int caseDiffs = 0;
    for (;; ++a, ++b) {
        if (*a == *b) {
            if (*a == '\0')
                return true;
            continue;
        }
        char la = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
        char lb = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
        if (la != lb || la < 'a' || la > 'z' || ++caseDiffs > 32)
            return false;
    }
}

// ---- Argument access and script values ----

namespace {

const char* const boolTexts[2] = {"Нет", "Да"};

// The local offset in ms, read at the first conversion that finds it 0.
double localTza = 0;

double tza(duk_context* ctx)
{
    if (localTza == 0)
        localTza = duk_get_local_tzoffset(ctx);
    return localTza;
}

const double epochShiftMs = 2209161600000.0;
const double msPerDay = 86400000.0;

bool isDate(duk_context* ctx, duk_idx_t i)
{
    void* obj = duk_get_heapptr(ctx, i);
    return duk_is_object(ctx, i) && duk_is_dateobject(obj) && !duk_get_native_from_jsobject(obj);
}

int truncToInt(double d)
{
    if (std::isnan(d) || d >= 2147483648.0 || d <= -2147483649.0)
        return INT32_MIN;
    return int(std::trunc(d));
}

double lockedToNumber(duk_context* ctx, duk_idx_t i)
{
    DukAsyncModeLocker lock;
    duk_dup(ctx, i);
    double d = duk_to_number(ctx, -1);
    duk_pop(ctx);
    return d;
}

} // namespace

void dukResetDateOffsetForTests() { localTza = 0; }

double dukTimevalToDays(duk_context* ctx, double ms) { return (ms + tza(ctx) + epochShiftMs) / msPerDay; }

double dukDaysToTimeval(duk_context* ctx, double days)
{
    return std::round(days * msPerDay - epochShiftMs - tza(ctx));
}

const char* boolToStr(bool value) { return boolTexts[value ? 1 : 0]; }

int dukArgType(duk_context* ctx, duk_idx_t i)
{
    switch (duk_get_type(ctx, i)) {
    case DUK_TYPE_UNDEFINED: return SV_UNDEFINED;
    case DUK_TYPE_NULL: return SV_NULL;
    case DUK_TYPE_BOOLEAN: return SV_BOOL;
    case DUK_TYPE_NUMBER: return SV_NUMBER;
    case DUK_TYPE_STRING: return SV_STRING;
    case DUK_TYPE_OBJECT: {
        void* obj = duk_get_heapptr(ctx, i);
        if (duk_get_native_from_jsobject(obj))
            return SV_NATIVE;
        return duk_is_dateobject(obj) ? SV_DATE : SV_OBJECT;
    }
    case DUK_TYPE_BUFFER: return SV_BUFFER;
    case DUK_TYPE_POINTER: return SV_POINTER;
    case DUK_TYPE_LIGHTFUNC: return SV_LIGHTFUNC;
    default: return SV_NONE;
    }
}

bool dukArgIsBoolCompatible(duk_context* ctx, duk_idx_t i)
{
    return duk_is_boolean(ctx, i) || duk_is_number(ctx, i);
}

bool dukArgBool(duk_context* ctx, duk_idx_t i)
{
    if (duk_is_boolean(ctx, i))
        return duk_get_boolean(ctx, i);
    if (duk_is_number(ctx, i))
        return duk_get_number(ctx, i) != 0 || std::isnan(duk_get_number(ctx, i));
    return duk_is_object(ctx, i);
}

void dukArgToString(duk_context* ctx, duk_idx_t i, adt::StringBuffer& out)
{
    switch (duk_get_type(ctx, i)) {
    case DUK_TYPE_BOOLEAN: out.Append(boolToStr(duk_get_boolean(ctx, i))); break;
    case DUK_TYPE_NUMBER: out << double(duk_get_number(ctx, i)); break;
    case DUK_TYPE_STRING: {
        duk_size_t n = 0;
        const char* s = duk_get_lstring(ctx, i, &n);
        out.Append(s, n);
        break;
    }
    case DUK_TYPE_OBJECT: {
        DukAsyncModeLocker lock;
        duk_dup(ctx, i);
        duk_size_t n = 0;
        const char* s = duk_to_lstring(ctx, -1, &n);
        out.Append(s, n);
        duk_pop(ctx);
        break;
    }
    default: break;
    }
}

adt::LongString dukArgString(duk_context* ctx, duk_idx_t i)
{
    adt::StringBuffer b;
    dukArgToString(ctx, i, b);
    return adt::LongString(b.c_str(), b.Length());
}

double dukArgDouble(duk_context* ctx, duk_idx_t i)
{
    switch (duk_get_type(ctx, i)) {
    case DUK_TYPE_BOOLEAN: return duk_get_boolean(ctx, i) ? 1 : 0;
    case DUK_TYPE_NUMBER: return duk_get_number(ctx, i);
    case DUK_TYPE_STRING: return lockedToNumber(ctx, i);
    case DUK_TYPE_OBJECT: {
        if (isDate(ctx, i))
            return dukTimevalToDays(ctx, duk_get_timeval_utc(ctx, i));
        double d = lockedToNumber(ctx, i);
        return std::isfinite(d) ? d : 0;
    }
    default: return 0;
    }
}

double dukArgDouble(duk_context* ctx, duk_idx_t i, double def)
{
    switch (duk_get_type(ctx, i)) {
    case DUK_TYPE_BOOLEAN:
    case DUK_TYPE_NUMBER:
    case DUK_TYPE_STRING: return dukArgDouble(ctx, i);
    case DUK_TYPE_OBJECT: {
        if (isDate(ctx, i))
            return dukTimevalToDays(ctx, duk_get_timeval_utc(ctx, i));
        double d = lockedToNumber(ctx, i);
        return std::isfinite(d) ? d : def;
    }
    default: return def;
    }
}

int dukArgInt(duk_context* ctx, duk_idx_t i)
{
    switch (duk_get_type(ctx, i)) {
    case DUK_TYPE_BOOLEAN: return duk_get_boolean(ctx, i) ? 1 : 0;
    case DUK_TYPE_NUMBER: return truncToInt(duk_get_number(ctx, i));
    case DUK_TYPE_STRING: return truncToInt(lockedToNumber(ctx, i));
    case DUK_TYPE_OBJECT: {
        if (isDate(ctx, i))
            return truncToInt(dukTimevalToDays(ctx, duk_get_timeval_utc(ctx, i)));
        double d = lockedToNumber(ctx, i);
        return std::isfinite(d) ? truncToInt(d) : 0;
    }
    default: return 0;
    }
}

double dukArgDate(duk_context* ctx, duk_idx_t i)
{
    if (duk_is_number(ctx, i))
        return duk_get_number(ctx, i);
    if (duk_is_object(ctx, i))
        return dukTimevalToDays(ctx, duk_get_timeval_utc(ctx, i));
    return 0;
}

ScriptableObject* dukArgNativeObject(duk_context* ctx, duk_idx_t i)
{
    if (!duk_is_object(ctx, i))
        return nullptr;
    void* obj = duk_get_heapptr(ctx, i);
    auto* native = static_cast<ScriptableObject*>(duk_get_native_from_jsobject(obj));
    return (native && native->_jsobject == obj) ? native : nullptr;
}

bool dukArgIsArray(duk_context* ctx, duk_idx_t i) { return duk_is_array(ctx, i); }

int dukArgArrayLength(duk_context* ctx, duk_idx_t i) { return int(duk_get_length(ctx, i)); }

void dukArgGet(duk_context* ctx, ScriptVar& out, duk_idx_t i)
{
    out.number = 0;
    out.object = nullptr;
    out.text = adt::LongString();
    out.bytes.Clear();
    int type = dukArgType(ctx, i);
    out.type = type;
    switch (type) {
    case SV_BOOL: out.number = duk_get_boolean(ctx, i) ? 1 : 0; break;
    case SV_NUMBER: out.number = duk_get_number(ctx, i); break;
    case SV_STRING: {
        duk_size_t n = 0;
        const char* s = duk_get_lstring(ctx, i, &n);
        out.text = adt::LongString(s, int(n));
        break;
    }
    case SV_NATIVE: out.object = dukArgNativeObject(ctx, i); break;
    case SV_DATE: out.number = dukTimevalToDays(ctx, duk_get_timeval_utc(ctx, i)); break;
    default: break;
    }
}

bool dukArgArrayGet(duk_context* ctx, ScriptVar& out, duk_idx_t arr, int k)
{
    arr = duk_normalize_index(ctx, arr);
    if (!duk_has_prop_index(ctx, arr, duk_uarridx_t(k)))
        return false;
    duk_get_prop_index(ctx, arr, duk_uarridx_t(k));
    dukArgGet(ctx, out, -1);
    duk_pop(ctx);
    return true;
}

int dukArgToBinary(duk_context* ctx, duk_idx_t i, adt::MemoryBuffer& out)
{
    out.Clear();
    int type = dukArgType(ctx, i);
    if (type == SV_OBJECT)
        return 0;
    if (type == SV_NATIVE) {
        if (auto* bin = dynamic_cast<ScriptableBinaryObject*>(dukArgNativeObject(ctx, i)))
            out.Assign(bin->bytes.Data(), bin->bytes.Size());
        // Data-model field objects answer here once that layer installs them.
        return 0;
    }
    adt::StringBuffer text;
    dukArgToString(ctx, i, text);
    out.Assign(text.c_str(), size_t(text.Length()));
    return 0;
}

unsigned dukArgColor(duk_context* ctx, duk_idx_t i)
{
    if (!duk_is_number(ctx, i))
        return 0xFFFFFF1Fu;
    return gui::delphi2fltk_color(unsigned(dukArgInt(ctx, i)));
}

uint32_t dukArgDelphiColor(duk_context* ctx, duk_idx_t i)
{
    if (duk_is_number(ctx, i) || duk_is_string(ctx, i))
        return uint32_t(dukArgInt(ctx, i));
    return 0x1FFFFFFFu;
}

void dukPushDate(duk_context* ctx, double days) { duk_push_dateobject(ctx, dukDaysToTimeval(ctx, days)); }

void dukPushScriptVar(duk_context* ctx, const ScriptVar& v)
{
    switch (v.type) {
    case SV_BOOL: duk_push_boolean(ctx, v.number != 0); break;
    case SV_NUMBER: duk_push_number(ctx, v.number); break;
    case SV_STRING: duk_push_lstring(ctx, v.text.c_str(), size_t(v.text.Length())); break;
    case SV_NATIVE: dukPushNativeObject(ctx, v.object); break;
    case SV_NULL: duk_push_null(ctx); break;
    case SV_DATE: dukPushDate(ctx, v.number); break;
    case SV_BINARY:
        if (!dukDeserializeObject(ctx, v.bytes))
            duk_push_undefined(ctx);
        break;
    default: duk_push_undefined(ctx); break;
    }
}

void dukPushScriptVars(duk_context* ctx, std::initializer_list<ScriptVar> vars)
{
    for (const ScriptVar& v : vars)
        dukPushScriptVar(ctx, v);
}

ScriptVar ScriptVar::fromDate(double days)
{
    ScriptVar v;
    v.setDate(days);
    return v;
}

ScriptVar& ScriptVar::operator=(const ScriptVar& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    number = other.number;
    text = other.text;
    object = other.object;
    bytes.Assign(other.bytes.Data(), other.bytes.Size());
    return *this;
}

ScriptVar& ScriptVar::operator=(bool v)
{
    type = SV_BOOL;
    number = v ? 1 : 0;
    return *this;
}

ScriptVar& ScriptVar::operator=(int v)
{
    type = SV_NUMBER;
    number = v;
    return *this;
}

ScriptVar& ScriptVar::operator=(double v)
{
    type = SV_NUMBER;
    number = v;
    return *this;
}

ScriptVar& ScriptVar::operator=(const adt::LongString& v)
{
    type = SV_STRING;
    text = v;
    return *this;
}

ScriptVar& ScriptVar::operator=(const char* v) { return *this = adt::LongString(v ? v : ""); }

ScriptVar& ScriptVar::operator=(ScriptableObject* v)
{
    type = v ? SV_NATIVE : SV_NULL;
    object = v;
    return *this;
}

ScriptVar& ScriptVar::operator=(const adt::MemoryBuffer& v)
{
    if (v.Size() == 0) {
        type = SV_NULL;
        return *this;
    }
    type = SV_BINARY;
    bytes.Assign(v.Data(), v.Size());
    return *this;
}

void ScriptVar::setDate(double days)
{
    type = SV_DATE;
    number = days;
}

void ScriptVar::setNull()
{
    type = SV_NULL;
    number = 0;
    object = nullptr;
    text = adt::LongString();
    bytes.Clear();
}

void ScriptVar::clear()
{
    type = SV_UNDEFINED;
    object = nullptr;
}

int ScriptVar::asInt() const { return (type == SV_BOOL || type == SV_NUMBER) ? truncToInt(number) : 0; }

double ScriptVar::asNumber() const
{
    return (type == SV_BOOL || type == SV_NUMBER || type == SV_DATE) ? number : 0;
}

bool ScriptVar::asBool() const { return (type == SV_BOOL || type == SV_NUMBER) && number != 0; }

adt::LongString ScriptVar::asString() const
{
    if (type == SV_STRING)
        return text;
    if (type == SV_BOOL)
        return boolToStr(number != 0);
    if (type == SV_NUMBER) {
        adt::StringBuffer b;
        b << number;
        return adt::LongString(b.c_str(), b.Length());
    }
    return adt::LongString();
}

ScriptableObject* ScriptVar::asObject() const { return type == SV_NATIVE ? object : nullptr; }

void ScriptVar::asBlob(adt::MemoryBuffer& out) const
{
    if (type == SV_BINARY)
        out.Assign(bytes.Data(), bytes.Size());
}

bool ScriptVar::equal(const ScriptVar& other) const
{
    if (type != other.type)
        return false;
    switch (type) {
    case SV_UNDEFINED:
    case SV_NULL: return true;
    case SV_BOOL:
    case SV_NUMBER:
    case SV_DATE: return number == other.number;
    case SV_STRING: return text.Length() == other.text.Length() && memcmp(text.c_str(), other.text.c_str(), size_t(text.Length())) == 0;
    case SV_NATIVE: return object == other.object;
    default: return false;
    }
}
