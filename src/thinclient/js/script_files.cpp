#include "thinclient/js/script_files.h"

#include <algorithm>
#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/core_files.h"

namespace {

struct CodepageName {
    const char* name;
    Codepage codepage;
};

const CodepageName codepageNames[] = {
    {"cp1251", Codepage::cp1251}, {"windows-1251", Codepage::cp1251}, {"cp866", Codepage::cp866},
    {"utf8", Codepage::utf8},     {"utf-8", Codepage::utf8},          {"utf16", Codepage::utf16},
    {"utf-16", Codepage::utf16},
};

const char endOfFileText[] = "Обнаружен конец файла";

// Text up to the first zero byte, as scripts see file text.
void pushBytesAsText(duk_context* ctx, const uint8_t* data, size_t size)
{
    const void* zero = memchr(data, 0, size);
    const size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    duk_push_lstring(ctx, reinterpret_cast<const char*>(data), n);
}

template <class T>
using Member = duk_ret_t (*)(T*, duk_context*);

} // namespace

Codepage getCpType(const char* name)
{
    adt::LongString lower(name ? name : "");
    lower.LowerCase();
    for (const CodepageName& c : codepageNames)
        if (strcmp(lower.c_str(), c.name) == 0)
            return c.codepage;
    return Codepage::unknown;
}

const char* codepageName(Codepage codepage)
{
    switch (codepage) {
    case Codepage::cp1251: return "cp1251";
    case Codepage::cp866: return "cp866";
    case Codepage::utf8: return "utf8";
    case Codepage::utf16: return "utf16";
    default: return "";
    }
}

adt::LongString encodeCpToUtf8(Codepage, const uint8_t* data, size_t size)
{
    return adt::LongString(reinterpret_cast<const char*>(data), static_cast<int>(size));
}

void scriptArgPath(duk_context* ctx, duk_idx_t i, adt::FilePath& out)
{
    core::encodePathForOS(dukArgString(ctx, i).c_str(), out);
}

void checkScriptCodepage(duk_context* ctx, duk_idx_t i, const char* function)
{
    const adt::LongString name = dukArgString(ctx, i);
    if (getCpType(name.c_str()) != Codepage::unknown)
        return;
    adt::StringBuffer text;
    text.Append(function).Append(": Кодировка не поддерживается ").Append(name.c_str());
    throw adt::Exception(text.c_str());
}

void readRestOfFile(adt::File& file, adt::MemoryBuffer& out)
{
    uint8_t block[65536];
    for (;;) {
        const unsigned n = file.Read(block, sizeof block);
        if (n == 0)
            break;
        out.Append(block, n);
    }
}

void createNewScriptFile(adt::File& file, const char* path)
{
    if (!file.TryOpen(path, adt::AccessWrite | adt::CreateNew)) {
        adt::File::Delete(path);
        file.Open(path, adt::AccessWrite | adt::CreateNew);
    }
    file.SeekToEnd();
}

// ---- ScriptGenericScriptFile ----

void ScriptGenericScriptFile::unlinkScriptObject() { delete this; }

duk_ret_t ScriptGenericScriptFile::scriptFileName(ScriptGenericScriptFile* self, duk_context* ctx)
{
    duk_push_string(ctx, self->fileName.c_str());
    return 1;
}

// ---- Readers ----

void ScriptGenericFileReader::fillBuffer()
{
    wholeContent.Clear();
    try {
        readRestOfFile(file, wholeContent);
    } catch (...) {
        file.Close();
        throw;
    }
    file.Close();
    if (wholeContent.Size() > static_cast<size_t>(INT32_MAX)) {
        wholeContent.Clear();
        throw adt::IOException("Файл слишком велик для чтения целиком");
    }
    cursor = wholeContent.Data();
    remaining = static_cast<int32_t>(wholeContent.Size());
}

void ScriptGenericFileReader::nextInput()
{
    cursor = staticBuffer;
    remaining = file.IsOpen() ? static_cast<int32_t>(file.Read(staticBuffer, BufferSize)) : 0;
}

void ScriptGenericFileReader::takeBytes(uint8_t* out, int n)
{
    for (int i = 0; i < n; ++i) {
        if (remaining <= 0)
            nextInput();
        if (remaining <= 0)
            throw adt::IOException(endOfFileText);
        out[i] = *cursor++;
        --remaining;
    }
}

duk_ret_t ScriptGenericFileReader::scriptEof(ScriptGenericFileReader* self, duk_context* ctx)
{
    if (self->remaining <= 0)
        self->nextInput();
    duk_push_boolean(ctx, self->remaining <= 0);
    return 1;
}

duk_ret_t ScriptGenericFileReader::scriptSize(ScriptGenericFileReader* self, duk_context* ctx)
{
    duk_push_number(ctx, self->file.IsOpen() ? static_cast<double>(self->file.Size()) : 0.0);
    return 1;
}

duk_ret_t ScriptGenericFileReader::scriptPosition(ScriptGenericFileReader* self, duk_context* ctx)
{
    duk_push_number(ctx, self->file.IsOpen() ? static_cast<double>(self->file.Position()) - self->remaining : 0.0);
    return 1;
}

duk_ret_t ScriptGenericFileReader::scriptClose(ScriptGenericFileReader* self, duk_context*)
{
    self->file.Close();
    self->wholeContent.Clear();
    self->remaining = 0;
    self->cursor = nullptr;
    return 0;
}

void ScriptGenericFileReader::defineReaderMembers(duk_context* ctx)
{
    using R = ScriptGenericFileReader;
    dukDefineProperty<ScriptGenericScriptFile>(ctx, "fileName", scriptFileName, nullptr);
    dukDefineProperty<R>(ctx, "eof", scriptEof, nullptr);
    dukDefineProperty<R>(ctx, "size", scriptSize, nullptr);
    dukDefineProperty<R>(ctx, "position", scriptPosition, nullptr);
    dukDefineMethod<R>(ctx, "close", 0, scriptClose);
}

void ScriptTextFileReader::initScriptClass(duk_context* ctx)
{
    defineReaderMembers(ctx);
    dukDefineMethod<ScriptTextFileReader>(ctx, "readLine", 0, scriptReadLine);
    dukDefineMethod<ScriptTextFileReader>(ctx, "readToEnd", 0, scriptReadToEnd);
}

void ScriptTextFileReader::startRead()
{
    if (readsDone == 0) {
        if (remaining < 1)
            nextInput();
        if (remaining >= 3 && cursor[0] == 0xEF && cursor[1] == 0xBB && cursor[2] == 0xBF) {
            cursor += 3;
            remaining -= 3;
            codepage = Codepage::utf8;
        }
    }
    ++readsDone;
}

void ScriptTextFileReader::pushText(duk_context* ctx, const adt::MemoryBuffer& bytes)
{
    const adt::LongString text = encodeCpToUtf8(codepage, bytes.Data(), bytes.Size());
    pushBytesAsText(ctx, reinterpret_cast<const uint8_t*>(text.c_str()), static_cast<size_t>(text.Length()));
}

duk_ret_t ScriptTextFileReader::scriptReadLine(ScriptTextFileReader* self, duk_context* ctx)
{
    self->startRead();
    adt::MemoryBuffer line;
    for (;;) {
        if (self->remaining <= 0) {
            self->nextInput();
            if (self->remaining <= 0)
                break;
        }
        const uint8_t* start = self->cursor;
        const auto* lf = static_cast<const uint8_t*>(memchr(start, '\n', static_cast<size_t>(self->remaining)));
        const uint8_t* end = lf ? lf : start + self->remaining;
        for (const uint8_t* p = start; p < end;) {
            const auto* cr = static_cast<const uint8_t*>(memchr(p, '\r', static_cast<size_t>(end - p)));
            const uint8_t* stop = cr ? cr : end;
            line.Append(p, static_cast<size_t>(stop - p));
            p = cr ? cr + 1 : end;
        }
        const int32_t consumed = static_cast<int32_t>(end - start) + (lf ? 1 : 0);
        self->cursor += consumed;
        self->remaining -= consumed;
        if (lf)
            break;
    }
    const bool bytesLeft = self->remaining > 0;
    self->pushText(ctx, line);
    if (duk_get_length(ctx, -1) > 0 || bytesLeft)
        return 1;
    duk_pop(ctx);
    // An empty text at the end of the input: a line only when more input follows.
    self->nextInput();
    if (self->remaining <= 0)
        return 0;
    duk_push_string(ctx, "");
    return 1;
}

duk_ret_t ScriptTextFileReader::scriptReadToEnd(ScriptTextFileReader* self, duk_context* ctx)
{
    self->startRead();
    adt::MemoryBuffer rest;
    if (self->remaining > 0)
        rest.Append(self->cursor, static_cast<size_t>(self->remaining));
    self->cursor += self->remaining > 0 ? self->remaining : 0;
    self->remaining = 0;
    if (self->file.IsOpen())
        readRestOfFile(self->file, rest);
    self->pushText(ctx, rest);
    return 1;
}

void ScriptBinaryFileReader::initScriptClass(duk_context* ctx)
{
    using R = ScriptBinaryFileReader;
    defineReaderMembers(ctx);
    dukDefineProperty<R>(ctx, "bigEndian", scriptGetBigEndian, scriptSetBigEndian);
    dukDefineMethod<R>(ctx, "readByte", 0, scriptReadByte);
    dukDefineMethod<R>(ctx, "readInt16", 0, scriptReadInt16);
    dukDefineMethod<R>(ctx, "readInt32", 0, scriptReadInt32);
    dukDefineMethod<R>(ctx, "readUInt32", 0, scriptReadUInt32);
    dukDefineMethod<R>(ctx, "readSingle", 0, scriptReadSingle);
    dukDefineMethod<R>(ctx, "readDouble", 0, scriptReadDouble);
}

uint32_t ScriptBinaryFileReader::readOrdered(int n)
{
    uint8_t b[4];
    takeBytes(b, n);
    if (bigEndian)
        std::reverse(b, b + n);
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

duk_ret_t ScriptBinaryFileReader::scriptGetBigEndian(ScriptBinaryFileReader* self, duk_context* ctx)
{
    duk_push_boolean(ctx, self->bigEndian);
    return 1;
}

duk_ret_t ScriptBinaryFileReader::scriptSetBigEndian(ScriptBinaryFileReader* self, duk_context* ctx)
{
    self->bigEndian = dukArgBool(ctx, 0);
    return 0;
}

duk_ret_t ScriptBinaryFileReader::scriptReadByte(ScriptBinaryFileReader* self, duk_context* ctx)
{
    uint8_t b;
    self->takeBytes(&b, 1);
    duk_push_int(ctx, b);
    return 1;
}

duk_ret_t ScriptBinaryFileReader::scriptReadInt16(ScriptBinaryFileReader* self, duk_context* ctx)
{
    duk_push_int(ctx, static_cast<int16_t>(self->readOrdered(2)));
    return 1;
}

duk_ret_t ScriptBinaryFileReader::scriptReadInt32(ScriptBinaryFileReader* self, duk_context* ctx)
{
    duk_push_int(ctx, static_cast<int32_t>(self->readOrdered(4)));
    return 1;
}

duk_ret_t ScriptBinaryFileReader::scriptReadUInt32(ScriptBinaryFileReader* self, duk_context* ctx)
{
    duk_push_number(ctx, self->readOrdered(4));
    return 1;
}

duk_ret_t ScriptBinaryFileReader::scriptReadSingle(ScriptBinaryFileReader* self, duk_context* ctx)
{
    const uint32_t bits = self->readOrdered(4);
    float f;
    memcpy(&f, &bits, 4);
    duk_push_number(ctx, f);
    return 1;
}

duk_ret_t ScriptBinaryFileReader::scriptReadDouble(ScriptBinaryFileReader* self, duk_context* ctx)
{
    uint8_t b[8];
    self->takeBytes(b, 8);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | b[i];
    double d;
    memcpy(&d, &bits, 8);
    duk_push_number(ctx, d);
    return 1;
}

// ---- Writers ----

ScriptFileWriterBase::~ScriptFileWriterBase()
{
    // Nobody is left to report to: the failure goes to the log and the file is closed anyway.
    try {
        flush();
    } catch (const std::exception& e) {
        adt::StringBuffer text;
        text.Append("Буфер файла не записан при закрытии: ").Append(fileName.c_str()).Append(": ").Append(e.what());
        adt::WriteLog(adt::LogError, text.c_str());
    }
    file.Close();
}

void ScriptFileWriterBase::startBuffer()
{
    writePos = staticBuffer;
    freeSpace = BufferSize;
}

void ScriptFileWriterBase::put(const void* data, size_t n)
{
    if (n <= static_cast<size_t>(freeSpace > 0 ? freeSpace : 0)) {
        if (n) {
            memcpy(writePos, data, n);
            writePos += n;
            freeSpace -= static_cast<int32_t>(n);
        }
        return;
    }
    const size_t buffered = writePos ? static_cast<size_t>(writePos - staticBuffer) : 0;
    startBuffer();
    if (file.IsOpen() && buffered)
        file.Write(staticBuffer, static_cast<unsigned>(buffered));
    if (file.IsOpen() || writeWhenClosed)
        file.Write(data, static_cast<unsigned>(n));
}

void ScriptFileWriterBase::flush()
{
    const size_t buffered = writePos ? static_cast<size_t>(writePos - staticBuffer) : 0;
    if (writePos)
        startBuffer();
    if (file.IsOpen() && buffered)
        file.Write(staticBuffer, static_cast<unsigned>(buffered));
}

void ScriptFileWriterBase::closeFile()
{
    flush();
    file.Close();
}

duk_ret_t ScriptFileWriterBase::scriptFlush(ScriptFileWriterBase* self, duk_context*)
{
    self->flush();
    return 0;
}

duk_ret_t ScriptFileWriterBase::scriptClose(ScriptFileWriterBase* self, duk_context*)
{
    self->closeFile();
    return 0;
}

void ScriptTextFileWriter::initScriptClass(duk_context* ctx)
{
    using W = ScriptTextFileWriter;
    dukDefineProperty<ScriptGenericScriptFile>(ctx, "fileName", scriptFileName, nullptr);
    dukDefineProperty<W>(ctx, "delimiter", scriptGetDelimiter, scriptSetDelimiter);
    dukDefineProperty<W>(ctx, "codepage", scriptGetCodepage, scriptSetCodepage);
    dukDefineProperty<W>(ctx, "lineSeparator", scriptGetLineSeparator, scriptSetLineSeparator);
    dukDefineMethod<ScriptFileWriterBase>(ctx, "flush", 0, scriptFlush);
    dukDefineMethod<W>(ctx, "write", 2, scriptWrite);
    dukDefineMethod<W>(ctx, "writeLine", -1, scriptWriteLine);
    dukDefineMethod<W>(ctx, "writeCodePoint", 1, scriptWriteCodePoint);
    dukDefineMethod<ScriptFileWriterBase>(ctx, "close", 0, scriptClose);
}

duk_ret_t ScriptTextFileWriter::scriptGetDelimiter(ScriptTextFileWriter* self, duk_context* ctx)
{
    duk_push_string(ctx, self->delimiter.c_str());
    return 1;
}

duk_ret_t ScriptTextFileWriter::scriptSetDelimiter(ScriptTextFileWriter* self, duk_context* ctx)
{
    self->delimiter = dukArgString(ctx, 0);
    return 0;
}

duk_ret_t ScriptTextFileWriter::scriptGetCodepage(ScriptTextFileWriter* self, duk_context* ctx)
{
    duk_push_string(ctx, codepageName(self->codepage));
    return 1;
}

// The writer keeps UTF-8 whatever is assigned.
duk_ret_t ScriptTextFileWriter::scriptSetCodepage(ScriptTextFileWriter*, duk_context*) { return 0; }

duk_ret_t ScriptTextFileWriter::scriptGetLineSeparator(ScriptTextFileWriter* self, duk_context* ctx)
{
    duk_push_string(ctx, self->lineSeparator.c_str());
    return 1;
}

duk_ret_t ScriptTextFileWriter::scriptSetLineSeparator(ScriptTextFileWriter* self, duk_context* ctx)
{
    self->lineSeparator = dukArgString(ctx, 0);
    return 0;
}

duk_ret_t ScriptTextFileWriter::scriptWrite(ScriptTextFileWriter* self, duk_context* ctx)
{
    adt::LongString text = dukArgString(ctx, 0);
    const int width = dukArgInt(ctx, 1);
    if (width > 0) {
        const int length = text.Length();
        text.SetLength(width);
        for (int i = length; i < width; ++i)
            text[i] = ' ';
    }
    self->put(text.c_str(), static_cast<size_t>(text.Length()));
    return 0;
}

duk_ret_t ScriptTextFileWriter::scriptWriteLine(ScriptTextFileWriter* self, duk_context* ctx)
{
    const duk_idx_t n = duk_get_top(ctx);
    for (duk_idx_t i = 0; i < n; ++i) {
        if (i)
            self->put(self->delimiter.c_str(), static_cast<size_t>(self->delimiter.Length()));
        const adt::LongString text = dukArgString(ctx, i);
        self->put(text.c_str(), static_cast<size_t>(text.Length()));
    }
    self->put(self->lineSeparator.c_str(), static_cast<size_t>(self->lineSeparator.Length()));
    return 0;
}

void ScriptTextFileWriter::putCodePoint(uint32_t cp)
{
    uint8_t b[4];
    size_t n;
    if (cp < 0x80) {
        b[0] = static_cast<uint8_t>(cp);
        n = 1;
    } else if (cp < 0x800) {
        b[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
        b[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        b[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
        b[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        b[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        b[0] = static_cast<uint8_t>(0xF0 | ((cp >> 18) & 0x07));
        b[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
        b[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        b[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        n = 4;
    }
    put(b, n);
}

duk_ret_t ScriptTextFileWriter::scriptWriteCodePoint(ScriptTextFileWriter* self, duk_context* ctx)
{
    if (duk_get_top(ctx) >= 1 && duk_is_number(ctx, 0)) {
        self->putCodePoint(static_cast<uint32_t>(dukArgInt(ctx, 0)));
        return 0;
    }
    if (duk_get_top(ctx) < 1 || !duk_is_string(ctx, 0))
        throw adt::Exception("writeCodePoint: Неверно задан аргумент, число или строка");
    const duk_size_t n = duk_get_length(ctx, 0);
    for (duk_size_t i = 0; i < n; ++i) {
        uint32_t cp = static_cast<uint32_t>(duk_char_code_at(ctx, 0, i));
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) {
            const uint32_t low = static_cast<uint32_t>(duk_char_code_at(ctx, 0, i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + (cp - 0xD800) * 1024 + (low - 0xDC00);
                ++i;
            }
        }
        self->putCodePoint(cp);
    }
    return 0;
}

void ScriptBinaryFileWriter::initScriptClass(duk_context* ctx)
{
    using W = ScriptBinaryFileWriter;
    dukDefineProperty<ScriptGenericScriptFile>(ctx, "fileName", scriptFileName, nullptr);
    dukDefineMethod<ScriptFileWriterBase>(ctx, "flush", 0, scriptFlush);
    dukDefineMethod<ScriptFileWriterBase>(ctx, "close", 0, scriptClose);
    dukDefineMethod<W>(ctx, "writeByte", 1, scriptWriteByte);
    dukDefineMethod<W>(ctx, "writeInt16", 1, scriptWriteInt16);
    dukDefineMethod<W>(ctx, "writeInt32", 1, scriptWriteInt32);
    dukDefineMethod<W>(ctx, "writeSingle", 1, scriptWriteSingle);
    dukDefineMethod<W>(ctx, "writeDouble", 1, scriptWriteDouble);
}

namespace {

void putLittleEndian(ScriptFileWriterBase* w, uint64_t v, int n)
{
    uint8_t b[8];
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(v >> (8 * i));
    w->put(b, static_cast<size_t>(n));
}

} // namespace

duk_ret_t ScriptBinaryFileWriter::scriptWriteByte(ScriptBinaryFileWriter* self, duk_context* ctx)
{
    putLittleEndian(self, static_cast<uint32_t>(dukArgInt(ctx, 0)), 1);
    return 0;
}

duk_ret_t ScriptBinaryFileWriter::scriptWriteInt16(ScriptBinaryFileWriter* self, duk_context* ctx)
{
    putLittleEndian(self, static_cast<uint32_t>(dukArgInt(ctx, 0)), 2);
    return 0;
}

duk_ret_t ScriptBinaryFileWriter::scriptWriteInt32(ScriptBinaryFileWriter* self, duk_context* ctx)
{
    putLittleEndian(self, static_cast<uint32_t>(dukArgInt(ctx, 0)), 4);
    return 0;
}

duk_ret_t ScriptBinaryFileWriter::scriptWriteSingle(ScriptBinaryFileWriter* self, duk_context* ctx)
{
    const float f = static_cast<float>(dukArgDouble(ctx, 0));
    uint32_t bits;
    memcpy(&bits, &f, 4);
    putLittleEndian(self, bits, 4);
    return 0;
}

duk_ret_t ScriptBinaryFileWriter::scriptWriteDouble(ScriptBinaryFileWriter* self, duk_context* ctx)
{
    const double d = dukArgDouble(ctx, 0);
    uint64_t bits;
    memcpy(&bits, &d, 8);
    putLittleEndian(self, bits, 8);
    return 0;
}

ScriptTextFileWriter* newTextFileWriter(const char* path, const char* fileName)
{
    auto* w = new ScriptTextFileWriter;
    try {
        createNewScriptFile(w->file, path);
    } catch (...) {
        delete w;
        throw;
    }
    w->fileName = fileName;
    w->startBuffer();
    return w;
}

ScriptBinaryFileWriter* newBinaryFileWriter(const char* path, const char* fileName)
{
    auto* w = new ScriptBinaryFileWriter;
    try {
        createNewScriptFile(w->file, path);
    } catch (...) {
        delete w;
        throw;
    }
    w->fileName = fileName;
    w->startBuffer();
    return w;
}
