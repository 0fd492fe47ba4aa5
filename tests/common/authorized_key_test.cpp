#include "common/authorized_key.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_string.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

class AuthorizedKeyFile : public vuro_test::TempDirTest {
protected:
    void SetUp() override
    {
        keys = file("keys");
        createAuthorizedKeyFolder(keys.c_str());
    }
    void key(const std::string& name, const std::string& text, mode_t mode = 0600)
    {
        const std::string path = _dir.write("keys/" + name, text);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    bool read(const char* name, const char* host)
    {
        text.Clear();
        return readAuthorizedKeyFile(keys.c_str(), name, host, text);
    }
    std::string keys;
    adt::LongString text;
    vuro_test::LogCapture log;
};

TEST_F(AuthorizedKeyFile, FolderIsTheOwnersAlone)
{
    struct stat st;
    ASSERT_EQ(::stat(keys.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::chmod(keys.c_str(), 0755), 0);
    createAuthorizedKeyFolder(keys.c_str());
    ASSERT_EQ(::stat(keys.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(AuthorizedKeyFile, HostSpecificFileComesFirst)
{
    key("ivan.ppk", "plain");
    EXPECT_TRUE(read("ivan", "srv.example"));
    EXPECT_STREQ(text.c_str(), "plain");
    key("ivan@srv.example.ppk", "for the host");
    EXPECT_TRUE(read("ivan", "srv.example"));
    EXPECT_STREQ(text.c_str(), "for the host");
    EXPECT_TRUE(read("ivan", ""));
    EXPECT_STREQ(text.c_str(), "plain");
    EXPECT_EQ(log.count(), 0u) << log.text();
}

TEST_F(AuthorizedKeyFile, MissingUnreadableAndOpenFilesAreRefused)
{
    EXPECT_FALSE(read("nobody", "srv"));
    EXPECT_TRUE(log.contains(adt::LogError, "Отсутствует сертификат: " + keys + "/nobody.ppk")) << log.text();

    key("shared.ppk", "secret", 0640);
    EXPECT_FALSE(read("shared", "srv"));
    EXPECT_TRUE(log.contains(adt::LogError, "Сертификат доступен не только владельцу (права 0640), нужны права 0600: "
                                                + keys + "/shared.ppk"))
        << log.text();
    EXPECT_EQ(text.Length(), 0);

    ASSERT_EQ(::mkdir((keys + "/dir.ppk").c_str(), 0700), 0);
    EXPECT_FALSE(read("dir", ""));
    EXPECT_TRUE(log.contains(adt::LogError, "Невозможно открыть сертификат: " + keys + "/dir.ppk"));
}

TEST_F(AuthorizedKeyFile, NamesCannotLeaveTheFolder)
{
    _dir.write("outside.ppk", "outside");
    ::chmod(file("outside.ppk").c_str(), 0600);
    for (const char* name : {"../outside", "a/b", "a\\b", "..", ""}) {
        log.clear();
        EXPECT_FALSE(read(name, "")) << name;
        EXPECT_TRUE(log.contains(adt::LogError, std::string("Недопустимое имя сертификата: ") + name)) << name;
    }
    // A host with a separator is not used for the host-specific name.
    key("ivan.ppk", "plain");
    EXPECT_TRUE(read("ivan", "../keys/x"));
    EXPECT_STREQ(text.c_str(), "plain");
    // A link that points out of the folder is refused.
    ASSERT_EQ(::symlink(file("outside.ppk").c_str(), (keys + "/link.ppk").c_str()), 0);
    log.clear();
    EXPECT_FALSE(read("link", ""));
    EXPECT_TRUE(log.contains(adt::LogError, "Сертификат вне папки ключей: " + keys + "/link.ppk")) << log.text();
}

} // namespace
