// Local files for scripts: the conventions of the FileSystem package (paths,
// code-page names) and the file objects it creates, text and binary readers
// and writers over an 8,192-byte block buffer.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_file.h"
#include "adt/adt_path.h"
#include "adt/adt_string.h"
#include "thinclient/js/dukcpp.h"

enum class Codepage : int32_t {
    unknown = 0,
    cp1251 = 1,
    cp866 = 2,
    utf8 = 3,
    utf16 = 4,
};

// The name lower-cased and looked up exactly; anything else is unknown.
Codepage getCpType(const char* name);
// "cp1251", "cp866", "utf8", "utf16"; "" for unknown.
const char* codepageName(Codepage codepage);
// Text read in a code page as the script's UTF-8. Readers always hold utf8,
// whose text passes unchanged.
adt::LongString encodeCpToUtf8(Codepage codepage, const uint8_t* data, size_t size);

// A path argument as the file system takes it (core::encodePathForOS): the
// text cut to the path buffer and every backslash made a slash; nothing
// else changes.
void scriptArgPath(duk_context* ctx, duk_idx_t i, adt::FilePath& out);
// Throws "<function>: Кодировка не поддерживается <name>" unless the
// argument names a code page of the table.
void checkScriptCodepage(duk_context* ctx, duk_idx_t i, const char* function);
// Reads from the file's position to its end, growing with what arrives.
void readRestOfFile(adt::File& file, adt::MemoryBuffer& out);
// Creates the file anew for writing: an existing one is deleted first.
void createNewScriptFile(adt::File& file, const char* path);

class ScriptGenericScriptFile : public ScriptableObject {
public:
    static constexpr int32_t BufferSize = 8192;

    // The object dies with its script object, closing its file.
    void unlinkScriptObject() override;
    static duk_ret_t scriptFileName(ScriptGenericScriptFile* self, duk_context* ctx);

    adt::File file;
    adt::LongString fileName;
    uint8_t staticBuffer[BufferSize];
};

class ScriptGenericFileReader : public ScriptGenericScriptFile {
public:
    // Reads the whole file into wholeContent and closes it; a read error is
    // raised rather than leaving a reader that looks like an empty file.
    virtual void fillBuffer();
    // The next block of the open file; nothing once the file is closed.
    virtual void nextInput();

    // The next n bytes, across blocks; "Обнаружен конец файла" when fewer are left.
    void takeBytes(uint8_t* out, int n);
    void defineReaderMembers(duk_context* ctx);

    static duk_ret_t scriptEof(ScriptGenericFileReader* self, duk_context* ctx);
    static duk_ret_t scriptSize(ScriptGenericFileReader* self, duk_context* ctx);
    static duk_ret_t scriptPosition(ScriptGenericFileReader* self, duk_context* ctx);
    static duk_ret_t scriptClose(ScriptGenericFileReader* self, duk_context* ctx);

    int32_t remaining = 0;
    const uint8_t* cursor = nullptr;
    adt::MemoryBuffer wholeContent;
};

class ScriptTextFileReader : public ScriptGenericFileReader {
public:
    void initScriptClass(duk_context* ctx) override;

    static duk_ret_t scriptReadLine(ScriptTextFileReader* self, duk_context* ctx);
    static duk_ret_t scriptReadToEnd(ScriptTextFileReader* self, duk_context* ctx);

    Codepage codepage = Codepage::utf8;
    int32_t readsDone = 0;

private:
    void startRead();
    void pushText(duk_context* ctx, const adt::MemoryBuffer& bytes);
};

class ScriptBinaryFileReader : public ScriptGenericFileReader {
public:
    void initScriptClass(duk_context* ctx) override;

    static duk_ret_t scriptGetBigEndian(ScriptBinaryFileReader* self, duk_context* ctx);
    static duk_ret_t scriptSetBigEndian(ScriptBinaryFileReader* self, duk_context* ctx);
    static duk_ret_t scriptReadByte(ScriptBinaryFileReader* self, duk_context* ctx);
    static duk_ret_t scriptReadInt16(ScriptBinaryFileReader* self, duk_context* ctx);
    static duk_ret_t scriptReadInt32(ScriptBinaryFileReader* self, duk_context* ctx);
    static duk_ret_t scriptReadUInt32(ScriptBinaryFileReader* self, duk_context* ctx);
    static duk_ret_t scriptReadSingle(ScriptBinaryFileReader* self, duk_context* ctx);
    static duk_ret_t scriptReadDouble(ScriptBinaryFileReader* self, duk_context* ctx);

    bool bigEndian = false;

private:
    uint32_t readOrdered(int n);
};

// The put of both writers: small pieces collect in the buffer, a piece that
// does not fit goes straight to the file after the buffered bytes.
class ScriptFileWriterBase : public ScriptGenericScriptFile {
public:
    ~ScriptFileWriterBase() override;
    void put(const void* data, size_t n);
    void flush();
    void closeFile();

    static duk_ret_t scriptFlush(ScriptFileWriterBase* self, duk_context* ctx);
    static duk_ret_t scriptClose(ScriptFileWriterBase* self, duk_context* ctx);

    uint8_t* writePos = nullptr;
    int32_t freeSpace = 0;
    // The text writer writes a piece that does not fit even to a closed file
    // (and fails there); the binary writer drops it.
    bool writeWhenClosed = true;

    // A writer made for a new file starts with an empty buffer; one made to
    // append starts without, so that its first piece goes to the file.
    void startBuffer();
};

class ScriptTextFileWriter : public ScriptFileWriterBase {
public:
    void initScriptClass(duk_context* ctx) override;

    static duk_ret_t scriptGetDelimiter(ScriptTextFileWriter* self, duk_context* ctx);
    static duk_ret_t scriptSetDelimiter(ScriptTextFileWriter* self, duk_context* ctx);
    static duk_ret_t scriptGetCodepage(ScriptTextFileWriter* self, duk_context* ctx);
    static duk_ret_t scriptSetCodepage(ScriptTextFileWriter* self, duk_context* ctx);
    static duk_ret_t scriptGetLineSeparator(ScriptTextFileWriter* self, duk_context* ctx);
    static duk_ret_t scriptSetLineSeparator(ScriptTextFileWriter* self, duk_context* ctx);
    static duk_ret_t scriptWrite(ScriptTextFileWriter* self, duk_context* ctx);
    static duk_ret_t scriptWriteLine(ScriptTextFileWriter* self, duk_context* ctx);
    static duk_ret_t scriptWriteCodePoint(ScriptTextFileWriter* self, duk_context* ctx);

    adt::LongString delimiter{" "};
    adt::LongString lineSeparator{"\n"};
    Codepage codepage = Codepage::utf8;

private:
    void putCodePoint(uint32_t cp);
};

class ScriptBinaryFileWriter : public ScriptFileWriterBase {
public:
    ScriptBinaryFileWriter() { writeWhenClosed = false; }
    void initScriptClass(duk_context* ctx) override;

    static duk_ret_t scriptWriteByte(ScriptBinaryFileWriter* self, duk_context* ctx);
    static duk_ret_t scriptWriteInt16(ScriptBinaryFileWriter* self, duk_context* ctx);
    static duk_ret_t scriptWriteInt32(ScriptBinaryFileWriter* self, duk_context* ctx);
    static duk_ret_t scriptWriteSingle(ScriptBinaryFileWriter* self, duk_context* ctx);
    static duk_ret_t scriptWriteDouble(ScriptBinaryFileWriter* self, duk_context* ctx);
};

// Writers for a new file at path (fileName shown as given); the reader
// functions open an existing one.
ScriptTextFileWriter* newTextFileWriter(const char* path, const char* fileName);
ScriptBinaryFileWriter* newBinaryFileWriter(const char* path, const char* fileName);
