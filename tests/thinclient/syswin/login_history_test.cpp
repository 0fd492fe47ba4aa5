#include "thinclient/syswin/login_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "adt/adt_file.h"
#include "adt/adt_log.h"
#include "adt/adt_path.h"
#include "support/hex_bytes.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/syswin/process_login.h"

namespace {

std::string bytesOf(const char* hex)
{
    auto v = vuro_test::hexBytes(hex);
    return std::string(v.begin(), v.end());
}

std::vector<std::string> usersOf(const gui::LoginHistory& h)
{
    std::vector<std::string> out;
    for (const adt::LongString& u : h.users)
        out.emplace_back(u.c_str());
    return out;
}

std::vector<std::string> serversOf(const gui::LoginHistory& h)
{
    std::vector<std::string> out;
    for (const gui::LoginServerHistory& s : h.servers)
        out.push_back(std::string(s.server.c_str()) + "/" + s.agent.c_str());
    return out;
}

// The history file lives beside the system log: point the log into the
// test's folder and put the previous name back afterwards.
class LoginHistoryTest : public vuro_test::TempDirTest {
protected:
    void SetUp() override
    {
        adt::GetSystemLogFileName(_savedLog);
        adt::SetSystemLogFileName(file("client").c_str());
    }
    void TearDown() override { adt::SetSystemLogFileName(_savedLog.c_str()); }
    std::string historyFile() const { return file(".login"); }

    adt::FilePath _savedLog;
};

TEST(LoginHistoryLists, UsersMoveToTheFrontAndAreCutOnlyByInsertion)
{
    gui::LoginHistory h;
    h.setUser("B");
    h.setUser("A");
    h.setUser("B");
    h.setUser("");
    EXPECT_EQ(usersOf(h), (std::vector<std::string>{"B", "A"}));

    gui::LoginHistory full;
    for (int i = 0; i < 64; ++i)
        full.setUser(std::to_string(i).c_str());
    full.setUser("0");
    ASSERT_EQ(full.users.count(), 64u);
    EXPECT_STREQ(full.users[0].c_str(), "0");
    EXPECT_STREQ(full.users[63].c_str(), "1");
    full.setUser("new");
    ASSERT_EQ(full.users.count(), 64u);
    EXPECT_STREQ(full.users[0].c_str(), "new");
    EXPECT_STREQ(full.users[63].c_str(), "2");
}

TEST(LoginHistoryLists, ServersKeepTheLastAgentAndCompareExactly)
{
    gui::LoginHistory h;
    h.setServer("S", "D");
    h.setServer("s", "x");
    h.setServer("S", "");
    h.setServer("", "ignored");
    EXPECT_EQ(serversOf(h), (std::vector<std::string>{"S/", "s/x"}));

    for (int i = 0; i < 20; ++i)
        h.setServer(std::to_string(i).c_str(), "a");
    ASSERT_EQ(h.servers.count(), 16u);
    EXPECT_STREQ(h.servers[0].server.c_str(), "19");
    EXPECT_STREQ(h.servers[15].server.c_str(), "4");
}

TEST_F(LoginHistoryTest, LoadsEveryItemKindUntilTheDamage)
{
    std::string bytes = bytesOf(
        "03 01 78"              // agent before any server: dropped
        "01 04 61 62 0a 63"     // user "ab\nc"
        "01 04 c8 e2 e0 ed"     // user "Иван" in Windows-1251
        "01 04 07 0b ce a9"     // user "Ω" in UTF-8 behind its marker
        "02 04 68 3a 31 32"     // server "h:12"
        "03 01 64"              // its agent "d"
        "03 01 65"              // replaced by "e"
        "07 01 00"              // unknown tag: skipped
        "04 02 6b 31"           // key "k1"
        "01 05 7a");            // cut short
    _dir.write(".login", bytes);
    vuro_test::LogCapture log;
    gui::LoginHistory h;
    h.setUser("kept");
    h.load();
    EXPECT_EQ(usersOf(h), (std::vector<std::string>{"kept", "abc", "Иван", "Ω"}));
    EXPECT_EQ(serversOf(h), (std::vector<std::string>{"h:12/e"}));
    EXPECT_STREQ(h.keyName.c_str(), "k1");
    EXPECT_TRUE(log.contains(adt::LogError, "Failed load login history")) << log.text();
}

TEST_F(LoginHistoryTest, LoadCutsLongNamesAndKeepsEveryName)
{
    std::string bytes;
    std::string longName(300, 'n');
    bytes += bytesOf("ff 01 2c 01 00 00") + longName;
    for (int i = 0; i < 99; ++i)
        bytes += bytesOf("01 01 75");
    _dir.write(".login", bytes);
    vuro_test::LogCapture log;
    gui::LoginHistory h;
    h.load();
    ASSERT_EQ(h.users.count(), 100u);
    EXPECT_EQ(std::string(h.users[0].c_str()), std::string(256, 'n'));
    EXPECT_EQ(log.count(), 0u) << log.text();
}

TEST_F(LoginHistoryTest, StoreWritesTheCurrentLoginFirstAndKeepsEveryCharacter)
{
    gui::LoginHistory h;
    h.setUser("Пётр");
    h.setServer("x", "");
    h.keyName = "ключ";
    userName = "Ω";
    serverName = "srv";
    agentName = "db";
    _dir.write(".login", std::string(100, 'z'));
    h.store();
    EXPECT_EQ(vuro_test::TempDir::read(historyFile()),
              bytesOf("04 04 ea eb fe f7"      // key "ключ"
                      "01 04 07 0b ce a9"      // "Ω", the current user, first
                      "01 04 cf b8 f2 f0"      // "Пётр"
                      "02 03 73 72 76"         // "srv"
                      "03 02 64 62"            //   agent "db"
                      "02 01 78"               // "x"
                      "03 00"));               //   no agent

    gui::LoginHistory back;
    back.load();
    EXPECT_EQ(usersOf(back), (std::vector<std::string>{"Ω", "Пётр"}));
    EXPECT_EQ(serversOf(back), (std::vector<std::string>{"srv/db", "x/"}));
    EXPECT_STREQ(back.keyName.c_str(), "ключ");
}

// User names and servers: a new history file is the user's alone.
TEST_F(LoginHistoryTest, ANewFileIsReadableByTheUserAlone)
{
    const mode_t savedMask = ::umask(022);
    gui::LoginHistory h;
    h.setUser("u");
    h.store();
    ::umask(savedMask);
    struct stat st {};
    ASSERT_EQ(::stat(historyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LoginHistoryTest, EmptiedListsStoreTheCurrentLoginAndNoKey)
{
    gui::LoginHistory h;
    h.setUser("old");
    h.users.clear();
    h.servers.clear();
    userName = "u";
    serverName = "s";
    h.store();
    EXPECT_EQ(vuro_test::TempDir::read(historyFile()), bytesOf("01 01 75 02 01 73 03 00"));

    gui::LoginHistory none;
    none.load();
    EXPECT_STREQ(none.keyName.c_str(), "");
}

TEST_F(LoginHistoryTest, MissingFileGivesAnEmptyHistorySilently)
{
    vuro_test::LogCapture log;
    gui::LoginHistory h;
    h.load();
    EXPECT_EQ(h.users.count() + h.servers.count(), 0u);
    EXPECT_EQ(log.count(), 0u) << log.text();
}

} // namespace

namespace {

TEST_F(LoginHistoryTest, AFolderInPlaceOfTheFileFailsQuietly)
{
    _dir.write(".login/x", "");
    vuro_test::LogCapture log;
    gui::LoginHistory h;
    h.load();
    EXPECT_TRUE(log.contains(adt::LogError, "Failed load login history")) << log.text();
    userName = "u";
    EXPECT_NO_THROW(h.store());
    EXPECT_EQ(usersOf(h), (std::vector<std::string>{"u"}));
}

} // namespace
