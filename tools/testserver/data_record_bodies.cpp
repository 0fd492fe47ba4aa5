#include "testserver/data_record_bodies.h"

#include "testserver/tag_codec.h"

#include <cstring>

namespace testserver {

namespace {

[[noreturn]] void refuse(const std::string& what)
{
    throw ProtocolError(what);
}

std::string tagName(uint8_t tag)
{
    return "элемент " + std::to_string(tag);
}

// Items of a body whose tags must come in one fixed order, each at most once.
class OrderedItems {
public:
    OrderedItems(std::string_view body, std::vector<uint8_t> order) : _reader(body), _order(std::move(order)) {}

    // The next item; false at the end. An unknown tag, or one at or before
    // the place of the previous item, is refused.
    bool next(TagItem& item)
    {
        if (!_reader.next(item))
            return false;
        size_t at = 0;
        while (at < _order.size() && _order[at] != item.tag)
            ++at;
        if (at == _order.size())
            refuse("неизвестный " + tagName(item.tag));
        if (_seen && at <= _last)
            refuse(tagName(item.tag) + " не на своем месте");
        _seen = true;
        _last = at;
        return true;
    }

private:
    TagReader _reader;
    std::vector<uint8_t> _order;
    bool _seen = false;
    size_t _last = 0;
};

std::vector<double> readIds(const TagItem& item)
{
    if (item.payload.size() % 8 != 0)
        refuse(tagName(item.tag) + ": " + std::to_string(item.payload.size()) + " байт не делятся на 8");
    std::vector<double> ids;
    for (size_t at = 0; at < item.payload.size(); at += 8)
        ids.push_back(readF64(item.payload.data() + at));
    return ids;
}

void needSize(const TagItem& item, size_t size)
{
    if (item.payload.size() != size)
        refuse(tagName(item.tag) + ": " + std::to_string(item.payload.size()) + " байт вместо "
               + std::to_string(size));
}

// Value items of a field block, by tag.
bool isValueTag(uint8_t tag)
{
    switch (tag) {
    case 10: case 11: case 12: case 13: case 14: case 15: case 24: case 34: case 35:
        return true;
    default:
        return false;
    }
}

std::vector<CommitValue> readFieldBlock(std::string_view block)
{
    std::vector<CommitValue> values;
    TagReader r(block);
    TagItem item;
    bool open = false;  // a field id waits for its value
    while (r.next(item)) {
        if (item.tag == 4 || item.tag == 22) {
            CommitValue v;
            if (item.tag == 4)
                v.fieldId = payloadI32(item);
            else {
                needSize(item, 0);
                v.fieldId = -1;
            }
            values.push_back(v);
            open = true;
            continue;
        }
        if (isValueTag(item.tag)) {
            if (!open)
                refuse(tagName(item.tag) + " без поля");
            switch (item.tag) {
            case 10: needSize(item, 0); break;
            case 11: needSize(item, 4); break;
            case 12: case 14: needSize(item, 8); break;
            case 34: needSize(item, 1); break;
            case 35: needSize(item, 20); break;
            case 24:
                if (item.payload.size() % 2 != 0)
                    refuse(tagName(item.tag) + ": нечетное число байт");
                break;
            default: break;
            }
            values.back().tag = item.tag;
            values.back().payload = std::string(item.payload);
            open = false;
            continue;
        }
        // Protection labels (25-27) and composite keys (32) belong to
        // tables that have them; the demo's tables have neither.
        refuse("неизвестный " + tagName(item.tag) + " в списке полей");
    }
    return values;
}

} // namespace

RecordContentBody readRecordContentBody(std::string_view body)
{
    RecordContentBody out;
    OrderedItems items(body, {5, 6, 7, 32, 33, 41, 42});
    TagItem item;
    bool table = false, count = false, list = false;
    uint32_t n = 0;
    while (items.next(item)) {
        switch (item.tag) {
        case 5: out.tableId = payloadF64(item); table = true; break;
        case 6: n = payloadU32(item); count = true; break;
        case 7: out.ids = readIds(item); list = true; break;
        case 32: out.constants = std::string(item.payload); break;
        case 33: out.point = payloadF64(item); break;
        case 41: out.formId = payloadF64(item); break;
        case 42: out.sourceUid = payloadU32(item); break;
        default: break;
        }
    }
    if (!table || !count || !list)
        refuse(std::string("нет элемента ") + (!table ? "5" : !count ? "6" : "7"));
    if (out.ids.size() != n)
        refuse("элемент 6: " + std::to_string(n) + " записей, в элементе 7 " + std::to_string(out.ids.size()));
    return out;
}

CommitBody readCommitBody(std::string_view body)
{
    // The commit is a flat stream: a header (29, 28), 56, then per database
    // item 55 and its modifications, each a head (30, 31, 5, 36, 38) and one
    // operation. Table and message carry over from one modification to the
    // next, across items too.
    enum class At { Start, AfterOwner, AfterSecond, AfterSeveral, ItemStart, Head, Operation, Done };
    CommitBody out;
    TagReader r(body);
    TagItem item;
    At at = At::Start;
    double lastTable = 0;
    std::string lastMessage;
    CommitModification* mod = nullptr;
    // Which head items the current modification has had (bit per tag: 31, 5, 36, 38).
    int head = 0;
    auto needItem = [&]() -> CommitItem& {
        if (out.items.empty())
            out.items.emplace_back();
        return out.items.back();
    };
    while (r.next(item)) {
        const uint8_t tag = item.tag;
        if (tag == 29 && at == At::Start) {
            out.ownerId = payloadF64(item);
            at = At::AfterOwner;
        } else if (tag == 28 && (at == At::Start || at == At::AfterOwner)) {
            out.secondId = payloadF64(item);
            at = At::AfterSecond;
        } else if (tag == 56 && (at == At::Start || at == At::AfterOwner || at == At::AfterSecond)) {
            needSize(item, 0);
            out.several = true;
            at = At::AfterSeveral;
        } else if (tag == 55 && !(at == At::Head && head == 0) && at != At::ItemStart) {
            CommitItem next;
            next.databaseId = payloadF64(item);
            out.items.push_back(std::move(next));
            at = At::ItemStart;
        } else if (tag == 30 && !(at == At::Head && head == 0)) {
            CommitModification m;
            m.ownerId = payloadF64(item);
            m.tableId = lastTable;
            m.message = lastMessage;
            needItem().modifications.push_back(std::move(m));
            mod = &out.items.back().modifications.back();
            head = 0;
            at = At::Head;
        } else if (at == At::Head && tag == 31 && head == 0) {
            mod->sourceUid = payloadI32(item);
            head = 1;
        } else if (at == At::Head && tag == 5 && head == 1) {
            mod->tableId = lastTable = payloadF64(item);
            head = 2;
        } else if (at == At::Head && tag == 36 && head >= 1 && head <= 2) {
            mod->message = lastMessage = decodeWireText(item.payload);
            head = 3;
        } else if (at == At::Head && tag == 38 && head >= 1 && head <= 3) {
            mod->id = payloadI32(item);
            head = 4;
        } else if (at == At::Head && head >= 1 && tag == 42 && mod->kind == CommitKind::None && !mod->silent) {
            needSize(item, 1);
            mod->silent = item.payload[0] != 0;
        } else if (at == At::Head && head >= 1 && (tag == 1 || tag == 2 || tag == 3)) {
            if (mod->silent && tag != 1)
                refuse("элемент 42 перед " + tagName(tag));
            if (mod->tableId == 0)
                refuse(tagName(tag) + ": нет таблицы (элемент 5)");
            mod->recordId = payloadF64(item);
            mod->kind = tag == 2 ? CommitKind::Append : tag == 1 ? CommitKind::Modify : CommitKind::Delete;
            at = At::Operation;
        } else if (at == At::Operation && tag == 19 && mod->kind == CommitKind::Append && mod->values.empty()) {
            needSize(item, 20);
            mod->parentTableId = readF64(item.payload.data());
            mod->parentRecordId = readF64(item.payload.data() + 8);
            mod->linkId = static_cast<int32_t>(readU32(item.payload.data() + 16));
        } else if (at == At::Operation && tag == 202 && mod->kind != CommitKind::Delete && mod->values.empty()) {
            mod->values = readFieldBlock(item.payload);
            at = At::Done;
        } else if (tag == 33 || tag == 37) {
            refuse(tagName(tag) + ": у таблиц этой базы нет составных и серверных ключей");
        } else {
            refuse(tagName(tag) + " не на своем месте");
        }
    }
    if (at == At::Head && head == 0)
        refuse("нет элемента 31");
    if (at == At::ItemStart)
        refuse("элемент 55 без изменений");
    if (out.items.empty())
        refuse("нет изменений");
    return out;
}

DirectoryChainBody readDirectoryChainBody(std::string_view body)
{
    DirectoryChainBody out;
    TagReader r(body);
    TagItem item;
    // 41 and 42 first, then per level 5 followed by the first level's
    // items 1 or a later level's item 17.
    enum class At { Start, AfterForm, AfterSource, FirstLevel, LaterTable, LaterLevel } at = At::Start;
    while (r.next(item)) {
        const uint8_t tag = item.tag;
        if (tag == 41 && at == At::Start) {
            out.formId = payloadF64(item);
            at = At::AfterForm;
        } else if (tag == 42 && at == At::AfterForm) {
            out.sourceUid = payloadU32(item);
            at = At::AfterSource;
        } else if (tag == 5 && at != At::Start && at != At::AfterForm && at != At::LaterTable) {
            out.levels.push_back({payloadF64(item), 0});
            at = out.levels.size() == 1 ? At::FirstLevel : At::LaterTable;
        } else if (tag == 1 && at == At::FirstLevel) {
            out.ids.push_back(payloadF64(item));
        } else if (tag == 17 && at == At::LaterTable) {
            out.levels.back().viaField = payloadI32(item);
            at = At::LaterLevel;
        } else {
            refuse(tagName(tag) + " не на своем месте");
        }
    }
    if (at == At::Start || at == At::AfterForm)
        refuse(at == At::Start ? "нет элемента 41" : "нет элемента 42");
    if (at == At::AfterSource)
        refuse("нет справочников (элемент 5)");
    if (at == At::LaterTable)
        refuse("нет элемента 17");
    return out;
}

BlobAddress readBlobAddress(std::string_view body)
{
    if (body.size() != 24)
        refuse("адрес BLOB: " + std::to_string(body.size()) + " байт вместо 24");
    if (readU32(body.data()) != 0)
        refuse("адрес BLOB: первое слово не 0");
    BlobAddress out;
    out.tableId = readF64(body.data() + 4);
    out.recordId = readF64(body.data() + 12);
    out.fieldId = static_cast<int32_t>(readU32(body.data() + 20));
    return out;
}

DeleteCheckBody readDeleteCheckBody(std::string_view body)
{
    DeleteCheckBody out;
    OrderedItems items(body, {1, 2, 6});
    TagItem item;
    bool table = false, ids = false;
    while (items.next(item)) {
        switch (item.tag) {
        case 1: out.tableId = payloadF64(item); table = true; break;
        case 2: out.ids = readIds(item); ids = true; break;
        case 6: out.text = decodeWireText(item.payload); break;
        default: break;
        }
    }
    if (!table || !ids)
        refuse(std::string("нет элемента ") + (!table ? "1" : "2"));
    return out;
}

std::vector<GeneratorAsk> readGeneratorBody(std::string_view body)
{
    std::vector<GeneratorAsk> out;
    TagReader r(body);
    TagItem item;
    // Per generator: 1, 2, then 3 when it has a text.
    int next = 1;
    while (r.next(item)) {
        if (item.tag == 1 && next != 2) {
            out.push_back({payloadI32(item), 0, {}});
            next = 2;
        } else if (item.tag == 2 && next == 2) {
            out.back().kind = payloadI32(item);
            next = 3;
        } else if (item.tag == 3 && next == 3) {
            out.back().text = std::string(item.payload);
            next = 1;
        } else {
            refuse(tagName(item.tag) + " не на своем месте");
        }
    }
    if (next == 2)
        refuse("нет элемента 2");
    return out;
}

UploadBody readUploadBody(std::string_view body)
{
    UploadBody out;
    OrderedItems items(body, {1, 2, 3, 4});
    TagItem item;
    int seen = 0;
    while (items.next(item)) {
        ++seen;
        switch (item.tag) {
        case 1: out.size = payloadU64(item); break;
        case 2: out.chunkSize = payloadU32(item); break;
        case 3: needSize(item, 20); out.sha1 = std::string(item.payload); break;
        case 4: out.fieldId = payloadI32(item); break;
        default: break;
        }
    }
    if (seen != 4)
        refuse("нужны элементы 1, 2, 3 и 4");
    if (out.chunkSize == 0)
        refuse("элемент 2: размер части 0");
    return out;
}

std::vector<UploadChunk> readUploadChunks(std::string_view data)
{
    std::vector<UploadChunk> out;
    TagReader r(data);
    TagItem item;
    bool open = false;
    while (r.next(item)) {
        if (item.tag == 7 && !open) {
            out.push_back({payloadU64(item), {}});
            open = true;
        } else if (item.tag == 6 && open) {
            out.back().bytes = item.payload;
            open = false;
        } else {
            refuse("часть файла: " + tagName(item.tag) + " не на своем месте");
        }
    }
    if (open)
        refuse("часть файла: нет элемента 6");
    return out;
}

} // namespace testserver
