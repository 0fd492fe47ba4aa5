#include "thinclient/net/login_handshake.h"

#include <cstring>

#include "adt/adt_date.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/product_descriptor.h"
#include "common/security.h"
#include "common/session_data.h"
#include "thinclient/net/connection_info.h"

namespace {
bool firstLoginOfRun = true;
}

bool takeFirstLoginOfRun()
{
    const bool first = firstLoginOfRun;
    firstLoginOfRun = false;
    return first;
}

void resetLoginHandshake()
{
    firstLoginOfRun = true;
}

void writeClientPrelude(adt::TaggedWriter& writer, ConnectionInfo& info, uint32_t serverLoginNumber, double sessionId,
                        bool askHeavyConnection)
{
    writer.PutSignature();
    writer.PutUint32(LTAG_PROTOCOL_VERSION, LOGIN_PROTOCOL_VERSION);
    writer.PutUint32(LTAG_LOGIN_NUMBER, serverLoginNumber);
    writer.PutUint32(LTAG_PRELUDE_78, 6);
    writer.PutDouble(LTAG_SESSION_ID, sessionId);
    // The host is kept in Windows-1251 already, as the server text was.
    writer.PutRaw(LTAG_HOST, info.host.c_str(), info.host.Length());
    if (info.loginFlag25)
        writer.PutFlag(LTAG_FLAG_25);
    writer.PutAnsiUtf8(LTAG_USER, info.user);
    if (info.keyName.Length() != 0)
        writer.PutUtf8(LTAG_KEY_NAME, info.keyName);
    writer.PutAnsiUtf8(LTAG_OS_USER, info.loginIsOsUser ? info.user : clientComputerUserName);
    if (JWT.Length() != 0)
        writer.PutRaw(LTAG_JWT, JWT.c_str(), JWT.Length());
    writer.PutAnsiUtf8(LTAG_COMPUTER, clientComputerName);
    writer.PutAnsiUtf8(LTAG_DOMAIN, clientComputerDomainName);
    if (currentEffectiveUserID != 0)
        writer.PutDouble(LTAG_EFFECTIVE_USER, currentEffectiveUserID);
    if (info.osUserLogin || info.loginIsOsUser)
        writer.PutFlag(LTAG_OS_LOGIN);
    info.serverAcceptsCompression = false;
    if (info.clientWantsCompression)
        writer.PutUint32(LTAG_CAPS, 1);
    if (askHeavyConnection)
        writer.PutUint32(LTAG_HEAVY_CONNECTION, 1);
    writer.PutUint32(LTAG_TOKEN_KIND, JWT.Length() != 0 ? 3 : 2);
    productDescriptor.storeTo(LTAG_PRODUCT, writer);
    uint8_t version[16];
    std::memcpy(version, client_version, sizeof version);
    writer.PutRaw(LTAG_VERSION, version, sizeof version);
    writer.PutUint32(LTAG_SUB_CODE, 4);
    if (useTimeZone) {
        const int64_t east = -static_cast<int64_t>(adt::TimeZoneDeltaSeconds());
        writer.PutInt32(LTAG_TIME_ZONE, static_cast<int32_t>(east));
        formatTimeZoneOffset(east, clientTimeZone);
    }
    writer.Flush();
    writer.PutAnsiUtf8(LTAG_DATABASE, info.currentDatabase);
    writer.PutFlag(LTAG_END);
    writer.Flush();
}

uint32_t readAgentPrelude(adt::TaggedReader& reader)
{
    reader.GetSignature();
    uint32_t version = 0;
    reader.GetUint32(LTAG_PROTOCOL_VERSION, version);
    return version;
}

void protocolMismatchText(uint32_t serverVersion, adt::LongString& out)
{
    adt::StringBuffer text;
    text.Append("Несовпадение версий протокола взаимодействия клиента(");
    text << LOGIN_PROTOCOL_VERSION;
    text.Append(") и сервера(");
    text << serverVersion;
    text.Append(")");
    out = text;
}

void answerSaltChallenge(adt::TaggedReader& reader, adt::TaggedWriter& writer, const char* name, const char* password)
{
    if (reader.CurrentTagSize() == security::SHA256_SALT_LEN) {
        uint8_t salt[security::SHA256_SALT_LEN];
        uint8_t challenge[security::SHA256_SALT_LEN];
        reader.GetRaw(salt, sizeof salt);
        reader.GetRaw(LTAG_CHALLENGE, challenge, sizeof challenge);
        unsigned char h1[security::SHA256_HASH_LEN];
        unsigned char h2[security::SHA256_HASH_LEN];
        security::Sha256CalculateH1(h1, name, password, salt);
        security::Sha256CalculateH2(h2, h1, challenge);
        writer.PutRaw(LTAG_SALT_ANSWER, h2, sizeof h2);
    } else {
        uint8_t salt[security::MD5_SALT_LEN];
        uint8_t challenge[security::MD5_SALT_LEN];
        reader.GetRaw(salt, sizeof salt);
        reader.GetRaw(LTAG_CHALLENGE, challenge, sizeof challenge);
        unsigned char h1[security::MD5_HASH_LEN];
        unsigned char h2[security::MD5_HASH_LEN];
        security::CalculateH1(h1, name, password, salt);
        security::CalculateH2(h2, h1, challenge);
        writer.PutRaw(LTAG_SALT_ANSWER, h2, sizeof h2);
    }
    writer.PutFlag(LTAG_END);
    writer.Flush();
}

void readPasswordPolicy(adt::TaggedReader& record, ConnectionInfo& info)
{
    info.httpHost = info.host;
    serverAuthPasswordMinLength = 0;
    serverAuthPasswordAdminLength = 0;
    serverAuthPasswordServiceLength = 0;
    serverAuthPasswordComplex = false;
    serverAuthPasswordDifferent = false;
    while (adt::Tag tag = record.NextTag()) {
        switch (tag) {
        case 32:
            serverAgentProcessId = record.GetInt32();
            break;
        case 37:
            record.GetUtf8(serverFQDN);
            info.httpHost = serverFQDN;
            break;
        case 38:
            serverAuthPasswordMinLength = record.GetInt32();
            break;
        case 39:
            serverAuthPasswordComplex = true;
            break;
        case 40:
            serverAuthPasswordDifferent = true;
            break;
        case 41:
            serverAuthPasswordAdminLength = record.GetInt32();
            break;
        case 42:
            serverAuthPasswordServiceLength = record.GetInt32();
            break;
        default:
            break;
        }
    }
    if (serverAuthPasswordMinLength < 0)
        serverAuthPasswordMinLength = 0;
    if (serverAuthPasswordAdminLength < serverAuthPasswordMinLength)
        serverAuthPasswordAdminLength = serverAuthPasswordMinLength;
    if (serverAuthPasswordServiceLength < serverAuthPasswordMinLength)
        serverAuthPasswordServiceLength = serverAuthPasswordMinLength;
}

