#include "testserver/task_handlers.h"

#include "testserver/fixtures.h"
#include "testserver/receive_log.h"
#include "testserver/tag_codec.h"

#include <openssl/rand.h>

#include <new>
#include <optional>
#include <vector>

namespace testserver {

namespace {

RequestOutcome badParameters(const std::string& why)
{
    return failedOutcome(kBadParameters, why);
}

std::string freshTicket()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::bad_alloc();
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace

RequestOutcome answerServerTask(const Fixtures& fixtures, const RequestHeader& header, std::string_view body)
{
    uint32_t steps = 3;
    std::string label;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        if (item.tag == 1)
            steps = payloadU32(item);
        else if (item.tag == 2)
            label = decodeWireText(item.payload);
        else
            return badParameters("неизвестный элемент " + std::to_string(item.tag));
    }
    if (steps == 0 || steps > 100)
        return badParameters("число шагов " + std::to_string(steps));
    const FixtureNode* node = fixtures.findNode(header.nodeId);
    if (!node)
        return failedOutcome("Узел не найден");

    RequestOutcome out;
    TagWriter first;
    first.putEmpty(11);
    first.putWireText(1, "Серверная задача " + node->name);
    first.putI32(4, 0);
    first.putI32(5, static_cast<int32_t>(steps));
    first.putWireText(8, "Подождите");
    TagWriter trace;
    trace.putWireText(2, "server task " + formatNumber(node->id));
    first.putNested(15, trace);
    out.progress.push_back(first.take());
    for (uint32_t k = 1; k <= steps; ++k) {
        TagWriter w;
        w.putI32(6, static_cast<int32_t>(k));
        w.putWireText(3, "Шаг " + std::to_string(k) + " из " + std::to_string(steps));
        w.putWireText(9, "step " + std::to_string(k));
        out.progress.push_back(w.take());
    }
    TagWriter last;
    last.putEmpty(12);
    last.putWireText(2, "Готово");
    last.putWireText(16, "Выполнено шагов: " + std::to_string(steps));
    out.progress.push_back(last.take());

    TagWriter reply;
    reply.putU32(1, steps);
    reply.putWireText(2, label);
    out.data = reply.take();
    out.events.push_back("server-task node=" + formatNumber(node->id) + " steps=" + std::to_string(steps));
    return out;
}

RequestOutcome answerGetTickets(const Fixtures& fixtures, std::string_view body)
{
    std::optional<double> nodeId;
    std::optional<int32_t> operation;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        if (item.tag == 1)
            nodeId = payloadF64(item);
        else if (item.tag == 2)
            operation = payloadI32(item);
        else
            return badParameters("неизвестный элемент " + std::to_string(item.tag));
    }
    if (!nodeId || !operation)
        return badParameters("нужны элементы 1 и 2");
    if (*operation != 1)
        return badParameters("неизвестная операция " + std::to_string(*operation));
    RequestOutcome out;
    TagWriter w;
    if (!fixtures.findNode(*nodeId)) {
        w.putWireText(3, "Узел не найден");
        out.events.push_back("ticket-refused node=" + formatNumber(*nodeId));
    } else {
        const std::string ticket = freshTicket();
        w.putWireText(4, ticket);
        out.events.push_back("ticket node=" + formatNumber(*nodeId) + " k=" + ticket);
    }
    out.data = w.take();
    return out;
}

RequestOutcome answerRequestMonitor(std::string_view body)
{
    std::vector<uint32_t> numbers;
    std::optional<double> session;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        switch (item.tag) {
        case 1: numbers.push_back(payloadU32(item)); break;
        case 3:
            if (session)
                return badParameters("элемент 3 повторяется");
            session = payloadF64(item);
            break;
        default: return badParameters("неизвестный элемент " + std::to_string(item.tag));
        }
    }
    if (numbers.empty() || !session)
        return badParameters("нужны элементы 1 и 3");
    TagWriter w;
    std::string list;
    for (uint32_t n : numbers) {
        w.putU32(1, n);
        list += (list.empty() ? "" : ",") + std::to_string(n);
    }
    w.putF64(3, *session);
    RequestOutcome out;
    out.data = w.take();
    out.events.push_back("request-monitor " + list);
    return out;
}

RequestOutcome answerServerInfo(const Fixtures& fixtures, std::string_view body)
{
    bool about = false, client = false, full = false, selection = false;
    std::optional<std::string> text;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        switch (item.tag) {
        case 4: client = true; break;
        case 7: selection = true; break;
        case 8: full = true; break;
        case 9: about = true; break;
        case 5: text = cp1251ToUtf8(item.payload); break;
        default: return badParameters("неизвестный элемент " + std::to_string(item.tag));
        }
        if (item.tag != 5 && !item.payload.empty())
            return badParameters("элемент " + std::to_string(item.tag) + " должен быть пустым");
    }
    if (!selection && !full)
        return badParameters("нужен элемент 7 или 8");
    const ServerSettings& settings = fixtures.settings();
    std::string version;
    for (int i = 0; i < 4; ++i)
        version += (i ? "." : "") + std::to_string(settings.version[i]);
    TagWriter w;
    w.putWireText(1, version);
    if (about) {
        w.putWireText(2, settings.database);
        w.putWireText(3, settings.fqdn);
        if (!settings.aboutHeading.empty())
            w.putWireText(10, settings.aboutHeading);
    }
    if (client)
        w.putEmpty(4);
    if (full)
        w.putEmpty(8);
    if (text)
        w.putAnsiText(5, *text);
    RequestOutcome out;
    out.data = w.take();
    out.events.push_back(std::string("server-info") + (about ? " about" : "") + (client ? " client" : "")
                         + (full ? " full" : "") + (text ? " text=" + quoted(*text) : ""));
    return out;
}

RequestOutcome answerAuditEvent(AuditEvents& events, const RequestHeader& header, std::string_view body)
{
    std::optional<double> eventId, secondNode;
    std::optional<int32_t> eventClass, extra;
    std::optional<std::string> text;
    TagReader r(body);
    TagItem item;
    try {
        while (r.next(item)) {
            switch (item.tag) {
            case 3: eventClass = payloadI32(item); break;
            case 4: extra = payloadI32(item); break;
            case 6: text = decodeWireText(item.payload); break;
            case 7: eventId = payloadF64(item); break;
            case 8: secondNode = payloadF64(item); break;
            default: return badParameters("неизвестный элемент " + std::to_string(item.tag));
            }
        }
    } catch (const ProtocolError& e) {
        return badParameters(e.what());
    }
    if (!eventId || *eventId == 0)
        return badParameters("нет идентификатора события");
    std::string line = "id=" + formatNumber(*eventId) + " node=" + formatNumber(header.nodeId);
    if (secondNode)
        line += " node2=" + formatNumber(*secondNode);
    RequestOutcome out;
    if (eventClass) {
        if (*eventClass != 3 && *eventClass != 4)
            return badParameters("класс события " + std::to_string(*eventClass));
        if (events.count(*eventId))
            return failedOutcome("Событие аудита уже зарегистрировано");
        events[*eventId] = header.nodeId;
        line += " class=" + std::to_string(*eventClass);
        if (extra)
            line += " extra=" + std::to_string(*extra);
        if (text)
            line += " text=" + quoted(*text);
        out.events.push_back("audit-open " + line);
    } else {
        if (extra || text)
            return badParameters("закрытие события без класса");
        const auto open = events.find(*eventId);
        if (open == events.end() || open->second != header.nodeId)
            return failedOutcome("Событие аудита не найдено");
        events.erase(open);
        out.events.push_back("audit-close " + line);
    }
    return out;
}

RequestOutcome answerCheckSpelling(const Fixtures& fixtures, std::string_view body)
{
    std::vector<std::string> words;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        if (item.tag != 1)
            return badParameters("неизвестный элемент " + std::to_string(item.tag));
        words.push_back(decodeWireText(item.payload));
    }
    if (words.empty())
        return badParameters("нужен элемент 1");
    TagWriter w;
    std::string verdicts;
    for (const std::string& word : words) {
        const bool known = fixtures.knowsWord(word);
        w.putWireText(1, word);
        w.put(2, std::string(1, known ? '\x01' : '\x00'));
        verdicts += (verdicts.empty() ? "" : " ") + quoted(word) + (known ? "=1" : "=0");
    }
    RequestOutcome out;
    out.data = w.take();
    out.events.push_back("spelling " + verdicts);
    return out;
}

RequestOutcome answerSpellSuggest(const Fixtures& fixtures, std::string_view body)
{
    std::optional<std::string> word;
    TagReader r(body);
    TagItem item;
    while (r.next(item)) {
        if (item.tag != 1 || word)
            return badParameters("неизвестный элемент " + std::to_string(item.tag));
        word = decodeWireText(item.payload);
    }
    if (!word)
        return badParameters("нужен элемент 1");
    const std::vector<std::string> found = fixtures.suggestions(*word);
    std::string joined;
    for (const std::string& s : found)
        joined += (joined.empty() ? "" : "\n") + s;
    TagWriter w;
    w.putWireText(1, *word);
    if (found.empty())
        w.putEmpty(3);
    else
        w.putWireText(2, joined);
    RequestOutcome out;
    out.data = w.take();
    out.events.push_back("suggest " + quoted(*word) + " n=" + std::to_string(found.size()));
    return out;
}

} // namespace testserver
