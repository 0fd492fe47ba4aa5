#include "testserver/data_load_body.h"

#include "testserver/tag_codec.h"

namespace testserver {

namespace {

// The place of each tag in the client's order; a tag may not come before
// one of a later place. Sort fields (12 with its path 19) repeat.
int rankOf(uint8_t tag, bool sqlText)
{
    static const uint8_t order[] = {5, 52, 54, 55, 45, 14, 15, 36, 31, 3, 9, 4, 22, 23, 48, 29, 12, 39, 33, 46,
                                    32, 50, 53, 41, 42};
    if (!sqlText && (tag == 52 || tag == 54 || tag == 55 || tag == 53))
        return -1;
    if (sqlText && tag == 46)
        return -1;
    for (size_t i = 0; i < sizeof order; ++i)
        if (order[i] == tag)
            return static_cast<int>(i);
    return -1;
}

std::string tagText(uint8_t tag)
{
    return "признак " + std::to_string(tag);
}

std::vector<LinkCondition> readLinkBlock(std::string_view stream)
{
    std::vector<LinkCondition> out;
    TagReader r(stream);
    TagItem item;
    bool packet = false;
    while (r.next(item)) {
        if (item.tag == 10) {
            out.push_back(LinkCondition{static_cast<int32_t>(payloadU32(item)), {}});
            packet = false;
            continue;
        }
        if (out.empty())
            throw ProtocolError("связь: " + tagText(item.tag) + " до поля");
        auto& values = out.back().values;
        switch (item.tag) {
        case 18:
            if (packet || !values.empty())
                throw ProtocolError("связь: повторный признак 18");
            packet = true;
            payloadI32(item);  // the values' type: each value item says its own
            break;
        case 11: case 14: case 16: values.emplace_back(payloadF64(item)); break;
        case 12:
            if (!item.payload.empty())
                throw ProtocolError("связь: признак 12 с данными");
            values.emplace_back(std::monostate{});
            break;
        case 13: values.emplace_back(static_cast<int64_t>(payloadI32(item))); break;
        case 15: values.emplace_back(decodeWireText(item.payload)); break;
        default: throw ProtocolError("связь: " + tagText(item.tag));
        }
        if (!packet && values.size() > 1)
            throw ProtocolError("связь: несколько значений поля " + std::to_string(out.back().fieldId));
    }
    return out;
}

} // namespace

std::vector<RequestParameter> readRequestParameters(std::string_view stream)
{
    std::vector<RequestParameter> out;
    TagReader r(stream);
    TagItem item;
    const double* pendingStart = nullptr;
    double start = 0;
    while (r.next(item)) {
        if (item.tag == 1) {
            out.push_back(RequestParameter{payloadI32(item), false, {}, {}});
            pendingStart = nullptr;
            continue;
        }
        if (out.empty())
            throw ProtocolError("параметры: " + tagText(item.tag) + " до параметра");
        RequestParameter& p = out.back();
        const std::string who = "параметр " + std::to_string(p.id);
        switch (item.tag) {
        case 7:
            if (!item.payload.empty())
                throw ProtocolError(who + ": признак 7 с данными");
            p.null = true;
            break;
        case 13: payloadI32(item); p.unsupported = "константа пользователя"; break;
        case 12: payloadI32(item); p.unsupported = "функция даты"; break;
        case 2:
            if (!item.payload.empty())
                throw ProtocolError(who + ": признак 2 с данными");
            p.values.emplace_back(std::monostate{});
            break;
        case 3: p.values.emplace_back(static_cast<int64_t>(payloadI32(item))); break;
        case 4: case 5: p.values.emplace_back(payloadF64(item)); break;
        case 6: p.values.emplace_back(decodeWireText(item.payload)); break;
        case 11: p.values.emplace_back(decodeWireText(item.payload)); break;
        case 10: p.values.emplace_back(SqlBytes{std::string(item.payload)}); break;
        // A period: the start stands for the value, the end must follow it.
        case 8:
            start = payloadF64(item);
            pendingStart = &start;
            break;
        case 9:
            payloadF64(item);
            if (!pendingStart)
                throw ProtocolError(who + ": конец периода без начала");
            p.values.emplace_back(*pendingStart);
            pendingStart = nullptr;
            break;
        default: throw ProtocolError(who + ": " + tagText(item.tag));
        }
    }
    return out;
}

LoadBody readLoadBody(uint32_t code, std::string_view body)
{
    const bool sqlText = code == 562;
    LoadBody b;
    TagReader r(body);
    TagItem item;
    int last = -1;
    bool sawTable = false, sawForm = false, sawUid = false;
    while (r.next(item)) {
        const int rank = rankOf(item.tag, sqlText);
        if (rank < 0)
            throw ProtocolError(tagText(item.tag) + " не ожидается");
        if (rank < last || (rank == last && item.tag != 12))
            throw ProtocolError(tagText(item.tag) + " не на своём месте");
        if (!sawTable && item.tag != 5)
            throw ProtocolError("первым должен идти признак 5");
        last = rank;
        switch (item.tag) {
        case 5: b.tableId = payloadF64(item); sawTable = true; break;
        case 52: b.method = payloadU32(item); break;
        case 54: b.databaseId = payloadF64(item); break;
        case 55: b.databaseType = payloadI32(item); break;
        case 45:
            if (!item.payload.empty())
                throw ProtocolError("признак 45 с данными");
            b.parametrized = true;
            break;
        case 14: b.searchContent = std::string(item.payload); break;
        case 15: b.searchParameters = readRequestParameters(item.payload); break;
        case 36: b.parameters = readRequestParameters(item.payload); break;
        case 31: b.retrievalId = payloadF64(item); break;
        case 3: b.linkId = payloadU32(item); break;
        case 9: b.parentTableId = payloadF64(item); break;
        case 4: b.parentRecordId = payloadF64(item); break;
        case 22: b.link = readLinkBlock(item.payload); break;
        case 23: b.limit = payloadI32(item); break;
        case 48:
            if (!item.payload.empty())
                throw ProtocolError("признак 48 с данными");
            b.pageFetch = true;
            break;
        case 29: break;  // the visible fields: every field goes out anyway
        case 12: {
            if (item.payload.size() != 12)
                throw ProtocolError("признак 12 длиной " + std::to_string(item.payload.size()));
            SortField s;
            s.fieldId = static_cast<int32_t>(readU32(item.payload.data()));
            const uint32_t ascending = readU32(item.payload.data() + 4);
            if (ascending > 1)
                throw ProtocolError("признак 12: порядок " + std::to_string(ascending));
            s.ascending = ascending == 1;
            const uint32_t steps = readU32(item.payload.data() + 8);
            if (steps > 0) {
                TagItem path;
                if (!r.next(path) || path.tag != 19)
                    throw ProtocolError("признак 12: нет пути сортировки");
                if (path.payload.size() != static_cast<uint64_t>(steps) * 12)
                    throw ProtocolError("признак 19 длиной " + std::to_string(path.payload.size()) + " для " +
                                        std::to_string(steps) + " шагов");
                for (uint32_t i = 0; i < steps; ++i)
                    s.path.push_back(SortStep{readF64(path.payload.data() + i * 12),
                                              static_cast<int32_t>(readU32(path.payload.data() + i * 12 + 8))});
            }
            b.sort.push_back(std::move(s));
            break;
        }
        case 39:
            b.blobReceiving = payloadU32(item);
            if (b.blobReceiving != 1 && b.blobReceiving != 2)
                throw ProtocolError("признак 39: способ " + std::to_string(b.blobReceiving));
            break;
        case 33: b.point = payloadF64(item); break;
        case 46: b.filter = std::string(item.payload); break;
        case 32: b.constants = true; break;
        case 50:
            b.nullSort = payloadI32(item);
            if (b.nullSort != 1 && b.nullSort != 2)
                throw ProtocolError("признак 50: вид " + std::to_string(b.nullSort));
            break;
        case 53: b.loadCode = payloadU32(item); break;
        case 41: b.formId = payloadF64(item); sawForm = true; break;
        case 42: b.uid = payloadU32(item); sawUid = true; break;
        default: break;
        }
    }
    if (!sawTable)
        throw ProtocolError("нет признака 5");
    if (!sawForm || !sawUid)
        throw ProtocolError("нет признаков 41 и 42");
    if (b.linkId && b.link.empty())
        throw ProtocolError("связь без полей");
    if (sqlText && b.loadCode != 31 && b.loadCode != 506)
        throw ProtocolError("признак 53: запрос " + std::to_string(b.loadCode));
    return b;
}

} // namespace testserver
