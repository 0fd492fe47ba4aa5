#include "common/gss.h"

#include <gssapi/gssapi_ext.h>
#include <gssapi/gssapi_krb5.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"

namespace gss {

gss_OID kerberos_oid = GSS_C_NO_OID;
gss_OID_set kerberos_oid_set = GSS_C_NO_OID_SET;

namespace {

constexpr adt::Tag TAG_AD_ATHORIZATION_DATA = 202;
constexpr uint32_t statusOutOfOrder = 0xFFFFFFFFu;

void appendStatusTexts(uint32_t code, int type, adt::StringBuffer& out)
{
    OM_uint32 context = 0;
    do {
        OM_uint32 minor = 0;
        gss_buffer_desc text{0, nullptr};
        const OM_uint32 major = gss_display_status(&minor, code, type, GSS_C_NO_OID, &context, &text);
        if (GSS_ERROR(major))
            return;
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", code);
        out.Append("GSS-API error [");
        out << code;
        out.Append(", 0x").Append(hex).Append("]: ");
        out.Append(static_cast<const char*>(text.value), text.length);
        out << '\n';
        gss_release_buffer(&minor, &text);
    } while (context != 0);
}

const char* majorName(uint32_t major)
{
    switch (major) {
    case 2: return "\n GSS_S_DUPLICATE_TOKEN";
    case 4: return "\n GSS_S_OLD_TOKEN";
    case 0x10000: return "\n GSS_S_BAD_MECH";
    case 0x20000: return "\n GSS_S_BAD_NAME";
    case 0x30000: return "\n GSS_S_BAD_NAMETYPE";
    case 0x40000: return "\n GSS_S_BAD_BINDINGS";
    case 0x60000: return "\n GSS_S_BAD_SIG";
    case 0x70000: return "\n GSS_S_NO_CRED";
    case 0x80000: return "\n GSS_S_NO_CONTEXT";
    case 0x90000: return "\n GSS_S_DEFECTIVE_TOKEN";
    case 0xA0000: return "\n GSS_S_DEFECTIVE_CREDENTIAL";
    case 0xB0000: return "\n GSS_S_CREDENTIALS_EXPIRED";
    case 0xD0000: return "\n GSS_S_FAILURE";
    default: return "";
    }
}

void deleteContext(gss_ctx_id_t& context)
{
    if (context == GSS_C_NO_CONTEXT)
        return;
    OM_uint32 minor = 0;
    const OM_uint32 major = gss_delete_sec_context(&minor, &context, GSS_C_NO_BUFFER);
    if (GSS_ERROR(major))
        Error::logFailure(major, minor, "gss::Context::free() gss_delete_sec_context");
    context = GSS_C_NO_CONTEXT;
}

} // namespace

// --- errors -------------------------------------------------------------------

Error::~Error() = default;

void Error::setStatus(uint32_t majorStatus, uint32_t minorStatus)
{
    if (isError())
        return;
    major = majorStatus;
    minor = minorStatus;
    raise();
}

void Error::buildText(adt::StringBuffer& out) const
{
    if (message)
        out.Append(message) << '\n';
    if (major != 0 && major != statusOutOfOrder)
        display_status(major, minor, out);
    if (context)
        (out << '\n').Append(context);
    if (out.Length() == 0)
        out.Append("Unknown error");
    out.Append(majorName(major));
}

void Error::raise()
{
    if (major == 0 || major == 1)
        return;
    adt::StringBuffer text;
    buildText(text);
    throw adt::Exception(text.c_str());
}

void Error::logFailure(uint32_t major, uint32_t minor, const char* call)
{
    adt::StringBuffer text;
    display_status(major, minor, text);
    text.Append("\nat ").Append(call);
    adt::WriteLog(adt::LogError, text.c_str());
}

void display_status(uint32_t major, uint32_t minor, adt::StringBuffer& buffer)
{
    appendStatusTexts(major, GSS_C_GSS_CODE, buffer);
    appendStatusTexts(minor, GSS_C_MECH_CODE, buffer);
}

bool init(Error& error)
{
    if (kerberos_oid != GSS_C_NO_OID)
        return true;
    ErrorContext scope(error, "gss::init() gss_str_to_oid");
    static char mechanism[] = "{ 1.2.840.113554.1.2.2 }";
    gss_buffer_desc text{std::strlen(mechanism), mechanism};
    OM_uint32 minor = 0;
    gss_OID oid = GSS_C_NO_OID;
    const OM_uint32 major = gss_str_to_oid(&minor, &text, &oid);
    error.setStatus(major, minor);
    if (GSS_ERROR(major) || oid == GSS_C_NO_OID)
        return false;
    gss_OID_set set = GSS_C_NO_OID_SET;
    if (GSS_ERROR(gss_create_empty_oid_set(&minor, &set)) || GSS_ERROR(gss_add_oid_set_member(&minor, oid, &set))) {
        gss_release_oid(&minor, &oid);
        return false;
    }
    kerberos_oid = oid;
    kerberos_oid_set = set;
    return true;
}

// --- handles ------------------------------------------------------------------

void Buffer::free()
{
    if (_owned) {
        OM_uint32 minor = 0;
        const OM_uint32 major = gss_release_buffer(&minor, &_desc);
        if (GSS_ERROR(major))
            Error::logFailure(major, minor, "gss::Buffer::free() gss_release_buffer");
    }
    _owned = false;
    _desc = gss_buffer_desc{0, nullptr};
}

void Buffer::attach(const void* data, size_t size)
{
    free();
    _desc.value = const_cast<void*>(data);
    _desc.length = size;
}

gss_buffer_t Buffer::assign()
{
    free();
    _owned = true;
    return &_desc;
}

void Name::free()
{
    if (_owned && _name != GSS_C_NO_NAME) {
        OM_uint32 minor = 0;
        const OM_uint32 major = gss_release_name(&minor, &_name);
        if (GSS_ERROR(major))
            Error::logFailure(major, minor, "gss::Name::free() gss_release_name");
    }
    _name = GSS_C_NO_NAME;
    _owned = false;
}

bool Name::import(const char* text, gss_OID type, Error& error)
{
    free();
    ErrorContext scope(error, "gss::Name::import gss_import_name");
    gss_buffer_desc buffer{std::strlen(text) + 1, const_cast<char*>(text)};
    OM_uint32 minor = 0;
    const OM_uint32 major = gss_import_name(&minor, &buffer, type, &_name);
    _owned = !GSS_ERROR(major);
    error.setStatus(major, minor);
    return !error.isError();
}

gss_name_t* Name::assign()
{
    free();
    _owned = true;
    return &_name;
}

void Credentional::free()
{
    if (_cred == GSS_C_NO_CREDENTIAL)
        return;
    OM_uint32 minor = 0;
    const OM_uint32 major = gss_release_cred(&minor, &_cred);
    if (GSS_ERROR(major))
        Error::logFailure(major, minor, "gss::Credentional::free() gss_release_cred");
    _cred = GSS_C_NO_CREDENTIAL;
}

bool Credentional::user(const char* name, const char* password, Error& error)
{
    free();
    ErrorContext scope(error, "gss::Credentional::user() gss_acquire_cred_with_password");
    Name user;
    if (!user.import(name, GSS_C_NT_USER_NAME, error))
        return false;
    gss_buffer_desc secret{std::strlen(password) + 1, const_cast<char*>(password)};
    OM_uint32 minor = 0;
    const OM_uint32 major = gss_acquire_cred_with_password(&minor, user.get(), &secret, 0, kerberos_oid_set,
                                                           GSS_C_INITIATE, &_cred, nullptr, nullptr);
    error.setStatus(major, minor);
    return !error.isError();
}

bool Credentional::currentUser()
{
    free();
    return true;
}

bool Credentional::service(const char* name, const char* keytab, Error& error)
{
    free();
    Name service;
    if (!service.import(name, GSS_C_NT_HOSTBASED_SERVICE, error))
        return false;
    if (keytab && *keytab) {
        ErrorContext scope(error, "gss::Credentional::service() gss_acquire_cred krb5_gss_register_acceptor_identity");
        error.setStatus(krb5_gss_register_acceptor_identity(keytab), 0);
        if (error.isError())
            return false;
    }
    adt::StringBuffer where;
    where.Append("gss::Credentional::service() gss_acquire_cred, service\"").Append(name);
    where.Append("\", key tab\"").Append(keytab ? keytab : "").Append("\"");
    ErrorContext scope(error, where.c_str());
    OM_uint32 minor = 0;
    const OM_uint32 major = gss_acquire_cred(&minor, service.get(), GSS_C_INDEFINITE, GSS_C_NO_OID_SET, GSS_C_ACCEPT,
                                             &_cred, nullptr, nullptr);
    error.setStatus(major, minor);
    return !error.isError();
}

// --- the initiator -------------------------------------------------------------

ClientAuthorization::ClientAuthorization(Error& e, uint8_t outTag, uint8_t inTag)
    : error(e), outputTag(outTag), inputTag(inTag)
{
}

bool ClientAuthorization::user(const char* name, const char* password)
{
    return credentional.user(name, password, error);
}

bool ClientAuthorization::currentUser()
{
    return credentional.currentUser();
}

bool ClientAuthorization::target(const char* name, gss_OID type)
{
    return targetName.import(name, type, error);
}

bool ClientAuthorization::output(adt::MemoryBuffer& token)
{
    token.Clear();
    if (!init(error))
        return false;
    ErrorMessage scope(error, "gss_init_sec_context");
    if (lastToken.Size() != 0)
        inputToken.attach(lastToken.Data(), lastToken.Size());
    OM_uint32 minor = 0;
    OM_uint32 flags = 0;
    const OM_uint32 major = gss_init_sec_context(
        &minor, credentional.get(), &context, targetName.get(), kerberos_oid, GSS_C_MUTUAL_FLAG | GSS_C_REPLAY_FLAG, 0,
        GSS_C_NO_CHANNEL_BINDINGS, inputToken.get(), nullptr, outputToken.assign(), &flags, nullptr);
    status = major;
    returnedFlags = flags;
    inputToken.free();
    lastToken.Clear();
    if (!outputToken.isEmpty())
        token.Assign(outputToken.data(), outputToken.size());
    outputToken.free();
    if (major == GSS_S_COMPLETE && !(flags & GSS_C_MUTUAL_FLAG)) {
        // The server never proved who it is; the login goes on, but an
        // administrator should know the realm allows that.
        adt::WriteLog(adt::LogWarning, "gss_init_sec_context: the context is complete without mutual authentication");
    }
    error.setStatus(major, minor);
    if (error.isError())
        return false;
    ++count;
    return true;
}

void ClientAuthorization::input(adt::MemoryBuffer&& token)
{
    lastToken = std::move(token);
}

bool ClientAuthorization::output(adt::TaggedWriter& writer)
{
    const uint32_t number = count;
    adt::MemoryBuffer token;
    if (!output(token))
        return false;
    writer.PutUint32(outputTag, number);
    writer.Put(TAG_AD_ATHORIZATION_DATA, token);
    return true;
}

bool ClientAuthorization::input(adt::TaggedReader& reader)
{
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == inputTag) {
            if (reader.GetUint32() >= count) {
                status = statusOutOfOrder;
                return false;
            }
        } else if (tag == TAG_AD_ATHORIZATION_DATA) {
            adt::MemoryBuffer token;
            reader.Get(token);
            input(std::move(token));
        }
    }
    return true;
}

void ClientAuthorization::free()
{
    deleteContext(context);
    targetName.free();
    credentional.free();
    inputToken.free();
    outputToken.free();
}

// --- the acceptor --------------------------------------------------------------

ServerAuthorization::ServerAuthorization(Error& e, uint8_t outTag, uint8_t inTag)
    : error(e), outputTag(outTag), inputTag(inTag)
{
}

bool ServerAuthorization::service(const char* name, const char* keytab)
{
    return credentional.service(name, keytab, error);
}

void ServerAuthorization::read(adt::TaggedReader& reader)
{
    bool found = false;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == inputTag) {
            const uint32_t no = reader.GetUint32();
            if (no != stepCount) {
                status = statusOutOfOrder;
                adt::StringBuffer text;
                text.Append("gss::ServerAuthorization::read no != _stepCount (");
                text << no;
                text.Append("!=");
                text << stepCount;
                text.Append(")");
                throw adt::Exception(text.c_str());
            }
        } else if (tag == TAG_AD_ATHORIZATION_DATA) {
            reader.Get(lastToken);
            found = true;
        }
    }
    if (!found) {
        adt::WriteLog(adt::LogWarning, "gss::ServerAuthorization::read TAG_AD_ATHORIZATION_DATA not found");
        throw adt::Exception("TAG_AD_ATHORIZATION_DATA not found");
    }
}

bool ServerAuthorization::process(adt::TaggedReader& reader, adt::TaggedWriter& out)
{
    read(reader);
    ErrorMessage scope(error, "gss_accept_sec_context");
    Buffer input;
    input.attach(lastToken.Data(), lastToken.Size());
    OM_uint32 minor = 0;
    OM_uint32 flags = 0;
    const OM_uint32 major =
        gss_accept_sec_context(&minor, &context, credentional.get(), input.get(), GSS_C_NO_CHANNEL_BINDINGS,
                               clientName.assign(), nullptr, outputToken.assign(), &flags, nullptr, nullptr);
    status = major;
    returnedFlags = flags;
    lastToken.Clear();
    if (!outputToken.isEmpty()) {
        out.PutUint32(outputTag, stepCount);
        out.PutRaw(TAG_AD_ATHORIZATION_DATA, outputToken.data(), outputToken.size());
    }
    outputToken.free();
    error.setStatus(major, minor);
    if (error.isError())
        return false;
    ++stepCount;
    return true;
}

bool ServerAuthorization::getUserName(adt::LongString& name)
{
    name.Clear();
    if (clientName.get() == GSS_C_NO_NAME)
        return false;
    OM_uint32 minor = 0;
    Buffer text;
    const OM_uint32 major = gss_display_name(&minor, clientName.get(), text.assign(), nullptr);
    if (GSS_ERROR(major))
        return false;
    name.Assign(static_cast<const char*>(text.data()), static_cast<int>(text.size()));
    return true;
}

void ServerAuthorization::free()
{
    deleteContext(context);
    clientName.free();
    credentional.free();
    outputToken.free();
}

} // namespace gss
