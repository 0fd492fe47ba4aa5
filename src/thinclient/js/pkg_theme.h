// The script object "Theme": form scripts overlay theme values at any time
// through its method "load".
#pragma once

struct duk_hthread;
typedef struct duk_hthread duk_context;

namespace theme {

// Defines the lazy global "Theme" in a script context; the script framework
// calls it while it sets up the globals of a context.
void initPkgTheme(duk_context* ctx);

} // namespace theme
