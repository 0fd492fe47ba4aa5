// Owning wrappers over the GSSAPI (Kerberos v5 mechanism) for the login's
// token exchange: both the initiating side the client uses and the accepting
// side a server uses. Every failure is reported to a gss::Error, whose
// default raise turns it into an adt::Exception naming the operation, the
// GSSAPI status texts and the call.
#pragma once

#include <gssapi/gssapi.h>

#include <cstdint>

#include "adt/adt_buffer.h"

namespace adt {
class LongString;
class StringBuffer;
class TaggedReader;
class TaggedWriter;
} // namespace adt

namespace gss {

// The Kerberos v5 mechanism, resolved once by init().
extern gss_OID kerberos_oid;
extern gss_OID_set kerberos_oid_set;

class Error {
public:
    virtual ~Error();
    // Throws adt::Exception with the text of the recorded status when it is
    // an error (major above 1); does nothing otherwise.
    virtual void raise();

    // Records the status unless an error is already recorded (the first
    // error wins), then raises.
    void setStatus(uint32_t major, uint32_t minor);
    bool isError() const { return major > 1; }
    // The text raise throws.
    void buildText(adt::StringBuffer& out) const;
    // Logs a failure that must not interrupt the caller (releasing handles).
    static void logFailure(uint32_t major, uint32_t minor, const char* call);

    uint32_t major = 0;
    uint32_t minor = 0;
    const char* message = nullptr;
    const char* context = nullptr;
};

// Set the error's message (or context) for the scope and put the previous
// one back when it ends.
class ErrorMessage {
public:
    ErrorMessage(Error& error, const char* text) : _error(error), _previous(error.message) { error.message = text; }
    ~ErrorMessage() { _error.message = _previous; }
    ErrorMessage(const ErrorMessage&) = delete;
    ErrorMessage& operator=(const ErrorMessage&) = delete;

private:
    Error& _error;
    const char* _previous;
};

class ErrorContext {
public:
    ErrorContext(Error& error, const char* text) : _error(error), _previous(error.context) { error.context = text; }
    ~ErrorContext() { _error.context = _previous; }
    ErrorContext(const ErrorContext&) = delete;
    ErrorContext& operator=(const ErrorContext&) = delete;

private:
    Error& _error;
    const char* _previous;
};

// Resolves the mechanism once; false (with the error raised) when the
// library does not know it.
bool init(Error& error);
// Appends the GSSAPI texts of both codes, a line each.
void display_status(uint32_t major, uint32_t minor, adt::StringBuffer& buffer);

// A buffer descriptor that either points at bytes the program owns or holds
// bytes the GSSAPI allocated (and must release).
class Buffer {
public:
    Buffer() = default;
    ~Buffer() { free(); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    void free();
    void attach(const void* data, size_t size);
    // Prepares the descriptor to receive an output buffer of the GSSAPI.
    gss_buffer_t assign();
    gss_buffer_t get() { return &_desc; }
    const void* data() const { return _desc.value; }
    size_t size() const { return _desc.length; }
    bool isEmpty() const { return _desc.length == 0; }

private:
    gss_buffer_desc _desc{0, nullptr};
    bool _owned = false;
};

class Name {
public:
    Name() = default;
    ~Name() { free(); }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    void free();
    bool import(const char* text, gss_OID type, Error& error);
    // Takes over a name the GSSAPI handed out.
    gss_name_t* assign();
    gss_name_t get() const { return _name; }

private:
    gss_name_t _name = GSS_C_NO_NAME;
    bool _owned = false;
};

class Credentional {
public:
    Credentional() = default;
    ~Credentional() { free(); }
    Credentional(const Credentional&) = delete;
    Credentional& operator=(const Credentional&) = delete;

    void free();
    // A ticket obtained with the user's password.
    bool user(const char* name, const char* password, Error& error);
    // The default credentials: the user's ticket cache.
    bool currentUser();
    // Acceptor credentials of a host-based service, from the keytab when
    // one is given (else the default keytab).
    bool service(const char* name, const char* keytab, Error& error);
    gss_cred_id_t get() const { return _cred; }

private:
    gss_cred_id_t _cred = GSS_C_NO_CREDENTIAL;
};

// The initiator's security context.
class ClientAuthorization {
public:
    explicit ClientAuthorization(Error& error) : ClientAuthorization(error, 0, 0) {}
    ClientAuthorization(Error& error, uint8_t outputTag, uint8_t inputTag);
    ~ClientAuthorization() { free(); }
    ClientAuthorization(const ClientAuthorization&) = delete;
    ClientAuthorization& operator=(const ClientAuthorization&) = delete;

    bool user(const char* name, const char* password);
    bool currentUser();
    bool target(const char* name, gss_OID type);
    // The next token to send (empty when the context needs none); false on error.
    bool output(adt::MemoryBuffer& token);
    // The peer's token, used by the next output.
    void input(adt::MemoryBuffer&& token);
    bool output(adt::TaggedWriter& writer);
    bool input(adt::TaggedReader& reader);
    void free();

    bool processing() const { return status == 1; }
    bool authorizated() const { return status == 0; }

    Error& error;
    uint8_t outputTag;
    uint8_t inputTag;
    // The last major status of gss_init_sec_context; 0xFFFFFFFF for a token
    // out of order.
    uint32_t status = 1;
    gss_ctx_id_t context = GSS_C_NO_CONTEXT;
    uint32_t returnedFlags = 0;
    Credentional credentional;
    Name targetName;
    Buffer inputToken;
    Buffer outputToken;
    uint32_t count = 0;
    adt::MemoryBuffer lastToken;
};

// The acceptor's security context.
class ServerAuthorization {
public:
    ServerAuthorization(Error& error, uint8_t outputTag, uint8_t inputTag);
    ~ServerAuthorization() { free(); }
    ServerAuthorization(const ServerAuthorization&) = delete;
    ServerAuthorization& operator=(const ServerAuthorization&) = delete;

    bool service(const char* name, const char* keytab);
    // Takes the client's token from the items of the reader.
    void read(adt::TaggedReader& reader);
    // Reads the client's token, accepts it and writes the answer (when the
    // mechanism has one); false on error.
    bool process(adt::TaggedReader& reader, adt::TaggedWriter& out);
    // The authenticated client's principal.
    bool getUserName(adt::LongString& name);
    void free();

    bool processing() const { return status == 1; }
    bool authorizated() const { return status == 0; }

    Error& error;
    uint8_t outputTag;
    uint8_t inputTag;
    uint32_t status = 1;
    gss_ctx_id_t context = GSS_C_NO_CONTEXT;
    uint32_t returnedFlags = 0;
    Credentional credentional;
    Name clientName;
    Buffer outputToken;
    uint32_t stepCount = 0;
    adt::MemoryBuffer lastToken;
};

} // namespace gss
