// Files dropped onto a form's grid or tree control, as the form script sees
// them: one object per drop, one entry per file with its name and, on
// demand, its bytes.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/scriptable_rc_object.h"

namespace tools {

class ScriptFileContent : public dm::ScriptableRcObject {
public:
    // A drop of a file name: the bytes are read from disk at every request.
    explicit ScriptFileContent(const adt::LongString& name);
    // A drop of contents: the entry takes over the bytes.
    ScriptFileContent(const adt::LongString& name, adt::MemoryBuffer& bytes);
    ~ScriptFileContent() override;

    void initScriptClass(duk_hthread* ctx) override;
    // The script's reference keeps the entry alive until its proxy goes.
    void initScriptObject(duk_hthread* ctx) override;
    void unlinkScriptObject() override;
    // Scripts see the entry as released; their reference goes with it.
    void dispose() override;

    // The dropped bytes, or the file read anew. A file that cannot be read
    // gives no bytes and one ERR line "оnDropFiles: ошибка доступа к файлу "
    // with the name.
    void getFileContent(adt::MemoryBuffer& buffer) const;

    adt::LongString name;
    adt::MemoryBuffer content;
    bool readFromFile;

private:
    adt::SharedPtr<ScriptFileContent> _scriptReference;
};

class ScriptDropFiles : public dm::ScriptableRcObject {
public:
    ScriptDropFiles();
    // Disposes and releases every entry.
    ~ScriptDropFiles() override;

    void initScriptClass(duk_hthread* ctx) override;
    void initScriptObject(duk_hthread* ctx) override;
    void unlinkScriptObject() override;
    void dispose() override;
    // Indexed access: the entries by position.
    uint32_t getScriptCaps() override;
    int getScriptItem(duk_hthread* ctx, int index) override;

    void addFile(const adt::LongString& name);
    void addFile(const adt::LongString& name, adt::MemoryBuffer& bytes);
    int fileCount() const { return int(_files.count()); }
    // index must be below the number of entries.
    adt::OwnedPtr<ScriptFileContent>& getScriptFileObject(int index);

private:
    adt::Array<adt::OwnedPtr<ScriptFileContent>> _files;
    adt::SharedPtr<ScriptDropFiles> _scriptReference;
};

} // namespace tools
