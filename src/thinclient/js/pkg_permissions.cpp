#include "thinclient/js/pkg_permissions.h"

#include <cstdint>
#include <iterator>

#include "adt/adt_assert.h"
#include "thinclient/js/dukcpp.h"

namespace {

struct PermissionBit {
    const char* name;
    int32_t value;
};

// Pushed as signed 32-bit integers: READ is the sign bit.
const PermissionBit PERMISSIONS[] = {
    {"ALL", -1},
    {"READ", INT32_MIN},
    {"WRITE", 1 << 30},
    {"DELETE", 1 << 29},
    {"ADD", 1 << 28},
    {"EXECUTE", 1 << 27},
    {"READ_DATA", 1 << 26},
    {"ADD_DATA", 1 << 25},
    {"MODIFY_DATA", 1 << 24},
    {"DELETE_DATA", 1 << 23},
};

duk_ret_t permissionValue(duk_context* ctx)
{
    duk_push_current_function(ctx);
    const int index = duk_get_magic(ctx, -1);
    duk_pop(ctx);
    duk_push_int(ctx, PERMISSIONS[index].value);
    return 1;
}

// The first read builds the object and puts it in place of the accessor,
// so later reads find a fixed data property.
duk_ret_t getPkg(duk_context* ctx)
{
    duk_push_object(ctx);
    const duk_idx_t pkg = duk_get_top_index(ctx);
    for (int i = 0; i < static_cast<int>(std::size(PERMISSIONS)); ++i) {
        duk_push_string(ctx, PERMISSIONS[i].name);
        duk_push_c_function(ctx, permissionValue, 0);
        duk_set_magic(ctx, -1, i);
        duk_safe_def_prop(ctx, pkg, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_ENUMERABLE, PERMISSIONS[i].name);
    }
    duk_push_global_object(ctx);
    duk_push_string(ctx, "Permissions");
    duk_dup(ctx, pkg);
    duk_safe_def_prop(ctx, -3,
                      DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE |
                          DUK_DEFPROP_HAVE_CONFIGURABLE | DUK_DEFPROP_FORCE,
                      "Permissions");
    duk_pop(ctx);
    return 1;
}

} // namespace

void initPkgPermissions(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_global_object(ctx);
    duk_push_string(ctx, "Permissions");
    duk_push_c_function(ctx, getPkg, 0);
    duk_safe_def_prop(ctx, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_ENUMERABLE | DUK_DEFPROP_SET_CONFIGURABLE,
                      "Permissions");
    duk_pop(ctx);
}
