#include "testserver/startup_handlers.h"

#include <sstream>
#include <string>

#include "testserver/config_handlers.h"
#include "testserver/fixtures.h"
#include "testserver/password_hash.h"
#include "testserver/receive_log.h"
#include "testserver/tag_codec.h"

namespace testserver {

namespace {

// Servers up to 5.2.2042 keep MD5 hashes, newer ones SHA-256.
constexpr uint32_t kLastMd5Version = 0x050207FA;
constexpr uint8_t kStartNode = 2;
constexpr uint8_t kStartScript = 4;
constexpr uint8_t kNodeId = 151;
constexpr uint8_t kUser = 33;

const char* const kNotLoggedIn = "Пользователь не вошел в систему";
const char* const kNoRights = "Недостаточно прав";

std::string formatId(double id)
{
    std::ostringstream out;
    out << id;
    return out.str();
}

} // namespace

RequestOutcome answerUserStartup(const Fixtures& fixtures, const RequestHeader& header, std::string_view body,
                                 const ConfigRequest* login)
{
    if (!login || login->user.empty())
        return failedOutcome(kNotLoggedIn);
    TagReader r(body);
    TagItem item;
    if (r.next(item))
        return failedOutcome(kBadParameters, "неизвестный элемент " + std::to_string(item.tag));
    if (header.nodeId != login->userId)
        return failedOutcome(kNoRights, "узел " + formatId(header.nodeId) + " не является узлом пользователя");
    const FixtureUser* user = fixtures.findUserById(login->userId);
    TagWriter w;
    if (user && user->startNode != 0) {
        w.putEmpty(kStartNode);
        w.putF64(kNodeId, user->startNode);
    }
    if (user && user->startScript != 0) {
        w.putEmpty(kStartScript);
        w.putF64(kNodeId, user->startScript);
    }
    RequestOutcome outcome = dataOutcome(w.take());
    outcome.events.push_back("user-startup user=" + formatId(login->userId));
    return outcome;
}

RequestOutcome answerSetPassword(Fixtures& fixtures, const RequestHeader& header, std::string_view body,
                                 const ConfigRequest* login)
{
    if (!login || login->user.empty())
        return failedOutcome(kNotLoggedIn);
    const FixtureUser* user = fixtures.findUserById(login->userId);
    if (!user || header.nodeId != login->userId)
        return failedOutcome(kNoRights, "узел " + formatId(header.nodeId) + " не является узлом пользователя");
    const bool sha256 = packVersion(fixtures.settings().version) > kLastMd5Version;
    const HashKind kind = sha256 ? HashKind::Sha256 : HashKind::Md5;
    const uint8_t hashTag = sha256 ? 115 : 30;
    const uint8_t saltTag = sha256 ? 116 : 31;
    TagReader r(body);
    TagItem item;
    // The items in the order the client writes them: 33, the hash, the salt.
    if (!r.next(item) || item.tag != kUser)
        return failedOutcome(kBadParameters, "нужен элемент 33");
    std::string loginAnsi;
    if (!utf8ToCp1251(decodeWireText(item.payload), loginAnsi) || !sameLogin(loginAnsi, user->loginAnsi))
        return failedOutcome(kNoRights, "пароль меняется только своему пользователю");
    if (!r.next(item) || item.tag != hashTag)
        return failedOutcome(kBadParameters, "нужен элемент " + std::to_string(hashTag));
    if (item.payload.size() != digestSize(kind))
        return failedOutcome(kBadParameters, "item " + std::to_string(hashTag) + " must be "
                                                 + std::to_string(digestSize(kind)) + " bytes, got "
                                                 + std::to_string(item.payload.size()));
    const std::string h1(item.payload);
    if (!r.next(item) || item.tag != saltTag)
        return failedOutcome(kBadParameters, "нужен элемент " + std::to_string(saltTag));
    if (item.payload.size() != saltSize(kind))
        return failedOutcome(kBadParameters, "item " + std::to_string(saltTag) + " must be "
                                                 + std::to_string(saltSize(kind)) + " bytes, got "
                                                 + std::to_string(item.payload.size()));
    const std::string salt(item.payload);
    if (r.next(item))
        return failedOutcome(kBadParameters, "неизвестный элемент " + std::to_string(item.tag));
    fixtures.setUserPassword(user->id, kind, salt, h1);
    RequestOutcome outcome = dataOutcome({});
    outcome.events.push_back("set-password user=" + quoted(user->login) + " hash=" + hashKindName(kind));
    return outcome;
}

} // namespace testserver
