#include "thinclient/js/script_directory.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/js/pkg_filesystem.h"
#include "thinclient/js/script_files.h"

namespace {

// A number nobody can predict: the folder name is not a way into another
// user's files.
uint32_t randomNumber()
{
    uint32_t v = 0;
    while (getrandom(&v, sizeof v, 0) != static_cast<ssize_t>(sizeof v) && errno == EINTR) {
    }
    return v % 1000000;
}

} // namespace

// ---- ScriptDirectory ----

void ScriptDirectory::initScriptClass(duk_context* ctx)
{
    using D = ScriptDirectory;
    dukDefineProperty<D>(ctx, "path", scriptPath, nullptr);
    dukDefineMethod<D>(ctx, "createBinaryFile", 1, scriptCreateBinaryFile);
    dukDefineMethod<D>(ctx, "createTextFile", 1, scriptCreateTextFile);
    dukDefineMethod<D>(ctx, "delete", 0, scriptDelete);
}

void ScriptDirectory::unlinkScriptObject() { delete this; }

duk_ret_t ScriptDirectory::scriptPath(ScriptDirectory* self, duk_context* ctx)
{
    duk_push_string(ctx, self->path);
    return 1;
}

void ScriptDirectory::filePath(duk_context* ctx, adt::FilePath& out)
{
    const adt::LongString name = dukArgString(ctx, 0);
    if (strpbrk(name.c_str(), ":\\/") || strstr(name.c_str(), "..")) {
        adt::StringBuffer text;
        text.Append("Недопустимые символы в имени файла").Append(name.c_str());
        throw adt::Exception(text.c_str());
    }
    out = path;
    out.Append(name.c_str());
}

duk_ret_t ScriptDirectory::scriptCreateBinaryFile(ScriptDirectory* self, duk_context* ctx)
{
    adt::FilePath full;
    self->filePath(ctx, full);
    dukPushNativeObject(ctx, newBinaryFileWriter(full, full));
    return 1;
}

duk_ret_t ScriptDirectory::scriptCreateTextFile(ScriptDirectory* self, duk_context* ctx)
{
    adt::FilePath full;
    self->filePath(ctx, full);
    dukPushNativeObject(ctx, newTextFileWriter(full, full));
    return 1;
}

duk_ret_t ScriptDirectory::scriptDelete(ScriptDirectory* self, duk_context*)
{
    adt::DeleteDirectory(self->path);
    return 0;
}

duk_ret_t scriptCreateTempDirectory(duk_context* ctx)
{
    adt::FilePath base;
    getScriptTempDirectory(base);
    if (duk_get_top(ctx) >= 1) {
        const adt::LongString prefix = dukArgString(ctx, 0);
        if (prefix.c_str()[0] == '/')
            base.Assign(prefix.c_str());
        else
            base.Append(prefix.c_str());
    }
    // Another process may take a name between the draw and the creation:
    // the creation itself decides, and a taken name means drawing again.
    adt::StringBuffer candidate;
    for (int attempt = 0;; ++attempt) {
        candidate.Clear();
        candidate.Append(base.c_str()) << randomNumber();
        if (mkdir(candidate.c_str(), 0700) == 0)
            break;
        if (errno != EEXIST || attempt >= 1000) {
            adt::StringBuffer text;
            text.Append("Ошибка при создании директории").Append(candidate.c_str());
            throw adt::Exception(text.c_str());
        }
    }
    auto* dir = new ScriptDirectory;
    dir->path.Assign(candidate.c_str());
    dir->path.Append("/");
    dukPushNativeObject(ctx, dir);
    return 1;
}

// ---- ScriptEnumDirectory ----

void ScriptEnumDirectory::initScriptClass(duk_context* ctx)
{
    using E = ScriptEnumDirectory;
    dukDefineProperty<E>(ctx, "name", scriptName, nullptr);
    dukDefineProperty<E>(ctx, "pathName", scriptPathName, nullptr);
    dukDefineProperty<E>(ctx, "isDirectory", scriptIsDirectory, nullptr);
    dukDefineProperty<E>(ctx, "size", scriptSize, nullptr);
    dukDefineMethod<E>(ctx, "reset", 0, scriptReset);
    dukDefineMethod<E>(ctx, "next", 0, scriptNext);
    dukDefineMethod<E>(ctx, "enumDirectory", 0, scriptEnumDirectory);
}

void ScriptEnumDirectory::unlinkScriptObject() { delete this; }

duk_ret_t ScriptEnumDirectory::scriptName(ScriptEnumDirectory* self, duk_context* ctx)
{
    duk_push_string(ctx, self->onEntry() ? self->iterator.name.c_str() : "");
    return 1;
}

duk_ret_t ScriptEnumDirectory::scriptPathName(ScriptEnumDirectory* self, duk_context* ctx)
{
    adt::FilePath full = self->directoryPath;
    if (self->onEntry())
        full.Append(self->iterator.name.c_str());
    duk_push_string(ctx, full);
    return 1;
}

duk_ret_t ScriptEnumDirectory::scriptIsDirectory(ScriptEnumDirectory* self, duk_context* ctx)
{
    duk_push_boolean(ctx, self->onEntry() && (self->iterator.attributes & adt::FileAttrDirectory) != 0);
    return 1;
}

duk_ret_t ScriptEnumDirectory::scriptSize(ScriptEnumDirectory* self, duk_context* ctx)
{
    double size = 0;
    if (self->onEntry()) {
        adt::FilePath full = self->directoryPath;
        full.Append(self->iterator.name.c_str());
        struct stat st;
        if (stat(full, &st) == 0)
            size = static_cast<double>(st.st_size);
    }
    duk_push_number(ctx, size);
    return 1;
}

duk_ret_t ScriptEnumDirectory::scriptReset(ScriptEnumDirectory* self, duk_context*)
{
    self->beforeFirst = true;
    self->iterator.Open(self->directoryPath);
    return 0;
}

duk_ret_t ScriptEnumDirectory::scriptNext(ScriptEnumDirectory* self, duk_context* ctx)
{
    if (self->beforeFirst)
        self->beforeFirst = false;
    else if (self->iterator.hasEntry)
        self->iterator.Next();
    duk_push_boolean(ctx, self->iterator.hasEntry);
    return 1;
}

duk_ret_t ScriptEnumDirectory::scriptEnumDirectory(ScriptEnumDirectory* self, duk_context* ctx)
{
    if (!self->onEntry()) {
        duk_push_null(ctx);
        return 1;
    }
    adt::FilePath full = self->directoryPath;
    full.Append(self->iterator.name.c_str());
    pushEnumDirectory(ctx, full);
    return 1;
}

void pushEnumDirectory(duk_context* ctx, const char* path)
{
    if (!path || !*path || !adt::File::DirectoryExists(path)) {
        duk_push_null(ctx);
        return;
    }
    auto* e = new ScriptEnumDirectory;
    e->directoryPath.Assign(path);
    if (e->directoryPath.c_str()[e->directoryPath.Length() - 1] != '/')
        e->directoryPath.Append("/");
    e->iterator.Open(e->directoryPath);
    dukPushNativeObject(ctx, e);
}
