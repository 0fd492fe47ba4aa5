// The checksum list of the installed client files: one file beside the
// executable that records, for every installed file, its name relative to the
// executable's folder, its size and the XXH64 of its content, and protects
// itself with the XXH64 of its own body. It detects damage, nothing more.
//
// Layout (little-endian): 8 bytes XXH64 (seed 0) of the body, 4 bytes the
// body's length, the body: a tagged stream without signature of, per file,
// item 1 (the name, wire text), item 2 (8 bytes hash), item 3 (8 bytes size).
#pragma once

#include <cstdint>
#include <memory>

#include "adt/adt_list.h"
#include "adt/adt_string.h"

namespace adt {
class FilePath;
}

class VuroCrcFile {
public:
    class VuroCrcItem : public adt::ListItem {
    public:
        ~VuroCrcItem() override;
        adt::LongString name;
        uint64_t hash = 0;
        uint64_t size = 0;
    };

    // No file is read; exePath is made absolute.
    VuroCrcFile(const char* exePath, const char* extension);
    ~VuroCrcFile();
    VuroCrcFile(const VuroCrcFile&) = delete;
    VuroCrcFile& operator=(const VuroCrcFile&) = delete;

    // The folder, the executable's name cut before its last '.', '.' and the
    // extension.
    void getCrcFileName(adt::FilePath& path) const;
    // Reads and checks the list: adt::DetailedException "Invalid crc dat
    // file" or "Invalid crc file" with the list's path; the file layer's
    // error when it cannot be opened.
    void load();
    // The first mismatch in list order: "Invalid crc (file size)" or
    // "Invalid crc" with the item's name.
    void checkAll();
    // "Crc not found" when no item has exactly this name.
    void checkFile(const char* name);
    // name may also carry the folder in front.
    void calc(const char* name, uint64_t& expectedHash, uint64_t& expectedSize, adt::LongString& outName,
              uint64_t& outHash, uint64_t& outSize);
    void calcItem(const VuroCrcItem& item, adt::LongString& outName, uint64_t& outHash, uint64_t& outSize);
    // One name a line, relative to the folder; the executable comes first.
    void addFiles(const char* listFile);
    // Hashes every item and writes the list; a missing file writes nothing.
    void store();

    const adt::GenericList& items() const { return _items; }
    const adt::LongString& currentFile() const { return _currentFile; }
    const adt::LongString& folder() const { return _folder; }

private:
    VuroCrcItem* addItem(const char* name, size_t length);
    VuroCrcItem* findItem(const char* name) const;
    void checkItem(VuroCrcItem& item);
    // Reads folder + name in 1 MiB blocks.
    void hashFile(const char* name, uint64_t& hash, uint64_t& size);
    void clearStep();

    adt::LongString _currentFile;
    uint64_t _expectedHash = 0;
    uint64_t _computedHash = 0;
    adt::GenericList _items;
    adt::LongString _folder;
    adt::LongString _exeName;
    adt::LongString _extension;
    // The read buffer, kept across the files of one check.
    std::unique_ptr<uint8_t[]> _block;
};
