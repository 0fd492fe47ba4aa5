#include "thinclient/tools/scripting/drop_files.h"

#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/js/binary_object.h"
#include "thinclient/js/dukcpp.h"

namespace tools {

namespace {

// Drops a script's reference through a local, so that the member is already
// empty if it was the last one.
template <class T>
void dropScriptReference(adt::SharedPtr<T>& reference)
{
    adt::SharedPtr<T> last = std::move(reference);
}

duk_ret_t entryName(ScriptFileContent* self, duk_context* ctx)
{
    duk_push_lstring(ctx, self->name.c_str(), duk_size_t(self->name.Length()));
    return 1;
}

duk_ret_t entryContent(ScriptFileContent* self, duk_context* ctx)
{
    auto* binary = new ScriptableBinaryObject();
    self->getFileContent(binary->bytes);
    dukPushNativeObject(ctx, binary);
    return 1;
}

duk_ret_t dropFileCount(ScriptDropFiles* self, duk_context* ctx)
{
    duk_push_int(ctx, self->fileCount());
    return 1;
}

} // namespace

ScriptFileContent::ScriptFileContent(const adt::LongString& name) : name(name), readFromFile(true) {}

ScriptFileContent::ScriptFileContent(const adt::LongString& name, adt::MemoryBuffer& bytes)
    : name(name), readFromFile(false)
{
    content.MoveFrom(bytes);
}

ScriptFileContent::~ScriptFileContent() = default;

void ScriptFileContent::initScriptClass(duk_hthread* ctx)
{
    dukDefineProperty<ScriptFileContent>(ctx, "name", entryName, nullptr);
    dukDefineProperty<ScriptFileContent>(ctx, "content", entryContent, nullptr);
}

void ScriptFileContent::initScriptObject(duk_hthread*) { _scriptReference = adt::SharedPtr<ScriptFileContent>(this); }

void ScriptFileContent::unlinkScriptObject() { dropScriptReference(_scriptReference); }

void ScriptFileContent::dispose()
{
    ScriptableRcObject::dispose();
    dropScriptReference(_scriptReference);
}

void ScriptFileContent::getFileContent(adt::MemoryBuffer& buffer) const
{
    if (!readFromFile) {
        buffer.Assign(content.Data(), content.Size());
        return;
    }
    buffer.Clear();
    // Grows with what arrives rather than trusting the size: the file may
    // change while it is read. A folder opens but does not read.
    adt::File file;
    try {
        if (file.TryOpen(name.c_str(), adt::AccessRead)) {
            uint8_t block[65536];
            for (unsigned n; (n = file.Read(block, sizeof block)) != 0;)
                buffer.Append(block, n);
            return;
        }
    } catch (const adt::Exception&) {
        buffer.Clear();
    }
    adt::StringBuffer line;
    line.Append("оnDropFiles: ошибка доступа к файлу ").Append(name.c_str());
    adt::WriteLog(adt::LogError, line.c_str());
}

ScriptDropFiles::ScriptDropFiles() = default;

ScriptDropFiles::~ScriptDropFiles() { _files.clear(); }

void ScriptDropFiles::initScriptClass(duk_hthread* ctx)
{
    dukDefineProperty<ScriptDropFiles>(ctx, "fileCount", dropFileCount, nullptr);
}

void ScriptDropFiles::initScriptObject(duk_hthread*) { _scriptReference = adt::SharedPtr<ScriptDropFiles>(this); }

void ScriptDropFiles::unlinkScriptObject() { dropScriptReference(_scriptReference); }

void ScriptDropFiles::dispose()
{
    ScriptableRcObject::dispose();
    dropScriptReference(_scriptReference);
}

uint32_t ScriptDropFiles::getScriptCaps() { return DUK_NATIVE_CAP_ITEMS; }

int ScriptDropFiles::getScriptItem(duk_hthread* ctx, int index)
{
    if (index < 0 || index >= fileCount())
        return 0;
    dukPushNativeObject(ctx, _files[size_t(index)].get());
    return 1;
}

void ScriptDropFiles::addFile(const adt::LongString& name)
{
    _files.pushBack(adt::OwnedPtr<ScriptFileContent>(new ScriptFileContent(name)));
}

void ScriptDropFiles::addFile(const adt::LongString& name, adt::MemoryBuffer& bytes)
{
    _files.pushBack(adt::OwnedPtr<ScriptFileContent>(new ScriptFileContent(name, bytes)));
}

adt::OwnedPtr<ScriptFileContent>& ScriptDropFiles::getScriptFileObject(int index)
{
    ADT_ASSERT_TEXT(index >= 0 && _files.validIndex(size_t(index)), "_files.validIndex(index)");
    return _files[size_t(index)];
}

} // namespace tools
