#include "thinclient/tools/url_activation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/session_data.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/tools/dbus_activation.h"

namespace {

std::string describe(const tools::ActivationURL& url)
{
    std::string out = std::string("host=") + url.host.c_str() + " port=" + std::to_string(url.port) + " path=";
    for (size_t i = 0; i < url.path.count(); ++i)
        out += std::string("[") + url.path[i].c_str() + "]";
    out += " params=";
    for (size_t i = 0; i < url.params.count(); ++i)
        out += std::string("[") + url.params[i].name.c_str() + "|" + url.params[i].value.c_str() + "]";
    return out;
}

TEST(ActivationURL, ParseTable)
{
    struct Row {
        const char* text;
        bool link;
        const char* parsed;
    } rows[] = {
        {"vuro://srv01:5001/runnode/1234.5/onOpen?windowkey=w1&id=7", true,
         "host=srv01 port=5001 path=[runnode][1234.5][onOpen] params=[windowkey|w1][id|7]"},
        {"VURO://srv/RUNnew/12", true, "host=srv port=0 path=[RUNnew][12] params="},
        {"vuro://srv:70000/x", true, "host=srv port=0 path=[x] params="},
        {"vuro://srv:65535", true, "host=srv port=65535 path= params="},
        {"vuro://srv:abc/x", true, "host=srv port=0 path=[x] params="},
        {"vuro://srv//a/", true, "host=srv port=0 path=[][a][] params="},
        {"vuro://srv/a?flag&=v&b=&c=1=2", true, "host=srv port=0 path=[a] params=[|flag][|v][b|][c|1=2]"},
        {"vuro://?q=a/b", true, "host= port=0 path= params=[q|a/b]"},
        {"vuro://srv/a%20b?x=%41", true, "host=srv port=0 path=[a%20b] params=[x|%41]"},
        {"vuro://", true, "host= port=0 path= params="},
        {"vuro:/srv/1", false, "host= port=0 path= params="},
        {"http://srv/1", false, "host= port=0 path= params="},
        {"name=value", false, "host= port=0 path= params="},
        {"vur", false, "host= port=0 path= params="},
    };
    for (const Row& row : rows) {
        tools::ActivationURL url;
        url.host.Assign("left over");
        url.port = 9;
        EXPECT_EQ(url.parse(row.text), row.link) << row.text;
        EXPECT_EQ(describe(url), row.parsed) << row.text;
    }
}

TEST(ActivationURL, WriteBackTable)
{
    struct Row {
        const char* text;
        const char* back;
    } rows[] = {
        {"VURO://srv01:5001/runnode/1234.5/onOpen?windowkey=w1&id=7",
         "vuro://srv01:5001/runnode/1234.5/onOpen?windowkey=w1&id=7"},
        // A piece without "=" gets an "=" in front of its value; an empty
        // value is written without "=".
        {"vuro://srv/a?flag&b=", "vuro://srv/a?=flag&b"},
        {"vuro://srv:70000/x", "vuro://srv/x"},
        // An empty first segment follows the host's "/" directly.
        {"vuro://srv//a", "vuro://srv/a"},
        // Without a host the first segment's "/" is the scheme's own.
        {"vuro:///1", "vuro://1"},
    };
    for (const Row& row : rows) {
        tools::ActivationURL url;
        ASSERT_TRUE(url.parse(row.text));
        EXPECT_STREQ(url.toString(core::ActivationApp::Self).c_str(), row.back) << row.text;
    }
    tools::ActivationURL url;
    ASSERT_TRUE(url.parse("vuro://srv:5001/runnode/7?a=1"));
    EXPECT_STREQ(url.toString(core::ActivationApp::Web, "https", "portal.example", 0).c_str(),
                 "https://portal.example/runnode/7?a=1");
}

TEST(ActivationURL, NodeActivationFromPathAndQuery)
{
    struct Row {
        const char* text;
        double nodeId;
        bool runNew;
        const char* function;
        const char* windowKey;
        const char* params;
        bool warned;
    } rows[] = {
        {"vuro://s/runnode/1234.5/onOpen?WindowKey=w1&id=7&NO_AD=1", 1234.5, false, "onOpen", "w1", "[id=7]", false},
        {"VURO://s/RUNnew/12", 12, true, "", "", "", false},
        {"vuro://s/runnewer/12/_f$2", 12, true, "_f$2", "", "", false},
        {"vuro://s/runnode/12x", 0, false, "", "", "", false},
        {"vuro://s/runnode/12/alert(1)", 12, false, "", "", "", true},
        {"vuro://s/runnode/12/2abc?=v", 12, false, "", "", "[=v]", true},
        {"vuro://s/runnode/12/Функция", 12, false, "", "", "", true},
        {"vuro://s", 0, false, "", "", "", false},
    };
    for (const Row& row : rows) {
        tools::ActivationURL url;
        ASSERT_TRUE(url.parse(row.text));
        vuro_test::LogCapture log;
        NodeActivation a;
        a.nodeId = 99;
        url.readNodeActivation(a);
        EXPECT_EQ(a.nodeId, row.nodeId) << row.text;
        EXPECT_EQ(a.newInstance, row.runNew) << row.text;
        EXPECT_STREQ(a.activateFunction.c_str(), row.function) << row.text;
        EXPECT_STREQ(a.windowKey.c_str(), row.windowKey) << row.text;
        std::string params;
        for (const auto& p : a.params)
            params += std::string("[") + p.first.c_str() + "=" + p.second.c_str() + "]";
        EXPECT_EQ(params, row.params) << row.text;
        EXPECT_EQ(log.contains(adt::LogWarning, "not a plain name"), row.warned) << row.text;
    }
}

core::ActivationSettings& settingsFrom(core::ActivationSettings& s, const char* name)
{
    s.load((std::string(VURO_ACTIVATION_FIXTURES) + "/" + name).c_str());
    return s;
}

TEST(ActivationURL, MergingWithTheSettings)
{
    core::ActivationSettings s;
    settingsFrom(s, "full.ini");
    struct Row {
        const char* link;
        bool matched;
        const char* host;
        const char* agent;
        const char* user;
        const char* password;
        int sso;
        int https;
        const char* app;
    } rows[] = {
        {"vuro://PROD/runnode/1", true, "prod.example:5001", "main", "alice", "secret", 0, 1, "self"},
        // An entry without a user takes the common login.
        {"vuro://prod:7000/runnode/1", true, "prod7.example", "seven", "common-user", "common-pass", 1, 1, "self"},
        // The alias with a port applies only to that port.
        {"vuro://prod:8000/runnode/1", false, "prod:8000", "", "common-user", "common-pass", 0, 1, "self"},
        {"vuro://web/runnode/1", true, "portal.example", "", "common-user", "common-pass", 0, 1, "web"},
        {"vuro://oldre/runnode/1", true, "oldre", "", "common-user", "common-pass", 0, 1, "re"},
        {"vuro:///runnode/1", false, "", "", "common-user", "common-pass", 0, 1, "self"},
    };
    for (const Row& row : rows) {
        tools::ActivationURL url;
        ASSERT_TRUE(url.parse(row.link));
        core::ActivationRedirect r;
        r.host.Assign("stale");
        EXPECT_EQ(url.redirect(s, r), row.matched) << row.link;
        EXPECT_STREQ(r.host.c_str(), row.host) << row.link;
        EXPECT_STREQ(r.agent.c_str(), row.agent) << row.link;
        EXPECT_STREQ(r.user.c_str(), row.user) << row.link;
        EXPECT_STREQ(r.password.c_str(), row.password) << row.link;
        EXPECT_TRUE(r.passwordSet) << row.link;
        EXPECT_EQ(r.sso, row.sso) << row.link;
        EXPECT_EQ(r.https, row.https) << row.link;
        EXPECT_STREQ(core::activationAppNames[int(r.clientApp)], row.app) << row.link;
    }
}

TEST(ActivationURL, PlainIdentifiers)
{
    for (const char* yes : {"a", "_", "$", "onOpen", "f_2$", "ABC"})
        EXPECT_TRUE(tools::isPlainIdentifier(yes)) << yes;
    for (const char* no : {"", "2a", "a b", "a.b", "a(", "a;b", "ф"})
        EXPECT_FALSE(tools::isPlainIdentifier(no)) << no;
}

// The settings file of the program's HOME, written for one test.
class LinkExecution : public ::testing::Test {
protected:
    void TearDown() override { std::remove(settingsPath().c_str()); }
    static std::string settingsPath() { return std::string(std::getenv("HOME")) + "/.config/vuro/activation.ini"; }
    static void settings(const std::string& text)
    {
        const std::string home = std::getenv("HOME");
        ::mkdir((home + "/.config").c_str(), 0700);
        ::mkdir((home + "/.config/vuro").c_str(), 0700);
        std::ofstream(settingsPath()) << text;
        ::chmod(settingsPath().c_str(), 0600);
    }
    // A program that writes its arguments to path + ".record" (a script
    // cannot see the argument zero it was given).
    static std::string stub(const std::string& path)
    {
        std::ofstream(path) << "#!/bin/sh\n{ for a in \"$@\"; do echo \"$a\"; done; } > '" << path
                            << ".part'\nmv '" << path << ".part' '" << path << ".record'\n";
        ::chmod(path.c_str(), 0700);
        return path;
    }
    static std::string recordOf(const std::string& path)
    {
        const std::string record = path + ".record";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        struct stat st;
        while (::stat(record.c_str(), &st) != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        std::ifstream in(record);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static int step(const char* link, bool startingUp)
    {
        tools::ActivationURL url;
        EXPECT_TRUE(url.parse(link)) << link;
        return tools::executeUrlActivationStep(url, startingUp);
    }

    vuro_test::TempDir dir;
};

TEST_F(LinkExecution, WebLinksGoToTheConfiguredBrowser)
{
    const std::string browser = stub(dir.path() + "/browser");
    settings("[common]\nhttps=1\n[client]\nname=browser-stub\ncommand=" + browser +
             "\n[redirect]\nalias=site\nhost=portal.example\nclient=browser\n[redirect]\nalias=plain\nhost=p.example\n"
             "client=web\nhttps=0\n");
    EXPECT_EQ(step("vuro://site/runnode/7?a=1", true), 0);
    EXPECT_EQ(recordOf(browser), "https://portal.example/runnode/7?a=1\n");
    std::remove((browser + ".record").c_str());
    // A running client carries on.
    EXPECT_EQ(step("vuro://plain/runnode/8", false), -1);
    EXPECT_EQ(recordOf(browser), "http://p.example/runnode/8\n");
    EXPECT_EQ(serverName.Length(), 0);
}

TEST_F(LinkExecution, AnotherClientGetsTheLinkWithItsOwnHostOrThisClientTakesOver)
{
    const std::string re = stub(dir.path() + "/vuro-re");
    settings("[client]\nname=vuro-re\ncommand=" + re + "\n[client]\nname=gone\ncommand=" + dir.path() +
             "/missing\n[redirect]\nalias=old:6000\nhost=elsewhere\nclient=vuro-re\n[redirect]\nalias=lost\n"
             "host=lost.example\nclient=gone\n");
    EXPECT_EQ(step("vuro://old:6000/runnode/5", true), 0);
    EXPECT_EQ(recordOf(re), "vuro://old:6000/runnode/5\n");
    // The configured program is missing: this client opens the node.
    EXPECT_EQ(step("vuro://lost/runnode/5", true), -1);
    EXPECT_STREQ(serverName.c_str(), "lost.example");
    EXPECT_EQ(nodeActivation.nodeId, 5);
}

TEST_F(LinkExecution, StartUpTakesTheConnectionOfAMatchedRedirect)
{
    settings("[common]\nautoUpdate=1\n[redirect]\nalias=prod\nhost=prod.example:5001\nagent=main\nuser=alice\n"
             "password=secret\n[redirect]\nalias=sso\nhost=sso.example\nsso=1\n");
    showLoginDialog = true;
    EXPECT_EQ(step("vuro://prod/runnew/42/onOpen?windowkey=k&x=1", true), -1);
    EXPECT_STREQ(serverName.c_str(), "prod.example:5001");
    EXPECT_STREQ(serverAgentName.c_str(), "main");
    EXPECT_STREQ(agentName.c_str(), "main");
    EXPECT_STREQ(userName.c_str(), "alice");
    EXPECT_STREQ(userPassword.c_str(), "secret");
    EXPECT_FALSE(showLoginDialog);
    EXPECT_TRUE(core::clientUpdateEnabled);
    EXPECT_EQ(nodeActivation.nodeId, 42);
    EXPECT_TRUE(nodeActivation.newInstance);
    EXPECT_STREQ(nodeActivation.activateFunction.c_str(), "onOpen");
    EXPECT_STREQ(nodeActivation.windowKey.c_str(), "k");

    showLoginDialog = true;
    EXPECT_EQ(step("vuro://sso/runnode/43", true), -1);
    EXPECT_STREQ(serverName.c_str(), "sso.example");
    EXPECT_TRUE(currentADLogin);
    EXPECT_FALSE(showLoginDialog);
    EXPECT_EQ(userPassword.Length(), 0);
    // Without "autoUpdate" the update check stays off.
    settings("[redirect]\nalias=prod\nhost=prod.example\n");
    step("vuro://prod/runnode/1", true);
    EXPECT_FALSE(core::clientUpdateEnabled);
}

TEST_F(LinkExecution, AServerNoRedirectNamesGetsNoStoredCredentials)
{
    settings("[common]\nuser=bob\npassword=common-secret\nsso=1\n");
    userPassword.Assign("from-command-line");
    JWT.Assign("token");
    httpSessionId.Assign("session");
    showLoginDialog = false;
    EXPECT_EQ(step("vuro://evil.example:7000/runnode/9", true), -1);
    EXPECT_STREQ(serverName.c_str(), "evil.example:7000");
    EXPECT_STREQ(userName.c_str(), "bob");
    EXPECT_EQ(userPassword.Length(), 0);
    EXPECT_EQ(JWT.Length(), 0);
    EXPECT_EQ(httpSessionId.Length(), 0);
    EXPECT_FALSE(currentADLogin);
    EXPECT_TRUE(forceLoginDialog);
    EXPECT_TRUE(showLoginDialog);
    EXPECT_EQ(nodeActivation.nodeId, 9);
}

TEST_F(LinkExecution, LinksWithoutHostOrNodeEndAStartingClientWithOne)
{
    EXPECT_EQ(step("vuro:///runnode/9", true), 1);
    EXPECT_EQ(step("vuro://srv/runnode/abc", true), 1);
    EXPECT_EQ(step("vuro://srv", true), 1);
    EXPECT_EQ(step("vuro:///runnode/9", false), -1);
    EXPECT_EQ(step("vuro://srv/runnode/0", false), -1);
    EXPECT_EQ(nodeActivation.nodeId, 0);
}

std::vector<NodeActivation> activated;

TEST_F(LinkExecution, ARunningClientOpensTheNodeThroughItsOwnConnection)
{
    core::ShellServices shell;
    shell.hasMainWindow = [] { return true; };
    shell.activateNodeByUrl = [](NodeActivation&& a) { activated.push_back(a); };
    core::installShellServices(&shell);
    activated.clear();
    serverName.Assign("current");
    EXPECT_EQ(step("vuro://other/runnode/5/f?windowkey=w&p=1", false), -1);
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0].nodeId, 5);
    EXPECT_STREQ(activated[0].windowKey.c_str(), "w");
    EXPECT_STREQ(activated[0].activateFunction.c_str(), "f");
    EXPECT_STREQ(serverName.c_str(), "current");
    EXPECT_EQ(nodeActivation.nodeId, 0);
    activated.clear();
}

TEST(DBusActivation, NamesOfTheBus)
{
    // The check value of CRC-64/WE.
    EXPECT_EQ(tools::crc64we("123456789", 9) ^ ~uint64_t(0), 0x62EC59E3F1A4F00Aull);
    const adt::LongString service("org.vuro.vuro_client");
    EXPECT_STREQ(tools::activationObjectPath(service).c_str(), "/org_vuro_vuro_client");
    EXPECT_STREQ(tools::activationInterface(service).c_str(), "org.vuro.vuro_client.interface.activation");
    EXPECT_STREQ(tools::activationMember(service).c_str(), "org_vuro_vuro_client_activation");
    // Host and agent are hashed as one run of bytes.
    const uint64_t whole = tools::crc64we("srv:5001main", 12) ^ ~uint64_t(0);
    EXPECT_EQ(std::string(tools::activationBusName(service, "srv:5001", "main").c_str()),
              "org.vuro.vuro_client._" + std::to_string(whole));
    EXPECT_STREQ(tools::activationBusName(service, "srv:5001", "main").c_str(),
                 tools::activationBusName(service, "srv:500", "1main").c_str());
    EXPECT_STRNE(tools::activationBusName(service, "srv", "").c_str(),
                 tools::activationBusName(service, "srv2", "").c_str());
    EXPECT_STREQ(tools::activationBusName(service, "", "").c_str(), "org.vuro.vuro_client._0");
}

TEST(DBusActivation, TryUrlActivationTakesOnlyLinks)
{
    EXPECT_FALSE(tools::tryUrlActivation("name=value"));
    EXPECT_FALSE(tools::tryUrlActivation("http://srv/1"));
    EXPECT_FALSE(tools::tryUrlActivation(nullptr));
    EXPECT_FALSE(tools::isActivationRoot());
}

} // namespace

namespace {

bool formBeingCreated = false;
std::vector<double> openedNodes;

// Links received by a running root wait in a queue and run one per frame,
// in the order they came, each when the main window is ready.
TEST(DBusActivation, QueuedLinksRunOnePerFrameInOrderWhenTheWindowIsReady)
{
    core::ShellServices shell;
    shell.hasMainWindow = [] { return true; };
    shell.checkNodeActivationReadiness = [] { return formBeingCreated; };
    shell.activateNodeByUrl = [](NodeActivation&& a) { openedNodes.push_back(a.nodeId); };
    core::installShellServices(&shell);
    openedNodes.clear();
    formBeingCreated = true;
    for (const char* link : {"vuro://srv/runnode/1", "vuro://srv/runnode/2", "vuro://srv/runnode/3"}) {
        tools::ActivationURL url;
        ASSERT_TRUE(url.parse(link));
        tools::runActivationTask(url);
    }
    EXPECT_FALSE(core::globalATQ.IsEmpty());
    // No connection yet: nothing runs.
    formBeingCreated = false;
    core::globalATQ.idle();
    EXPECT_TRUE(openedNodes.empty());
    const core::ConnectionServices connection;
    core::installConnectionServices(&connection);
    // The start-up's own node comes first.
    nodeActivation.nodeId = 9;
    core::globalATQ.idle();
    EXPECT_TRUE(openedNodes.empty());
    nodeActivation.nodeId = 0;
    formBeingCreated = true;
    core::globalATQ.idle();
    EXPECT_TRUE(openedNodes.empty());
    formBeingCreated = false;
    core::globalATQ.idle();
    EXPECT_EQ(openedNodes, std::vector<double>{1});
    core::globalATQ.idle();
    core::globalATQ.idle();
    EXPECT_EQ(openedNodes, (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(core::globalATQ.IsEmpty());
    openedNodes.clear();
}

// Before the main window exists a link is carried out at once.
TEST(DBusActivation, WithoutAMainWindowALinkRunsAtOnce)
{
    tools::ActivationURL url;
    ASSERT_TRUE(url.parse("vuro://srv/runnode/4"));
    tools::runActivationTask(url);
    EXPECT_EQ(nodeActivation.nodeId, 4);
    EXPECT_STREQ(serverName.c_str(), "srv");
    EXPECT_TRUE(core::globalATQ.IsEmpty());
}

} // namespace
