// Login exchanges that run inside the login dialogue: the client side of a
// token exchange with the server (Kerberos), framed as login items.
//
//   item 45: a nested stream of item 1 (u32 step) and item 202 (the token)
//   item 46: the server starts the exchange; item 47: the client gives up
#pragma once

#include <cstdint>

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"

namespace adt {
class MemoryBuffer;
class TaggedReader;
class TaggedWriter;
}

namespace gss {
class ClientAuthorization;
class Error;
} // namespace gss

// The kind of exchange the server expects: 0, or 2 once it has named its
// Kerberos service.
enum AuthenticationType : int32_t;

class Authentication {
public:
    Authentication() = default;
    Authentication(const Authentication&) = delete;
    Authentication& operator=(const Authentication&) = delete;
    virtual ~Authentication();

    // Takes the server's next token.
    virtual void read(adt::MemoryBuffer&& token) = 0;
    // Produces the client's next token; empty when there is none to send.
    virtual void write(adt::MemoryBuffer& token) = 0;
    virtual void service(const char* name) = 0;
    virtual void login(const adt::LongString& user, const adt::LongString& domain, const adt::LongString& password) = 0;
    // Single sign-on: the ticket of the current operating-system user.
    virtual void sso(const adt::LongString& user, const adt::LongString& domain) = 0;
    // Whether the exchange ended with both sides authenticated: only then may
    // the login accept the server's LoginOK.
    virtual bool established() const { return false; }

    // While the exchange goes on, writes the next token as item 45 (when
    // there is one); answers whether it goes on.
    bool process(adt::TaggedWriter& writer);
    // Reads item 45 and, while the exchange goes on, hands its token over;
    // answers whether it goes on.
    bool process(adt::TaggedReader& reader);

    // Ends the exchange with an error: throws adt::DetailedException(text, detail).
    [[noreturn]] void error(const char* text, const char* detail);
    bool processing() const { return _processing; }
    bool isError() const { return !_processing && _errorText.Length() != 0; }
    void getError(adt::LongString& text, adt::LongString& detail) const;

    // Sent with every token; the server's value is not used.
    uint32_t step = 0;

private:
    bool _processing = true;
    adt::LongString _errorText;
    adt::LongString _errorDetail;
};

// For an exchange this client cannot take part in: every operation fails as
// a wrong user name or password.
class UnsupportedAuthenticationClient : public Authentication {
public:
    void read(adt::MemoryBuffer&& token) override;
    void write(adt::MemoryBuffer& token) override;
    void service(const char* name) override;
    void login(const adt::LongString& user, const adt::LongString& domain, const adt::LongString& password) override;
    void sso(const adt::LongString& user, const adt::LongString& domain) override;
};

// The Kerberos v5 client over the GSSAPI: a ticket of the current user's
// cache (sso) or one obtained with a password (login), for the service the
// server named.
class GssKerberosClient : public Authentication {
public:
    GssKerberosClient();
    ~GssKerberosClient() override;

    void read(adt::MemoryBuffer&& token) override;
    void write(adt::MemoryBuffer& token) override;
    void service(const char* name) override;
    void login(const adt::LongString& user, const adt::LongString& domain, const adt::LongString& password) override;
    void sso(const adt::LongString& user, const adt::LongString& domain) override;
    bool established() const override;

    adt::UniquePtr<gss::Error> error;
    adt::UniquePtr<gss::ClientAuthorization> authorization;
    // The target in the host-based form: service, '@', host.
    adt::StringBuffer serviceName;

private:
    void init();
    void prepare();
};

// The client for the server's kind of exchange; the caller owns it:
// Kerberos for the kinds 0 and 2, the unsupported client for any other.
Authentication* createAuthenticationClient(AuthenticationType type);

// Splits the service text the server names: "service/host@realm",
// "service/host", "service@host" or "service".
void parseAuthenticationService(const char* text, adt::LongString& service, adt::LongString& host,
                                adt::LongString& realm);
