// The script package "FileSystem": paths, folders, whole files, file objects,
// temporary folders, folder walks and zip archives on the user's machine.
#pragma once

#include "adt/adt_path.h"

struct duk_hthread;
typedef struct duk_hthread duk_context;

// Defines the global "FileSystem" in a script context.
void initPkgFileSystem(duk_context* ctx);

// The temporary folder: $TMPDIR when set and shorter than 4,096 bytes, else
// "/tmp"; always with a slash at the end.
void getScriptTempDirectory(adt::FilePath& out);
