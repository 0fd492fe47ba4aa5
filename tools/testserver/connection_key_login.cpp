// The key branch of the login dialogue: the server sends an 8-byte challenge
// in item 136 and the client answers with item 136 holding its signature of
// the challenge, or gives up with item 47.
#include "testserver/connection.h"

#include "testserver/fixtures.h"
#include "testserver/key_login.h"
#include "testserver/server.h"
#include "testserver/tag_codec.h"

namespace testserver {
namespace {

constexpr uint8_t kTagKeyChallenge = 136;
constexpr uint8_t kTagGiveUp = 47;
// A signature is the challenge's size plus at most this much.
constexpr size_t kMaxSignature = 8 + 1024;

} // namespace

void Connection::startKeyChallenge()
{
    _user = _ctx.fixtures.findUser(_userAnsi);
    // Users without a key get a challenge all the same: the answer decides.
    _keyChallenge = randomKeyChallenge();
    TagWriter w;
    w.put(kTagKeyChallenge, _keyChallenge);
    send(w);
    _ctx.log.event(_number, "challenge key");
    _keyLogin = true;
    _phase = Phase::Challenge;
}

void Connection::handleKeyChallengeItem(const TagItem& item)
{
    switch (item.tag) {
    case kTagKeyChallenge: {
        logItem(item.tag, "signature " + std::to_string(item.payload.size()));
        if (item.payload.size() > kMaxSignature)
            throw ProtocolError("the signature must be at most " + std::to_string(kMaxSignature) + " bytes");
        std::string why = "no key for the user";
        if (_user && !_user->publicKey.empty()
            && verifyKeySignature(_user->publicKey, _keyChallenge, item.payload, why)) {
            loginOk();
            return;
        }
        _ctx.log.event(_number, "key-refused " + why);
        failLogin();
        break;
    }
    case kTagGiveUp:
        logItem(item.tag, "give-up");
        failLogin();
        break;
    default:
        throw ProtocolError("item " + std::to_string(item.tag) + " does not answer a key challenge");
    }
}

} // namespace testserver
