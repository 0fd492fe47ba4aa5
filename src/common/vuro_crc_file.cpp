#include "common/vuro_crc_file.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_path.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "adt/adt_xxhash.h"

namespace {

constexpr unsigned BLOCK_SIZE = 1048576;
constexpr size_t HEADER_SIZE = 12;
constexpr uint32_t TAG_NAME = 1;
constexpr uint32_t TAG_HASH = 2;
constexpr uint32_t TAG_SIZE = 3;

const char* const invalidDatFile = "Invalid crc dat file";

std::string absolutePath(const char* path)
{
    char resolved[PATH_MAX];
    if (::realpath(path, resolved))
        return resolved;
    // The executable need not exist (a list is also written for a program
    // about to be installed): make the path absolute without resolving it.
    if (path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

uint64_t readU64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

uint32_t readU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putLe(uint8_t* p, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

VuroCrcFile::VuroCrcItem::~VuroCrcItem() = default;

VuroCrcFile::VuroCrcFile(const char* exePath, const char* extension) : _extension(extension)
{
    std::string full = absolutePath(exePath);
    for (char& c : full)
        if (c == '\\')
            c = '/';
    const size_t slash = full.rfind('/');
    _folder.Assign(full.substr(0, slash + 1).c_str());
    _exeName.Assign(full.substr(slash + 1).c_str());
}

VuroCrcFile::~VuroCrcFile()
{
    _items.Clear();
}

void VuroCrcFile::getCrcFileName(adt::FilePath& path) const
{
    std::string name = _exeName.c_str();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    path.Assign(_folder.c_str());
    path.Append(name.c_str());
    path.Append(".");
    path.Append(_extension.c_str());
}

VuroCrcFile::VuroCrcItem* VuroCrcFile::addItem(const char* name, size_t length)
{
    auto* item = new VuroCrcItem;
    item->name.Assign(name, int(length));
    _items.PushBack(item);
    return item;
}

VuroCrcFile::VuroCrcItem* VuroCrcFile::findItem(const char* name) const
{
    for (adt::ListItem* i = _items.head; i; i = i->next) {
        auto* item = static_cast<VuroCrcItem*>(i);
        if (std::strcmp(item->name.c_str(), name) == 0)
            return item;
    }
    return nullptr;
}

void VuroCrcFile::clearStep()
{
    _currentFile.Clear();
    _expectedHash = 0;
    _computedHash = 0;
}

void VuroCrcFile::load()
{
    adt::FilePath listPath;
    getCrcFileName(listPath);
    _currentFile.Assign(listPath.c_str());
    adt::File file(listPath.c_str(), adt::AccessRead);
    const size_t length = file.Size();
    if (length < HEADER_SIZE + 1)
        throw adt::DetailedException(invalidDatFile, listPath.c_str());
    uint8_t header[HEADER_SIZE];
    if (file.Read(header, HEADER_SIZE) != HEADER_SIZE)
        throw adt::DetailedException(invalidDatFile, listPath.c_str());
    const uint64_t storedHash = readU64(header);
    const uint32_t bodyLength = readU32(header + 8);
    if (bodyLength != length - HEADER_SIZE)
        throw adt::DetailedException(invalidDatFile, listPath.c_str());
    std::unique_ptr<uint8_t[]> body(new uint8_t[bodyLength]);
    unsigned got = 0;
    while (got < bodyLength) {
        const unsigned n = file.Read(body.get() + got, bodyLength - got);
        if (n == 0)
            break;
        got += n;
    }
    if (got != bodyLength)
        throw adt::DetailedException(invalidDatFile, listPath.c_str());
    _expectedHash = storedHash;
    _computedHash = adt::XXHash::digest(body.get(), bodyLength);
    if (_computedHash != storedHash)
        throw adt::DetailedException("Invalid crc file", listPath.c_str());

    _items.Clear();
    adt::TaggedBufferReader reader(body.get(), bodyLength);
    VuroCrcItem* last = nullptr;
    while (const auto tag = reader.NextTag()) {
        switch (tag) {
        case TAG_NAME: {
            adt::LongString name;
            reader.GetUtf8(name);
            last = addItem(name.c_str(), size_t(name.Length()));
            break;
        }
        case TAG_HASH:
            if (last)
                last->hash = reader.GetUint64();
            break;
        case TAG_SIZE:
            if (last)
                last->size = reader.GetUint64();
            break;
        default:
            break;
        }
    }
    clearStep();
}

void VuroCrcFile::hashFile(const char* name, uint64_t& hash, uint64_t& size)
{
    const std::string path = std::string(_folder.c_str()) + name;
    adt::File file(path.c_str(), adt::AccessRead);
    size = file.Size();
    adt::XXHash hasher;
    if (!_block)
        _block.reset(new uint8_t[BLOCK_SIZE]);
    while (const unsigned n = file.Read(_block.get(), BLOCK_SIZE))
        hasher.add(_block.get(), n);
    hash = hasher.digest();
}

void VuroCrcFile::calcItem(const VuroCrcItem& item, adt::LongString& outName, uint64_t& outHash, uint64_t& outSize)
{
    outName = item.name;
    hashFile(item.name.c_str(), outHash, outSize);
}

void VuroCrcFile::checkItem(VuroCrcItem& item)
{
    _currentFile.Assign(item.name.c_str());
    _expectedHash = item.hash;
    uint64_t size = 0;
    hashFile(item.name.c_str(), _computedHash, size);
    if (size != item.size)
        throw adt::DetailedException("Invalid crc (file size)", item.name.c_str());
    if (_computedHash != item.hash)
        throw adt::DetailedException("Invalid crc", item.name.c_str());
    clearStep();
}

void VuroCrcFile::checkAll()
{
    for (adt::ListItem* i = _items.head; i; i = i->next)
        checkItem(*static_cast<VuroCrcItem*>(i));
}

void VuroCrcFile::checkFile(const char* name)
{
    VuroCrcItem* item = findItem(name);
    if (!item)
        throw adt::DetailedException("Crc not found", name);
    checkItem(*item);
}

void VuroCrcFile::calc(const char* name, uint64_t& expectedHash, uint64_t& expectedSize, adt::LongString& outName,
                       uint64_t& outHash, uint64_t& outSize)
{
    const size_t folderLength = size_t(_folder.Length());
    if (std::strncmp(name, _folder.c_str(), folderLength) == 0)
        name += folderLength;
    VuroCrcItem* item = findItem(name);
    if (!item)
        throw adt::DetailedException("Crc not found", name);
    expectedHash = item->hash;
    expectedSize = item->size;
    calcItem(*item, outName, outHash, outSize);
}

void VuroCrcFile::addFiles(const char* listFile)
{
    if (_items.IsEmpty())
        addItem(_exeName.c_str(), size_t(_exeName.Length()));
    adt::File file(listFile, adt::AccessRead);
    std::string text(file.Size(), '\0');
    size_t got = 0;
    while (got < text.size()) {
        const unsigned n = file.Read(text.data() + got, unsigned(text.size() - got));
        if (n == 0)
            break;
        got += n;
    }
    text.resize(got);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        size_t first = pos;
        while (first < end && uint8_t(text[first]) >= 1 && uint8_t(text[first]) <= 32)
            ++first;
        size_t last = end;
        while (last > first && uint8_t(text[last - 1]) <= 32)
            --last;
        if (last > first)
            addItem(text.data() + first, last - first);
        pos = end + 1;
    }
}

void VuroCrcFile::store()
{
    if (_items.IsEmpty())
        addItem(_exeName.c_str(), size_t(_exeName.Length()));
    adt::MemoryTaggedWriter body;
    for (adt::ListItem* i = _items.head; i; i = i->next) {
        auto* item = static_cast<VuroCrcItem*>(i);
        _currentFile.Assign(item->name.c_str());
        hashFile(item->name.c_str(), item->hash, item->size);
        body.PutUtf8(TAG_NAME, item->name);
        body.PutUint64(TAG_HASH, item->hash);
        body.PutUint64(TAG_SIZE, item->size);
    }
    adt::MemoryBuffer bytes;
    body.AssignTo(bytes);
    uint8_t header[HEADER_SIZE];
    putLe(header, adt::XXHash::digest(bytes.Data(), bytes.Size()), 8);
    putLe(header + 8, bytes.Size(), 4);

    adt::FilePath listPath;
    getCrcFileName(listPath);
    _currentFile.Assign(listPath.c_str());
    adt::File file(listPath.c_str(), adt::AccessWrite | adt::CreateOrTruncate);
    file.Write(header, HEADER_SIZE);
    if (bytes.Size())
        file.Write(bytes.Data(), unsigned(bytes.Size()));
    file.Close();
    clearStep();
}
