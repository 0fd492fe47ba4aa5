// The login dialogue that runs on a fresh connection before requests flow:
// the client prelude, the server's prelude and its login items, the password
// challenges. The steps themselves are ServerConnection's (sendClientPrelude,
// receiveAgentPrelude, receiveLoginReply); the pieces below write and read the
// items. The only state kept here is whether the run's first login is still
// to come.
#pragma once

#include <cstdint>

#include "adt/adt_tagged.h"

namespace adt {
class LongString;
class TaggedReader;
class TaggedWriter;
}

struct ConnectionInfo;

// Both sides must speak this version of the dialogue.
inline constexpr uint32_t LOGIN_PROTOCOL_VERSION = 10;

// Items of the login dialogue, in either direction.
enum LoginTag : adt::Tag {
    LTAG_PROTOCOL_VERSION = 7,
    LTAG_HTTPS = 8,
    LTAG_END = 9,
    LTAG_LOGIN_OK = 10,
    LTAG_LOGIN_FAILED = 11,
    LTAG_ERROR = 13,
    LTAG_PORT_REDIRECT = 14,
    LTAG_DATABASE = 14,
    LTAG_USER = 20,
    LTAG_SALT_ANSWER = 21,
    LTAG_SALT = 22,
    LTAG_CHALLENGE = 24,
    LTAG_FLAG_25 = 25,
    LTAG_OS_USER = 26,
    LTAG_COMPUTER = 27,
    LTAG_USER_ID = 29,
    LTAG_LOGIN_NUMBER = 30,
    LTAG_CAPS = 31,
    LTAG_DOMAIN = 41,
    LTAG_OS_LOGIN = 42,
    LTAG_HASH_NAME = 43,
    LTAG_HOST = 44,
    LTAG_AUTH_TOKEN = 45,
    LTAG_AUTH_START = 46,
    LTAG_AUTH_CANCEL = 47,
    LTAG_HTTP_PORT = 49,
    LTAG_SERVER_ID = 50,
    LTAG_AGENT_ID = 51,
    LTAG_AGENT_NAME = 54,
    LTAG_UPDATE_INFO = 62,
    LTAG_VERSION = 71,
    LTAG_MUST_CHANGE_PASSWORD = 77,
    LTAG_PRELUDE_78 = 78,
    LTAG_ITEM_80 = 80,
    LTAG_ID_TEMPLATE = 87,
    LTAG_PASSWORD_POLICY = 92,
    LTAG_SESSION_ID = 97,
    LTAG_ERROR_CODE = 101,
    LTAG_SEND_LOG = 104,
    LTAG_REDIRECT = 107,
    LTAG_MESSAGE = 116,
    LTAG_AGENT_ICON = 117,
    LTAG_CLIENT_IP = 118,
    LTAG_CONNECTION_FLAGS = 120,
    LTAG_HEAVY_CONNECTION = 125,
    LTAG_APPLICATION_ID = 126,
    LTAG_PRODUCT = 128,
    LTAG_EFFECTIVE_USER = 129,
    LTAG_SUB_CODE = 131,
    LTAG_CHANNEL = 133,
    LTAG_TOKEN_KIND = 134,
    LTAG_KEY_NAME = 135,
    LTAG_KEY_CHALLENGE = 136,
    LTAG_TIME_ZONE = 138,
    LTAG_JWT = 142,
};

// Bits of item 120.
enum LoginConnectionFlags : uint32_t {
    LFLAG_REBALANCING = 1u << 0,
    LFLAG_CAN_REBALANCE_HEAVY = 1u << 1,
    LFLAG_HEAVY_CONNECTION = 1u << 2,
    LFLAG_TLS = 1u << 3,
};

// Writes the client prelude, ending with the database item and the end item,
// and flushes. Clears serverAcceptsCompression (the server's caps say it
// again) and, with time zones in use, sets clientTimeZone to the local offset
// it sends.
void writeClientPrelude(adt::TaggedWriter& writer, ConnectionInfo& info, uint32_t serverLoginNumber, double sessionId,
                        bool askHeavyConnection);

// Reads the server's signature and protocol version item; answers the version.
uint32_t readAgentPrelude(adt::TaggedReader& reader);
void protocolMismatchText(uint32_t serverVersion, adt::LongString& out);

// Answers a salt challenge. The reader's current item is the salt: 16 bytes
// choose SHA-256 with a 16-byte challenge, anything else MD5 with 8-byte ones;
// the challenge item follows. Name and password are Windows-1251 bytes. Writes
// the answer and the end item and flushes.
void answerSaltChallenge(adt::TaggedReader& reader, adt::TaggedWriter& writer, const char* name,
                         const char* password);

// Reads the items of a password-policy record into the session data;
// httpHost becomes the server's full domain name, or host when it gives none.
void readPasswordPolicy(adt::TaggedReader& record, ConnectionInfo& info);

// True at the first successful login of the run only: the user's interface
// settings are asked for then.
bool takeFirstLoginOfRun();
// For tests: the next login counts as the first of the run again.
void resetLoginHandshake();
