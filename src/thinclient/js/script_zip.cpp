#include "thinclient/js/script_zip.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_folder.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/js/binary_object.h"
#include "thinclient/js/script_files.h"

namespace {

const char noEntryText[] = "Не определён добавляемый элемент архива!";
const char fewArgumentsText[] = "Недостаточное количество аргументов!";

[[noreturn]] void indexError(int32_t i)
{
    adt::StringBuffer text;
    text.Append("Индекс элемента архива вне границ: ") << i;
    throw adt::Exception(text.c_str());
}

bool endsWithSlash(const adt::LongString& name) { return name.Length() > 0 && name.c_str()[name.Length() - 1] == '/'; }

// A name that starts with a slash or has ".." as one of its parts would land
// outside the folder it is extracted to.
bool leavesFolder(const char* name)
{
    if (name[0] == '/')
        return true;
    for (const char* part = name; *part;) {
        const char* end = strchr(part, '/');
        const size_t n = end ? static_cast<size_t>(end - part) : strlen(part);
        if (n == 2 && part[0] == '.' && part[1] == '.')
            return true;
        if (!end)
            break;
        part = end + 1;
    }
    return false;
}

void writeNewFile(const char* path, const adt::MemoryBuffer& bytes)
{
    adt::File file(path, adt::AccessWrite | adt::CreateNew);
    if (bytes.Size())
        file.Write(bytes.Data(), static_cast<unsigned>(bytes.Size()));
    file.Close();
}

void replaceBackslashes(adt::LongString& name)
{
    name.Unique();
    for (char* p = name.Data(); *p; ++p)
        if (*p == '\\')
            *p = '/';
}

} // namespace

// ---- JSZipReaderEntry ----

void JSZipReaderEntry::initScriptClass(duk_context* ctx)
{
    using E = JSZipReaderEntry;
    dukDefineProperty<E>(ctx, "name", scriptName, nullptr);
    dukDefineProperty<E>(ctx, "size", scriptSize, nullptr);
    dukDefineProperty<E>(ctx, "compressedSize", scriptCompressedSize, nullptr);
    dukDefineProperty<E>(ctx, "crc", scriptCrc, nullptr);
    dukDefineProperty<E>(ctx, "modificationTime", scriptModificationTime, nullptr);
    dukDefineProperty<E>(ctx, "isDirectory", scriptIsDirectory, nullptr);
    dukDefineProperty<E>(ctx, "asBinary", scriptAsBinary, nullptr);
    dukDefineMethod<E>(ctx, "saveToFile", 1, scriptSaveToFile);
    dukDefineMethod<E>(ctx, "saveToBlob", 1, scriptSaveToBlob);
}

duk_ret_t JSZipReaderEntry::scriptName(JSZipReaderEntry* self, duk_context* ctx)
{
    duk_push_string(ctx, self->name.c_str());
    return 1;
}

duk_ret_t JSZipReaderEntry::scriptSize(JSZipReaderEntry* self, duk_context* ctx)
{
    duk_push_int(ctx, static_cast<int32_t>(self->archive->getEntry(self->index)->uncompressedSize));
    return 1;
}

duk_ret_t JSZipReaderEntry::scriptCompressedSize(JSZipReaderEntry* self, duk_context* ctx)
{
    duk_push_int(ctx, static_cast<int32_t>(self->archive->getEntry(self->index)->compressedSize));
    return 1;
}

duk_ret_t JSZipReaderEntry::scriptCrc(JSZipReaderEntry* self, duk_context* ctx)
{
    char text[16];
    snprintf(text, sizeof text, "%x", self->archive->getEntry(self->index)->crc);
    duk_push_string(ctx, text);
    return 1;
}

duk_ret_t JSZipReaderEntry::scriptModificationTime(JSZipReaderEntry* self, duk_context* ctx)
{
    dukPushDate(ctx, self->archive->getEntry(self->index)->time);
    return 1;
}

duk_ret_t JSZipReaderEntry::scriptIsDirectory(JSZipReaderEntry* self, duk_context* ctx)
{
    duk_push_boolean(ctx, endsWithSlash(self->name));
    return 1;
}

duk_ret_t JSZipReaderEntry::scriptAsBinary(JSZipReaderEntry* self, duk_context* ctx)
{
    auto* out = new ScriptableBinaryObject;
    try {
        self->archive->getContentEntry(self->index, out->bytes);
    } catch (...) {
        delete out;
        throw;
    }
    dukPushNativeObject(ctx, out);
    return 1;
}

duk_ret_t JSZipReaderEntry::scriptSaveToFile(JSZipReaderEntry* self, duk_context* ctx)
{
    const adt::LongString path = dukArgString(ctx, 0);
    adt::MemoryBuffer content;
    self->archive->getContentEntry(self->index, content);
    writeNewFile(path.c_str(), content);
    return 0;
}

// The data model's blob fields are the only fit, and no other object is one.
duk_ret_t JSZipReaderEntry::scriptSaveToBlob(JSZipReaderEntry*, duk_context*)
{
    throw adt::Exception("В параметре функции saveToBlob необходимо передать блоб поле");
}

// ---- JSZipReader ----

JSZipReader::JSZipReader(adt::MemoryBuffer&& bytes) : archive(std::move(bytes))
{
    const int n = static_cast<int>(archive.entryCount());
    entries.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        zip::ZipEntry* e = archive.getEntry(i);
        replaceBackslashes(e->name);
        auto* entry = new JSZipReaderEntry;
        entry->index = i;
        entry->archive = &archive;
        entry->name = e->name;
        entries.push_back(entry);
    }
}

JSZipReader::~JSZipReader() { releaseEntries(); }

void JSZipReader::releaseEntries()
{
    for (JSZipReaderEntry* e : entries)
        delete e;
    entries.clear();
}

void JSZipReader::initScriptClass(duk_context* ctx)
{
    using R = JSZipReader;
    dukDefineProperty<R>(ctx, "entry", scriptEntry, nullptr);
    dukDefineMethod<R>(ctx, "close", 0, scriptClose);
    dukDefineMethod<R>(ctx, "nextEntry", -1, scriptNextEntry);
    dukDefineMethod<R>(ctx, "reset", 0, scriptReset);
    dukDefineMethod<R>(ctx, "extractTo", 1, scriptExtractTo);
}

void JSZipReader::unlinkScriptObject() { delete this; }

JSZipReaderEntry* JSZipReader::entryAt(int32_t i)
{
    if (i < 0 || static_cast<size_t>(i) >= entries.size())
        indexError(i);
    return entries[static_cast<size_t>(i)];
}

duk_ret_t JSZipReader::scriptEntry(JSZipReader* self, duk_context* ctx)
{
    if (self->position == -1) {
        duk_push_null(ctx);
        return 1;
    }
    dukPushNativeObject(ctx, self->entryAt(self->position));
    return 1;
}

duk_ret_t JSZipReader::scriptClose(JSZipReader* self, duk_context*)
{
    if (!self->closed) {
        self->releaseEntries();
        self->closed = true;
    }
    return 0;
}

duk_ret_t JSZipReader::scriptNextEntry(JSZipReader* self, duk_context* ctx)
{
    const adt::LongString name = duk_get_top(ctx) >= 1 ? dukArgString(ctx, 0) : adt::LongString();
    if (name.Length() > 0)
        self->position = self->archive.indexOfEntry(name);
    else
        ++self->position;
    if (self->position < 0 || static_cast<size_t>(self->position) >= self->archive.entryCount()) {
        duk_push_null(ctx);
        return 1;
    }
    dukPushNativeObject(ctx, self->entryAt(self->position));
    return 1;
}

duk_ret_t JSZipReader::scriptReset(JSZipReader* self, duk_context*)
{
    self->position = -1;
    return 0;
}

duk_ret_t JSZipReader::scriptExtractTo(JSZipReader* self, duk_context* ctx)
{
    adt::FilePath folder;
    scriptArgPath(ctx, 0, folder);
    self->extractTo(folder);
    return 0;
}

void JSZipReader::extractTo(const char* folderText)
{
    if (!*folderText)
        throw adt::IOException("Извлечение архива невозможно. Пустой каталог");
    adt::FilePath folder(folderText);
    folder.AppendSlash();
    if (!adt::MakeRecursiveDirectory(folder)) {
        adt::StringBuffer text;
        text.Append("Извлечение архива невозможно. Не удалось создать каталог ").Append(folder.c_str());
        throw adt::IOException(text.c_str());
    }
    for (JSZipReaderEntry* e : entries) {
        if (leavesFolder(e->name.c_str())) {
            adt::StringBuffer text;
            text.Append("Элемент архива ").Append(e->name.c_str()).Append(" выходит за пределы каталога извлечения");
            throw adt::IOException(text.c_str());
        }
        adt::FilePath target = folder;
        target.Append(e->name.c_str());
        if (endsWithSlash(e->name)) {
            mkdir(target, 0755);
            continue;
        }
        adt::MemoryBuffer content;
        archive.getContentEntry(e->index, content);
        writeNewFile(target, content);
    }
}

// ---- JSZipWriterEntry ----

void JSZipWriterEntry::initScriptClass(duk_context* ctx)
{
    using E = JSZipWriterEntry;
    dukDefineProperty<E>(ctx, "name", scriptName, nullptr);
    dukDefineProperty<E>(ctx, "size", scriptSize, nullptr);
    dukDefineProperty<E>(ctx, "modificationTime", scriptModificationTime, nullptr);
    dukDefineProperty<E>(ctx, "isDirectory", scriptIsDirectory, nullptr);
}

duk_ret_t JSZipWriterEntry::scriptName(JSZipWriterEntry* self, duk_context* ctx)
{
    duk_push_string(ctx, self->name.c_str());
    return 1;
}

duk_ret_t JSZipWriterEntry::scriptSize(JSZipWriterEntry* self, duk_context* ctx)
{
    duk_push_int(ctx, self->size);
    return 1;
}

duk_ret_t JSZipWriterEntry::scriptModificationTime(JSZipWriterEntry* self, duk_context* ctx)
{
    dukPushDate(ctx, self->modificationTime);
    return 1;
}

duk_ret_t JSZipWriterEntry::scriptIsDirectory(JSZipWriterEntry* self, duk_context* ctx)
{
    duk_push_boolean(ctx, endsWithSlash(self->name));
    return 1;
}

// ---- JSZipWriter ----

JSZipWriter::JSZipWriter(const char* path) : target(path) {}

JSZipWriter::~JSZipWriter()
{
    // Nobody is left to report to: a lost archive goes to the log.
    try {
        close();
    } catch (const std::exception& e) {
        adt::StringBuffer text;
        text.Append("Архив ").Append(target.c_str()).Append(" не записан: ").Append(e.what());
        adt::WriteLog(adt::LogError, text.c_str());
    }
    for (JSZipWriterEntry* e : entries)
        delete e;
}

void JSZipWriter::initScriptClass(duk_context* ctx)
{
    using W = JSZipWriter;
    dukDefineProperty<W>(ctx, "compressed", scriptGetCompressed, scriptSetCompressed);
    dukDefineMethod<W>(ctx, "close", 0, scriptClose);
    dukDefineMethod<W>(ctx, "nextEntry", 1, scriptNextEntry);
    dukDefineMethod<W>(ctx, "writeFromFile", 1, scriptWriteFromFile);
    dukDefineMethod<W>(ctx, "writeFromBinary", -1, scriptWriteFromBinary);
    dukDefineMethod<W>(ctx, "writeFromBlob", -1, scriptWriteFromBlob);
}

void JSZipWriter::unlinkScriptObject() { delete this; }

duk_ret_t JSZipWriter::scriptGetCompressed(JSZipWriter* self, duk_context* ctx)
{
    duk_push_boolean(ctx, self->compressed);
    return 1;
}

duk_ret_t JSZipWriter::scriptSetCompressed(JSZipWriter* self, duk_context* ctx)
{
    if (self->started)
        throw adt::IOException("Попытка изменения метода сжатия после начала добавления файлов в архив!");
    self->compressed = dukArgBool(ctx, 0);
    return 0;
}

void JSZipWriter::close()
{
    if (closed)
        return;
    if (!finished) {
        writer.finish();
        finished = true;
    }
    writeNewFile(target.c_str(), output);
    for (JSZipWriterEntry* e : entries)
        delete e;
    entries.clear();
    output.Clear();
    target.Clear();
    closed = true;
}

duk_ret_t JSZipWriter::scriptClose(JSZipWriter* self, duk_context*)
{
    self->close();
    return 0;
}

duk_ret_t JSZipWriter::scriptNextEntry(JSZipWriter* self, duk_context* ctx)
{
    // The archive is complete once written: nothing can be added to it.
    if (self->finished)
        throw adt::IOException("Архив уже записан: добавление элементов невозможно");
    const adt::LongString given = dukArgString(ctx, 0);
    self->started = true;
    const adt::DateTime now = adt::CurrentDateTime();
    const adt::CompressionLevel level =
        endsWithSlash(given) || !self->compressed ? adt::NoCompression : adt::DefaultCompression;
    // The archive takes the entry first: a refused one leaves no entry object
    // behind for later content to be counted in.
    self->writer.nextEntry(given, level, now);
    auto* entry = new JSZipWriterEntry;
    entry->modificationTime = now;
    entry->name = given;
    replaceBackslashes(entry->name);
    self->entries.push_back(entry);
    ++self->position;
    dukPushNativeObject(ctx, entry);
    return 1;
}

void JSZipWriter::requireEntry()
{
    if (position < 0 || static_cast<size_t>(position) >= entries.size())
        throw adt::IOException(noEntryText);
}

void JSZipWriter::add(const void* data, size_t n)
{
    if (n)
        writer.Write(data, static_cast<unsigned>(n));
    entries[static_cast<size_t>(position)]->size += static_cast<int32_t>(n);
}

duk_ret_t JSZipWriter::scriptWriteFromFile(JSZipWriter* self, duk_context* ctx)
{
    self->requireEntry();
    adt::FilePath path;
    scriptArgPath(ctx, 0, path);
    adt::File file(path, adt::AccessRead);
    adt::MemoryBuffer bytes;
    readRestOfFile(file, bytes);
    self->add(bytes.Data(), bytes.Size());
    return 0;
}

duk_ret_t JSZipWriter::scriptWriteFromBinary(JSZipWriter* self, duk_context* ctx)
{
    self->requireEntry();
    if (duk_get_top(ctx) < 1)
        throw adt::Exception(fewArgumentsText);
    auto* data = dynamic_cast<ScriptableBinaryObject*>(dukArgNativeObject(ctx, 0));
    if (!data)
        throw adt::Exception("В параметре функции writeFromBinary необходимо передать бинарный объект");
    self->add(data->bytes.Data(), data->bytes.Size());
    return 0;
}

// The data model's blob fields are the only fit, and no other object is one.
duk_ret_t JSZipWriter::scriptWriteFromBlob(JSZipWriter*, duk_context* ctx)
{
    if (duk_get_top(ctx) < 1)
        throw adt::Exception(fewArgumentsText);
    throw adt::Exception("В параметре функции writeFromBlob необходимо передать блоб поле");
}

duk_ret_t scriptCreateZipReader(duk_context* ctx)
{
    adt::FilePath path;
    scriptArgPath(ctx, 0, path);
    adt::File file(path, adt::AccessRead);
    adt::MemoryBuffer bytes;
    readRestOfFile(file, bytes);
    file.Close();
    dukPushNativeObject(ctx, new JSZipReader(std::move(bytes)));
    return 1;
}

duk_ret_t scriptCreateZipWriter(duk_context* ctx)
{
    const adt::LongString target = dukArgString(ctx, 0);
    struct stat st;
    if (lstat(target.c_str(), &st) == 0) {
        adt::StringBuffer text;
        text.Append("Файл ").Append(target.c_str()).Append(" уже существует");
        throw adt::IOException(text.c_str());
    }
    dukPushNativeObject(ctx, new JSZipWriter(target.c_str()));
    return 1;
}
