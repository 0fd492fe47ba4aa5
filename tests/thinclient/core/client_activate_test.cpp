#include "thinclient/core/client_activate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/shell_settings.h"

namespace {

std::string fixture(const char* name)
{
    return std::string(VURO_ACTIVATION_FIXTURES) + "/" + name;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const char* appName(core::ActivationApp app)
{
    return core::activationAppNames[int(app)];
}

TEST(ActivationSettings, AppNamesGoToTheFirstValueWhosePrefixTheyStartWith)
{
    struct Row {
        const char* name;
        const char* app;
        bool found;
    } rows[] = {
        {"self", "self", true},          {"selfish", "self", true},     {"re", "re", true},
        {"vuro-re5", "re", true},        {"vuro_re", "re", true},       {"www.x", "web", true},
        {"browser-chrome", "web", true}, {"krv", "krv", true},          {"v6", "v6", true},
        {"vuro-client", "v6", true},     {"client_v6", "v6", true},     {"app", "app", true},
        {"Browser", "app", false},       {"other", "app", false},       {"", "app", false},
    };
    for (const Row& row : rows) {
        bool found = false;
        EXPECT_STREQ(appName(core::activationAppOf(row.name, &found)), row.app) << row.name;
        EXPECT_EQ(found, row.found) << row.name;
    }
}

TEST(ActivationSettings, EveryKindOfSectionIsReadAndResolved)
{
    core::ActivationSettings s;
    s.load(fixture("full.ini").c_str());
    EXPECT_STREQ(s.user.c_str(), "common-user");
    EXPECT_STREQ(s.password.c_str(), "common-pass");
    EXPECT_TRUE(s.passwordSet);
    EXPECT_FALSE(s.sso);
    EXPECT_TRUE(s.https);      // "Да"
    EXPECT_TRUE(s.autoUpdate); // "1"
    EXPECT_FALSE(s.confirmUpdate); // the English word is no boolean

    ASSERT_EQ(s.clients.count(), 3u);
    struct ClientRow {
        const char* name;
        const char* command;
        const char* app;
    } clients[] = {
        {"browser-firefox", "/usr/bin/firefox", "web"},
        {"app", "/opt/other/app", "app"},
        {"vuro-re", "/opt/vuro-re/vuro-re", "re"},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(s.clients[i].name.c_str(), clients[i].name);
        EXPECT_STREQ(s.clients[i].command.c_str(), clients[i].command);
        EXPECT_STREQ(appName(s.clients[i].app), clients[i].app);
    }

    ASSERT_EQ(s.redirects.count(), 5u);
    struct RedirectRow {
        const char* alias;
        const char* host;
        const char* agent;
        const char* user;
        bool passwordSet;
        int sso;
        const char* app;
        int entry; // index into clients, -1 none
    } redirects[] = {
        {"prod", "prod.example:5001", "main", "alice", true, 2, "self", -1},
        {"prod:7000", "prod7.example", "seven", "", false, 1, "self", -1},
        {"web", "portal.example", "", "", false, 2, "web", 0},
        {"oldre", "", "", "", false, 2, "re", 2},
        // vuro-client is a client of this generation: this client handles it.
        {"v6", "", "", "", false, 2, "self", -1},
    };
    for (size_t i = 0; i < 5; ++i) {
        const core::ActivationRedirect& r = s.redirects[i];
        const RedirectRow& e = redirects[i];
        EXPECT_STREQ(r.alias.c_str(), e.alias);
        EXPECT_STREQ(r.host.c_str(), e.host) << e.alias;
        EXPECT_STREQ(r.agent.c_str(), e.agent) << e.alias;
        EXPECT_STREQ(r.user.c_str(), e.user) << e.alias;
        EXPECT_EQ(r.passwordSet, e.passwordSet) << e.alias;
        EXPECT_EQ(r.sso, e.sso) << e.alias;
        EXPECT_EQ(r.https, 2) << e.alias;
        EXPECT_STREQ(appName(r.clientApp), e.app) << e.alias;
        EXPECT_EQ(r.clientEntry, e.entry < 0 ? nullptr : &s.clients[size_t(e.entry)]) << e.alias;
    }
    EXPECT_EQ(s.find("PROD"), &s.redirects[0]);
    EXPECT_EQ(s.find("prod:7000"), &s.redirects[1]);
    EXPECT_EQ(s.find("prod:8000"), nullptr);
    EXPECT_EQ(s.find("ignored"), nullptr);
}

TEST(ActivationSettings, APrefixWithoutItsClientResolvesOnlyForSelfAndWeb)
{
    core::ActivationSettings s;
    s.load(fixture("nobrowser.ini").c_str());
    ASSERT_EQ(s.redirects.count(), 2u);
    EXPECT_STREQ(appName(s.redirects[0].clientApp), "web");
    EXPECT_EQ(s.redirects[0].clientEntry, nullptr);
    EXPECT_STREQ(appName(s.redirects[1].clientApp), "self");
    EXPECT_TRUE(s.https);
}

TEST(ActivationSettings, ABrokenSectionLineEndsTheReading)
{
    core::ActivationSettings s;
    s.load(fixture("broken.ini").c_str());
    EXPECT_STREQ(s.user.c_str(), "before");
    EXPECT_EQ(s.redirects.count(), 0u);
    EXPECT_EQ(s.clients.count(), 0u);
}

TEST(ActivationSettings, AMissingFileLeavesTheSettingsAsTheyWere)
{
    core::ActivationSettings s;
    s.user.Assign("kept");
    s.load("/nonexistent/activation.ini");
    EXPECT_STREQ(s.user.c_str(), "kept");
    EXPECT_EQ(s.redirects.count(), 0u);
}

TEST(ActivationSettings, ServiceNameAndTheFileSearch)
{
    EXPECT_STREQ(core::activationServiceName("vuro-client").c_str(), "org.vuro.vuro_client");
    EXPECT_STREQ(core::activationServiceName("davezadov").c_str(), "org.vuro.davezadov");

    vuro_test::TempDir home, system;
    bool userFile = true;
    EXPECT_STREQ(core::activationSettingsPath(home.path().c_str(), system.path().c_str(), userFile).c_str(), "");
    system.write("activation.ini", "[common]\n");
    EXPECT_EQ(std::string(core::activationSettingsPath(home.path().c_str(), system.path().c_str(), userFile).c_str()),
              system.path() + "/activation.ini");
    EXPECT_FALSE(userFile);
    home.write(".config/vuro/activation.ini", "[common]\n");
    EXPECT_EQ(std::string(core::activationSettingsPath(home.path().c_str(), system.path().c_str(), userFile).c_str()),
              home.path() + "/.config/vuro/activation.ini");
    EXPECT_TRUE(userFile);
}

// The user's own file in the program's HOME, removed after the test.
class UserActivationFile : public ::testing::Test {
protected:
    void TearDown() override { std::remove(path().c_str()); }
    static std::string path() { return std::string(std::getenv("HOME")) + "/.config/vuro/activation.ini"; }
    static void write(const std::string& text, mode_t mode)
    {
        ::mkdir((std::string(std::getenv("HOME")) + "/.config").c_str(), 0700);
        ::mkdir((std::string(std::getenv("HOME")) + "/.config/vuro").c_str(), 0700);
        std::ofstream(path()) << text;
        ::chmod(path().c_str(), mode);
    }
};

TEST_F(UserActivationFile, APasswordCountsOnlyInAFileNoOneElseMayRead)
{
    const std::string text = readText(fixture("full.ini"));
    struct Row {
        mode_t mode;
        bool counts;
    } rows[] = {{0600, true}, {0400, true}, {0640, false}, {0604, false}, {0644, false}};
    for (const Row& row : rows) {
        write(text, row.mode);
        vuro_test::LogCapture log;
        core::ActivationSettings s;
        s.load();
        EXPECT_STREQ(s.serviceName.c_str(), "org.vuro.vuro_client");
        EXPECT_STREQ(s.user.c_str(), "common-user") << row.mode;
        EXPECT_EQ(s.passwordSet, row.counts) << row.mode;
        EXPECT_STREQ(s.password.c_str(), row.counts ? "common-pass" : "") << row.mode;
        ASSERT_EQ(s.redirects.count(), 5u);
        EXPECT_EQ(s.redirects[0].passwordSet, row.counts) << row.mode;
        EXPECT_EQ(log.contains(adt::LogWarning, "password is ignored"), !row.counts) << row.mode;
    }
}

TEST_F(UserActivationFile, TheServiceNameFollowsTheApplication)
{
    client_app_name = "davezadov";
    core::ActivationSettings s;
    s.load();
    EXPECT_STREQ(s.serviceName.c_str(), "org.vuro.davezadov");
    EXPECT_EQ(s.redirects.count(), 0u);
}

} // namespace
