// The version record that client and server exchange at login. The four
// numbers are also the 16-byte wire form of the version items.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

namespace core {

// The release channel a version carries when nothing else was said.
inline constexpr char DEFAULT_CHANNEL[] = "r";

struct VersionInfo {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t channelNumber = 0;
    adt::LongString channel;

    // Reads a version text of the client, of the server or of an update
    // package ("5.2.34", "6.123", "6.1.20beta3"); what the text lacks stays
    // zero or the default channel, and nothing in it is an error.
    void parse(const char* text);
    // Cuts a file name such as "client-6.1.20.zip" round its version number.
    // False, with the outputs untouched, when the text holds no digit; else
    // true only when both the number and the suffix are not empty.
    static bool split(const char* text, adt::LongString& prefix, adt::LongString& number, adt::LongString& suffix);
    // The source revision the client was built from (40 hexadecimal
    // characters) and its date, "YYYY-MM-DD hh:mm:ss +zzzz".
    static const char* commit_string();
    static const char* commit_date();
};

// The running client's version.
extern const VersionInfo app_version;

} // namespace core
