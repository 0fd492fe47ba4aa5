// The binding between native objects and the script engine: script objects
// (proxies) of native objects, registration of script classes, argument
// readers and script values.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/core/script_services.h"
#include "thinclient/js/duktape/duk_extension.h"

namespace adt {
class StringBuffer;
}

void dukCreateObjectProxy(duk_context* ctx, ScriptableObject* obj);
void dukPushNativeObject(duk_context* ctx, ScriptableObject* obj);
void dukAttachGlobalNativeObject(duk_context* ctx, ScriptableObject* nglobal);
ScriptableObject* dukGetSelf(duk_context* ctx);
duk_ret_t dukNativeObjectFinalizer(duk_context* ctx);
// The "JS zombi object" report with the script stack.
void dukZombieReport(duk_context* ctx);

// ---- Registration of script classes ----

#define DUK_NATIVE_FUNC_PROP "\xFF" "NPtr"
#define DUK_NATIVE_FUNC_M_PROP "\xFF" "NMagic"
#define DUK_LAZYDESCR_PROP "\xFF" "LD"

struct NativeFuncInfo {
    ScriptableObject* self = nullptr;
    void* func = nullptr;
};

struct NativeFuncInfoM {
    ScriptableObject* self = nullptr;
    void* func = nullptr;
    int32_t magic = 0;
};

struct ScriptFunctionDescriptor {
    const char* name;
    duk_c_function func;
    int32_t nargs;
};

struct LazyPropertyDescriptor {
    const char* name;
    void (*createVal)(duk_context* ctx);
};

void dukDefineMethodInternal(duk_context* ctx, int obj, const char* name, duk_c_function func, int nargs);
void dukDefineMethodInternalIC(duk_context* ctx, int obj, const char* name, duk_c_function func, int nargs);
void dukDefineNFMethodInternal(duk_context* ctx, const char* name, duk_c_function trampoline, int nargs, void* member);
void dukDefineNFMethodInternalIC(duk_context* ctx, const char* name, duk_c_function trampoline, int nargs, void* member);
void dukDefineFunctions(duk_context* ctx, int obj, std::initializer_list<ScriptFunctionDescriptor> functions);
void dukDefinePropertyInternal(duk_context* ctx, const char* name, duk_c_function getter, duk_c_function setter);
void dukDefinePropertyInternalIC(duk_context* ctx, const char* name, duk_c_function getter, duk_c_function setter);
void dukDefineNFFuncPropertyInternal(duk_context* ctx, const char* name, duk_c_function trampoline, void* getMember,
                                     void* setMember);
void dukDefineNFFuncPropertyInternalIC(duk_context* ctx, const char* name, duk_c_function trampoline, void* getMember,
                                       void* setMember);
void dukDefineIndexedProperty(duk_context* ctx, ScriptableObject* obj, const char* name, int index);
void dukDefineConstIntProperty(duk_context* ctx, const char* name, int value);
void dukDefineConstIntPropertyIC(duk_context* ctx, const char* name, int value);
void dukDefineConstNativeObjectProperty(duk_context* ctx, const char* name, ScriptableObject* obj);
void dukDefineNativeObject(duk_context* ctx, ScriptableObject* obj, const char* name);
void dukDefineIndexedNativeObjectProperty(duk_context* ctx, int index, ScriptableObject* obj);
void dukDefineGlobalLazyProperty(duk_context* ctx, LazyPropertyDescriptor* desc);
void dukDefineScriptMethod(duk_context* ctx, const char* name, const char* params, const char* body);
void dukDefineScriptEvent(duk_context* ctx, const char* name, const char* code);
bool isFunctionName(const char* text);
bool dukHasProperty(duk_context* ctx, const char* name);
void dukPushNativeFunction(duk_context* ctx, duk_c_function trampoline, int nargs, void* member);
void dukPushNativeFunctionM(duk_context* ctx, duk_c_function trampoline, int nargs, void* member, int magic);
bool dukGetNativeFunc(duk_context* ctx, NativeFuncInfo& info);
bool dukGetNativePropFunc(duk_context* ctx, NativeFuncInfo& info);
bool dukGetNativeFuncM(duk_context* ctx, NativeFuncInfoM& info);
void duk_safe_def_prop(duk_context* ctx, int obj, uint32_t flags, const char* name);
void duk_safe_put_global_string(duk_context* ctx, const char* name);
[[noreturn]] void definePropertyError(duk_context* ctx, const char* name);
bool duk_delphiident_equals(const char* a, const char* b);

// Typed registration: the member is named in the template.
template <class T, duk_ret_t (T::*Member)(duk_context*)>
duk_ret_t dukMethodThunk(duk_context* ctx)
{
    ScriptableObject* self = dukGetSelf(ctx);
    if (!self)
        return 0;
    return (static_cast<T*>(self)->*Member)(ctx);
}

template <class T, duk_ret_t (T::*Member)(duk_context*)>
void dukDefineMethod(duk_context* ctx, const char* name, int nargs)
{
    dukDefineMethodInternalIC(ctx, -1, name, dukMethodThunk<T, Member>, nargs);
}

template <class T, void (T::*Getter)(duk_context*)>
duk_ret_t dukGetterThunk(duk_context* ctx)
{
    ScriptableObject* self = dukGetSelf(ctx);
    if (!self)
        return 0;
    (static_cast<T*>(self)->*Getter)(ctx);
    return 1;
}

template <class T, void (T::*Setter)(duk_context*)>
duk_ret_t dukSetterThunk(duk_context* ctx)
{
    ScriptableObject* self = dukGetSelf(ctx);
    if (self)
        (static_cast<T*>(self)->*Setter)(ctx);
    return 0;
}

// The getter pushes the value; the setter reads it from argument 0.
template <class T, void (T::*Getter)(duk_context*), void (T::*Setter)(duk_context*)>
void dukDefineProperty(duk_context* ctx, const char* name)
{
    dukDefinePropertyInternalIC(ctx, name, dukGetterThunk<T, Getter>, dukSetterThunk<T, Setter>);
}

template <class T, void (T::*Getter)(duk_context*)>
void dukDefineReadonlyProperty(duk_context* ctx, const char* name)
{
    dukDefinePropertyInternalIC(ctx, name, dukGetterThunk<T, Getter>, nullptr);
}

bool dukArgBool(duk_context* ctx, duk_idx_t i);

template <class T, bool (T::*Getter)(), void (T::*Setter)(bool)>
void dukDefineBoolProperty(duk_context* ctx, const char* name)
{
    dukDefinePropertyInternalIC(
        ctx, name,
        [](duk_context* c) -> duk_ret_t {
            ScriptableObject* self = dukGetSelf(c);
            if (!self)
                return 0;
            duk_push_boolean(c, (static_cast<T*>(self)->*Getter)());
            return 1;
        },
        [](duk_context* c) -> duk_ret_t {
            ScriptableObject* self = dukGetSelf(c);
            if (self)
                (static_cast<T*>(self)->*Setter)(dukArgBool(c, 0));
            return 0;
        });
}

// Typed registration through a function pointer kept on the script function.
template <class T>
using DukMemberFunc = duk_ret_t (*)(T* self, duk_context* ctx);

template <class T>
duk_ret_t dukNativeFuncTrampoline(duk_context* ctx)
{
    NativeFuncInfo info;
    if (!dukGetNativeFunc(ctx, info))
        return 0;
    return reinterpret_cast<DukMemberFunc<T>>(info.func)(static_cast<T*>(info.self), ctx);
}

template <class T>
duk_ret_t dukNativePropTrampoline(duk_context* ctx)
{
    NativeFuncInfo info;
    if (!dukGetNativePropFunc(ctx, info))
        return 0;
    return reinterpret_cast<DukMemberFunc<T>>(info.func)(static_cast<T*>(info.self), ctx);
}

template <class T>
void dukDefineMethod(duk_context* ctx, const char* name, int nargs, DukMemberFunc<T> func)
{
    dukDefineNFMethodInternalIC(ctx, name, dukNativeFuncTrampoline<T>, nargs, reinterpret_cast<void*>(func));
}

template <class T>
void dukDefineProperty(duk_context* ctx, const char* name, DukMemberFunc<T> getter, DukMemberFunc<T> setter)
{
    dukDefineNFFuncPropertyInternalIC(ctx, name, dukNativePropTrampoline<T>, reinterpret_cast<void*>(getter),
                                      reinterpret_cast<void*>(setter));
}

// Accessors that hand a number to the member (an item index, a field
// number); defined under the name only.
template <class T>
using DukMemberFuncM = duk_ret_t (*)(T* self, duk_context* ctx, int magic);

template <class T>
duk_ret_t dukNativeFuncMTrampoline(duk_context* ctx)
{
    NativeFuncInfoM info;
    if (!dukGetNativeFuncM(ctx, info))
        return 0;
    return reinterpret_cast<DukMemberFuncM<T>>(info.func)(static_cast<T*>(info.self), ctx, info.magic);
}

template <class T>
void dukDefinePropertyMCaseSensitive(duk_context* ctx, const char* name, int magic, DukMemberFuncM<T> getter,
                                     DukMemberFuncM<T> setter)
{
    duk_idx_t obj = duk_get_top_index(ctx);
    duk_push_string(ctx, name);
    dukPushNativeFunctionM(ctx, dukNativeFuncMTrampoline<T>, 0, reinterpret_cast<void*>(getter), magic);
    dukPushNativeFunctionM(ctx, dukNativeFuncMTrampoline<T>, 1, reinterpret_cast<void*>(setter), magic);
    duk_safe_def_prop(ctx, obj, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_FORCE, name);
}

template <class T>
void dukDefinePropertyNames(duk_context* ctx, std::initializer_list<const char*> names, DukMemberFunc<T> getter,
                            DukMemberFunc<T> setter)
{
    for (const char* name : names)
        dukDefineNFFuncPropertyInternal(ctx, name, dukNativePropTrampoline<T>, reinterpret_cast<void*>(getter),
                                        reinterpret_cast<void*>(setter));
}

// ---- Argument access and script values ----

// Kinds of script values, shared by dukArgType and ScriptVar.
enum ScriptVarType : int32_t {
    SV_NONE = 0,
    SV_UNDEFINED = 1,
    SV_NULL = 2,
    SV_BOOL = 3,
    SV_NUMBER = 4,
    SV_STRING = 5,
    SV_OBJECT = 6,
    SV_BUFFER = 7,
    SV_POINTER = 8,
    SV_LIGHTFUNC = 9,
    SV_NATIVE = 10,
    SV_DATE = 11,
    SV_BINARY = 12,
};

class ScriptVar {
public:
    ScriptVar() = default;
    ScriptVar(bool v) { *this = v; }
    ScriptVar(int v) { *this = v; }
    ScriptVar(double v) { *this = v; }
    ScriptVar(const adt::LongString& v) { *this = v; }
    ScriptVar(const char* v) { *this = v; }
    ScriptVar(ScriptableObject* v) { *this = v; }
    ScriptVar(const adt::MemoryBuffer& v) { *this = v; }
    static ScriptVar fromDate(double days);
    ScriptVar(const ScriptVar& other) { *this = other; }

    ScriptVar& operator=(const ScriptVar& other);
    ScriptVar& operator=(bool v);
    ScriptVar& operator=(int v);
    ScriptVar& operator=(double v);
    ScriptVar& operator=(const adt::LongString& v);
    ScriptVar& operator=(const char* v);
    ScriptVar& operator=(ScriptableObject* v);
    ScriptVar& operator=(const adt::MemoryBuffer& v);
    void setDate(double days);

    void setNull();
    void clear();
    int asInt() const;
    double asNumber() const;
    bool asBool() const;
    adt::LongString asString() const;
    ScriptableObject* asObject() const;
    void asBlob(adt::MemoryBuffer& out) const;
    bool equal(const ScriptVar& other) const;

    int32_t type = SV_UNDEFINED;
    double number = 0;
    adt::LongString text;
    ScriptableObject* object = nullptr;
    adt::MemoryBuffer bytes;
};

const char* boolToStr(bool value);

int dukArgType(duk_context* ctx, duk_idx_t i);
bool dukArgIsBoolCompatible(duk_context* ctx, duk_idx_t i);
bool dukArgBool(duk_context* ctx, duk_idx_t i);
void dukArgToString(duk_context* ctx, duk_idx_t i, adt::StringBuffer& out);
adt::LongString dukArgString(duk_context* ctx, duk_idx_t i);
double dukArgDouble(duk_context* ctx, duk_idx_t i);
double dukArgDouble(duk_context* ctx, duk_idx_t i, double def);
int dukArgInt(duk_context* ctx, duk_idx_t i);
double dukArgDate(duk_context* ctx, duk_idx_t i);
ScriptableObject* dukArgNativeObject(duk_context* ctx, duk_idx_t i);
bool dukArgIsArray(duk_context* ctx, duk_idx_t i);
int dukArgArrayLength(duk_context* ctx, duk_idx_t i);
void dukArgGet(duk_context* ctx, ScriptVar& out, duk_idx_t i);
bool dukArgArrayGet(duk_context* ctx, ScriptVar& out, duk_idx_t arr, int k);
int dukArgToBinary(duk_context* ctx, duk_idx_t i, adt::MemoryBuffer& out);
unsigned dukArgColor(duk_context* ctx, duk_idx_t i);
uint32_t dukArgDelphiColor(duk_context* ctx, duk_idx_t i);

void dukPushDate(duk_context* ctx, double days);
void dukPushScriptVar(duk_context* ctx, const ScriptVar& v);
void dukPushScriptVars(duk_context* ctx, std::initializer_list<ScriptVar> vars);

// Days since 1899-12-30 local time and script time values, through the
// process-wide local offset (read once, at the first conversion).
double dukTimevalToDays(duk_context* ctx, double ms);
double dukDaysToTimeval(duk_context* ctx, double days);

// Clears every process-wide value of the binding (tests).
void dukResetForTests();
void dukResetDateOffsetForTests();
