// The script engine: the packaged amalgamated source with our patch applied
// (copied and patched into the build tree at configure time), compiled as
// C++ so that native exceptions unwind through it, with our additions.
#include "duktape.c"

#include "duk_extension.inc"
