#include "thinclient/js/pkg_decimal.h"

#include <cmath>

#include "adt/adt_assert.h"
#include "thinclient/core/dialog_services.h"

const char* ScriptableDecimal::errorTextNaN = "Error: Переданное число NaN";

namespace {

// A script operand as a decimal. Numbers (and null, as 0) go through the
// double conversion in the given context; everything else, decimals
// included, through its text, so that a decimal operand loses no digits.
adt::Decimal operand(duk_context* ctx, duk_idx_t i, const adt::DecimalContext& context)
{
    const int type = dukArgType(ctx, i);
    if (type == SV_NULL || type == SV_NUMBER)
        return adt::Decimal(dukArgDouble(ctx, i), context);
    adt::Decimal d;
    d.context = context;
    d.fromString(dukArgString(ctx, i).c_str());
    return d;
}

duk_ret_t pushNew(duk_context* ctx, const adt::Decimal& v)
{
    return dukPushScriptableDecimal(ctx, new ScriptableDecimal(v));
}

duk_ret_t pushSelf(duk_context* ctx, ScriptableDecimal* self)
{
    dukPushNativeObject(ctx, self);
    return 1;
}

// start plus (or minus) every argument from `from` on that is not null.
adt::Decimal accumulate(duk_context* ctx, adt::Decimal start, duk_idx_t from, bool subtract)
{
    const duk_idx_t n = duk_get_top(ctx);
    for (duk_idx_t i = from; i < n; ++i) {
        if (duk_is_null(ctx, i))
            continue;
        const adt::Decimal arg = operand(ctx, i, start.context);
        if (subtract)
            start.sub(arg);
        else
            start.add(arg);
    }
    return start;
}

duk_ret_t scriptToString(ScriptableDecimal* self, duk_context* ctx)
{
    adt::LongString text;
    self->value.toString(text);
    duk_push_lstring(ctx, text.c_str(), static_cast<duk_size_t>(text.Length()));
    return 1;
}

duk_ret_t scriptToNumber(ScriptableDecimal* self, duk_context* ctx)
{
    duk_push_number(ctx, self->value.toDouble());
    return 1;
}

duk_ret_t scriptAdd(ScriptableDecimal* self, duk_context* ctx)
{
    return pushNew(ctx, accumulate(ctx, self->value, 0, false));
}

duk_ret_t scriptSub(ScriptableDecimal* self, duk_context* ctx)
{
    return pushNew(ctx, accumulate(ctx, self->value, 0, true));
}

duk_ret_t scriptMul(ScriptableDecimal* self, duk_context* ctx)
{
    adt::Decimal r = self->value;
    if (duk_get_top(ctx) > 0)
        r.mul(operand(ctx, 0, r.context));
    return pushNew(ctx, r);
}

duk_ret_t scriptDiv(ScriptableDecimal* self, duk_context* ctx)
{
    adt::Decimal r = self->value;
    if (duk_get_top(ctx) > 0)
        r.div(operand(ctx, 0, r.context));
    return pushNew(ctx, r);
}

duk_ret_t scriptInc(ScriptableDecimal* self, duk_context* ctx)
{
    self->value.add(duk_get_top(ctx) > 0 ? operand(ctx, 0, self->value.context)
                                         : adt::Decimal(1.0, self->value.context));
    return pushSelf(ctx, self);
}

duk_ret_t scriptDec(ScriptableDecimal* self, duk_context* ctx)
{
    self->value.sub(duk_get_top(ctx) > 0 ? operand(ctx, 0, self->value.context)
                                         : adt::Decimal(1.0, self->value.context));
    return pushSelf(ctx, self);
}

duk_ret_t scriptAssign(ScriptableDecimal* self, duk_context* ctx)
{
    if (duk_get_top(ctx) > 0)
        self->value = operand(ctx, 0, self->value.context);
    return pushSelf(ctx, self);
}

duk_ret_t scriptEquals(ScriptableDecimal* self, duk_context* ctx)
{
    const adt::Decimal other =
        duk_get_top(ctx) > 0 ? operand(ctx, 0, self->value.context) : adt::Decimal(0.0, self->value.context);
    duk_push_boolean(ctx, self->value.equals(other));
    return 1;
}

duk_ret_t scriptRound(ScriptableDecimal* self, duk_context* ctx)
{
    adt::Decimal r = self->value;
    r.round(duk_get_top(ctx) > 0 ? operand(ctx, 0, r.context) : adt::Decimal(0.0, r.context));
    return pushNew(ctx, r);
}

// Decimal(value), with or without new. NaN and undefined are refused with a
// message box instead of an error, so that the script goes on.
duk_ret_t scriptDecimal(duk_context* ctx)
{
    if (duk_get_top(ctx) == 0)
        return pushNew(ctx, adt::Decimal(0.0));
    const int type = dukArgType(ctx, 0);
    if (type == SV_UNDEFINED || (type == SV_NUMBER && std::isnan(duk_get_number(ctx, 0)))) {
        gui::error_dialog(ScriptableDecimal::errorTextNaN, "", false);
        return 0;
    }
    return pushNew(ctx, operand(ctx, 0, adt::DecimalContext{}));
}

duk_ret_t scriptDecimalAdd(duk_context* ctx)
{
    return pushNew(ctx, accumulate(ctx, adt::Decimal(0.0), 0, false));
}

duk_ret_t scriptDecimalSub(duk_context* ctx)
{
    if (duk_get_top(ctx) == 0)
        return pushNew(ctx, adt::Decimal(0.0));
    return pushNew(ctx, accumulate(ctx, operand(ctx, 0, adt::DecimalContext{}), 1, true));
}

} // namespace

void ScriptableDecimal::initScriptClass(duk_context* ctx)
{
    using D = ScriptableDecimal;
    dukDefineMethod<D>(ctx, "toString", 0, scriptToString);
    dukDefineMethod<D>(ctx, "toNumber", 0, scriptToNumber);
    dukDefineMethod<D>(ctx, "add", -1, scriptAdd);
    dukDefineMethod<D>(ctx, "sub", -1, scriptSub);
    dukDefineMethod<D>(ctx, "mul", -1, scriptMul);
    dukDefineMethod<D>(ctx, "div", -1, scriptDiv);
    dukDefineMethod<D>(ctx, "inc", -1, scriptInc);
    dukDefineMethod<D>(ctx, "dec", -1, scriptDec);
    dukDefineMethod<D>(ctx, "assign", -1, scriptAssign);
    dukDefineMethod<D>(ctx, "equals", -1, scriptEquals);
    dukDefineMethod<D>(ctx, "round", -1, scriptRound);
}

bool ScriptableDecimal::toNumber(double& out)
{
    out = value.toDouble();
    return true;
}

void ScriptableDecimal::unlinkScriptObject()
{
    delete this;
}

int dukPushScriptableDecimal(duk_context* ctx, ScriptableDecimal* decimal)
{
    dukPushNativeObject(ctx, decimal);
    return 1;
}

void initPkgDecimal(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_c_function(ctx, scriptDecimal, DUK_VARARGS);
    duk_push_object(ctx);
    duk_put_prop_string(ctx, -2, "prototype");
    duk_push_c_function(ctx, scriptDecimalAdd, DUK_VARARGS);
    duk_put_prop_string(ctx, -2, "add");
    duk_push_c_function(ctx, scriptDecimalSub, DUK_VARARGS);
    duk_put_prop_string(ctx, -2, "sub");
    duk_put_global_string(ctx, "Decimal");
}
