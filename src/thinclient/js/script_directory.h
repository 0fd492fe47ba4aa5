// Folders as script objects: a temporary folder in which files are made by
// plain name, and a cursor over the entries of a folder.
#pragma once

#include <cstdint>

#include "adt/adt_folder.h"
#include "adt/adt_path.h"
#include "thinclient/js/dukcpp.h"

class ScriptDirectory : public ScriptableObject {
public:
    void initScriptClass(duk_context* ctx) override;
    void unlinkScriptObject() override;

    static duk_ret_t scriptPath(ScriptDirectory* self, duk_context* ctx);
    static duk_ret_t scriptCreateBinaryFile(ScriptDirectory* self, duk_context* ctx);
    static duk_ret_t scriptCreateTextFile(ScriptDirectory* self, duk_context* ctx);
    static duk_ret_t scriptDelete(ScriptDirectory* self, duk_context* ctx);

    // Ends with a slash. The folder on disk outlives the object.
    adt::FilePath path;

private:
    // path + name after checking that the name stays inside the folder.
    void filePath(duk_context* ctx, adt::FilePath& out);
};

class ScriptEnumDirectory : public ScriptableObject {
public:
    void initScriptClass(duk_context* ctx) override;
    void unlinkScriptObject() override;

    static duk_ret_t scriptName(ScriptEnumDirectory* self, duk_context* ctx);
    static duk_ret_t scriptPathName(ScriptEnumDirectory* self, duk_context* ctx);
    static duk_ret_t scriptIsDirectory(ScriptEnumDirectory* self, duk_context* ctx);
    static duk_ret_t scriptSize(ScriptEnumDirectory* self, duk_context* ctx);
    static duk_ret_t scriptReset(ScriptEnumDirectory* self, duk_context* ctx);
    static duk_ret_t scriptNext(ScriptEnumDirectory* self, duk_context* ctx);
    static duk_ret_t scriptEnumDirectory(ScriptEnumDirectory* self, duk_context* ctx);

    bool onEntry() const { return !beforeFirst && iterator.hasEntry; }

    adt::DirectoryIterator iterator;
    adt::FilePath directoryPath;
    bool beforeFirst = true;
};

// FileSystem.createTempDirectory([prefix]).
duk_ret_t scriptCreateTempDirectory(duk_context* ctx);
// A new enumerator over the folder, or null when it is not an existing folder.
void pushEnumDirectory(duk_context* ctx, const char* path);
