#include "common/session_data.h"

#include "adt/adt_log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

class SessionData : public ::testing::Test {};

TEST_F(SessionData, VersionNumberPacking)
{
    EXPECT_EQ(agentVersionNumber(5, 0, 240), 0x050000F0u);
    EXPECT_EQ(agentVersionNumber(5, 2, 499), 0x050201F3u);
    // Each part keeps only its own bits.
    EXPECT_EQ(agentVersionNumber(17, 18, 70000), 0x01021170u);
    EXPECT_EQ(agentVersionNumber(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF), 0x0F0FFFFFu);
}

TEST_F(SessionData, FeatureGatesFollowTheServerVersion)
{
    struct Case {
        uint32_t major, minor, build;
        uint32_t number;
        bool booleans, configurationV2;
    };
    const Case cases[] = {
        {4, 15, 65535, 0x040FFFFF, false, false},
        {5, 0, 239, 0x050000EF, false, false},
        {5, 0, 240, 0x050000F0, true, false},
        {5, 0, 65535, 0x0500FFFF, true, false},
        {5, 1, 0, 0x05010000, false, false},
        {5, 1, 74, 0x0501004A, false, false},
        {5, 1, 75, 0x0501004B, true, false},
        {5, 2, 499, 0x050201F3, true, false},
        {5, 2, 500, 0x050201F4, true, true},
        {6, 0, 0, 0x06000000, true, true},
        // 21 is 5 in the four bits the number keeps.
        {21, 0, 240, 0x050000F0, true, false},
        {0, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        agent_server_version.major = c.major;
        agent_server_version.minor = c.minor;
        agent_server_version.build = c.build;
        updateAgentServerVersionNumber();
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + "." + std::to_string(c.build));
        EXPECT_EQ(agentServerVersionNumber, c.number);
        EXPECT_EQ(agentSupportsBooleans, c.booleans);
        EXPECT_EQ(agentSupportsConfigurationV2, c.configurationV2);
    }
}

TEST_F(SessionData, ResetOfTheServerVersion)
{
    agent_server_version = {5, 2, 700, 4, "beta"};
    updateAgentServerVersionNumber();
    ASSERT_TRUE(agentSupportsConfigurationV2);

    resetAgentServerVersion();
    core::VersionInfo v;
    v.channel = "x";
    getAgentVersion(v);
    EXPECT_EQ(v.major, 0u);
    EXPECT_EQ(v.minor, 0u);
    EXPECT_EQ(v.build, 0u);
    EXPECT_EQ(v.channelNumber, 0u);
    EXPECT_STREQ(v.channel.c_str(), "r");
    EXPECT_EQ(agentServerVersionNumber, 0u);
    EXPECT_FALSE(agentSupportsBooleans);
    EXPECT_FALSE(agentSupportsConfigurationV2);

    agent_server_version = {5, 1, 80, 2, "rc"};
    getAgentVersion(v);
    EXPECT_EQ(v.build, 80u);
    EXPECT_EQ(v.channelNumber, 2u);
    EXPECT_STREQ(v.channel.c_str(), "rc");
}

TEST_F(SessionData, TimeZoneOffsets)
{
    struct Case {
        int64_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "+00:00"},         {-10800, "-03:00"},  {19800, "+05:30"}, {-12600, "-03:30"},
        {50400, "+14:00"},     {20700, "+05:45"},   {59, "+00:00"},    {-59, "-00:00"},
        {-43200, "-12:00"},    {3599, "+00:59"},
        // Nonsense from a server still gives a text, never a crash.
        {INT_MIN, "-596523:14"}, {INT_MAX, "+596523:14"},
    };
    for (const Case& c : cases) {
        adt::LongString text("old");
        formatTimeZoneOffset(c.seconds, text);
        EXPECT_STREQ(text.c_str(), c.text) << c.seconds;
    }
}

TEST_F(SessionData, ApplicationAccessors)
{
    currentConnectedUserID = 42;
    clientSessionID = 7.5;
    applicationID = 99;
    clientComputerName = "host-1";
    clientComputerUserName = "ivan";
    clientComputerIPonServer = "10.0.0.5";
    serverAgentName = "Склад";
    stripServerHostName = "srv.example";

    EXPECT_EQ(application::currentUserId(), 42);
    EXPECT_EQ(application::sessionId(), 7.5);
    EXPECT_EQ(application::applicationId(), 99);
    EXPECT_EQ(&application::computerName(), &clientComputerName);
    EXPECT_EQ(&application::computerOSUserName(), &clientComputerUserName);
    EXPECT_EQ(&application::computerIP(), &clientComputerIPonServer);
    EXPECT_EQ(&application::agentName(), &serverAgentName);
    EXPECT_EQ(&application::serverName(), &stripServerHostName);
    EXPECT_STREQ(application::agentName().c_str(), "Склад");

    EXPECT_EQ(application::effectiveUserId(), 42);
    currentEffectiveUserID = 17;
    EXPECT_EQ(application::effectiveUserId(), 17);
    EXPECT_EQ(application::currentUserId(), 42);
}

TEST_F(SessionData, ResetPutsTheStartValuesBack)
{
    useTimeZone = false;
    JWT = "token";
    currentEffectiveUserID = 3;
    serverAuthenticationType = 2;
    client_version[2] = 9;
    resetSessionData();
    EXPECT_TRUE(useTimeZone);
    EXPECT_EQ(JWT.Length(), 0);
    EXPECT_EQ(currentEffectiveUserID, 0);
    EXPECT_EQ(serverAuthenticationType, 0);
    EXPECT_EQ(client_version[2], 0u);
}

// The heading shows in front of the text of error lines in the log file.
class ErrorLogHeading : public vuro_test::TempDirTest {
protected:
    void SetUp() override
    {
        _previousWriter = adt::SetLogWriter(nullptr);
        adt::SetSystemLogFileName(file("app.log").c_str());
    }
    void TearDown() override
    {
        adt::SetLogWriter(_previousWriter);
    }

    // The text between "ERR " and the logged text of the last error line.
    std::string heading()
    {
        adt::WriteLog(adt::LogError, "#");
        const std::string log = vuro_test::TempDir::read(file("app.log"));
        const size_t end = log.rfind(" #\n");
        const size_t start = log.rfind("ERR ", end);
        if (end == std::string::npos || start == std::string::npos)
            return "<no error line>";
        return log.substr(start + 4, end - start - 4);
    }

    adt::LogWriterProc _previousWriter = nullptr;
};

TEST_F(ErrorLogHeading, ClientAndServerVersions)
{
    struct Case {
        uint32_t client[4];
        core::VersionInfo server;
        const char* text;
    };
    const Case cases[] = {
        {{5, 3, 100, 1}, {}, "lin v5.3.100r1"},
        {{0, 0, 7, 2}, {}, "lin v0.0.7r2"},
        // The minor is left out when it is 0 behind a non-zero major.
        {{5, 0, 240, 1}, {}, "lin v5.240r1"},
        {{5, 3, 100, 1}, {5, 2, 700, 3, "r"}, "lin v5.3.100r1/5.2.700r3"},
        {{5, 3, 100, 1}, {5, 0, 12, 3, ""}, "lin v5.3.100r1/5.12"},
        {{5, 3, 100, 1}, {0, 0, 1, 0, "r"}, "lin v5.3.100r1/0.0.1r0"},
        // Only the channel number known: the server version is still unknown.
        {{1, 2, 3, 4}, {0, 0, 0, 9, "beta"}, "lin v1.2.3r4"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i)
            client_version[i] = c.client[i];
        agent_server_version = c.server;
        SetErrorLogLevelText();
        EXPECT_EQ(heading(), c.text);
    }
}

} // namespace
