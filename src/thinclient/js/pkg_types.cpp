#include "thinclient/js/pkg_types.h"

#include "adt/adt_assert.h"
#include "adt/adt_buffer.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/js/binary_object.h"
#include "thinclient/js/dukcpp.h"
#include "thinclient/js/dukvbon.h"
#include "thinclient/js/script_utils.h"

// The key's code is 255 as a byte of the data model and -1 for scripts.
const DataTypeName dataTypeNames[22] = {
    {"PRIMARYKEY", static_cast<int8_t>(dm::PRIMARYKEY)},
    {"NONE", dm::NONE},
    {"INTEGER", dm::INTEGER},
    {"FLOAT", dm::FLOAT},
    {"STRING", dm::STRING},
    {"DATETIME", dm::DATETIME},
    {"TIMESPAN", dm::TIMESPAN},
    {"INTERVAL", dm::INTERVAL},
    {"DIRECTORY", dm::DIRECTORY},
    {"REFERENCE", dm::REFERENCE},
    {"BOOLEAN", dm::BOOLEAN},
    {"BLOB", dm::BLOB},
    {"FILE", dm::FILE},
    {"METATREENODE", dm::METATREENODE},
    {"VARIANT", dm::VARIANT},
    {"BIGNUMBER", dm::BIGNUMBER},
    {"UNICODE", dm::UNICODE},
    {"GEOMETRY", dm::GEOMETRY},
    {"PRIMARY_KEY", static_cast<int8_t>(dm::PRIMARYKEY)},
    {"DATE_TIME", dm::DATETIME},
    {"METATREE_NODE", dm::METATREENODE},
    {"BIG_NUMBER", dm::BIGNUMBER},
};

namespace {

void defineTypesObject(duk_context* ctx, const char* name)
{
    duk_push_object(ctx);
    for (const DataTypeName& t : dataTypeNames) {
        duk_push_string(ctx, t.name);
        duk_push_int(ctx, t.code);
        duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE |
                                  DUK_DEFPROP_HAVE_CONFIGURABLE);
    }
    duk_put_global_string(ctx, name);
}

duk_ret_t scriptSerialize(duk_context* ctx)
{
    if (duk_get_top(ctx) < 1)
        return 0;
    auto* out = new ScriptableBinaryObject;
    try {
        dukSerializeObject(ctx, out->bytes, 0);
    } catch (...) {
        delete out;
        throw;
    }
    dukPushNativeObject(ctx, out);
    return 1;
}

duk_ret_t scriptDeserialize(duk_context* ctx)
{
    if (duk_get_top(ctx) < 1)
        return 0;
    auto* bytes = dynamic_cast<ScriptableBinaryObject*>(dukArgNativeObject(ctx, 0));
    if (!bytes)
        return 0;
    // The bytes are copied first: rebuilding may run script code that drops the object.
    adt::MemoryBuffer copy;
    copy.Assign(bytes->bytes.Data(), bytes->bytes.Size());
    const duk_idx_t top = duk_get_top(ctx);
    dukDeserializeObject(ctx, copy);
    if (duk_get_top(ctx) == top)
        duk_push_undefined(ctx);
    return 1;
}

} // namespace

void initPkgTypes(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    defineTypesObject(ctx, "Types");
    defineTypesObject(ctx, "DataTypes");
}

void initPkgTaggedIO(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    duk_push_c_lightfunc(ctx, scriptSerialize, DUK_VARARGS, 0, 0);
    duk_put_prop_string(ctx, -2, "serialize");
    duk_push_c_lightfunc(ctx, scriptDeserialize, DUK_VARARGS, 0, 0);
    duk_put_prop_string(ctx, -2, "deserialize");
    duk_put_global_string(ctx, "TaggedIO");
}

void writeScriptCallstackToRql(duk_context* ctx, const char* label, const char* extra)
{
    adt::StringBuffer text;
    text.Append(label ? label : "");
    if (extra)
        text.Append(extra);
    text.Append(dukDebugStack(ctx));
    core::requestInspector.traceLabel(text.c_str(), 0);
}
