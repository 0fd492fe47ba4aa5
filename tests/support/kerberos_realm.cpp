#include "support/kerberos_realm.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

extern char** environ;

namespace vuro_test {

namespace {

// A port free for both TCP and UDP on 127.0.0.1 at the moment of asking.
int freePort()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(tcp, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || ::getsockname(tcp, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            ::close(tcp);
            continue;
        }
        const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
        const bool udpFree = ::bind(udp, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(udp);
        ::close(tcp);
        if (udpFree)
            return ntohs(a.sin_port);
    }
    return 0;
}

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

} // namespace

KerberosRealm::KerberosRealm() : _dir(std::make_unique<TempDir>())
{
    start();
}

void KerberosRealm::start()
{
    const std::string& d = _dir->path();
    _keytab = d + "/service.keytab";
    _cache = d + "/ccache";
    _port = freePort();
    ASSERT_NE(_port, 0) << "no free port for the KDC";
    const std::string port = std::to_string(_port);
    _dir->write("krb5.conf", std::string("[libdefaults]\n"
                                         "  default_realm = ") + realm + "\n"
                                 "  dns_lookup_kdc = false\n"
                                 "  dns_lookup_realm = false\n"
                                 "  dns_canonicalize_hostname = false\n"
                                 "  rdns = false\n"
                                 "  udp_preference_limit = 1\n"
                                 "[realms]\n  " + realm + " = {\n    kdc = 127.0.0.1:" + port + "\n  }\n"
                                 "[domain_realm]\n  localhost = " + realm + "\n");
    _dir->write("kdc.conf", "[kdcdefaults]\n  kdc_ports = " + port + "\n  kdc_tcp_ports = " + port + "\n"
                                "[realms]\n  " + realm + " = {\n"
                                "    database_name = " + d + "/principal\n"
                                "    key_stash_file = " + d + "/stash\n"
                                "    acl_file = " + d + "/kadm5.acl\n"
                                "    supported_enctypes = aes256-cts-hmac-sha1-96:normal\n  }\n"
                                "[logging]\n  kdc = FILE:" + d + "/kdc.log\n  admin_server = FILE:" + d + "/kadmin.log\n"
                                "  default = FILE:" + d + "/krb5.log\n");
    const std::string values[4] = {d + "/krb5.conf", d + "/kdc.conf", "FILE:" + _cache, "FILE:" + _keytab};
    for (int i = 0; i < 4; ++i) {
        if (const char* old = std::getenv(_saved[i].name)) {
            _saved[i].had = true;
            _saved[i].value = old;
        }
        ::setenv(_saved[i].name, values[i].c_str(), 1);
    }
    ASSERT_TRUE(run(std::string("kdb5_util create -s -r ") + realm + " -P throwaway-master")) << "kdb5_util";
    ASSERT_TRUE(addPrincipal(user, password));
    ASSERT_TRUE(run(std::string("kadmin.local -q 'addprinc -randkey ") + servicePrincipal + "'"));
    ASSERT_TRUE(run("kadmin.local -q 'ktadd -k " + _keytab + " " + servicePrincipal + "'"));

    const std::string pidFile = d + "/kdc.pid";
    const char* argv[] = {"/usr/sbin/krb5kdc", "-n", "-P", pidFile.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&_kdc, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0) << "krb5kdc could not be started";
    // The KDC is another process: poll until it listens, or until it exits.
    for (int i = 0; i < 500 && !accepts(_port); ++i) {
        int status = 0;
        if (::waitpid(_kdc, &status, WNOHANG) == _kdc) {
            _kdc = -1;
            FAIL() << "krb5kdc exited before it listened";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(accepts(_port)) << "krb5kdc does not listen on " << _port;
}

KerberosRealm::~KerberosRealm()
{
    if (_kdc > 0) {
        ::kill(_kdc, SIGTERM);
        int status = 0;
        ::waitpid(_kdc, &status, 0);
    }
    for (const Saved& s : _saved) {
        if (s.had)
            ::setenv(s.name, s.value.c_str(), 1);
        else
            ::unsetenv(s.name);
    }
}

bool KerberosRealm::run(const std::string& command) const
{
    const std::string line = command + " >>" + _dir->path() + "/commands.log 2>&1";
    return std::system(line.c_str()) == 0;
}

bool KerberosRealm::addPrincipal(const std::string& principal, const std::string& pass) const
{
    return run("kadmin.local -q 'addprinc -pw " + pass + " " + principal + "'");
}

bool KerberosRealm::kinit(const std::string& principal, const std::string& pass) const
{
    return run("echo '" + pass + "' | kinit " + principal);
}

UnreachableKerberosRealm::UnreachableKerberosRealm() : _dir(std::make_unique<TempDir>())
{
    const std::string conf = _dir->write("krb5.conf", "[libdefaults]\n  default_realm = NOWHERE.TEST\n"
                                                      "  dns_lookup_kdc = false\n  dns_lookup_realm = false\n"
                                                      "  udp_preference_limit = 1\n"
                                                      "[realms]\n  NOWHERE.TEST = {\n    kdc = 127.0.0.1:9\n  }\n");
    const std::string values[3] = {conf, "FILE:" + _dir->file("no-cache"), "FILE:" + _dir->file("no-keytab")};
    for (int i = 0; i < 3; ++i) {
        if (const char* old = std::getenv(_saved[i].name)) {
            _saved[i].had = true;
            _saved[i].value = old;
        }
        ::setenv(_saved[i].name, values[i].c_str(), 1);
    }
}

UnreachableKerberosRealm::~UnreachableKerberosRealm()
{
    for (const Saved& s : _saved) {
        if (s.had)
            ::setenv(s.name, s.value.c_str(), 1);
        else
            ::unsetenv(s.name);
    }
}

void KerberosRealm::kdestroy() const
{
    run("kdestroy");
}

} // namespace vuro_test
