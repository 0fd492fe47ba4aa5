#include "thinclient/js/pkg_filesystem.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_folder.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/core_files.h"
#include "thinclient/js/binary_object.h"
#include "thinclient/js/dukcpp.h"
#include "thinclient/js/script_directory.h"
#include "thinclient/js/script_files.h"
#include "thinclient/js/script_zip.h"

namespace {

void logInfo(const char* prefix, const char* text)
{
    adt::StringBuffer line;
    line.Append(prefix).Append(text);
    adt::WriteLog(adt::LogInfo, line.c_str());
}

// The text after the last dot, or the whole text without one.
const char* extensionOf(const char* text)
{
    const char* dot = strrchr(text, '.');
    return dot ? dot + 1 : text;
}

duk_ret_t extensionEquals(duk_context* ctx)
{
    const adt::LongString a = dukArgString(ctx, 0);
    const adt::LongString b = dukArgString(ctx, 1);
    if (a.Length() == 0 && b.Length() == 0) {
        duk_push_false(ctx);
        return 1;
    }
    adt::LongString ea(extensionOf(a.c_str()));
    adt::LongString eb(extensionOf(b.c_str()));
    bool equal = ea.Length() == eb.Length();
    if (equal) {
        // Letter case is compared by the engine, which knows UTF-8.
        duk_push_string(ctx, ea.c_str());
        duk_push_string(ctx, eb.c_str());
        for (int i = -2; i <= -1; ++i) {
            duk_get_prop_string(ctx, i, "toLowerCase");
            duk_dup(ctx, i - 1);
            duk_call_method(ctx, 0);
            duk_replace(ctx, i - 1);
        }
        equal = duk_strict_equals(ctx, -1, -2);
        duk_pop_2(ctx);
    }
    duk_push_boolean(ctx, equal);
    return 1;
}

duk_ret_t extractFilePath(duk_context* ctx)
{
    const adt::LongString path = dukArgString(ctx, 0);
    const char* slash = strrchr(path.c_str(), '/');
    if (!slash)
        duk_push_string(ctx, "");
    else
        duk_push_lstring(ctx, path.c_str(), static_cast<duk_size_t>(slash - path.c_str() + 1));
    return 1;
}

duk_ret_t extractFileName(duk_context* ctx)
{
    const adt::LongString path = dukArgString(ctx, 0);
    const char* slash = strrchr(path.c_str(), '/');
    duk_push_string(ctx, slash ? slash + 1 : path.c_str());
    return 1;
}

duk_ret_t extractFileExtention(duk_context* ctx)
{
    const adt::LongString path = dukArgString(ctx, 0);
    const char* dot = strrchr(path.c_str(), '.');
    duk_push_string(ctx, dot ? dot : "");
    return 1;
}

duk_ret_t isFileExists(duk_context* ctx)
{
    adt::FilePath path;
    scriptArgPath(ctx, 0, path);
    struct stat st;
    duk_push_boolean(ctx, stat(path, &st) == 0 && !S_ISDIR(st.st_mode));
    return 1;
}

duk_ret_t isDirectoryExists(duk_context* ctx)
{
    adt::FilePath path;
    scriptArgPath(ctx, 0, path);
    struct stat st;
    duk_push_boolean(ctx, stat(path, &st) == 0 && S_ISDIR(st.st_mode));
    return 1;
}

duk_ret_t getFileSize(duk_context* ctx)
{
    adt::FilePath path;
    scriptArgPath(ctx, 0, path);
    struct stat st;
    duk_push_number(ctx, stat(path, &st) == 0 ? static_cast<double>(st.st_size) : 0.0);
    return 1;
}

duk_ret_t getModificationTime(duk_context* ctx)
{
    adt::FilePath path;
    scriptArgPath(ctx, 0, path);
    dukPushDate(ctx, adt::File::GetFileDateTime(path));
    return 1;
}

duk_ret_t makeDirectoryPath(duk_context* ctx)
{
    if (duk_get_top(ctx) < 1)
        return 0;
    adt::FilePath path;
    scriptArgPath(ctx, 0, path);
    if (!adt::MakeRecursiveDirectory(path))
        return 0;
    duk_push_true(ctx);
    return 1;
}

// Copying a file onto itself would truncate it before it is read: refused.
void refuseCopyOntoItself(const char* from, const char* to)
{
    struct stat a, b;
    if (stat(from, &a) == 0 && stat(to, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        throw adt::IOException("Файл копируется сам в себя");
}

duk_ret_t copyFile(duk_context* ctx)
{
    const adt::LongString source = dukArgString(ctx, 0);
    const adt::LongString target = dukArgString(ctx, 1);
    const bool overwrite = dukArgInt(ctx, 2) != 0;
    adt::FilePath from, to;
    core::encodePathForOS(source.c_str(), from);
    core::encodePathForOS(target.c_str(), to);
    adt::StringBuffer message;
    message.Append("Невозможно скопировать файл ").Append(source.c_str()).Append(" в ").Append(target.c_str());
    try {
        if (overwrite) {
            refuseCopyOntoItself(from, to);
            adt::File::CopyOverwrite(from, to);
        } else {
            adt::File::Copy(from, to);
        }
    } catch (const adt::Exception& e) {
        message.Append(" : ").Append(e.what());
        throw adt::Exception(message.c_str());
    } catch (const std::exception&) {
        throw adt::Exception(message.c_str());
    }
    return 0;
}

duk_ret_t deleteFile(duk_context* ctx)
{
    adt::FilePath path;
    scriptArgPath(ctx, 0, path);
    logInfo("JS deleteFile ", path);
    try {
        adt::File::Delete(path);
    } catch (const adt::Exception& e) {
        logInfo("deleteFile error: ", e.what());
        duk_push_false(ctx);
        return 1;
    } catch (const std::exception&) {
        duk_push_false(ctx);
        return 1;
    }
    duk_push_true(ctx);
    return 1;
}

duk_ret_t removeDirectory(duk_context* ctx)
{
    adt::FilePath path;
    scriptArgPath(ctx, 0, path);
    logInfo("JS removeDirectory ", path);
    try {
        adt::DeleteDirectory(path);
    } catch (const std::exception& e) {
        if (e.what() && *e.what())
            logInfo("removeDirectory error: ", e.what());
        duk_push_false(ctx);
        return 1;
    }
    duk_push_true(ctx);
    return 1;
}

duk_ret_t getFileContent(duk_context* ctx)
{
    adt::FilePath path;
    scriptArgPath(ctx, 0, path);
    adt::File file(path, adt::AccessRead);
    auto* out = new ScriptableBinaryObject;
    try {
        readRestOfFile(file, out->bytes);
    } catch (...) {
        delete out;
        throw;
    }
    dukPushNativeObject(ctx, out);
    return 1;
}

duk_ret_t renameFile(duk_context* ctx)
{
    if (duk_get_top(ctx) < 2)
        return 0;
    adt::FilePath from, to;
    scriptArgPath(ctx, 0, from);
    scriptArgPath(ctx, 1, to);
    try {
        adt::File::Rename(from, to);
    } catch (const adt::Exception& e) {
        adt::StringBuffer message;
        message.Append("Невозможно выполнить переименование: ").Append(e.what());
        throw adt::Exception(message.c_str());
    } catch (const std::exception&) {
        throw adt::Exception("Невозможно выполнить переименование.");
    }
    return 0;
}

duk_ret_t readTextFileAsString(duk_context* ctx)
{
    adt::FilePath path;
    scriptArgPath(ctx, 0, path);
    adt::File file(path, adt::AccessRead);
    if (duk_get_top(ctx) >= 2)
        checkScriptCodepage(ctx, 1, "readTextFileAsString");
    adt::MemoryBuffer bytes;
    readRestOfFile(file, bytes);
    const void* zero = memchr(bytes.Data(), 0, bytes.Size());
    const size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes.Data()) : bytes.Size();
    duk_push_lstring(ctx, reinterpret_cast<const char*>(bytes.Data()), n);
    return 1;
}

template <class Reader>
void pushReader(duk_context* ctx, bool wholeFile)
{
    const adt::LongString name = dukArgString(ctx, 0);
    adt::FilePath path;
    core::encodePathForOS(name.c_str(), path);
    auto* reader = new Reader;
    try {
        reader->fileName = name;
        reader->file.Open(path, adt::AccessRead);
        if (wholeFile)
            reader->fillBuffer();
    } catch (...) {
        delete reader;
        throw;
    }
    dukPushNativeObject(ctx, reader);
}

duk_ret_t openTextFile(duk_context* ctx)
{
    if (duk_get_top(ctx) >= 2)
        checkScriptCodepage(ctx, 1, "openTextFile");
    pushReader<ScriptTextFileReader>(ctx, false);
    return 1;
}

duk_ret_t readTextFile(duk_context* ctx)
{
    pushReader<ScriptTextFileReader>(ctx, true);
    return 1;
}

duk_ret_t openBinaryFile(duk_context* ctx)
{
    pushReader<ScriptBinaryFileReader>(ctx, false);
    return 1;
}

duk_ret_t readBinaryFile(duk_context* ctx)
{
    pushReader<ScriptBinaryFileReader>(ctx, true);
    return 1;
}

duk_ret_t openTextFileForAppend(duk_context* ctx)
{
    if (duk_get_top(ctx) >= 2)
        checkScriptCodepage(ctx, 1, "openTextFileForAppend");
    const adt::LongString name = dukArgString(ctx, 0);
    adt::FilePath path;
    core::encodePathForOS(name.c_str(), path);
    auto* writer = new ScriptTextFileWriter;
    try {
        writer->fileName = name;
        writer->file.Open(path, adt::AccessWrite);
        writer->file.SeekToEnd();
    } catch (...) {
        delete writer;
        throw;
    }
    dukPushNativeObject(ctx, writer);
    return 1;
}

duk_ret_t createTextFile(duk_context* ctx)
{
    if (duk_get_top(ctx) >= 2)
        checkScriptCodepage(ctx, 1, "createTextFile");
    const adt::LongString name = dukArgString(ctx, 0);
    adt::FilePath path;
    core::encodePathForOS(name.c_str(), path);
    dukPushNativeObject(ctx, newTextFileWriter(path, name.c_str()));
    return 1;
}

duk_ret_t createBinaryFile(duk_context* ctx)
{
    const adt::LongString name = dukArgString(ctx, 0);
    adt::FilePath path;
    core::encodePathForOS(name.c_str(), path);
    dukPushNativeObject(ctx, newBinaryFileWriter(path, name.c_str()));
    return 1;
}

duk_ret_t readDirectory(duk_context* ctx)
{
    adt::FilePath path;
    scriptArgPath(ctx, 0, path);
    if (!adt::File::DirectoryExists(path))
        return 0;
    duk_push_array(ctx);
    duk_uarridx_t k = 0;
    for (adt::DirectoryIterator it(path); it.hasEntry; it.Next()) {
        adt::StringBuffer name;
        name.Append(it.name.c_str());
        if (it.attributes & adt::FileAttrDirectory)
            name.Append("/");
        duk_push_string(ctx, name.c_str());
        duk_put_prop_index(ctx, -2, k++);
    }
    return 1;
}

duk_ret_t enumDirectory(duk_context* ctx)
{
    const adt::LongString text = dukArgString(ctx, 0);
    adt::FilePath path;
    core::encodePathForOS(text.c_str(), path);
    pushEnumDirectory(ctx, path);
    return 1;
}

duk_ret_t readRegistry(duk_context* ctx)
{
    if (duk_get_top(ctx) < 2)
        return 0;
    adt::WriteLog(adt::LogError, " NOT IMPLEMENTED YET : FileSystem readRegistry - deprecated");
    duk_push_string(ctx, "");
    return 1;
}

duk_ret_t tempDirectoryPath(duk_context* ctx)
{
    adt::FilePath path;
    getScriptTempDirectory(path);
    duk_push_string(ctx, path);
    return 1;
}

void define(duk_context* ctx, const char* name, duk_c_function f, int nargs)
{
    duk_push_c_function(ctx, f, nargs < 0 ? DUK_VARARGS : nargs);
    duk_put_prop_string(ctx, -2, name);
}

} // namespace

void getScriptTempDirectory(adt::FilePath& out)
{
    const char* dir = getenv("TMPDIR");
    out.Assign(dir && strlen(dir) < 4096 ? dir : "/tmp");
    if (out.IsEmpty())
        out.Assign("/tmp");
    const int n = out.Length();
    if (out.c_str()[n - 1] != '/')
        out.Append("/");
}

void initPkgFileSystem(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    define(ctx, "removeDirectory", removeDirectory, 1);
    define(ctx, "extractFilePath", extractFilePath, 1);
    define(ctx, "extractFileName", extractFileName, 1);
    define(ctx, "extractFileExtention", extractFileExtention, 1);
    define(ctx, "isFileExists", isFileExists, 1);
    define(ctx, "IsFileExists", isFileExists, 1);
    define(ctx, "getFileSize", getFileSize, 1);
    define(ctx, "getModificationTime", getModificationTime, 1);
    define(ctx, "isDirectoryExists", isDirectoryExists, 1);
    define(ctx, "IsDirectoryExists", isDirectoryExists, 1);
    define(ctx, "makeDirectoryPath", makeDirectoryPath, -1);
    define(ctx, "copyFile", copyFile, 3);
    define(ctx, "deleteFile", deleteFile, 1);
    define(ctx, "getFileContent", getFileContent, 1);
    define(ctx, "renameFile", renameFile, -1);
    define(ctx, "openTextFile", openTextFile, -1);
    define(ctx, "readTextFile", readTextFile, 1);
    define(ctx, "readTextFileAsString", readTextFileAsString, -1);
    define(ctx, "openBinaryFile", openBinaryFile, 1);
    define(ctx, "readBinaryFile", readBinaryFile, 1);
    define(ctx, "openTextFileForAppend", openTextFileForAppend, -1);
    define(ctx, "createTextFile", createTextFile, -1);
    define(ctx, "createBinaryFile", createBinaryFile, 1);
    define(ctx, "createTempDirectory", scriptCreateTempDirectory, -1);
    define(ctx, "readDirectory", readDirectory, 1);
    define(ctx, "enumDirectory", enumDirectory, 1);
    define(ctx, "readRegistry", readRegistry, -1);
    define(ctx, "createZipWriter", scriptCreateZipWriter, 1);
    define(ctx, "createZipReader", scriptCreateZipReader, 1);
    duk_push_string(ctx, "tempDirectoryPath");
    duk_push_c_function(ctx, tempDirectoryPath, 0);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_ENUMERABLE | DUK_DEFPROP_HAVE_CONFIGURABLE);
    define(ctx, "extensionEquals", extensionEquals, 2);
    duk_put_global_string(ctx, "FileSystem");
}
