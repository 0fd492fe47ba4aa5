// The activation settings: which server, database agent, login and client
// program a vuro:// link goes to, per server alias, with common defaults.
// Read anew from activation.ini for every link.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "adt/adt_string_view.h"

namespace core {

inline constexpr const char S_ACTIVATION_PROTOCOL[] = "vuro";
inline constexpr const char S_HTTPS_PROTOCOL[] = "https";
inline constexpr const char S_HTTP_PROTOCOL[] = "http";
inline constexpr const char S_ACTIVATION_INI[] = "activation.ini";

// Which program handles a link.
enum class ActivationApp : int32_t {
    Self = 0,
    Re = 1,
    Web = 2,
    Krv = 3,
    // A client of this program's own generation: handled as Self.
    V6 = 4,
    App = 5,
};
// The canonical names, by value.
extern const char* const activationAppNames[6];

// The value whose name prefixes, in table order, come first to start name
// (case-sensitive); App when none does. found tells whether one did.
ActivationApp activationAppOf(adt::StringView name, bool* found = nullptr);

struct ActivationURLParam {
    adt::LongString name;
    adt::LongString value;
};

// A "client" section.
struct ActivationClient {
    adt::LongString name;
    adt::LongString command;
    ActivationApp app = ActivationApp::App;
};

// A "redirect" section, and the merged result for one link.
struct ActivationRedirect {
    adt::LongString alias;
    adt::LongString host;
    adt::LongString agent;
    adt::LongString user;
    adt::LongString password;
    bool passwordSet = false;
    // 0 no, 1 yes, 2 not given.
    int32_t sso = 2;
    adt::LongString client;
    int32_t https = 2;
    ActivationApp clientApp = ActivationApp::Self;
    // Into the settings' clients; null when none.
    const ActivationClient* clientEntry = nullptr;
};

class ActivationSettings {
public:
    ActivationSettings() = default;
    // clientEntry pointers lead into clients: the settings stay put.
    ActivationSettings(const ActivationSettings&) = delete;
    ActivationSettings& operator=(const ActivationSettings&) = delete;

    // Sets serviceName and loads the first settings file found: the user's
    // own ($HOME/.config/vuro), else the system's. Without one the settings
    // stay empty.
    void load();
    // Parses one file, then resolves the clients of the redirects; a file
    // that cannot be opened leaves the settings unchanged. With
    // privatePasswords, a password counts only when the file is the user's
    // own and no one else may read it; otherwise it is dropped with a
    // warning.
    void load(const char* path, bool privatePasswords = false);
    // Parses the text of a settings file and resolves.
    void parse(adt::StringView text, bool passwordsAllowed = true);

    // The first redirect whose alias equals key, letter case ignored.
    const ActivationRedirect* find(adt::StringView key) const;

    // The maker's prefix, a dot and the application name; anything but
    // letters, digits and dots made '_'. The bus names derive from it.
    adt::LongString serviceName;
    // The "common" section.
    adt::LongString user;
    adt::LongString password;
    bool passwordSet = false;
    bool sso = false;
    bool autoUpdate = false;
    bool confirmUpdate = false;
    bool https = false;
    adt::Array<ActivationClient> clients;
    adt::Array<ActivationRedirect> redirects;

private:
    void afterLoad();
};

// The settings file load() reads: home's ".config/vuro/activation.ini" when
// it exists, else systemFolder's; empty when neither exists. userFile tells
// which one was found.
adt::LongString activationSettingsPath(const char* home, const char* systemFolder, bool& userFile);
// The folder of the system-wide settings (a build setting).
const char* systemSettingsFolder();
// serviceName for an application name.
adt::LongString activationServiceName(const char* appName);

} // namespace core
