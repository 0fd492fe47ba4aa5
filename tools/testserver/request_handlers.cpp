#include "testserver/request_handlers.h"

#include "testserver/config_handlers.h"
#include "testserver/startup_handlers.h"
#include "testserver/fixtures.h"
#include "testserver/font_handlers.h"
#include "testserver/icon_handlers.h"
#include "testserver/job_handlers.h"
#include "testserver/lock_handlers.h"
#include "testserver/tag_codec.h"
#include "testserver/task_handlers.h"
#include "testserver/tree_handlers.h"

#include <zlib.h>

#include <optional>
#include <sstream>
#include <vector>

namespace testserver {

const char* const kNodeNotFound = "Узел не найден";
const char* const kBadParameters = "Неверные параметры запроса";
const char* const kUnknownRequest = "Неизвестный запрос";
const char* const kRequestFailed = "Ошибка выполнения запроса";

uint32_t packVersion(const uint32_t (&version)[4])
{
    return (version[0] & 15) << 24 | (version[1] & 15) << 16 | (version[2] & 65535);
}

RequestOutcome failedOutcome(std::string text, std::string detail)
{
    RequestOutcome r;
    r.failed = true;
    r.errorText = std::move(text);
    r.errorDetail = std::move(detail);
    return r;
}

RequestOutcome dataOutcome(std::string data)
{
    RequestOutcome r;
    r.data = std::move(data);
    return r;
}

namespace {

RequestOutcome unexpectedItem(const TagItem& item)
{
    return failedOutcome(kBadParameters, "неизвестный элемент " + std::to_string(item.tag));
}

uint32_t adler32Of(std::string_view bytes)
{
    uLong a = adler32(0L, Z_NULL, 0);
    return static_cast<uint32_t>(adler32(a, reinterpret_cast<const Bytef*>(bytes.data()),
                                         static_cast<uInt>(bytes.size())));
}

// Item 3 of the result information: the content's stamp, for nodes that have one.
std::string stampInfo(const FixtureNode& node)
{
    if (!node.stamp)
        return {};
    TagWriter w;
    w.putU64(3, static_cast<uint64_t>(*node.stamp));
    return w.take();
}

RequestOutcome withStamp(RequestOutcome outcome, const FixtureNode& node)
{
    outcome.info = stampInfo(node);
    return outcome;
}

// The bytes a content question is answered with: the translated content
// when it is asked for and the node has one, else the content.
const std::string& contentOf(const FixtureNode& node, bool translated)
{
    static const std::string none;
    if (translated && node.translated)
        return *node.translated;
    return node.content ? *node.content : none;
}

uint32_t versionNumber(const Fixtures& f)
{
    return packVersion(f.settings().version);
}

RequestOutcome unknownRequest(uint32_t code)
{
    return failedOutcome(kUnknownRequest, "Код запроса: " + std::to_string(code));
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
        return failedOutcome(kNodeNotFound);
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
    return dataOutcome(w.take());
}

RequestOutcome nodeContent(const Fixtures& f, const RequestHeader& h, std::string_view body, bool translated,
                           const ConfigRequest* config)
{
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        // Item 6 asks for the user's own configuration content: a
        // configuration node's, or what the fixtures keep as the node's content.
        if (translated || item.tag != 6 || !item.payload.empty())
            return unexpectedItem(item);
    }
    if (const UserConfNode* conf = translated ? nullptr : findUserConfNode(h, config))
        return dataOutcome(conf->content);
    const FixtureNode* node = f.findNode(h.nodeId);
    if (!node)
        return failedOutcome(kNodeNotFound);
    return withStamp(dataOutcome(contentOf(*node, translated)), *node);
}

// Requests 572, 574 and 575: the node's content in the form the request
// names; the fixtures keep one form, the content. None takes a body.
RequestOutcome plainNodeContent(const Fixtures& f, const RequestHeader& h, std::string_view body)
{
    TagReader r(body);
    TagItem item;
    if (r.next(item))
        return unexpectedItem(item);
    const FixtureNode* node = f.findNode(h.nodeId);
    if (!node)
        return failedOutcome(kNodeNotFound);
    return withStamp(dataOutcome(contentOf(*node, false)), *node);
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
        return failedOutcome(kBadParameters, "нужны элементы 1, 4 и 7");
    const FixtureNode* node = f.findNode(h.nodeId);
    if (!node)
        return failedOutcome(kNodeNotFound);
    const std::string& current = contentOf(*node, translatedFlag || *type == 1);
    if (current.size() == *length && adler32Of(current) == *checksum)
        return withStamp(dataOutcome({}), *node);
    TagWriter w;
    w.put(2, current);
    return withStamp(dataOutcome(w.take()), *node);
}

RequestOutcome userMetadata(const Fixtures& f, const RequestHeader& h, std::string_view body)
{
    TagReader r(body);
    TagItem item;
    if (r.next(item))
        return unexpectedItem(item);
    if (const FixtureNode* node = f.findNode(h.nodeId); node && node->metadata)
        return dataOutcome(*node->metadata);
    if (f.findUserById(h.nodeId))
        return dataOutcome({});
    return failedOutcome(kNodeNotFound);
}

// Request 103: what the client asks about a user, by selector (1 roles and
// additional groups, 2 effective roles and groups, 4 groups, 8 whether the
// user has a password). The demo users belong to no role or group, so a
// known user's answer carries no data.
RequestOutcome userInfo(const Fixtures& f, const RequestHeader& h, std::string_view body)
{
    TagReader r(body);
    TagItem item;
    if (!r.next(item) || item.tag != 1)
        return failedOutcome(kBadParameters, "нужен элемент 1");
    if (item.payload.size() != 4)
        return failedOutcome(kBadParameters, "элемент 1 не из 4 байт");
    const int32_t selector = payloadI32(item);
    if (selector != 1 && selector != 2 && selector != 4 && selector != 8)
        return failedOutcome(kBadParameters, "неизвестный вид сведений " + std::to_string(selector));
    if (r.next(item))
        return unexpectedItem(item);
    if (!f.findUserById(h.nodeId))
        return failedOutcome(kNodeNotFound);
    RequestOutcome outcome = dataOutcome({});
    std::ostringstream event;
    event << "user-info user=" << h.nodeId << " selector=" << selector;
    outcome.events.push_back(event.str());
    return outcome;
}

struct BatchQuestion {
    uint32_t kind = 0;
    bool translated = false;
    std::optional<uint32_t> size, checksum;
    double id = 0;
};

// The questions of a batch body, each items 1, [2], [4, 3], 5 in this order;
// anything else is a ProtocolError naming what was wrong.
std::vector<BatchQuestion> parseBatch(std::string_view body)
{
    std::vector<BatchQuestion> questions;
    TagReader r(body);
    TagItem item;
    std::optional<BatchQuestion> open;
    while (r.next(item)) {
        if (!open) {
            if (item.tag != 1)
                throw ProtocolError("вопрос начинается с элемента " + std::to_string(item.tag));
            open = BatchQuestion{};
            open->kind = payloadU32(item);
            if (open->kind != 1 && open->kind != 2 && open->kind != 4)
                throw ProtocolError("неизвестный вид вопроса " + std::to_string(open->kind));
            continue;
        }
        switch (item.tag) {
        case 2:
            if (open->kind == 4 || open->translated || open->size || !item.payload.empty())
                throw ProtocolError("элемент 2 не на своем месте");
            open->translated = true;
            break;
        case 4:
            if (open->kind != 2 || open->size)
                throw ProtocolError("элемент 4 не на своем месте");
            open->size = payloadU32(item);
            break;
        case 3:
            if (open->kind != 2 || !open->size || open->checksum)
                throw ProtocolError("элемент 3 не на своем месте");
            open->checksum = payloadU32(item);
            break;
        case 5:
            if (open->kind == 2 && !open->checksum)
                throw ProtocolError("вопросу 2 нужны элементы 4 и 3");
            open->id = payloadF64(item);
            questions.push_back(*open);
            open.reset();
            break;
        default:
            throw ProtocolError("неизвестный элемент " + std::to_string(item.tag));
        }
    }
    if (open)
        throw ProtocolError("вопрос без элемента 5");
    return questions;
}

// One reply chunk per question, so that every chunk names its node first.
std::string answerQuestion(const Fixtures& f, const BatchQuestion& q)
{
    TagWriter w;
    const FixtureNode* node = f.findNode(q.id);
    if (q.kind == 4) {
        // The record of an unknown node is simply left out.
        if (node) {
            w.putF64(5, q.id);
            w.put(6, f.record(*node));
        }
        return w.take();
    }
    w.putF64(q.translated ? 9 : 1, q.id);
    if (!node) {
        w.putWireText(7, kNodeNotFound);
        w.putWireText(8, "");
        return w.take();
    }
    if (node->stamp)
        w.putU64(4, static_cast<uint64_t>(*node->stamp));
    const std::string& current = contentOf(*node, q.translated);
    if (q.kind == 2 && current.size() == *q.size && adler32Of(current) == *q.checksum)
        w.putEmpty(2);
    else
        w.put(3, current);
    return w.take();
}

RequestOutcome multipleNodeContents(const Fixtures& f, std::string_view body)
{
    RequestOutcome out;
    for (const BatchQuestion& q : parseBatch(body)) {
        std::string piece = answerQuestion(f, q);
        if (!piece.empty())
            out.pieces.push_back(std::move(piece));
    }
    return out;
}

// Version gates of the requests newer servers added.
constexpr uint32_t kVersion_5_2_546 = 5u << 24 | 2u << 16 | 546u;
constexpr uint32_t kVersion_5_2_3000 = 5u << 24 | 2u << 16 | 3000u;
constexpr uint32_t kVersion_5_2_3034 = 5u << 24 | 2u << 16 | 3034u;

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
        case kTestPushInstantMessage: {
            RequestOutcome pushed;
            pushed.instantMessages.emplace_back(body);
            pushed.events.push_back("push-im bytes=" + std::to_string(body.size()));
            return pushed;
        }
        case kTestPushChangeNotification: {
            RequestOutcome pushed;
            pushed.allNotified.emplace_back(body);
            pushed.events.push_back("push-change bytes=" + std::to_string(body.size()));
            return pushed;
        }
        case kGetNodeInfo:
            return nodeInfo(fixtures, header, body);
        case kAddNode:
            if (isUserConfRequest(fixtures, header, body))
                return answerUserConfRequest(fixtures, header, body, config);
            return answerAddNode(fixtures, header, body);
        case kModifyNode:
            return answerModifyNode(fixtures, header, body);
        case kGetNodeChildren:
            if (isUserConfRequest(fixtures, header, body))
                return answerUserConfRequest(fixtures, header, body, config);
            return answerGetChildren(fixtures, header, body);
        case kGetNodeContent:
            return nodeContent(fixtures, header, body, false, config);
        case kGetTranslatedNodeContent:
            return nodeContent(fixtures, header, body, true, config);
        case kGetNodeContentIfModified:
            return contentIfModified(fixtures, header, body);
        case kGetUserNodeMetadata:
            return userMetadata(fixtures, header, body);
        case kGetUserInfo:
            return userInfo(fixtures, header, body);
        case kGetUserStartup:
            return answerUserStartup(fixtures, header, body, config);
        case kSetUserPassword:
            return answerSetPassword(fixtures, header, body, config);
        case kGetMultipleNodeContents:
            if (versionNumber(fixtures) <= kVersion_5_2_546)
                return unknownRequest(header.code);
            return multipleNodeContents(fixtures, body);
        case kGetDslNodeContent:
            if (versionNumber(fixtures) <= kVersion_5_2_3000)
                return unknownRequest(header.code);
            return plainNodeContent(fixtures, header, body);
        case kGetRuntimeNodeContent:
            if (versionNumber(fixtures) < kVersion_5_2_3034)
                return unknownRequest(header.code);
            return plainNodeContent(fixtures, header, body);
        case kGetFormContent: {
            // Only forms have a form description.
            const FixtureNode* node = fixtures.findNode(header.nodeId);
            if (node && node->type != 11)
                return failedOutcome("Узел не является формой");
            return plainNodeContent(fixtures, header, body);
        }
        case kLockNode:
            return answerLockNode(fixtures, header, body);
        case kUnlockNode:
            return answerUnlockNode(fixtures, header, body);
        case kGetConfiguration: case kSetConfiguration:
            return answerConfigRequest(header, body, config);
        case kSetUserConfContent:
            return answerUserConfRequest(fixtures, header, body, config);
        case kGetFonts:
            return answerGetFonts(fixtures, body);
        case kGetIcons:
            return answerGetIcons(fixtures, body);
        case kServerTask:
            return answerServerTask(fixtures, header, body);
        case kGetSchedInfo:
            return answerSchedInfo(fixtures, header, body);
        case kGetTickets:
            return answerGetTickets(fixtures, body);
        case kGetServerInfo:
            return answerServerInfo(fixtures, body);
        case kGetRequestMonitor:
            return answerRequestMonitor(body);
        case kCheckSpelling:
            return answerCheckSpelling(fixtures, body);
        case kSpellSuggest:
            return answerSpellSuggest(fixtures, body);
        default:
            return unknownRequest(header.code);
        }
    } catch (const ProtocolError& e) {
        return failedOutcome(kBadParameters, e.what());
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
