#include "thinclient/tools/url_activation.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#include "adt/adt_file.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "common/session_data.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/core/text_compare.h"
#include "thinclient/core/text_parsing.h"
#include "thinclient/gui/fltk/fltk_sdl2_x11.h"
#include "thinclient/tools/dbus_activation.h"

namespace tools {

namespace {

constexpr char SCHEME_SEPARATOR[] = "://";

adt::LongString piece(const std::string& text, size_t from, size_t to)
{
    return adt::LongString(text.substr(from, to - from).c_str());
}

// The digits after the colon; anything not below 65536 is no port.
uint16_t readPort(const std::string& text)
{
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + uint32_t(c - '0');
        if (value >= 65536)
            return 0;
    }
    return uint16_t(value);
}

void parseQuery(const std::string& query, adt::Array<core::ActivationURLParam>& params)
{
    size_t start = 0;
    for (;;) {
        const size_t amp = query.find('&', start);
        const std::string item = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        core::ActivationURLParam param;
        const size_t eq = item.find('=');
        if (eq == std::string::npos) {
            param.value.Assign(item.c_str());
        } else {
            param.name.Assign(item.substr(0, eq).c_str());
            param.value.Assign(item.substr(eq + 1).c_str());
        }
        params.pushBack(param);
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
}

void exitStartingClient(int code)
{
    adt::WriteLog(adt::LogInfo, (std::string("activation link: the client ends with code ") + std::to_string(code)).c_str());
    std::exit(code);
}

// The connection of a starting client, from the merged link.
void applyStartupLogin(const core::ActivationSettings& settings, const core::ActivationRedirect& result,
                       bool matched)
{
    serverName = result.host;
    serverAgentName = result.agent;
    agentName = result.agent;
    core::clientUpdateEnabled = core::clientUpdateEnabled && settings.autoUpdate;
    if (!matched) {
        // A server no redirect names is anyone's: no stored secret and no
        // operating-system login go to it. The login screen opens with the
        // server and the user filled in, and waits for the user.
        if (result.user.Length() != 0)
            userName = result.user;
        userPassword.Clear();
        httpSessionId.Clear();
        httpSessionIdV2.Clear();
        JWT.Clear();
        currentADLogin = false;
        serverActiveDirectoryLogin = false;
        forceLoginDialog = true;
        showLoginDialog = true;
        adt::WriteLog(adt::LogInfo,
                      "activation link: the server is named by no redirect; the login screen waits for the user");
        return;
    }
    if (result.sso == 1) {
        core::loginAsSystemUser();
        return;
    }
    if (result.user.Length() != 0)
        userName = result.user;
    if (result.passwordSet) {
        userPassword = result.password;
        showLoginDialog = false;
    }
}

} // namespace

bool isPlainIdentifier(adt::StringView text)
{
    if (text.size() == 0)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text.data()[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

void ActivationURL::clear()
{
    host.Clear();
    port = 0;
    path.clear();
    params.clear();
}

bool ActivationURL::parse(adt::StringView text)
{
    clear();
    const std::string all(text.data() ? text.data() : "", text.size());
    const size_t schemeLength = std::strlen(core::S_ACTIVATION_PROTOCOL);
    if (all.size() < schemeLength + 3 || strncasecmp(all.c_str(), core::S_ACTIVATION_PROTOCOL, schemeLength) != 0 ||
        all.compare(schemeLength, 3, SCHEME_SEPARATOR) != 0)
        return false;
    std::string rest = all.substr(schemeLength + 3);
    const size_t question = rest.find('?');
    if (question != std::string::npos) {
        parseQuery(rest.substr(question + 1), params);
        rest.resize(question);
    }
    const size_t slash = rest.find('/');
    const std::string address = rest.substr(0, slash);
    const size_t colon = address.find(':');
    if (colon != std::string::npos) {
        host = piece(address, 0, colon);
        port = readPort(address.substr(colon + 1));
    } else {
        host.Assign(address.c_str());
    }
    if (slash != std::string::npos) {
        size_t start = slash + 1;
        for (;;) {
            const size_t next = rest.find('/', start);
            path.pushBack(piece(rest, start, next == std::string::npos ? rest.size() : next));
            if (next == std::string::npos)
                break;
            start = next + 1;
        }
    }
    return true;
}

adt::LongString ActivationURL::toString(core::ActivationApp, const char* scheme, const adt::LongString& toHost,
                                        uint16_t toPort) const
{
    std::string text = std::string(scheme) + SCHEME_SEPARATOR;
    if (toHost.Length() != 0)
        text += toHost.c_str();
    if (toPort != 0)
        text += ":" + std::to_string(toPort);
    for (size_t i = 0; i < path.count(); ++i) {
        if (text.empty() || text.back() != '/')
            text += '/';
        text += path[i].c_str();
    }
    for (size_t i = 0; i < params.count(); ++i) {
        text += i == 0 ? '?' : '&';
        text += params[i].name.c_str();
        if (params[i].value.Length() != 0)
            text += std::string("=") + params[i].value.c_str();
    }
    return adt::LongString(text.c_str());
}

adt::LongString ActivationURL::toString(core::ActivationApp app) const
{
    return toString(app, core::S_ACTIVATION_PROTOCOL, host, port);
}

bool ActivationURL::redirect(const core::ActivationSettings& settings, core::ActivationRedirect& result) const
{
    result = core::ActivationRedirect();
    result.clientApp = core::ActivationApp::Self;
    result.user = settings.user;
    result.password = settings.password;
    result.passwordSet = settings.passwordSet;
    std::string key = host.c_str();
    if (port != 0)
        key += ":" + std::to_string(port);
    const core::ActivationRedirect* entry = settings.find(adt::StringView(key.c_str(), key.size()));
    if (entry) {
        result = *entry;
        if (entry->user.Length() == 0) {
            result.user = settings.user;
            result.password = settings.password;
            result.passwordSet = settings.passwordSet;
        }
    }
    if (result.sso == 2)
        result.sso = settings.sso ? 1 : 0;
    if (result.https == 2)
        result.https = settings.https ? 1 : 0;
    if (result.host.Length() == 0 && host.Length() != 0)
        result.host.Assign(key.c_str());
    return entry != nullptr;
}

void ActivationURL::readNodeActivation(NodeActivation& out) const
{
    out = NodeActivation();
    if (path.count() > 0)
        out.newInstance = core::startsText(pathRunNew, path[0]);
    double id = 0;
    if (path.count() > 1 && core::tryStringToNumber(path[1].c_str(), id))
        out.nodeId = id;
    if (path.count() > 2 && path[2].Length() != 0) {
        if (isPlainIdentifier(path[2])) {
            out.activateFunction = path[2];
        } else {
            // The name reaches the form's scripts: only a plain name passes.
            adt::WriteLog(adt::LogWarning, "activation link: the function is not a plain name and is ignored");
        }
    }
    for (size_t i = 0; i < params.count(); ++i) {
        const core::ActivationURLParam& p = params[i];
        if (core::compareText(p.name, paramWindowKey) == 0)
            out.windowKey = p.value;
        else if (core::compareText(p.name, paramNoAd) != 0)
            out.params.pushBack({p.name, p.value});
    }
}

bool tryUrlActivation(const char* text)
{
    ActivationURL url;
    if (!text || !url.parse(adt::StringView(text)))
        return false;
    activateUrlActivation(std::move(url));
    return true;
}

bool executeUrlRedirection(const core::ActivationClient* client, const ActivationURL&, const adt::LongString& link)
{
    struct stat st;
    if (!client || client->command.Length() == 0 || ::stat(client->command.c_str(), &st) != 0)
        return false;
    const char* command = client->command.c_str();
    const char* slash = std::strrchr(command, '/');
    const char* argv[] = {slash ? slash + 1 : command, link.c_str(), nullptr};
    core::spawnProgram(command, argv, nullptr);
    return true;
}

int executeUrlActivationStep(const ActivationURL& url, bool startingUp)
{
    core::ActivationSettings settings;
    settings.load();
    core::ActivationRedirect result;
    const bool matched = url.redirect(settings, result);
    if (result.clientApp == core::ActivationApp::Web) {
        const adt::LongString link =
            url.toString(result.clientApp, result.https == 1 ? core::S_HTTPS_PROTOCOL : core::S_HTTP_PROTOCOL,
                         result.host, 0);
        if (!executeUrlRedirection(result.clientEntry, url, link))
            adt::File::SystemExecute(link.c_str());
        return startingUp ? 0 : -1;
    }
    if (result.clientEntry && (result.clientApp == core::ActivationApp::Re ||
                               result.clientApp == core::ActivationApp::Krv ||
                               result.clientApp == core::ActivationApp::App)) {
        if (executeUrlRedirection(result.clientEntry, url, url.toString(result.clientApp)))
            return startingUp ? 0 : -1;
    }
    if (result.host.Length() == 0)
        return startingUp ? 1 : -1;
    if (startingUp)
        applyStartupLogin(settings, result, matched);
    NodeActivation activation;
    url.readNodeActivation(activation);
    if (activation.nodeId == 0)
        return startingUp ? 1 : -1;
    if (startingUp) {
        nodeActivation = activation;
    } else {
        // The running client opens the node through its own connection.
        core::activateNodeByUrl(std::move(activation));
        gui::raise_app();
    }
    return -1;
}

void executeUrlActivation(const ActivationURL& url)
{
    const bool startingUp = !core::hasMainWindow();
    const int code = executeUrlActivationStep(url, startingUp);
    if (code >= 0)
        exitStartingClient(code);
}

} // namespace tools
