#include "testserver/scenarios.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace testserver {

namespace {

uint32_t parseCount(const std::string& name, const std::string& value, bool allowZero)
{
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || errno != 0 || v > 0xFFFFFFFFull || (!allowZero && v == 0)
        || value[0] == '-')
        throw std::invalid_argument("scenario " + name + " needs a number, not \"" + value + "\"");
    return static_cast<uint32_t>(v);
}

std::array<uint32_t, 4> parseVersion(const std::string& value)
{
    std::array<uint32_t, 4> version{0, 0, 0, 1};
    size_t part = 0, start = 0;
    for (;;) {
        const size_t dot = value.find('.', start);
        const std::string piece = value.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part == 4)
            throw std::invalid_argument("scenario server-version needs A.B.C or A.B.C.D, not \"" + value + "\"");
        version[part++] = parseCount("server-version", piece, true);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (part < 3)
        throw std::invalid_argument("scenario server-version needs A.B.C or A.B.C.D, not \"" + value + "\"");
    return version;
}

void applyOne(const std::string& name, const std::optional<std::string>& value, Scenarios& s)
{
    auto needValue = [&]() -> const std::string& {
        if (!value)
            throw std::invalid_argument("scenario " + name + " needs a value (" + name + "=...)");
        return *value;
    };
    auto noValue = [&]() {
        if (value)
            throw std::invalid_argument("scenario " + name + " takes no value");
    };
    auto countOrOne = [&]() { return value ? parseCount(name, *value, false) : 1u; };

    if (name == "version") {
        s.protocolVersion = parseCount(name, needValue(), true);
    } else if (name == "agents") {
        const std::string& mode = needValue();
        if (mode == "ansi")
            s.agentList = Scenarios::AgentList::Ansi;
        else if (mode == "utf8")
            s.agentList = Scenarios::AgentList::Utf8;
        else if (mode == "never-answer")
            s.agentList = Scenarios::AgentList::NeverAnswer;
        else if (mode == "bad-signature")
            s.agentList = Scenarios::AgentList::BadSignature;
        else if (mode == "close")
            s.agentList = Scenarios::AgentList::Close;
        else
            throw std::invalid_argument("scenario agents needs ansi, utf8, never-answer, bad-signature or close, not \"" + mode + "\"");
    } else if (name == "close-after-prelude") {
        noValue();
        s.closeAfterPrelude = true;
    } else if (name == "refuse") {
        noValue();
        s.refuse = true;
    } else if (name == "login-error") {
        s.loginError = true;
        if (value)
            s.loginErrorCode = parseCount(name, *value, true);
    } else if (name == "redirect") {
        if (needValue().empty())
            throw std::invalid_argument("scenario redirect needs a target");
        s.redirect = *value;
    } else if (name == "redirect-port") {
        const uint32_t port = parseCount(name, needValue(), false);
        if (port > 65535)
            throw std::invalid_argument("scenario redirect-port needs a port number");
        s.redirectPort = port;
    } else if (name == "tls") {
        noValue();
        s.tlsDemand = true;
    } else if (name == "tls-flag") {
        noValue();
        s.tlsFlag = true;
    } else if (name == "nocompress") {
        noValue();
        s.noCompression = true;
    } else if (name == "kerberos") {
        if (needValue().empty())
            throw std::invalid_argument("scenario kerberos needs a service text");
        s.kerberos = *value;
    } else if (name == "kerberos-no-reply") {
        noValue();
        s.kerberosNoReply = true;
    } else if (name == "http-port") {
        const uint32_t port = parseCount(name, needValue(), false);
        if (port > 65535)
            throw std::invalid_argument("scenario http-port needs a port number");
        s.httpPort = static_cast<uint16_t>(port);
    } else if (name == "delay") {
        s.delayMs = parseCount(name, needValue(), false);
    } else if (name == "hold") {
        noValue();
        s.hold = true;
    } else if (name == "partial") {
        noValue();
        s.partial = true;
    } else if (name == "chunked") {
        s.chunkSize = parseCount(name, needValue(), false);
    } else if (name == "rows-per-chunk") {
        s.rowsPerChunk = parseCount(name, needValue(), false);
    } else if (name == "progress") {
        s.progressSteps = parseCount(name, needValue(), false);
    } else if (name == "zreply") {
        noValue();
        s.compressReplies = true;
    } else if (name == "upload") {
        s.uploadCodes.insert(parseCount(name, needValue(), false));
    } else if (name == "fail") {
        s.failCodes.insert(parseCount(name, needValue(), false));
    } else if (name == "server-version") {
        s.serverVersion = parseVersion(needValue());
    } else if (name == "notify") {
        noValue();
        s.notify = true;
    } else if (name == "notify-all") {
        noValue();
        s.notifyAll = true;
    } else if (name == "client-update") {
        s.clientUpdate = parseVersion(needValue());
    } else if (name == "client-package") {
        s.clientPackage = needValue();
    } else if (name == "update-list") {
        s.updateList.push_back(parseVersion(needValue()));
    } else if (name == "update-product") {
        s.updateProduct = needValue();
    } else if (name == "login-flags") {
        s.loginFlags = parseCount(name, needValue(), false);
    } else if (name == "id-template") {
        noValue();
        s.idTemplate = true;
    } else if (name == "im") {
        noValue();
        s.instantMessages = true;
    } else if (name == "close") {
        s.closeAt = countOrOne();
    } else if (name == "kill") {
        s.killAt = countOrOne();
    } else if (name == "drop") {
        s.dropAt = countOrOne();
    } else if (name == "stall-login") {
        noValue();
        s.stallLogin = true;
    } else if (name == "stall-item") {
        s.stallItemAt = countOrOne();
    } else if (name == "stall-gap") {
        s.stallGapAt = countOrOne();
    } else if (name == "silent") {
        s.silentAt = countOrOne();
    } else if (name == "stall-node") {
        const std::string value = needValue();
        char* end = nullptr;
        const double id = std::strtod(value.c_str(), &end);
        if (value.empty() || *end)
            throw std::invalid_argument("stall-node needs a node id");
        s.stallNode = id;
    } else {
        throw std::invalid_argument("unknown scenario " + name);
    }
}

} // namespace

void parseScenarios(std::string_view list, Scenarios& into)
{
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos)
            comma = list.size();
        const std::string_view one = list.substr(start, comma - start);
        if (one.empty())
            throw std::invalid_argument("empty scenario name");
        const auto eq = one.find('=');
        const std::string name(one.substr(0, eq));
        std::optional<std::string> value;
        if (eq != std::string_view::npos)
            value = std::string(one.substr(eq + 1));
        applyOne(name, value, into);
        start = comma + 1;
    }
}

} // namespace testserver
