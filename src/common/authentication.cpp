#include "common/authentication.h"

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"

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

Authentication* createAuthenticationClient(AuthenticationType)
{
    return new UnsupportedAuthenticationClient();
}
