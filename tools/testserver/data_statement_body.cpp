#include "testserver/data_statement_body.h"

#include "testserver/tag_codec.h"

namespace testserver {

namespace {

[[noreturn]] void refuse(const std::string& detail)
{
    throw ProtocolError(detail);
}

std::string tagText(uint8_t tag)
{
    return "признак " + std::to_string(tag);
}

} // namespace

StatementFilter readStatementFilter(std::string_view stream)
{
    static constexpr uint8_t kOrder[] = {5, 14, 15};
    StatementFilter out;
    TagReader r(stream);
    TagItem item;
    int last = -1;
    while (r.next(item)) {
        int at = -1;
        for (int i = 0; i < 3; ++i)
            if (kOrder[i] == item.tag)
                at = i;
        if (at < 0)
            refuse(tagText(item.tag) + " не ожидается");
        if (at <= last)
            refuse(tagText(item.tag) + " не на своём месте");
        last = at;
        if (item.tag == 5)
            out.tableId = payloadF64(item);
        else if (item.tag == 14)
            out.content = std::string(item.payload);
        else
            out.parameters = readRequestParameters(item.payload);
    }
    return out;
}

namespace {

// The entries of an item 5: a field (item 1 its id, 2 its name) and its
// value item.
std::vector<StatementUpdate> readUpdates(std::string_view stream)
{
    std::vector<StatementUpdate> out;
    TagReader r(stream);
    TagItem item;
    bool open = false;
    while (r.next(item)) {
        if (item.tag == 1 || item.tag == 2) {
            if (open)
                refuse("признак 5: поле без значения");
            out.emplace_back();
            if (item.tag == 1)
                out.back().fieldId = payloadI32(item);
            else
                out.back().name = std::string(item.payload);
            open = true;
            continue;
        }
        if (item.tag < 3 || item.tag > 7)
            refuse("признак 5: " + tagText(item.tag) + " не ожидается");
        if (!open)
            refuse("признак 5: значение без поля");
        if (item.tag == 3 && !item.payload.empty())
            refuse("признак 5: признак 3 с данными");
        if (item.tag == 4)
            payloadU32(item);
        if (item.tag == 5 || item.tag == 7)
            payloadF64(item);
        out.back().tag = item.tag;
        out.back().payload = std::string(item.payload);
        open = false;
    }
    if (open)
        refuse("признак 5: поле без значения");
    if (out.empty())
        refuse("признак 5 пуст");
    return out;
}

} // namespace

StatementChangeBody readStatementChangeBody(std::string_view body)
{
    // What may come next: 1, 4, then item 6 alone (a delete) or pairs of
    // items 5 and 6 (an update).
    enum Step { Action, Filter, Values, Datamodel, More, Done };
    StatementChangeBody out;
    Step step = Action;
    TagReader r(body);
    TagItem item;
    auto expected = [&]() -> uint8_t {
        switch (step) {
        case Action: return 1;
        case Filter: return 4;
        case Values: return out.action == 1 ? 6 : 5;
        case Datamodel: return 6;
        default: return 0;
        }
    };
    while (r.next(item)) {
        const bool known = item.tag == 1 || item.tag == 4 || item.tag == 5 || item.tag == 6;
        if (!known)
            refuse(tagText(item.tag) + " не ожидается");
        const bool fits = item.tag == expected() || (step == More && item.tag == 5);
        if (!fits)
            refuse(tagText(item.tag) + " не на своём месте");
        switch (item.tag) {
        case 1:
            out.action = payloadU32(item);
            if (out.action != 1 && out.action != 2)
                refuse("признак 1: действие " + std::to_string(out.action));
            step = Filter;
            break;
        case 4:
            out.filter = readStatementFilter(item.payload);
            step = Values;
            break;
        case 5:
            out.updates = readUpdates(item.payload);
            step = Datamodel;
            break;
        default:
            out.datamodelId = payloadF64(item);
            step = out.action == 1 ? Done : More;
            break;
        }
    }
    if (step != Done && step != More)
        refuse("нет признака " + std::to_string(expected()));
    return out;
}

} // namespace testserver
