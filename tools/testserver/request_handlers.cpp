#include "testserver/request_handlers.h"

#include "testserver/config_handlers.h"
#include "testserver/fixtures.h"
#include "testserver/font_handlers.h"
#include "testserver/lock_handlers.h"
#include "testserver/tag_codec.h"
#include "testserver/tree_handlers.h"

#include <zlib.h>

#include <optional>

namespace testserver {

const char* const kNodeNotFound = "Узел не найден";

namespace {

const char* const kBadParameters = "Неверные параметры запроса";

RequestOutcome fail(std::string text, std::string detail = {})
{
    RequestOutcome r;
    r.failed = true;
    r.errorText = std::move(text);
    r.errorDetail = std::move(detail);
    return r;
}

RequestOutcome ok(std::string data)
{
    RequestOutcome r;
    r.data = std::move(data);
    return r;
}

RequestOutcome unexpectedItem(const TagItem& item)
{
    return fail(kBadParameters, "неизвестный элемент " + std::to_string(item.tag));
}

uint32_t adler32Of(std::string_view bytes)
{
    uLong a = adler32(0L, Z_NULL, 0);
    return static_cast<uint32_t>(adler32(a, reinterpret_cast<const Bytef*>(bytes.data()),
                                         static_cast<uInt>(bytes.size())));
}

RequestOutcome nodeInfo(const Fixtures& f, const RequestHeader& h, std::string_view body)
{
    uint32_t options = 0;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        if (item.tag != 22)
            return unexpectedItem(item);
        options = payloadU32(item);
    }
    const FixtureNode* node = f.findNode(h.nodeId);
    if (!node)
        return fail(kNodeNotFound);
    TagWriter w;
    w.append(f.record(*node));
    const auto chain = f.ancestors(*node);
    if (options & 0x1) {
        std::string path;
        for (const FixtureNode* a : chain)
            path += a->name + "/";
        path += node->name;
        w.putWireText(14, path);
    }
    if (options & 0x2) {
        std::string ids;
        for (const FixtureNode* a : chain)
            appendF64(ids, a->id);
        w.put(15, ids);
    }
    return ok(w.take());
}

RequestOutcome nodeContent(const Fixtures& f, const RequestHeader& h, std::string_view body, bool translated)
{
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        // Item 6 asks for the user's own configuration content, which the
        // fixtures keep as the node's content.
        if (translated || item.tag != 6 || !item.payload.empty())
            return unexpectedItem(item);
    }
    const FixtureNode* node = f.findNode(h.nodeId);
    if (!node)
        return fail(kNodeNotFound);
    if (translated && node->translated)
        return ok(*node->translated);
    return ok(node->content.value_or(std::string()));
}

RequestOutcome contentIfModified(const Fixtures& f, const RequestHeader& h, std::string_view body)
{
    std::optional<uint32_t> checksum, length, type;
    bool translatedFlag = false;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        switch (item.tag) {
        case 1: checksum = payloadU32(item); break;
        case 4: length = payloadU32(item); break;
        case 7: type = payloadU32(item); break;
        case 3:
            if (!item.payload.empty())
                return unexpectedItem(item);
            translatedFlag = true;
            break;
        default:
            return unexpectedItem(item);
        }
    }
    if (!checksum || !length || !type)
        return fail(kBadParameters, "нужны элементы 1, 4 и 7");
    const FixtureNode* node = f.findNode(h.nodeId);
    if (!node)
        return fail(kNodeNotFound);
    const bool translated = translatedFlag || *type == 1;
    const std::string& current = translated && node->translated ? *node->translated
                                                                 : node->content ? *node->content : std::string();
    if (current.size() == *length && adler32Of(current) == *checksum)
        return ok({});
    TagWriter w;
    w.put(2, current);
    return ok(w.take());
}

RequestOutcome userMetadata(const Fixtures& f, const RequestHeader& h, std::string_view body)
{
    TagReader r(body);
    TagItem item;
    if (r.next(item))
        return unexpectedItem(item);
    if (const FixtureNode* node = f.findNode(h.nodeId); node && node->metadata)
        return ok(*node->metadata);
    if (f.findUserById(h.nodeId))
        return ok({});
    return fail(kNodeNotFound);
}

} // namespace

RequestHeader parseRequestHeader(std::string_view payload)
{
    if (payload.size() != 20)
        throw ProtocolError("request header must be 20 bytes, got " + std::to_string(payload.size()));
    RequestHeader h;
    h.id = readU32(payload.data());
    h.code = readU32(payload.data() + 4);
    h.nodeId = readF64(payload.data() + 8);
    h.s = static_cast<int32_t>(readU32(payload.data() + 16));
    return h;
}

bool operator==(const RequestHeader& a, const RequestHeader& b)
{
    return a.id == b.id && a.code == b.code && a.nodeId == b.nodeId && a.s == b.s;
}

RequestOutcome answerRequest(Fixtures& fixtures, const RequestHeader& header, std::string_view body,
                             const ConfigRequest* config)
{
    try {
        switch (header.code) {
        case kGetNodeInfo:
            return nodeInfo(fixtures, header, body);
        case kAddNode:
            return answerAddNode(fixtures, header, body);
        case kModifyNode:
            return answerModifyNode(fixtures, header, body);
        case kGetNodeChildren:
            return answerGetChildren(fixtures, header, body);
        case kGetNodeContent:
            return nodeContent(fixtures, header, body, false);
        case kGetTranslatedNodeContent:
            return nodeContent(fixtures, header, body, true);
        case kGetNodeContentIfModified:
            return contentIfModified(fixtures, header, body);
        case kGetUserNodeMetadata:
            return userMetadata(fixtures, header, body);
        case kLockNode:
            return answerLockNode(fixtures, header, body);
        case kUnlockNode:
            return answerUnlockNode(fixtures, header, body);
        case kGetConfiguration: case kSetConfiguration:
            return answerConfigRequest(header, body, config);
        case kGetFonts:
            return answerGetFonts(fixtures, body);
        default:
            return fail("Неизвестный запрос", "Код запроса: " + std::to_string(header.code));
        }
    } catch (const ProtocolError& e) {
        return fail(kBadParameters, e.what());
    }
}

std::string uploadReceipt(uint32_t bytes, uint32_t chunks, uint32_t adler)
{
    TagWriter w;
    w.putU32(1, bytes);
    w.putU32(2, chunks);
    w.putU32(3, adler);
    return w.take();
}

} // namespace testserver
