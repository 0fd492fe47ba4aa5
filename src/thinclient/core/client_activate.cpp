#include "thinclient/core/client_activate.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "common/ini_file.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/text_compare.h"
#include "thinclient/core/typed_value.h"

#ifndef VURO_SERVICE_PREFIX
#define VURO_SERVICE_PREFIX "org.vuro"
#endif
#ifndef VURO_SYSTEM_SETTINGS_FOLDER
#define VURO_SYSTEM_SETTINGS_FOLDER "/etc/vuro"
#endif

namespace core {

const char* const activationAppNames[6] = {"self", "re", "web", "krv", "v6", "app"};

namespace {

const char* const selfAppNames[] = {"self", nullptr};
const char* const reAppNames[] = {"re", "vuro-re", "vuro_re", nullptr};
const char* const webAppNames[] = {"web", "www", "browser", nullptr};
const char* const krvAppNames[] = {"krv", nullptr};
const char* const v6AppNames[] = {"v6",       "vuro-client", "vuro-client-v6", "client-v6", "vuro_client",
                                  "vuro_client_v6", "client_v6", nullptr};
const char* const extAppNames[] = {"app", nullptr};

struct AppNames {
    ActivationApp app;
    const char* const* names;
};

const AppNames appNames[] = {
    {ActivationApp::Self, selfAppNames}, {ActivationApp::Re, reAppNames},   {ActivationApp::Web, webAppNames},
    {ActivationApp::Krv, krvAppNames},   {ActivationApp::V6, v6AppNames},   {ActivationApp::App, extAppNames},
};

constexpr size_t MAX_SETTINGS_FILE = 1 << 20;

bool sameText(adt::StringView a, adt::StringView b)
{
    return compareText(a, b) == 0;
}

adt::StringView view(const adt::LongString& s)
{
    return adt::StringView(s.c_str(), size_t(s.Length()));
}

// The first prefix, in table order, that name starts with.
const AppNames* firstPrefixOf(adt::StringView name)
{
    for (const AppNames& entry : appNames)
        for (const char* const* prefix = entry.names; *prefix; ++prefix)
            if (startsString(*prefix, name))
                return &entry;
    return nullptr;
}

enum class Section { None, Common, Client, Redirect };

void setPassword(adt::LongString& target, bool& mark, const adt::LongString& value, bool allowed)
{
    if (!allowed) {
        adt::WriteLog(adt::LogWarning,
                      "activation.ini: a password is taken only from a file of the user's own that no one else "
                      "may read; the password is ignored");
        return;
    }
    target = value;
    mark = true;
}

int32_t flag(const adt::LongString& value)
{
    return stringToTrue(view(value)) ? 1 : 0;
}

} // namespace

ActivationApp activationAppOf(adt::StringView name, bool* found)
{
    const AppNames* entry = firstPrefixOf(name);
    if (found)
        *found = entry != nullptr;
    return entry ? entry->app : ActivationApp::App;
}

const char* systemSettingsFolder()
{
    return VURO_SYSTEM_SETTINGS_FOLDER;
}

adt::LongString activationServiceName(const char* appName)
{
    std::string name = std::string(VURO_SERVICE_PREFIX) + "." + appName;
    for (char& c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.')
            c = '_';
    }
    return adt::LongString(name.c_str());
}

adt::LongString activationSettingsPath(const char* home, const char* systemFolder, bool& userFile)
{
    struct stat st;
    userFile = false;
    if (home && *home) {
        const std::string own = std::string(home) + "/.config/vuro/" + S_ACTIVATION_INI;
        if (::stat(own.c_str(), &st) == 0) {
            userFile = true;
            return adt::LongString(own.c_str());
        }
    }
    const std::string system = std::string(systemFolder) + "/" + S_ACTIVATION_INI;
    if (::stat(system.c_str(), &st) == 0)
        return adt::LongString(system.c_str());
    return adt::LongString();
}

void ActivationSettings::load()
{
    serviceName = activationServiceName(client_app_name);
    bool userFile = false;
    const adt::LongString path = activationSettingsPath(std::getenv("HOME"), systemSettingsFolder(), userFile);
    if (path.Length() != 0)
        load(path.c_str(), userFile);
}

void ActivationSettings::load(const char* path, bool privatePasswords)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    bool passwordsAllowed = true;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    if (privatePasswords)
        passwordsAllowed = st.st_uid == ::geteuid() && (st.st_mode & (S_IRGRP | S_IROTH)) == 0;
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0 && text.size() < MAX_SETTINGS_FILE)
        text.append(chunk, size_t(n));
    ::close(fd);
    parse(adt::StringView(text.data(), text.size()), passwordsAllowed);
}

void ActivationSettings::parse(adt::StringView text, bool passwordsAllowed)
{
    common::IniFile ini(text);
    Section section = Section::None;
    for (;;) {
        const int kind = ini.readNext();
        if (kind == common::IniFile::EndOfText || kind == common::IniFile::BrokenSection)
            break;
        if (kind == common::IniFile::Section) {
            const adt::StringView name = view(ini.section);
            if (sameText(name, "common")) {
                section = Section::Common;
            } else if (sameText(name, "client")) {
                section = Section::Client;
                clients.pushBack(ActivationClient());
            } else if (sameText(name, "redirect")) {
                section = Section::Redirect;
                redirects.pushBack(ActivationRedirect());
            } else {
                section = Section::None;
            }
            continue;
        }
        const adt::StringView key = view(ini.key);
        const adt::LongString& value = ini.value;
        if (section == Section::Common) {
            if (sameText(key, "user"))
                user = value;
            else if (sameText(key, "password"))
                setPassword(password, passwordSet, value, passwordsAllowed);
            else if (sameText(key, "sso"))
                sso = flag(value);
            else if (sameText(key, "https"))
                https = flag(value);
            else if (sameText(key, "autoUpdate"))
                autoUpdate = flag(value);
            else if (sameText(key, "confirmUpdate"))
                confirmUpdate = flag(value);
        } else if (section == Section::Client) {
            ActivationClient& c = clients[clients.count() - 1];
            if (sameText(key, "name"))
                c.name = value;
            else if (sameText(key, "command") || sameText(key, "cmd"))
                c.command = value;
        } else if (section == Section::Redirect) {
            ActivationRedirect& r = redirects[redirects.count() - 1];
            if (sameText(key, "alias"))
                r.alias = value;
            else if (sameText(key, "host"))
                r.host = value;
            else if (sameText(key, "agent"))
                r.agent = value;
            else if (sameText(key, "user"))
                r.user = value;
            else if (sameText(key, "password"))
                setPassword(r.password, r.passwordSet, value, passwordsAllowed);
            else if (sameText(key, "sso"))
                r.sso = flag(value);
            else if (sameText(key, "https"))
                r.https = flag(value);
            else if (sameText(key, "client"))
                r.client = value;
        }
    }
    afterLoad();
}

void ActivationSettings::afterLoad()
{
    for (size_t i = 0; i < clients.count(); ++i) {
        ActivationClient& c = clients[i];
        if (c.name.Length() == 0)
            c.name.Assign(activationAppNames[int(ActivationApp::App)]);
        c.app = activationAppOf(view(c.name));
    }
    for (size_t i = 0; i < redirects.count(); ++i) {
        ActivationRedirect& r = redirects[i];
        r.clientApp = ActivationApp::Self;
        r.clientEntry = nullptr;
        if (r.client.Length() == 0)
            continue;
        const adt::StringView wanted = view(r.client);
        for (size_t k = 0; k < clients.count() && !r.clientEntry; ++k)
            if (sameText(view(clients[k].name), wanted)) {
                r.clientEntry = &clients[k];
                r.clientApp = clients[k].app;
            }
        if (!r.clientEntry) {
            if (const AppNames* prefix = firstPrefixOf(wanted)) {
                for (size_t k = 0; k < clients.count() && !r.clientEntry; ++k)
                    if (clients[k].app == prefix->app) {
                        r.clientEntry = &clients[k];
                        r.clientApp = prefix->app;
                    }
                if (!r.clientEntry && (prefix->app == ActivationApp::Self || prefix->app == ActivationApp::Web))
                    r.clientApp = prefix->app;
            }
        }
        if (r.clientApp == ActivationApp::V6)
            r.clientApp = ActivationApp::Self;
    }
}

const ActivationRedirect* ActivationSettings::find(adt::StringView key) const
{
    for (size_t i = 0; i < redirects.count(); ++i)
        if (sameText(view(redirects[i].alias), key))
            return &redirects[i];
    return nullptr;
}

} // namespace core
