#include "thinclient/js/pkg_theme.h"

#include "adt/adt_assert.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/js/dukcpp.h"

namespace theme {

namespace {

// Theme.load(text): the text overlays the values and every cached default
// style is dropped, whether or not a theme was applied before.
duk_ret_t scriptLoad(duk_context* ctx)
{
    const adt::LongString text = dukArgString(ctx, 0);
    load(text.c_str());
    return 0;
}

void createPkgTheme(duk_context* ctx)
{
    duk_push_object(ctx);
    dukDefineFunctions(ctx, -1, {{"load", scriptLoad, 1}});
}

LazyPropertyDescriptor THEME_PKG_DESCRIPTOR{"Theme", createPkgTheme};

} // namespace

void initPkgTheme(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    dukDefineGlobalLazyProperty(ctx, &THEME_PKG_DESCRIPTOR);
}

} // namespace theme
