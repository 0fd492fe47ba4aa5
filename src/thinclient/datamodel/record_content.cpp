#include "thinclient/datamodel/record_content.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "adt/adt_assert.h"
#include "adt/adt_date.h"
#include "adt/adt_encoding.h"
#include "adt/adt_exception.h"
#include "adt/adt_string_view.h"
#include "thinclient/datamodel/record_parser.h"
#include "thinclient/datamodel/table_metadata.h"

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

int32_t doubleToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

namespace {

constexpr uint32_t TypeMask = 0xFFu;
constexpr uint32_t VersionedFlagMask = 0xFF000000u;

uint8_t contentTypeOf(const FieldDescriptor& f, uint32_t& flags, uint32_t& offset)
{
    switch (f.dataType) {
    case PRIMARYKEY:
    case FLOAT:
    case DATETIME:
    case INTERVAL:
    case DIRECTORY:
    case METATREENODE:
        return RecordContent::RCT_DOUBLE;
    case INTEGER:
        return RecordContent::RCT_INT32;
    case STRING:
    case BIGNUMBER:
        return RecordContent::RCT_ANSI;
    case BOOLEAN:
        return RecordContent::RCT_BOOL;
    case BLOB:
    case FILE:
    case GEOMETRY:
        return RecordContent::RCT_BLOB;
    case VARIANT:
        flags |= RecordContent::FF_UNVERSIONED;
        offset = RecordContent::NoSlot;
        return RecordContent::RCT_REF;
    case UNICODE:
        return RecordContent::RCT_UTF16;
    default:
        flags |= RecordContent::FF_UNVERSIONED;
        return RecordContent::RCT_NONE;
    }
}

} // namespace

RecordContent::Content& RecordContent::getContent()
{
    return const_cast<Content&>(static_cast<const RecordContent*>(this)->getContent());
}

const RecordContent::Content& RecordContent::getContent() const
{
    ADT_ASSERT_TEXT(Size() >= 24, "sizeof(Content) <= Size()");
    const Content* c = reinterpret_cast<const Content*>(Data());
    ADT_ASSERT_TEXT(headerSize(c->fieldCount) <= Size(), "headerSize(content->fieldCount) <= Size()");
    return *c;
}

void RecordContent::checkIndex(int i, bool recordIdToo) const
{
    const int64_t limit = int64_t(fieldCount()) + (recordIdToo ? 1 : 0);
    if (i < 0 || i >= limit)
        throw adt::Exception("RecordContent: Invalid field index");
}

void RecordContent::invalidType()
{
    throw adt::Exception("RecordContent: Invalid field type");
}

const RecordContent::Field& RecordContent::field(int i) const
{
    checkIndex(i, false);
    return getContent().fields()[i];
}

RecordContent::Field& RecordContent::entry(int i)
{
    checkIndex(i, false);
    return getContent().fields()[i];
}

void RecordContent::checkValue(const Field& f, size_t size) const
{
    ADT_ASSERT_TEXT(f.offset >= headerSize(fieldCount()), "f.offset >= headerSize(rc->fieldCount)");
    ADT_ASSERT_TEXT(f.offset < Size() && size <= Size() - f.offset, "f.offset < Size()");
}

size_t RecordContent::valueLength(const Field& f) const
{
    switch (f.type()) {
    case RCT_INT32:
        return 4;
    case RCT_DOUBLE:
    case RCT_BLOB:
        return 8;
    case RCT_ANSI: {
        checkValue(f, 1);
        const void* nul = std::memchr(Data() + f.offset, 0, Size() - f.offset);
        ADT_ASSERT_TEXT(nul != nullptr, "valid");
        return size_t(static_cast<const uint8_t*>(nul) - (Data() + f.offset)) + 1;
    }
    case RCT_UTF16: {
        checkValue(f, 2);
        size_t units = 0;
        for (;; ++units) {
            ADT_ASSERT_TEXT(f.offset + 2 * units + 2 <= Size(), "valid");
            uint16_t u;
            std::memcpy(&u, Data() + f.offset + 2 * units, 2);
            if (u == 0)
                break;
        }
        return 2 * units + 2;
    }
    default:
        return 0;
    }
}

void RecordContent::createNew(uint32_t transactionNo, double recordId, const TableMetadata& table)
{
    ADT_ASSERT_TEXT((transactionNo & RF_FLAG_MASK) == 0, "(transactionNo & RF_FLAG_MASK) == 0");
    initContent(table, recordId, transactionNo, true, 0);
}

void RecordContent::initContent(const TableMetadata& table, double recordId, uint32_t transactionNo, bool isNew,
                                size_t dataSize)
{
    ADT_ASSERT_TEXT(table, "table");
    const uint32_t count = uint32_t(table->fields.count());
    const size_t size = headerSize(count) + dataSize;
    SetSize(size);
    std::memset(Data(), 0, size);
    Content& c = *reinterpret_cast<Content*>(Data());
    c.fieldCount = count;
    c.transactionAndFlags = (transactionNo & TransactionMask) | (isNew ? RF_NEW : 0) |
                            ((table->flags & TableDescriptor::TF_TIME_LABEL) ? RF_TIME_LABEL : 0);
    c.recordId = recordId;
    for (uint32_t i = 0; i < count; ++i) {
        const FieldDescriptor& d = table->fields[i];
        Field& f = c.fields()[i];
        uint32_t flags = 0;
        uint32_t offset = 0;
        if (d.companionLabel && d.companionLabel->labelKind != 0 && d.companionLabel->dataType == DATETIME)
            flags |= FF_STAMPS_LABEL;
        if (d.virtualKind == 1) {
            f.typeAndFlags = RCT_REF | flags | FF_UNVERSIONED | FF_READ_ONLY;
            f.offset = NoSlot;
            continue;
        }
        if (d.virtualKind == 2)
            flags |= FF_UNVERSIONED;
        if (d.flags & FieldDescriptor::FF_COMPUTED)
            flags |= FF_UNVERSIONED | FF_INSERT_ONLY;
        const uint8_t type = contentTypeOf(d, flags, offset);
        if ((d.dataType == INTEGER || d.dataType == FLOAT || d.dataType == DATETIME || d.dataType == INTERVAL) &&
            d.labelKind != 0)
            flags |= FF_WP_LABEL;
        f.typeAndFlags = type | flags;
        f.offset = offset;
    }
}

void RecordContent::createFromParser(const TableMetadata& table, RecordBufferParser& parser,
                                     const adt::Array<int32_t>& fieldMap, const BlobCache& blobCache)
{
    const int64_t dataSize = parser.recordDataSize();
    initContent(table, parser.recordId, 0, false, size_t(dataSize < 0 ? 0 : dataSize));
    const uint32_t count = fieldCount();
    size_t at = headerSize(count);
    // The room is reckoned from the row; a value the row did not size (a
    // column mapped to a field of a wider type) grows the buffer instead of
    // running past it.
    auto room = [&](size_t n) {
        if (at + n > Size()) {
            const size_t old = Size();
            SetSize(at + n);
            std::memset(Data() + old, 0, Size() - old);
        }
    };
    while (parser.next()) {
        if (parser.isNull)
            continue;
        ADT_ASSERT_TEXT(parser.index >= 0 && size_t(parser.index) < fieldMap.count(),
                        "parser.index < fieldMap.count()");
        const int32_t i = fieldMap[size_t(parser.index)];
        if (i < 0 || uint32_t(i) >= count)
            continue;
        Field* f = &getContent().fields()[i];
        switch (f->type()) {
        case RCT_INT32:
            room(4);
            f = &getContent().fields()[i];
            f->offset = uint32_t(at);
            std::memcpy(Data() + at, parser.value, 4);
            at += 4;
            break;
        case RCT_DOUBLE:
            room(8);
            f = &getContent().fields()[i];
            f->offset = uint32_t(at);
            std::memcpy(Data() + at, parser.value, 8);
            at += 8;
            break;
        case RCT_BOOL:
            f->offset = parser.intValue() != 0 ? 1 : 2;
            break;
        case RCT_ANSI:
            if (!parser.isUtf16) {
                const size_t n = size_t(parser.text.Length()) + 1;
                room(n);
                f = &getContent().fields()[i];
                f->offset = uint32_t(at);
                std::memcpy(Data() + at, parser.text.c_str(), n);
                at += n;
                break;
            }
            f->typeAndFlags = (f->typeAndFlags & ~TypeMask) | RCT_UTF16;
            [[fallthrough]];
        case RCT_UTF16: {
            // The parser's units end with the zero unit.
            const size_t units = parser.utf16Text.count();
            const size_t n = 2 * (units ? units : 1);
            room(n);
            f = &getContent().fields()[i];
            f->offset = uint32_t(at);
            std::memset(Data() + at, 0, n);
            if (units)
                std::memcpy(Data() + at, parser.utf16Text.data(), 2 * units);
            at += n;
            break;
        }
        case RCT_BLOB: {
            room(8);
            f = &getContent().fields()[i];
            f->offset = uint32_t(at);
            std::memcpy(Data() + at, &parser.blobSize, 8);
            at += 8;
            // Only a blob column of the row carries a blob kind; another
            // column mapped here has no bytes for the container.
            const bool blobColumn = parser.dataType == BLOB || parser.dataType == FILE || parser.dataType == GEOMETRY;
            if (!blobCache || !blobColumn)
                break;
            const int32_t id = table->fields[size_t(i)].id;
            if (parser.blobKind() == BLOB_SIZE_ONLY)
                blobCache->setBlobSize(id, parser.blobSize);
            else if (parser.blobKind() == BLOB_INLINE || parser.blobKind() == BLOB_LONG)
                blobCache->add(id, 0, parser.blobData, size_t(parser.blobSize));
            break;
        }
        default:
            break;
        }
        ADT_ASSERT_TEXT(at <= Size(), "writePosition <= Size()");
    }
}

void RecordContent::initRecordId(double id)
{
    getContent().recordId = id;
}

adt::SharedPtr<RecordContent> RecordContent::clone() const
{
    adt::SharedPtr<RecordContent> copy(new RecordContent);
    copy->Assign(Data(), Size());
    return copy;
}

bool RecordContent::equals(const RecordContent& other) const
{
    return Size() == other.Size() && (Size() == 0 || std::memcmp(Data(), other.Data(), Size()) == 0);
}

adt::SharedPtr<RecordContent> RecordContent::commit() const
{
    const Content& c = getContent();
    const bool deleted = (c.transactionAndFlags & RF_DELETED) != 0;
    adt::SharedPtr<RecordContent> out(new RecordContent);
    out->Assign(Data(), deleted ? headerSize(c.fieldCount) : Size());
    Content& o = out->getContent();
    o.transactionAndFlags = (c.transactionAndFlags & RF_TIME_LABEL) | (deleted ? RF_DELETED : 0);
    for (uint32_t i = 0; i < o.fieldCount; ++i) {
        Field& f = o.fields()[i];
        f.typeAndFlags &= ~VersionedFlagMask;
        if (deleted)
            f.offset = 0;
    }
    return out;
}

uint8_t RecordContent::typeCode(int i) const
{
    const int64_t count = fieldCount();
    if (i < 0 || i > count)
        return RCT_NONE;
    if (i == count)
        return RCT_DOUBLE;
    return getContent().fields()[i].type();
}

uint8_t RecordContent::representingType(int i) const
{
    static constexpr uint8_t types[8] = {NONE, INTEGER, FLOAT, BOOLEAN, STRING, STRING, BLOB, VARIANT};
    const int64_t count = fieldCount();
    if (i < 0 || i > count)
        return NONE;
    if (i == count)
        return FLOAT;
    const uint8_t t = getContent().fields()[i].type();
    return t < 8 ? types[t] : uint8_t(NONE);
}

bool RecordContent::isModified(int i) const
{
    if (i < 0 || uint32_t(i) >= fieldCount())
        return false;
    return getContent().fields()[i].has(FF_MODIFIED);
}

bool RecordContent::isNull(int i) const
{
    checkIndex(i, true);
    if (uint32_t(i) == fieldCount())
        return false;
    const Field& f = getContent().fields()[i];
    if (f.type() == RCT_REF)
        return f.offset >= fieldCount();
    return f.offset == 0;
}

bool RecordContent::getBool(int i) const
{
    const Field& f = field(i);
    if (f.type() != RCT_BOOL)
        invalidType();
    return f.offset == 1;
}

int32_t RecordContent::getInt(int i) const
{
    const Field& f = field(i);
    if (f.type() == RCT_BOOL)
        return f.offset == 1 ? 1 : 0;
    if (f.type() != RCT_INT32)
        invalidType();
    if (f.offset == 0)
        return 0;
    checkValue(f, 4);
    int32_t v;
    std::memcpy(&v, Data() + f.offset, 4);
    return v;
}

double RecordContent::getDouble(int i) const
{
    checkIndex(i, true);
    if (uint32_t(i) == fieldCount())
        return recordId();
    const Field& f = getContent().fields()[i];
    if (f.type() != RCT_DOUBLE)
        invalidType();
    if (f.offset == 0)
        return 0;
    checkValue(f, 8);
    double v;
    std::memcpy(&v, Data() + f.offset, 8);
    return v;
}

double RecordContent::getNumber(int i) const
{
    const Field& f = field(i);
    switch (f.type()) {
    case RCT_INT32:
        return getInt(i);
    case RCT_DOUBLE:
        return getDouble(i);
    case RCT_BOOL:
        return f.offset == 1 ? 1.0 : 0.0;
    default:
        invalidType();
    }
}

void RecordContent::getString(int i, adt::LongString& out) const
{
    const Field& f = field(i);
    if (f.type() != RCT_ANSI && f.type() != RCT_UTF16)
        invalidType();
    if (f.offset == 0) {
        out = "";
        return;
    }
    const size_t n = valueLength(f);
    if (f.type() == RCT_ANSI) {
        adt::AnsiStringViewToUtf8LongString(
            adt::StringView(reinterpret_cast<const char*>(Data() + f.offset), n - 1), out);
        return;
    }
    const size_t units = n / 2 - 1;
    adt::Array<uint16_t> copy;
    copy.setCount(units);
    if (units)
        std::memcpy(copy.data(), Data() + f.offset, 2 * units);
    const auto* src = reinterpret_cast<const unsigned short*>(copy.data());
    const size_t bytes = adt::utf16ToUtf8BufferSize(src, units);
    adt::Array<char> text;
    text.setCount(bytes + 1);
    const size_t written = adt::utf16ToUtf8Buffer(src, units, text.data(), bytes);
    out.Assign(text.data(), int(written));
}

const char* RecordContent::get1251Chars(int i, int& length) const
{
    const Field& f = field(i);
    if (f.type() != RCT_ANSI && f.type() != RCT_UTF16)
        invalidType();
    if (f.offset == 0)
        return nullptr;
    if (f.type() == RCT_UTF16)
        throw adt::Exception("RecordContent: Invalid string type(not 1251)");
    length = int(valueLength(f) - 1);
    return reinterpret_cast<const char*>(Data() + f.offset);
}

const uint16_t* RecordContent::getUTF16Chars(int i, int& length) const
{
    const Field& f = field(i);
    if (f.type() != RCT_ANSI && f.type() != RCT_UTF16)
        invalidType();
    if (f.offset == 0)
        return nullptr;
    if (f.type() == RCT_ANSI)
        throw adt::Exception("RecordContent: Invalid string type(not UTF-16)");
    length = int(valueLength(f) / 2 - 1);
    // Values are packed without alignment: readers copy the units out.
    return reinterpret_cast<const uint16_t*>(Data() + f.offset);
}

bool RecordContent::getBlobSize(int i, int64_t& size) const
{
    const Field& f = field(i);
    if (f.type() != RCT_BLOB || !f.has(FF_BLOB_SIZE_KNOWN) || f.offset < headerSize(fieldCount()) ||
        f.offset + 8 > Size())
        return false;
    std::memcpy(&size, Data() + f.offset, 8);
    return size >= 0;
}

bool RecordContent::isLoadingBlobSize(int i) const
{
    return field(i).has(FF_BLOB_SIZE_LOADING);
}

bool RecordContent::isRef(int i) const
{
    return field(i).type() == RCT_REF;
}

uint32_t RecordContent::getRef(int i) const
{
    const Field& f = field(i);
    if (f.type() != RCT_REF)
        invalidType();
    return f.offset;
}

bool RecordContent::getRef(int i, uint32_t& slot) const
{
    const Field& f = field(i);
    if (f.type() != RCT_REF)
        return false;
    slot = f.offset;
    return true;
}

void RecordContent::getStartMWPLanel(int i, double& value, uint32_t& mask) const
{
    if (i < 0 || uint32_t(i) >= fieldCount() || !getContent().fields()[i].has(FF_WP_LABEL)) {
        mask = 0;
        return;
    }
    if (isNull(i)) {
        value = 0;
        mask |= 1;
    } else {
        value = getNumber(i);
        mask |= 2;
    }
}

void RecordContent::getEndMWPLanel(int i, double& value, uint32_t& mask) const
{
    if (i < 0 || uint32_t(i) >= fieldCount() || !getContent().fields()[i].has(FF_WP_LABEL)) {
        mask = 0;
        return;
    }
    if (isNull(i)) {
        value = 0;
        mask |= 4;
    } else {
        value = getNumber(i);
        mask |= 8;
    }
}

void RecordContent::setRef(int i, uint32_t slot)
{
    Field& f = entry(i);
    if (f.type() != RCT_REF)
        invalidType();
    f.offset = slot;
}

void RecordContent::isLoadingBlobSize(int i, bool loading)
{
    Field& f = entry(i);
    if (f.type() != RCT_BLOB)
        invalidType();
    if (loading)
        f.typeAndFlags |= FF_BLOB_SIZE_LOADING;
    else
        f.typeAndFlags &= ~FF_BLOB_SIZE_LOADING;
}

void RecordContent::appendValue(int i, const void* data, size_t size)
{
    const size_t at = Size();
    SetSize(at + size);
    if (size)
        std::memcpy(Data() + at, data, size);
    entry(i).offset = uint32_t(at);
}

void RecordContent::storeValue(int i, const void* data, size_t size)
{
    const Field& f = entry(i);
    if (f.offset == 0) {
        appendValue(i, data, size);
        return;
    }
    checkValue(f, size);
    std::memcpy(Data() + f.offset, data, size);
}

void RecordContent::updateBlob(int i, int64_t size)
{
    Field& f = entry(i);
    if (f.type() != RCT_BLOB)
        return;
    f.typeAndFlags = (f.typeAndFlags & ~FF_BLOB_SIZE_LOADING) | FF_BLOB_SIZE_KNOWN;
    storeValue(i, &size, 8);
}

void RecordContent::updateNumber(int i, double value, bool markModified)
{
    const uint8_t type = entry(i).type();
    if (type == RCT_INT32) {
        const int32_t v = doubleToInt32(value);
        storeValue(i, &v, 4);
    } else if (type == RCT_DOUBLE) {
        storeValue(i, &value, 8);
    } else {
        invalidType();
    }
    if (markModified)
        entry(i).typeAndFlags |= FF_MODIFIED;
}

bool RecordContent::isProtected(const Field& f) const
{
    if (f.has(FF_INSERT_ONLY))
        return (recordFlags() & RF_NEW) == 0;
    return f.has(FF_READ_ONLY);
}

uint32_t RecordContent::versionedTransaction(const Field& f, uint32_t transactionNo) const
{
    return f.has(FF_UNVERSIONED) ? this->transactionNo() : transactionNo;
}

RecordContent& RecordContent::editContent(RecordContent& content, uint32_t transactionNo,
                                          adt::SharedPtr<RecordContent>& newVersion)
{
    const uint32_t own = content.transactionNo();
    if ((transactionNo & TransactionMask) == own)
        return content;
    newVersion = content.clone();
    Content& c = newVersion->getContent();
    uint32_t flags = c.transactionAndFlags & RF_FLAG_MASK;
    if (own != 0)
        flags &= ~RF_NEW;
    c.transactionAndFlags = (transactionNo & TransactionMask) | flags | RF_MODIFIED;
    return *newVersion;
}

void RecordContent::stampLabel(const TableMetadata& table, int i)
{
    if (!table || !getContent().fields()[i].has(FF_STAMPS_LABEL) || size_t(i) >= table->fields.count())
        return;
    const FieldDescriptor* companion = table->fields[size_t(i)].companionLabel;
    if (!companion || companion->index < 0 || uint32_t(companion->index) >= fieldCount())
        return;
    updateNumber(companion->index, double(adt::CurrentDateTime()), true);
}

void RecordContent::deleteBytes(size_t start, size_t length)
{
    if (length == 0)
        return;
    ADT_ASSERT_TEXT(start + length <= Size(), "start + length <= Size()");
    std::memmove(Data() + start, Data() + start + length, Size() - start - length);
    SetSize(Size() - length);
    Content& c = getContent();
    for (uint32_t k = 0; k < c.fieldCount; ++k) {
        Field& f = c.fields()[k];
        const uint8_t t = f.type();
        const bool isOffset = t == RCT_INT32 || t == RCT_DOUBLE || t == RCT_ANSI || t == RCT_UTF16 || t == RCT_BLOB;
        if (isOffset && f.offset > start)
            f.offset -= uint32_t(length);
    }
}

bool RecordContent::editSetBool(const TableMetadata& table, uint32_t transactionNo, int i, bool value,
                                adt::SharedPtr<RecordContent>& newVersion)
{
    const Field& f = field(i);
    if (isProtected(f))
        return false;
    if (f.type() != RCT_BOOL)
        invalidType();
    const uint32_t word = value ? 1 : 2;
    if (f.offset == word)
        return false;
    RecordContent& target = editContent(*this, versionedTransaction(f, transactionNo), newVersion);
    Field& t = target.entry(i);
    t.offset = word;
    t.typeAndFlags |= FF_MODIFIED;
    target.getContent().transactionAndFlags |= RF_MODIFIED;
    target.stampLabel(table, i);
    return true;
}

bool RecordContent::editSetInt(const TableMetadata& table, uint32_t transactionNo, int i, int32_t value,
                               adt::SharedPtr<RecordContent>& newVersion, int32_t editType)
{
    const Field& f = field(i);
    if (isProtected(f))
        return false;
    switch (f.type()) {
    case RCT_DOUBLE:
        return editSetDouble(table, transactionNo, i, double(value), newVersion, editType);
    case RCT_BOOL:
        return editSetBool(table, transactionNo, i, value != 0, newVersion);
    case RCT_INT32:
        break;
    default:
        invalidType();
    }
    if (f.offset != 0 && getInt(i) == value)
        return false;
    editContent(*this, versionedTransaction(f, transactionNo), newVersion)
        .storeEdited(table, i, &value, 4, editType);
    return true;
}

// An edit of a fixed-size value in the version the transaction writes: the
// field marked modified (silently when the edit is silent and the field was
// not modified before), the value stored, the record marked, its label stamped.
void RecordContent::storeEdited(const TableMetadata& table, int i, const void* value, size_t size, int32_t editType)
{
    Field& t = entry(i);
    if (editType == etSilent) {
        if (!t.has(FF_MODIFIED))
            t.typeAndFlags |= FF_SILENT;
    } else {
        t.typeAndFlags &= ~FF_SILENT;
    }
    t.typeAndFlags |= FF_MODIFIED;
    storeValue(i, value, size);
    getContent().transactionAndFlags |= RF_MODIFIED;
    stampLabel(table, i);
}

bool RecordContent::editSetDouble(const TableMetadata& table, uint32_t transactionNo, int i, double value,
                                  adt::SharedPtr<RecordContent>& newVersion, int32_t editType)
{
    const Field& f = field(i);
    if (isProtected(f))
        return false;
    if (f.type() == RCT_INT32)
        return editSetInt(table, transactionNo, i, doubleToInt32(value), newVersion, editType);
    if (f.type() != RCT_DOUBLE)
        invalidType();
    if (f.offset != 0 && getDouble(i) == value)
        return false;
    editContent(*this, versionedTransaction(f, transactionNo), newVersion)
        .storeEdited(table, i, &value, 8, editType);
    return true;
}

bool RecordContent::editSetString(const TableMetadata& table, uint32_t transactionNo, int i,
                                  const adt::LongString& text, adt::SharedPtr<RecordContent>& newVersion)
{
    const Field& f = field(i);
    if (isProtected(f))
        return false;
    if (f.type() != RCT_ANSI && f.type() != RCT_UTF16)
        invalidType();
    if (f.offset != 0) {
        adt::LongString current;
        getString(i, current);
        if (current.Length() == text.Length() && std::memcmp(current.c_str(), text.c_str(), size_t(text.Length())) == 0)
            return false;
    }
    RecordContent& target = editContent(*this, versionedTransaction(f, transactionNo), newVersion);
    {
        const Field& old = target.entry(i);
        if (old.offset != 0)
            target.deleteBytes(old.offset, target.valueLength(old));
        target.entry(i).offset = 0;
    }
    if (target.entry(i).type() == RCT_ANSI) {
        adt::LongString ansi, back;
        adt::Utf8LongStringToAnsiLongString(text, ansi);
        adt::AnsiLongStringToUtf8LongString(ansi, back);
        if (adt::StringCompare(back.c_str(), text.c_str()) == 0) {
            target.entry(i).typeAndFlags |= FF_MODIFIED;
            target.appendValue(i, ansi.c_str(), size_t(ansi.Length()) + 1);
            target.getContent().transactionAndFlags |= RF_MODIFIED;
            target.stampLabel(table, i);
            return true;
        }
    }
    // A character beyond the basic plane takes two units: counted by units,
    // nothing of the text is cut.
    const size_t units = adt::utf8ToUtf16Units(text.c_str(), size_t(text.Length()));
    adt::Array<uint16_t> wide;
    wide.setCount(units + 1);
    adt::utf8ToUtf16Buffer(text.c_str(), size_t(text.Length()), reinterpret_cast<unsigned short*>(wide.data()),
                           units);
    wide[units] = 0;
    Field& t = target.entry(i);
    t.typeAndFlags = (t.typeAndFlags & ~TypeMask) | RCT_UTF16 | FF_MODIFIED;
    target.appendValue(i, wide.data(), 2 * (units + 1));
    target.getContent().transactionAndFlags |= RF_MODIFIED;
    target.stampLabel(table, i);
    return true;
}

bool RecordContent::editSetNull(const TableMetadata& table, uint32_t transactionNo, int i,
                                adt::SharedPtr<RecordContent>& newVersion)
{
    const Field& f = field(i);
    if (f.type() == RCT_REF)
        invalidType();
    if (isNull(i) || f.has(FF_READ_ONLY) || f.has(FF_INSERT_ONLY))
        return false;
    RecordContent& target = editContent(*this, versionedTransaction(f, transactionNo), newVersion);
    const Field& t = target.entry(i);
    switch (t.type()) {
    case RCT_INT32:
    case RCT_DOUBLE:
    case RCT_ANSI:
    case RCT_UTF16:
        target.deleteBytes(t.offset, target.valueLength(t));
        break;
    case RCT_BOOL:
        break;
    default:
        return false;
    }
    Field& w = target.entry(i);
    w.offset = 0;
    w.typeAndFlags |= FF_MODIFIED;
    target.getContent().transactionAndFlags |= RF_MODIFIED;
    target.stampLabel(table, i);
    return true;
}

adt::SharedPtr<RecordContent> RecordContent::editBlob(const TableMetadata& table, uint32_t transactionNo, int i,
                                                      int64_t size)
{
    adt::SharedPtr<RecordContent> newVersion;
    if (field(i).type() != RCT_BLOB)
        return newVersion;
    RecordContent& target = editContent(*this, transactionNo, newVersion);
    Field& t = target.entry(i);
    t.typeAndFlags = (t.typeAndFlags & ~FF_BLOB_SIZE_LOADING) | FF_MODIFIED | FF_BLOB_SIZE_KNOWN;
    target.storeValue(i, &size, 8);
    target.getContent().transactionAndFlags |= RF_MODIFIED;
    target.stampLabel(table, i);
    return newVersion;
}

bool RecordContent::editDelete(uint32_t transactionNo, adt::SharedPtr<RecordContent>& newVersion)
{
    if (recordFlags() & RF_DELETED)
        throw adt::Exception("RecordContent: record was already deleted");
    if ((transactionNo & TransactionMask) == this->transactionNo()) {
        getContent().transactionAndFlags |= RF_DELETED;
        return true;
    }
    RecordContent& target = editContent(*this, transactionNo, newVersion);
    target.getContent().transactionAndFlags |= RF_DELETED;
    return true;
}

void RecordContent::getModifiedField(adt::Array<int32_t>& order, adt::HashTable<core::IntTraits>& seen,
                                     bool& silentOnly) const
{
    silentOnly = false;
    const Content& c = getContent();
    for (uint32_t i = 0; i < c.fieldCount; ++i) {
        const Field& f = c.fields()[i];
        if (!f.has(FF_MODIFIED) || f.has(FF_UNVERSIONED))
            continue;
        if (!(c.transactionAndFlags & RF_NEW) && f.has(FF_SILENT))
            silentOnly = true;
        if (!seen.Insert(int(i)))
            continue;
        if (f.has(FF_WP_LABEL))
            order.insert(0, int32_t(i));
        else
            order.pushBack(int32_t(i));
    }
    if (order.count() != 1)
        silentOnly = false;
}

} // namespace dm
