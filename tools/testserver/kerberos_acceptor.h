// The accepting side of a Kerberos login. It runs the client program's own
// GSSAPI acceptor, so that a login exchange is checked by the same wrapper
// layer a real server of this protocol uses; only this unit of the test
// server links a library of the client.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace gss {
class Error;
class ServerAuthorization;
} // namespace gss

namespace testserver {

class KerberosAcceptor {
public:
    // `service` is the host-based name ("name@host"); the keys come from
    // the default keytab (KRB5_KTNAME).
    explicit KerberosAcceptor(std::string service);
    ~KerberosAcceptor();
    KerberosAcceptor(const KerberosAcceptor&) = delete;
    KerberosAcceptor& operator=(const KerberosAcceptor&) = delete;

    struct Step {
        bool failed = false;
        bool complete = false;
        std::string reply;      // the items of the server's item 45; empty when it has none
        std::string error;      // why it failed
        std::string principal;  // the client, once complete
    };
    // Takes the items of the client's item 45.
    Step accept(std::string_view items);

private:
    std::string _service;
    bool _haveCredentials = false;
    std::unique_ptr<gss::Error> _error;
    std::unique_ptr<gss::ServerAuthorization> _auth;
};

// The host-based name ("name@host") of a service text "name/host@REALM",
// and the realm ("" when the text names none).
void splitServiceText(const std::string& text, std::string& hostBased, std::string& realm);

} // namespace testserver
