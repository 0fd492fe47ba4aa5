// What the login screen hands to the server connection's connect.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

namespace core {

struct ConnectionParams {
    enum Flags : uint32_t {
        LOGIN_FLAG_25 = 1u << 0,
        // Log in as the current operating-system user through Kerberos.
        OS_USER_LOGIN = 1u << 1,
        // The entered name is the operating-system user.
        LOGIN_IS_OS_USER = 1u << 2,
        FLAG_BIT_3 = 1u << 3,
        // Request bodies may be sent compressed ("--packtraffic").
        WANTS_COMPRESSION = 1u << 5,
    };

    uint32_t flags = 0;
    // UTF-8 texts.
    adt::LongString server;
    adt::LongString database;
    adt::LongString user;
    adt::LongString password;
    // Major, minor, build and channel number, as sent at login.
    uint32_t clientVersion[4] = {0, 0, 0, 0};
    adt::LongString proxyAddress;
    adt::LongString proxyUser;
    adt::LongString proxyPassword;
};

} // namespace core
