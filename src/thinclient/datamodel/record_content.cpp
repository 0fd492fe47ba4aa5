#include "thinclient/datamodel/record_content.h"

#include <cstring>

namespace dm {

const char* const blobReceivingTitles[3] = {"отложенное", "получать размер", "получать значение"};

uint32_t BlobMemory::word() const
{
    uint32_t w;
    std::memcpy(&w, Data(), 4);
    return w;
}

void BlobMemory::setWord(uint32_t w)
{
    std::memcpy(Data(), &w, 4);
}

void BlobMemory::ensureHeader()
{
    if (hasHeader())
        return;
    SetSize(HeaderSize);
    std::memset(Data(), 0, HeaderSize);
}

void BlobMemory::dropErrorAndSize()
{
    _error.reset();
    _size.reset();
}

uint32_t BlobMemory::transactionNo() const
{
    return hasHeader() ? word() & TransactionMask : 0xFFFFFFFFu;
}

void BlobMemory::transactionNo(uint32_t n)
{
    ensureHeader();
    setWord((word() & LoadingBit) | (n & TransactionMask));
}

int32_t BlobMemory::fieldId() const
{
    if (!hasHeader())
        return 0;
    int32_t id;
    std::memcpy(&id, Data() + 4, 4);
    return id;
}

void BlobMemory::fieldId(int32_t id)
{
    ensureHeader();
    std::memcpy(Data() + 4, &id, 4);
}

void BlobMemory::setLoading(int32_t id)
{
    dropErrorAndSize();
    SetSize(HeaderSize);
    std::memset(Data(), 0, HeaderSize);
    setWord(LoadingBit);
    fieldId(id);
}

const uint8_t* BlobMemory::content() const
{
    return Size() > HeaderSize ? Data() + HeaderSize : nullptr;
}

const uint8_t* BlobMemory::content(size_t& size) const
{
    size = contentSize();
    return content();
}

void BlobMemory::getContent(adt::MemoryBuffer& out) const
{
    out.Clear();
    if (contentSize() > 0)
        out.Assign(content(), contentSize());
}

size_t BlobMemory::contentSize() const
{
    return Size() > HeaderSize ? Size() - HeaderSize : 0;
}

void BlobMemory::content(const void* data, size_t size)
{
    dropErrorAndSize();
    ensureHeader();
    SetSize(HeaderSize + size);
    setWord(word() & ~LoadingBit);
    if (size)
        std::memcpy(Data() + HeaderSize, data, size);
}

void BlobMemory::content(uint32_t n, int32_t id, const void* data, size_t size)
{
    dropErrorAndSize();
    ensureHeader();
    SetSize(HeaderSize + size);
    fieldId(id);
    setWord(word() | (n & TransactionMask));
    if (size)
        std::memcpy(Data() + HeaderSize, data, size);
}

void BlobMemory::setError(const adt::LongString& text, const adt::LongString& detail)
{
    if (text.Length() == 0 && detail.Length() == 0) {
        _error.reset();
    } else {
        ensureHeader();
        SetSize(HeaderSize);
        setWord(word() & ~LoadingBit);
        _error = std::make_unique<core::Error>(text, detail);
    }
    _size = -1;
}

bool BlobMemory::isError() const
{
    return _error && !_error->isEmpty();
}

int64_t BlobMemory::blobSize() const
{
    return _size ? *_size : int64_t(contentSize());
}

void BlobMemory::blobSize(int64_t size)
{
    _error.reset();
    Clear();
    _size = size;
}

bool BlobMemory::loading(core::Error& error, int32_t receiving) const
{
    if (_error) {
        error = *_error;
        return false;
    }
    if (receiving == brValue || !_size)
        return !hasHeader() || (word() & LoadingBit) != 0;
    return false;
}

adt::SharedPtr<BlobMemory> BlobMemory::clone() const
{
    adt::SharedPtr<BlobMemory> copy(new BlobMemory);
    if (Size())
        copy->Assign(Data(), Size());
    return copy;
}

bool BlobContainer::findExactly(int32_t fieldId, uint32_t n, adt::SharedPtr<BlobMemory>& out) const
{
    out = nullptr;
    for (const adt::SharedPtr<BlobMemory>& e : _entries) {
        const bool matches = fieldId != 0 ? e->hasHeader() && e->fieldId() == fieldId && e->transactionNo() == n
                                          : e->fieldId() == 0 && e->transactionNo() == n;
        if (matches) {
            out = e;
            return true;
        }
    }
    return false;
}

bool BlobContainer::findNearest(int32_t fieldId, uint32_t n, adt::SharedPtr<BlobMemory>& out) const
{
    out = nullptr;
    BlobMemory* best = nullptr;
    for (const adt::SharedPtr<BlobMemory>& e : _entries) {
        if (n == AnyTransaction) {
            if (e->fieldId() != fieldId)
                continue;
            if (!e->hasHeader()) {
                best = e.get();
                break;
            }
        } else if (!e->hasHeader() || e->fieldId() != fieldId || e->transactionNo() > n) {
            continue;
        }
        if (!best || e->transactionNo() > best->transactionNo() || !best->hasHeader())
            best = e.get();
        if (n != AnyTransaction && e->transactionNo() == n)
            break;
    }
    out = best;
    return best != nullptr;
}

adt::SharedPtr<BlobMemory> BlobContainer::load(int32_t fieldId)
{
    adt::SharedPtr<BlobMemory> entry;
    if (!findExactly(fieldId, 0, entry)) {
        entry = new BlobMemory;
        _entries.pushBack(entry);
    }
    entry->setLoading(fieldId);
    return entry;
}

bool BlobContainer::add(int32_t fieldId, uint32_t n, const void* data, size_t size)
{
    adt::SharedPtr<BlobMemory> entry;
    if (findExactly(fieldId, n, entry)) {
        entry->content(data, size);
        return false;
    }
    entry = new BlobMemory;
    entry->content(n, fieldId, data, size);
    _entries.pushBack(entry);
    return true;
}

void BlobContainer::setBlobSize(int32_t fieldId, int64_t size)
{
    adt::SharedPtr<BlobMemory> entry;
    if (!findExactly(fieldId, 0, entry)) {
        entry = new BlobMemory;
        _entries.pushBack(entry);
    }
    entry->blobSize(size);
}

template <class Test>
bool BlobContainer::removeWhere(Test test)
{
    bool removed = false;
    for (size_t i = _entries.count(); i-- > 0;) {
        if (test(*_entries[i])) {
            _entries.deleteAt(i);
            removed = true;
        }
    }
    return removed;
}

void BlobContainer::deleteTransaction(uint32_t n)
{
    removeWhere([n](const BlobMemory& e) { return e.transactionNo() == n; });
}

void BlobContainer::refreshField(int32_t fieldId)
{
    removeWhere([fieldId](const BlobMemory& e) {
        return e.hasHeader() && e.transactionNo() == 0 && e.fieldId() == fieldId;
    });
}

bool BlobContainer::deleteOriginal()
{
    return removeWhere([](const BlobMemory& e) { return e.hasHeader() && e.transactionNo() == 0; });
}

void BlobContainer::commit(uint32_t)
{
    _entries.clear();
}

void BlobContainer::rollback(uint32_t n)
{
    removeWhere([n](const BlobMemory& e) { return !e.hasHeader() || e.transactionNo() >= n; });
}

void BlobContainer::moveFrom(BlobContainer& other)
{
    for (adt::SharedPtr<BlobMemory>& e : other._entries)
        _entries.pushBack(std::move(e));
    other._entries.clear();
}

adt::SharedPtr<BlobContainer> BlobContainer::clone() const
{
    adt::SharedPtr<BlobContainer> copy(new BlobContainer);
    for (const adt::SharedPtr<BlobMemory>& e : _entries)
        copy->_entries.pushBack(e->clone());
    return copy;
}

void BlobFileSha1Cache::addCheckSum(int32_t fieldId, const uint8_t sha1[20])
{
    if (Item* item = _items.FindKey(fieldId)) {
        std::memcpy(item->sha1, sha1, 20);
        return;
    }
    Item item{fieldId, {}};
    std::memcpy(item.sha1, sha1, 20);
    _items.InsertNew(item);
}

bool BlobFileSha1Cache::getCheckSum(int32_t fieldId, uint8_t sha1[20]) const
{
    const Item* item = _items.FindKey(fieldId);
    if (!item)
        return false;
    std::memcpy(sha1, item->sha1, 20);
    return true;
}

} // namespace dm
