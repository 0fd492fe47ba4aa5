// A throwaway Kerberos realm on 127.0.0.1 for the tests of the Kerberos
// login: its own database, key distribution centre on a free port, keytab
// and ticket cache in a temporary folder. While it lives, KRB5_CONFIG,
// KRB5_KDC_PROFILE, KRB5CCNAME and KRB5_KTNAME point at its files (the
// installed configuration names outside servers); the previous values are
// put back afterwards. The processes of a test (the test server among them)
// inherit the settings.
#pragma once

#include <memory>
#include <string>

#include <sys/types.h>

namespace vuro_test {

class TempDir;

class KerberosRealm {
public:
    static constexpr const char* realm = "VURO.TEST";
    // The acceptor's principal, in the keytab.
    static constexpr const char* servicePrincipal = "vuro/localhost";
    // A user the realm knows, with its password.
    static constexpr const char* user = "ivan";
    static constexpr const char* password = "Secret-123";

    // Creates the realm and starts its KDC; fails the test (fatally) when
    // the Kerberos tools are missing or the KDC does not come up.
    KerberosRealm();
    ~KerberosRealm();
    KerberosRealm(const KerberosRealm&) = delete;
    KerberosRealm& operator=(const KerberosRealm&) = delete;

    bool ready() const { return _kdc > 0; }
    const std::string& keytab() const { return _keytab; }
    const std::string& ticketCache() const { return _cache; }
    // Fills the ticket cache as a desktop login would; false on failure.
    bool kinit(const std::string& principal, const std::string& pass) const;
    // Empties the ticket cache.
    void kdestroy() const;
    bool addPrincipal(const std::string& principal, const std::string& pass) const;

private:
    // Fails the test with ASSERT_*: not possible in the constructor itself.
    void start();
    bool run(const std::string& command) const;

    std::unique_ptr<TempDir> _dir;
    std::string _keytab, _cache;
    int _port = 0;
    pid_t _kdc = -1;
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    Saved _saved[4] = {{"KRB5_CONFIG", false, {}},
                       {"KRB5_KDC_PROFILE", false, {}},
                       {"KRB5CCNAME", false, {}},
                       {"KRB5_KTNAME", false, {}}};
};

// A realm configuration whose KDC does not exist (a closed port on
// 127.0.0.1) and an empty ticket cache: every ticket request fails at once,
// and nothing reaches the servers the installed configuration names.
class UnreachableKerberosRealm {
public:
    UnreachableKerberosRealm();
    ~UnreachableKerberosRealm();
    UnreachableKerberosRealm(const UnreachableKerberosRealm&) = delete;
    UnreachableKerberosRealm& operator=(const UnreachableKerberosRealm&) = delete;

private:
    std::unique_ptr<TempDir> _dir;
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    Saved _saved[3] = {{"KRB5_CONFIG", false, {}}, {"KRB5CCNAME", false, {}}, {"KRB5_KTNAME", false, {}}};
};

} // namespace vuro_test
