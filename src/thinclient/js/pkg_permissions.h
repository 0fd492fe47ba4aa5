// The script object "Permissions": the bits of the access-right mask as
// read-only numbers, built on first access.
#pragma once

struct duk_hthread;
typedef struct duk_hthread duk_context;

// Defines the global accessor "Permissions"; the script framework calls it
// for the full set of packages.
void initPkgPermissions(duk_context* ctx);
