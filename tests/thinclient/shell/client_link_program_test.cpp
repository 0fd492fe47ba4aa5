// The real vuro-client started with vuro:// links against the test
// application server, on a private session bus of the test's own: the node
// opens, an unnamed server gets no login, and a second client for the same
// server hands its link to the first.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/temp_dir.h"
#include "testserver_harness.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/syswin/launch_configuration.h"

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A program as a child with the given environment additions; its output is
// thrown away.
class Child {
public:
    Child(const char* program, const std::vector<std::string>& args, const std::vector<std::string>& env)
    {
        _pid = ::fork();
        if (_pid == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            for (const std::string& e : env)
                ::putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv{const_cast<char*>(program)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program, argv.data());
            ::_exit(127);
        }
    }
    ~Child()
    {
        if (_pid > 0 && !_exited) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The exit status, or -1 when the child still runs after the limit.
    int waitExit(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!_exited) {
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _exited = true;
                _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else if (std::chrono::steady_clock::now() > end) {
                return -1;
            } else {
                ::usleep(20000);
            }
        }
        return _status;
    }
    void terminate() { ::kill(_pid, SIGTERM); }

private:
    pid_t _pid = -1;
    bool _exited = false;
    int _status = -1;
};

// A session bus of the test's own.
class PrivateBus {
public:
    PrivateBus()
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        _pid = ::fork();
        if (_pid == 0) {
            ::close(out[0]);
            const std::string fd = "--print-address=" + std::to_string(out[1]);
            ::execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork", fd.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        char buffer[512];
        ssize_t n;
        while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) {
            _address.append(buffer, size_t(n));
            if (_address.find('\n') != std::string::npos)
                break;
        }
        ::close(out[0]);
        if (!_address.empty() && _address.back() == '\n')
            _address.pop_back();
    }
    ~PrivateBus()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    const std::string& address() const { return _address; }

private:
    pid_t _pid = -1;
    std::string _address;
};

class ClientLinks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus.address().empty()); }

    std::string logPath() const { return home.path() + "/.cache/vuro-client/vuro-client.log"; }
    std::string log() const { return readText(logPath()); }

    void settings(const std::string& text) const
    {
        const std::string path = home.write(".config/vuro/activation.ini", text);
        ::chmod(path.c_str(), 0600);
    }
    static std::string redirect(const char* alias, uint16_t port)
    {
        return std::string("[redirect]\nalias=") + alias + "\nhost=127.0.0.1:" + std::to_string(port) +
               "\nagent=demo\nuser=admin\npassword=admin\n";
    }

    std::unique_ptr<Child> client(const std::string& link)
    {
        return std::make_unique<Child>(
            VURO_CLIENT_EXE, std::vector<std::string>{link},
            std::vector<std::string>{"HOME=" + home.path(), "SDL_VIDEODRIVER=x11",
                                     "DBUS_SESSION_BUS_ADDRESS=" + bus.address()});
    }

    // Waits, on the real clock, until the check passes; false when the
    // time runs out.
    static bool until(const std::function<bool()>& check, int seconds = 40)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (check())
                return true;
            ::usleep(50000);
        }
        return check();
    }

    // The nodes whose opening the server recorded, in order.
    static std::string opened(const testserver_test::ServerProcess& server)
    {
        std::string nodes;
        const std::string text = readText(server.folder() + "/receive.log");
        for (size_t at = text.find("audit-open"); at != std::string::npos; at = text.find("audit-open", at + 1)) {
            const size_t node = text.find(" node=", at);
            if (node != std::string::npos)
                nodes += "[" + text.substr(node + 6, text.find(' ', node + 6) - node - 6) + "]";
        }
        return nodes;
    }

    vuro_test::TempDir home;
    PrivateBus bus;
};

TEST_F(ClientLinks, ALinkOpensItsNodeOnTheNamedServer)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    settings(redirect("demo-link", server.port()));
    auto first = client("vuro://demo-link/runnode/101");
    ASSERT_TRUE(until([&] { return opened(server) == "[101]"; })) << opened(server) << log();
    first->terminate();
    EXPECT_EQ(first->waitExit(std::chrono::seconds(30)), 0) << log();
}

TEST_F(ClientLinks, AServerNoRedirectNamesGetsNoLogin)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    settings("[common]\nuser=admin\npassword=admin\nsso=1\n");
    auto first = client("vuro://127.0.0.1:" + std::to_string(server.port()) + "/runnode/101");
    ASSERT_TRUE(until([&] { return log().find("the login screen waits for the user") != std::string::npos; })) << log();
    // The window stands and waits: nothing reaches the server meanwhile.
    EXPECT_FALSE(until([&] { return !readText(server.folder() + "/receive.log").empty(); }, 3))
        << readText(server.folder() + "/receive.log");
    first->terminate();
    EXPECT_EQ(first->waitExit(std::chrono::seconds(30)), 0) << log();
    EXPECT_EQ(log().find("admin"), std::string::npos);
}

// A saved connection tile for the link's server that logs in without
// asking: still the login screen asks first.
TEST_F(ClientLinks, AServerNoRedirectNamesGetsNoLoginThroughASavedTileEither)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    {
        const std::string saved = std::getenv("HOME");
        ::setenv("HOME", home.path().c_str(), 1);
        core::initStartupVars();
        {
            gui::LaunchConfiguration config;
            adt::SharedPtr<gui::LaunchItem> item(new gui::LaunchItem);
            item->server = address.c_str();
            item->user = "admin";
            item->flags = 0;
            config.items.pushBack(item);
            config.store(1, item);
        }
        ::setenv("HOME", saved.c_str(), 1);
    }
    settings("[common]\nuser=admin\n");
    auto first = client("vuro://" + address + "/runnode/101");
    ASSERT_TRUE(until([&] { return log().find("the login screen waits for the user") != std::string::npos; })) << log();
    EXPECT_FALSE(until([&] { return !readText(server.folder() + "/receive.log").empty(); }, 3))
        << readText(server.folder() + "/receive.log");
    first->terminate();
    EXPECT_EQ(first->waitExit(std::chrono::seconds(30)), 0) << log();
}

TEST_F(ClientLinks, ASecondLinkForTheSameServerIsHandedToTheFirstClient)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    settings(redirect("demo-link", server.port()));
    auto first = client("vuro://demo-link/runnode/101");
    ASSERT_TRUE(until([&] { return log().find("takes the links of its server") != std::string::npos; })) << log();
    // Handed over before the first client has logged in: it waits for the
    // first link's node.
    auto second = client("vuro://demo-link/runnew/102");
    EXPECT_EQ(second->waitExit(std::chrono::seconds(30)), 0) << log();
    ASSERT_TRUE(until([&] { return opened(server) == "[101][102]"; })) << opened(server) << log();
    EXPECT_NE(log().find("handed over to the running client"), std::string::npos);
    first->terminate();
    EXPECT_EQ(first->waitExit(std::chrono::seconds(30)), 0) << log();
}

TEST_F(ClientLinks, AnotherServerStartsASecondRootAndEachRootTakesOnlyItsOwnLinks)
{
    testserver_test::ServerProcess serverA({"--fixtures", testserver_test::demoFixtures()});
    testserver_test::ServerProcess serverB({"--fixtures", testserver_test::demoFixtures()});
    settings(redirect("a", serverA.port()) + redirect("b", serverB.port()));
    auto rootA = client("vuro://a/runnode/101");
    ASSERT_TRUE(until([&] { return opened(serverA) == "[101]"; })) << log();
    auto rootB = client("vuro://b/runnode/103");
    ASSERT_TRUE(until([&] {
        const std::string text = log();
        return text.find("takes the links of its server") != text.rfind("takes the links of its server");
    })) << log();
    ASSERT_TRUE(until([&] { return opened(serverB) == "[103]"; })) << log();
    EXPECT_EQ(rootB->waitExit(std::chrono::milliseconds(0)), -1);

    auto third = client("vuro://a/runnew/105");
    EXPECT_EQ(third->waitExit(std::chrono::seconds(30)), 0) << log();
    ASSERT_TRUE(until([&] { return opened(serverA) == "[101][105]"; })) << opened(serverA) << log();
    auto fourth = client("vuro://b/runnew/104");
    EXPECT_EQ(fourth->waitExit(std::chrono::seconds(30)), 0) << log();
    ASSERT_TRUE(until([&] { return opened(serverB) == "[103][104]"; })) << opened(serverB) << log();
    // A signal addressed to no one (as every root would hear it) is
    // ignored; the next link handed over is opened by its root alone.
    Child broadcast("/usr/bin/dbus-send",
                    {"--session", "--type=signal", "/org_vuro_vuro_client",
                     "org.vuro.vuro_client.interface.activation.org_vuro_vuro_client_activation",
                     "string:vuro://a/runnew/106"},
                    {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()});
    EXPECT_EQ(broadcast.waitExit(std::chrono::seconds(30)), 0);
    auto fifth = client("vuro://a/runnew/102");
    EXPECT_EQ(fifth->waitExit(std::chrono::seconds(30)), 0) << log();
    ASSERT_TRUE(until([&] { return opened(serverA).size() >= std::string("[101][105][102]").size(); }))
        << opened(serverA) << log();
    EXPECT_EQ(opened(serverA), "[101][105][102]");
    EXPECT_EQ(opened(serverB), "[103][104]");
    EXPECT_NE(log().find("a signal for another instance is ignored"), std::string::npos);
    rootA->terminate();
    rootB->terminate();
    EXPECT_EQ(rootA->waitExit(std::chrono::seconds(30)), 0) << log();
    EXPECT_EQ(rootB->waitExit(std::chrono::seconds(30)), 0) << log();
}

TEST_F(ClientLinks, WithoutASessionBusTheClientCarriesItsLinkOutAlone)
{
    testserver_test::ServerProcess server({"--fixtures", testserver_test::demoFixtures()});
    settings(redirect("demo-link", server.port()));
    Child alone(VURO_CLIENT_EXE, {"vuro://demo-link/runnode/101"},
                {"HOME=" + home.path(), "SDL_VIDEODRIVER=x11",
                 "DBUS_SESSION_BUS_ADDRESS=unix:path=" + home.path() + "/no-bus"});
    ASSERT_TRUE(until([&] { return opened(server) == "[101]"; })) << log();
    EXPECT_NE(log().find("[VuroDBus::VuroDBus] "), std::string::npos) << log();
    alone.terminate();
    EXPECT_EQ(alone.waitExit(std::chrono::seconds(30)), 0) << log();
}

TEST_F(ClientLinks, AWebLinkGoesToTheConfiguredBrowserAndTheClientEnds)
{
    const std::string browser = home.path() + "/browser";
    {
        std::ofstream(browser) << "#!/bin/sh\necho \"$@\" > '" << browser << ".part'\nmv '" << browser << ".part' '"
                               << browser << ".record'\n";
    }
    ::chmod(browser.c_str(), 0700);
    settings("[client]\nname=browser-stub\ncommand=" + browser +
             "\n[redirect]\nalias=site\nhost=portal.example\nclient=browser\nhttps=1\n");
    auto web = client("vuro://site/runnode/7?a=1&b=2");
    EXPECT_EQ(web->waitExit(std::chrono::seconds(30)), 0) << log();
    ASSERT_TRUE(until([&] { return !readText(browser + ".record").empty(); })) << log();
    EXPECT_EQ(readText(browser + ".record"), "https://portal.example/runnode/7?a=1&b=2\n");
    // It never asked for a bus name.
    EXPECT_EQ(log().find("takes the links of its server"), std::string::npos);
}

TEST_F(ClientLinks, ALinkWithoutANodeEndsTheStartWithOne)
{
    auto noNode = client("vuro://somewhere/runnode/");
    EXPECT_EQ(noNode->waitExit(std::chrono::seconds(30)), 1) << log();
    auto noHost = client("vuro:///runnode/5");
    EXPECT_EQ(noHost->waitExit(std::chrono::seconds(30)), 1) << log();
}

} // namespace
