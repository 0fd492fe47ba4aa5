// The key-file login end to end: key files made by puttygen, the client
// signing the server's challenge, the test server checking the signature
// with its own Ed25519 code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "common/authorized_key.h"
#include "common/session_data.h"
#include "net_test_support.h"
#include "support/temp_dir.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/net/login_handshake.h"

namespace net_test {
namespace {

namespace fs = std::filesystem;
using testserver_test::ServerProcess;

const char wrongUser[] = "Неверное имя пользователя или неправильный пароль";

class KeyFileLogin : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        fixtures = dir.file("fixtures");
        fs::copy(testserver_test::demoFixtures(), fixtures, fs::copy_options::recursive);
        keys = dir.file("keys");
        createAuthorizedKeyFolder(keys.c_str());
        authorizedKeyFolder = keys.c_str();
        // The server knows the key "user" of the user keyuser.
        makeKey(dir.file("user.ppk"));
        publicKey = run("puttygen " + dir.file("user.ppk") + " -O public-openssh");
        std::ofstream(fixtures + "/users.txt", std::ios::app)
            << "\n[keyuser]\nid = 1010\nhash = md5\npassword = unused\nkey = " << publicKey << "\n";
    }

    static std::string run(const std::string& command)
    {
        std::string out;
        FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
        char chunk[256];
        while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
            out.append(chunk, n);
        EXPECT_EQ(::pclose(pipe), 0) << command << ": " << out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    void makeKey(const std::string& path, const std::string& passphrase = "")
    {
        dir.write("passphrase", passphrase);
        run("puttygen -t ed25519 -o " + path + " --new-passphrase " + dir.file("passphrase"));
        ::chmod(path.c_str(), 0600);
    }
    // Places the server's known key, or a fresh one, under the name.
    void placeKey(const std::string& name, bool known = true)
    {
        const std::string path = keys + "/" + name;
        if (known)
            fs::copy_file(dir.file("user.ppk"), path);
        else
            makeKey(path);
        ::chmod(path.c_str(), 0600);
    }
    std::unique_ptr<ServerProcess> start()
    {
        return std::make_unique<ServerProcess>(std::vector<std::string>{"--fixtures", fixtures});
    }
    bool logIn(ServerProcess& server, const std::string& user)
    {
        Login login;
        login.server = localServer(server.port());
        login.user = user;
        login.password = "";
        connectTo(login);
        return pumpUntilState(CS_CONNECTED);
    }
    void expectFailed(ServerProcess& server, const std::string& logged)
    {
        EXPECT_EQ(connection().getConnectionState(), CS_ERROR) << log.text();
        EXPECT_EQ(errorText(), wrongUser);
        EXPECT_EQ(errorCode(), 8224u);
        if (!logged.empty()) {
            EXPECT_TRUE(log.contains(adt::LogError, logged)) << log.text();
        }
        EXPECT_TRUE(logHas(server.logLines(), "47 give-up"));
    }

    vuro_test::TempDir dir;
    std::string fixtures, keys, publicKey;
};

TEST_F(KeyFileLogin, SignsTheChallengeWithTheUsersKeyFile)
{
    placeKey("keyuser.ppk");
    auto server = start();
    ASSERT_TRUE(logIn(*server, "keyuser")) << errorText() << "\n" << log.text();
    EXPECT_EQ(application::currentUserId(), 1010.0);
    const std::vector<std::string> lines = server->logLinesOf(1);
    EXPECT_TRUE(logHas(lines, "event challenge key"));
    // string "ssh-ed25519" and string of 64 bytes.
    EXPECT_TRUE(logHas(lines, "136 signature 83"));
    EXPECT_TRUE(logHas(lines, "event login-ok user=\"keyuser\" id=1010"));
}

TEST_F(KeyFileLogin, KeyNameAndHostChooseTheFile)
{
    // The plain file of the key name holds a key the server does not know:
    // only the host-specific one can log in.
    placeKey("mykey.ppk", false);
    placeKey("mykey@127.0.0.1.ppk");
    auto server = start();
    ASSERT_TRUE(logIn(*server, "keyuser/mykey")) << errorText() << "\n" << log.text();
    EXPECT_TRUE(logHas(server->logLinesOf(1), "135 "));

    fs::remove(keys + "/mykey@127.0.0.1.ppk");
    auto second = start();
    EXPECT_FALSE(logIn(*second, "keyuser/mykey"));
    EXPECT_EQ(errorText(), wrongUser);
    EXPECT_TRUE(logHas(second->logLines(), "event key-refused wrong signature"));
}

TEST_F(KeyFileLogin, AKeyFromTheCommandLineStandsForTheUserName)
{
    placeKey("cli.ppk");
    core::explicitAuthorizedKey = "cli";
    auto server = start();
    ASSERT_TRUE(logIn(*server, "keyuser")) << errorText() << "\n" << log.text();
}

TEST_F(KeyFileLogin, MissingEncryptedAndOpenKeyFilesGiveUp)
{
    {
        auto server = start();
        EXPECT_FALSE(logIn(*server, "keyuser"));
        expectFailed(*server, "Отсутствует сертификат: " + keys + "/keyuser.ppk");
    }
    makeKey(keys + "/keyuser.ppk", "secret");
    {
        auto server = start();
        EXPECT_FALSE(logIn(*server, "keyuser"));
        expectFailed(*server, "createEddsaSign: The private key is encrypted");
    }
    fs::remove(keys + "/keyuser.ppk");
    placeKey("keyuser.ppk");
    ::chmod((keys + "/keyuser.ppk").c_str(), 0644);
    {
        auto server = start();
        EXPECT_FALSE(logIn(*server, "keyuser"));
        expectFailed(*server, "нужны права 0600: " + keys + "/keyuser.ppk");
    }
    {
        auto server = start();
        EXPECT_FALSE(logIn(*server, "keyuser/../keyuser"));
        expectFailed(*server, "Недопустимое имя сертификата: ../keyuser");
    }
}

} // namespace
} // namespace net_test
