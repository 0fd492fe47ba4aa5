#include "common/authentication.h"

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/gss.h"

#include <cstring>
#include <utility>

namespace {

constexpr adt::Tag TAG_AUTH_TOKEN = 45;
constexpr adt::Tag TAG_AUTH_STEP = 1;
constexpr adt::Tag TAG_AUTH_DATA = 202;

const char wrongUserOrPassword[] = "Неверное имя пользователя или неправильный пароль";

} // namespace

Authentication::~Authentication() = default;

bool Authentication::process(adt::TaggedWriter& writer)
{
    if (!_processing)
        return false;
    adt::MemoryBuffer token;
    write(token);
    if (token.Size() != 0) {
        adt::MemoryTaggedWriter nested;
        nested.PutUint32(TAG_AUTH_STEP, step);
        nested.Put(TAG_AUTH_DATA, token);
        writer.Put(TAG_AUTH_TOKEN, nested);
    }
    return _processing;
}

bool Authentication::process(adt::TaggedReader& reader)
{
    adt::MemoryTaggedReader nested;
    reader.Get(TAG_AUTH_TOKEN, nested);
    adt::MemoryBuffer token;
    while (adt::Tag tag = nested.NextTag()) {
        if (tag == TAG_AUTH_STEP)
            nested.GetUint32();
        else if (tag == TAG_AUTH_DATA)
            nested.Get(token);
    }
    if (_processing)
        read(std::move(token));
    return _processing;
}

void Authentication::error(const char* text, const char* detail)
{
    _processing = false;
    _errorText = text;
    _errorDetail = detail;
    throw adt::DetailedException(text, detail);
}

void Authentication::getError(adt::LongString& text, adt::LongString& detail) const
{
    text = _errorText;
    detail = _errorDetail;
}

void UnsupportedAuthenticationClient::read(adt::MemoryBuffer&&)
{
    error(wrongUserOrPassword, "");
}

void UnsupportedAuthenticationClient::write(adt::MemoryBuffer&)
{
    error(wrongUserOrPassword, "");
}

void UnsupportedAuthenticationClient::service(const char*)
{
    error(wrongUserOrPassword, "");
}

void UnsupportedAuthenticationClient::login(const adt::LongString&, const adt::LongString&, const adt::LongString&)
{
    error(wrongUserOrPassword, "");
}

void UnsupportedAuthenticationClient::sso(const adt::LongString&, const adt::LongString&)
{
    error(wrongUserOrPassword, "");
}

// --- Kerberos -------------------------------------------------------------------

GssKerberosClient::GssKerberosClient() = default;
GssKerberosClient::~GssKerberosClient() = default;

void GssKerberosClient::service(const char* name)
{
    adt::LongString serviceText, host, realm;
    parseAuthenticationService(name, serviceText, host, realm);
    serviceName.Clear();
    serviceName.Append(serviceText.c_str());
    if (host.Length() != 0)
        serviceName.Append("@").Append(host.c_str());
}

void GssKerberosClient::init()
{
    if (!error)
        error = new gss::Error();
    {
        gss::ErrorMessage scope(*error, "Cannot initialze kerberos mechanism");
        gss::init(*error);
        error->raise();
    }
    if (!authorization)
        authorization = new gss::ClientAuthorization(*error);
}

void GssKerberosClient::prepare()
{
    gss::ErrorMessage scope(*error, "Cannot determine server");
    if (serviceName.Length() != 0)
        authorization->target(serviceName.c_str(), GSS_C_NT_HOSTBASED_SERVICE);
    error->raise();
}

void GssKerberosClient::login(const adt::LongString& user, const adt::LongString&, const adt::LongString& password)
{
    init();
    {
        gss::ErrorMessage scope(*error, "Cannot get user credentional");
        authorization->user(user.c_str(), password.c_str());
        error->raise();
    }
    prepare();
}

void GssKerberosClient::sso(const adt::LongString&, const adt::LongString&)
{
    init();
    {
        gss::ErrorMessage scope(*error, "Cannot get current user credentional");
        authorization->currentUser();
        error->raise();
    }
    prepare();
}

void GssKerberosClient::write(adt::MemoryBuffer& token)
{
    if (!authorization)
        Authentication::error("Невозможно получить удостоверение пользователя", "");
    gss::ErrorMessage scope(*error, "Cannot negotiate with server");
    authorization->output(token);
    error->raise();
}

void GssKerberosClient::read(adt::MemoryBuffer&& token)
{
    if (!authorization)
        Authentication::error("Невозможно получить удостоверение пользователя", "");
    gss::ErrorMessage scope(*error, "Cannot negotiate with server");
    authorization->input(std::move(token));
    error->raise();
}

bool GssKerberosClient::established() const
{
    return authorization && authorization->authorizated() && !error->isError();
}

Authentication* createAuthenticationClient(AuthenticationType type)
{
    if (type == 0 || type == 2)
        return new GssKerberosClient();
    return new UnsupportedAuthenticationClient();
}

void parseAuthenticationService(const char* text, adt::LongString& service, adt::LongString& host,
                                adt::LongString& realm)
{
    service.Clear();
    host.Clear();
    realm.Clear();
    if (!text)
        return;
    const int length = static_cast<int>(std::strlen(text));
    if (const char* slash = std::strchr(text, '/')) {
        service.Assign(text, static_cast<int>(slash - text));
        const char* rest = slash + 1;
        if (const char* at = std::strchr(rest, '@')) {
            host.Assign(rest, static_cast<int>(at - rest));
            realm.Assign(at + 1);
        } else {
            host.Assign(rest);
        }
        return;
    }
    if (const char* at = std::strchr(text, '@')) {
        service.Assign(text, static_cast<int>(at - text));
        host.Assign(at + 1);
        return;
    }
    service.Assign(text, length);
}
