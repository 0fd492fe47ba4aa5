// The Kerberos branch of the login dialogue: the server names its service
// (item 131 sub-code 2 and the text), starts the exchange (item 46), takes
// the client's tokens (item 45), answers with its own, and logs the user in
// whose login is the name of the authenticated principal.
#include "testserver/connection.h"

#include "testserver/fixtures.h"
#include "testserver/kerberos_acceptor.h"
#include "testserver/server.h"
#include "testserver/tag_codec.h"

namespace testserver {

namespace {

enum : uint8_t {
    tagEndOfPrelude = 9,
    tagLoginRefused = 11,
    tagAuthToken = 45,
    tagAuthStart = 46,
    tagGiveUp = 47,
    tagSubCode = 131,
    tagServiceText = 132,
    tagStep = 1,
    tagToken = 202,
};

const char* const kWrongPassword = "Неверное имя пользователя или неправильный пароль";

// The first line of an error text, for the one-line receive log.
std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

} // namespace

void Connection::startKerberos()
{
    const std::string& service = *_ctx.scenarios.kerberos;
    std::string hostBased, realm;
    splitServiceText(service, hostBased, realm);
    _kerberos = std::make_unique<KerberosAcceptor>(hostBased);
    TagWriter w;
    w.putU32(tagSubCode, 2);
    w.putWireText(tagServiceText, service);
    w.putEmpty(tagAuthStart);
    send(w);
    _ctx.log.event(_number, "kerberos " + service);
    _phase = Phase::Challenge;
}

void Connection::handleKerberosItem(const TagItem& item)
{
    auto refuse = [&](const std::string& reason) {
        TagWriter w;
        w.putWireText(tagLoginRefused, kWrongPassword);
        send(w);
        _kerberos.reset();
        beginDrain(reason);
    };
    switch (item.tag) {
    case tagAuthToken: {
        // The framing is checked with the server's own codec before the
        // acceptor sees it: item 1 (u32 step) and item 202 (the token).
        TagReader r(item.payload);
        TagItem sub;
        bool hasStep = false;
        std::string_view token;
        while (r.next(sub)) {
            if (sub.tag == tagStep) {
                payloadU32(sub);
                hasStep = true;
            } else if (sub.tag == tagToken) {
                token = sub.payload;
            }
        }
        logItem(item.tag, "token " + std::to_string(token.size()));
        if (!hasStep || token.empty())
            throw ProtocolError("item 45 needs item 1 and a token in item 202");
        const KerberosAcceptor::Step step = _kerberos->accept(item.payload);
        if (step.failed)
            return refuse("kerberos-failed " + firstLine(step.error));
        if (!step.reply.empty() && !_ctx.scenarios.kerberosNoReply) {
            TagWriter w;
            w.put(tagAuthToken, step.reply);
            send(w);
        }
        if (!step.complete)
            return;
        std::string hostBased, realm;
        splitServiceText(*_ctx.scenarios.kerberos, hostBased, realm);
        const auto at = step.principal.find('@');
        const std::string name = step.principal.substr(0, at);
        const std::string principalRealm = at == std::string::npos ? "" : step.principal.substr(at + 1);
        std::string nameAnsi;
        _user = nullptr;
        if ((realm.empty() || realm == principalRealm) && utf8ToCp1251(name, nameAnsi))
            _user = _ctx.fixtures.findUser(nameAnsi);
        _ctx.log.event(_number, "kerberos-principal " + quoted(step.principal));
        _kerberos.reset();
        if (!_user)
            return refuse("kerberos-unknown-user");
        loginOk();
        break;
    }
    case tagGiveUp:
        logItem(item.tag, "give-up");
        refuse("kerberos-given-up");
        break;
    case tagEndOfPrelude:
        logItem(item.tag, "empty");
        refuse("kerberos-unfinished");
        break;
    default:
        throw ProtocolError("item " + std::to_string(item.tag) + " does not belong to a Kerberos exchange");
    }
}

} // namespace testserver
