// What the connection knows of the server it talks to, the user, the proxy
// and the server's answers at login.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

struct ConnectionInfo {
    // As the user entered them (Windows-1251 server text).
    adt::LongString server;
    adt::LongString database;
    // In use: copied from the two above when a sequence starts, replaced by
    // a redirect.
    adt::LongString currentServer;
    adt::LongString currentDatabase;
    adt::LongString user;
    adt::LongString keyName;
    adt::LongString password;
    // A host, optionally with a colon and a port; empty: no proxy.
    adt::LongString proxyAddress;
    adt::LongString proxyUser;
    adt::LongString proxyPassword;
    adt::LongString agentId;
    adt::LongString serverId;
    // Bits 0 to 3 of the parameters' flag word.
    bool loginFlag25 = false;
    bool osUserLogin = false;
    bool loginIsOsUser = false;
    bool flagBit3 = false;
    adt::LongString host;
    uint16_t port = 0;
    uint16_t httpPort = 0;
    bool https = false;
    // 0 none, 1 Basic, 2 Digest.
    int32_t proxyAuthScheme = 0;
    // The proxy's Digest challenge.
    adt::LongString realm;
    adt::LongString nonce;
    adt::LongString opaque;
    adt::LongString algorithm;
    adt::LongString qop;
    adt::LongString uri;
    bool serverAcceptsCompression = false;
    bool clientWantsCompression = false;
    bool sendLogKnown = false;
    bool sendLogAllowed = false;
    // The host of http links: the server's full domain name when it gave one.
    adt::LongString httpHost;
};

enum ProxyAuthScheme : int32_t {
    PROXY_AUTH_NONE = 0,
    PROXY_AUTH_BASIC = 1,
    PROXY_AUTH_DIGEST = 2,
};
