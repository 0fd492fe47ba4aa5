#include "testserver/tree_handlers.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testserver/fixtures.h"
#include "testserver/tag_codec.h"

namespace testserver {

namespace {

constexpr int32_t kFolderType = 0;
constexpr int32_t kConfigurationType = 16;

RequestOutcome badParameters(std::string detail)
{
    return failedOutcome(kBadParameters, std::move(detail));
}

std::string unknownItem(const TagItem& item)
{
    return "неизвестный элемент " + std::to_string(item.tag);
}

bool validUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t more;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= s.size())
            return false;
        for (size_t k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (d & 0x3F);
        }
        static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

// Node information options that add items to each record, as request 1.
void appendPathItems(const Fixtures& f, const FixtureNode& node, uint32_t options, TagWriter& w)
{
    if (!(options & 0x3))
        return;
    const auto chain = f.ancestors(node);
    if (options & 0x1) {
        std::string path;
        for (const FixtureNode* a : chain)
            path += a->name + "/";
        path += node.name;
        w.putWireText(14, path);
    }
    if (options & 0x2) {
        std::string ids;
        for (const FixtureNode* a : chain)
            appendF64(ids, a->id);
        w.put(15, ids);
    }
}

// Whether `node` is `ancestor` or lies below it.
bool isWithin(const Fixtures& f, const FixtureNode& node, double ancestor)
{
    if (node.id == ancestor)
        return true;
    for (const FixtureNode* a : f.ancestors(node))
        if (a->id == ancestor)
            return true;
    return false;
}

} // namespace

RequestOutcome answerGetChildren(const Fixtures& f, const RequestHeader& h, std::string_view body)
{
    std::vector<int32_t> types;
    bool typesGiven = false, configurationsOnly = false;
    uint32_t options = 0;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        switch (item.tag) {
        case 3:
            if (item.payload.size() % 4 != 0)
                return badParameters("размер списка типов не кратен 4");
            for (size_t at = 0; at < item.payload.size(); at += 4)
                types.push_back(static_cast<int32_t>(readU32(item.payload.data() + at)));
            typesGiven = true;
            break;
        case 22:
            options = payloadU32(item);
            break;
        case 6:
            if (!item.payload.empty())
                return badParameters("элемент 6 должен быть пустым");
            configurationsOnly = true;
            break;
        default:
            return badParameters(unknownItem(item));
        }
    }
    if (!f.findNode(h.nodeId))
        return failedOutcome(kNodeNotFound);
    TagWriter w;
    for (const FixtureNode* child : f.children(h.nodeId)) {
        if (configurationsOnly && child->type != kConfigurationType)
            continue;
        // Folders stay in a filtered list: the nodes wanted may lie below them.
        if (typesGiven && child->type != kFolderType &&
            std::find(types.begin(), types.end(), child->type) == types.end())
            continue;
        w.append(f.record(*child));
        appendPathItems(f, *child, options, w);
    }
    return dataOutcome(w.take());
}

RequestOutcome answerAddNode(Fixtures& f, const RequestHeader&, std::string_view body)
{
    std::optional<double> parent;
    std::optional<int32_t> type;
    std::optional<std::string> name;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        switch (item.tag) {
        case 3: parent = payloadF64(item); break;
        case 2: type = payloadI32(item); break;
        case 4: name = cp1251ToUtf8(item.payload); break;
        default: return badParameters(unknownItem(item));
        }
    }
    if (!parent || !type || !name)
        return badParameters("нужны элементы 3, 2 и 4");
    if (name->empty())
        return badParameters("пустое имя узла");
    if (*type < 0)
        return badParameters("неверный тип узла " + std::to_string(*type));
    if (!f.findNode(*parent))
        return failedOutcome(kNodeNotFound);
    const FixtureNode& added = f.addNode(*parent, *type, *name);
    TagWriter w;
    w.putF64(1, added.id);
    return dataOutcome(w.take());
}

RequestOutcome answerModifyNode(Fixtures& f, const RequestHeader& h, std::string_view body)
{
    // Checked whole before anything is stored, so a refused request
    // changes nothing.
    std::vector<std::pair<uint8_t, std::string>> changes;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        switch (item.tag) {
        case 4: case 12: case 13: {
            if (!validUtf8(item.payload))
                return badParameters("текст элемента " + std::to_string(item.tag) + " не в UTF-8");
            if (item.tag == 4 && item.payload.empty())
                return badParameters("пустое имя узла");
            changes.emplace_back(item.tag, encodeWireText(item.payload));
            break;
        }
        case 3: case 7:
            payloadF64(item);
            changes.emplace_back(item.tag, std::string(item.payload));
            break;
        case 8: case 9: case 16:
            payloadU32(item);
            changes.emplace_back(item.tag, std::string(item.payload));
            break;
        case 52:
            if (item.payload.size() != 1)
                return badParameters("элемент 52 должен занимать 1 байт");
            changes.emplace_back(item.tag, std::string(item.payload));
            break;
        // Accepted and not kept: they change nothing a node record shows.
        case 21:
            payloadU64(item);
            break;
        case 25:
            if (!item.payload.empty())
                return badParameters("элемент 25 должен быть пустым");
            break;
        case 33:
            if (!validUtf8(item.payload))
                return badParameters("текст элемента 33 не в UTF-8");
            break;
        case 34:
            if (item.payload.size() % 8 != 0)
                return badParameters("размер элемента 34 не кратен 8");
            break;
        case 82:
            if (item.payload.size() != 1)
                return badParameters("элемент 82 должен занимать 1 байт");
            break;
        default:
            return badParameters(unknownItem(item));
        }
    }
    const FixtureNode* node = f.findNode(h.nodeId);
    if (!node)
        return failedOutcome(kNodeNotFound);
    for (const auto& [tag, payload] : changes) {
        if (tag != 3)
            continue;
        const double parent = readF64(payload.data());
        if (!node->parentId)
            return badParameters("корневой узел нельзя перенести");
        const FixtureNode* target = f.findNode(parent);
        if (!target)
            return failedOutcome(kNodeNotFound);
        if (isWithin(f, *target, node->id))
            return badParameters("узел нельзя перенести внутрь самого себя");
    }
    for (const auto& [tag, payload] : changes)
        f.setRecordItem(h.nodeId, tag, payload);
    return RequestOutcome();
}

} // namespace testserver
