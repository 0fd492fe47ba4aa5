#include "thinclient/core/file_configuration_storage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_log.h"
#include "adt/adt_path.h"
#include "support/temp_dir.h"
#include "thinclient/core/user_folders.h"

namespace {

using core::ConfigurationType;
using core::FileConfigurationStorage;

// MD5 digests written out from an independent tool.
constexpr char kDefaultMd5[] = "7a1920d61156abc05a60135aefe8bc67";
constexpr char k12345Md5[] = "827ccb0eea8a706c4c34a16891f84e7b";
constexpr char kMinus7Md5[] = "74687a12d3915d3c4d83f1af7b3683d5";

struct Delivery {
    int type;
    double nodeId;
    std::string key;
    std::string content;
};

class Receiver : public core::Configurable {
public:
    void notifyConfigurationLoaded(ConfigurationType type, double nodeId, const adt::LongString& key,
                                   const adt::MemoryBuffer& content) override
    {
        deliveries.push_back({int(type), nodeId, key.c_str(),
                              std::string(reinterpret_cast<const char*>(content.Data()), content.Size())});
    }
    std::vector<Delivery> deliveries;
};

std::string capturedLog;
void captureLog(adt::LogLevel level, const char* text)
{
    capturedLog += std::to_string(int(level)) + ":" + text + "\n";
}

adt::MemoryBuffer bytes(const std::string& text)
{
    adt::MemoryBuffer buffer;
    buffer.Assign(text.data(), text.size());
    return buffer;
}

mode_t modeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
    return st.st_mode & 07777;
}

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

class Env {
public:
    Env(const char* name, const char* value) : _name(name)
    {
        const char* old = getenv(name);
        _had = old != nullptr;
        if (old)
            _old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Env()
    {
        if (_had)
            setenv(_name, _old.c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    bool _had = false;
    std::string _old;
};

class FileConfigurationStorageTest : public vuro_test::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        capturedLog.clear();
        _previousWriter = adt::SetLogWriter(captureLog);
    }
    void TearDown() override
    {
        adt::SetLogWriter(_previousWriter);
        TempHomeTest::TearDown();
    }
    std::string storeFolder() const { return home() + "/store"; }

    adt::LogWriterProc _previousWriter = nullptr;
};

TEST_F(FileConfigurationStorageTest, FilesLieUnderTypeFolderNamedByKeyDigest)
{
    FileConfigurationStorage storage(storeFolder().c_str());
    struct Case {
        int type;
        bool byNodeId;
        double nodeId;
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {95, false, 0, "Default", storeFolder() + "/95/" + kDefaultMd5 + ".conf"},
        {103, true, 12345, nullptr, storeFolder() + "/103/" + k12345Md5 + ".conf"},
        {0, true, -7, nullptr, storeFolder() + "/0/" + kMinus7Md5 + ".conf"},
    };
    for (const Case& c : cases) {
        adt::LongString path;
        bool built = c.byNodeId ? storage.getFilePath(ConfigurationType(c.type), c.nodeId, path, false)
                                : storage.getFilePath(ConfigurationType(c.type), c.key, path, false);
        ASSERT_TRUE(built) << c.type;
        EXPECT_EQ(c.expected, path.c_str());
        std::string typeFolder = storeFolder() + "/" + std::to_string(c.type);
        EXPECT_EQ(mode_t(0700), modeOf(typeFolder));
    }
    EXPECT_EQ(mode_t(0700), modeOf(storeFolder()));
    EXPECT_EQ("", capturedLog);
}

TEST_F(FileConfigurationStorageTest, StoredContentComesBackByKeyAndByNodeId)
{
    FileConfigurationStorage storage(storeFolder().c_str());
    const std::string binary("\x00\x01\xff tail", 8);
    storage.storeConfiguration(ConfigurationType(95), adt::LongString("Default"), bytes("по ключу"));
    storage.storeConfiguration(ConfigurationType(103), 12345.0, bytes(binary));

    std::string keyFile = storeFolder() + "/95/" + kDefaultMd5 + ".conf";
    std::string idFile = storeFolder() + "/103/" + k12345Md5 + ".conf";
    EXPECT_EQ("по ключу", vuro_test::TempDir::read(keyFile));
    EXPECT_EQ(binary, vuro_test::TempDir::read(idFile));
    EXPECT_EQ(mode_t(0600), modeOf(keyFile));
    EXPECT_EQ(mode_t(0600), modeOf(idFile));

    Receiver receiver;
    storage.requestConfiguration(ConfigurationType(95), adt::LongString("Default"), &receiver);
    storage.requestConfiguration(ConfigurationType(103), 12345.0, &receiver);
    ASSERT_EQ(2u, receiver.deliveries.size());
    EXPECT_EQ(95, receiver.deliveries[0].type);
    EXPECT_EQ(0.0, receiver.deliveries[0].nodeId);
    EXPECT_EQ("Default", receiver.deliveries[0].key);
    EXPECT_EQ("по ключу", receiver.deliveries[0].content);
    EXPECT_EQ(103, receiver.deliveries[1].type);
    EXPECT_EQ(12345.0, receiver.deliveries[1].nodeId);
    EXPECT_EQ("", receiver.deliveries[1].key);
    EXPECT_EQ(binary, receiver.deliveries[1].content);
    EXPECT_EQ(0, receiver.pendingRequests);
}

TEST_F(FileConfigurationStorageTest, StoreConfStringWritesTheTextWithoutZero)
{
    FileConfigurationStorage storage(storeFolder().c_str());
    storage.storeConfString(ConfigurationType(95), adt::LongString("Default"), adt::LongString("/home/папка"));
    EXPECT_EQ("/home/папка", vuro_test::TempDir::read(storeFolder() + "/95/" + kDefaultMd5 + ".conf"));
}

TEST_F(FileConfigurationStorageTest, ShorterContentCutsTheFile)
{
    FileConfigurationStorage storage(storeFolder().c_str());
    storage.storeConfiguration(ConfigurationType(3), 1.0, bytes("a long first content"));
    storage.storeConfiguration(ConfigurationType(3), 1.0, bytes("short"));
    adt::LongString path;
    ASSERT_TRUE(storage.getFilePath(ConfigurationType(3), 1.0, path, true));
    EXPECT_EQ("short", vuro_test::TempDir::read(path.c_str()));
    storage.storeConfiguration(ConfigurationType(3), 1.0, adt::MemoryBuffer());
    EXPECT_EQ("", vuro_test::TempDir::read(path.c_str()));
}

TEST_F(FileConfigurationStorageTest, AnEarlierWorldReadableFileBecomesPrivate)
{
    FileConfigurationStorage storage(storeFolder().c_str());
    adt::LongString path;
    ASSERT_TRUE(storage.getFilePath(ConfigurationType(9), "k", path, false));
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, f);
    fputs("old", f);
    fclose(f);
    ASSERT_EQ(0, chmod(path.c_str(), 0644));
    storage.storeConfiguration(ConfigurationType(9), adt::LongString("k"), bytes("new"));
    EXPECT_EQ("new", vuro_test::TempDir::read(path.c_str()));
    EXPECT_EQ(mode_t(0600), modeOf(path.c_str()));
}

TEST_F(FileConfigurationStorageTest, NeverStoredGivesEmptyContentAtOnceAndMakesTypeFolder)
{
    FileConfigurationStorage storage(storeFolder().c_str());
    Receiver receiver;
    storage.requestConfiguration(ConfigurationType(108), 77.0, &receiver);
    ASSERT_EQ(1u, receiver.deliveries.size());
    EXPECT_EQ(108, receiver.deliveries[0].type);
    EXPECT_EQ(77.0, receiver.deliveries[0].nodeId);
    EXPECT_EQ("", receiver.deliveries[0].content);
    EXPECT_EQ(mode_t(0700), modeOf(storeFolder() + "/108"));
    EXPECT_EQ("", capturedLog);
    storage.detach(&receiver);
}

TEST_F(FileConfigurationStorageTest, PlantedLinkIsNotFollowed)
{
    FileConfigurationStorage storage(storeFolder().c_str());
    adt::LongString path;
    ASSERT_TRUE(storage.getFilePath(ConfigurationType(95), "Default", path, false));
    std::string target = home() + "/victim";
    {
        FILE* f = fopen(target.c_str(), "w");
        ASSERT_NE(nullptr, f);
        fputs("victim bytes", f);
        fclose(f);
    }
    ASSERT_EQ(0, symlink(target.c_str(), path.c_str()));

    storage.storeConfiguration(ConfigurationType(95), adt::LongString("Default"), bytes("attack"));
    EXPECT_EQ("victim bytes", vuro_test::TempDir::read(target));

    Receiver receiver;
    storage.requestConfiguration(ConfigurationType(95), adt::LongString("Default"), &receiver);
    ASSERT_EQ(1u, receiver.deliveries.size());
    EXPECT_EQ("", receiver.deliveries[0].content);
}

TEST_F(FileConfigurationStorageTest, PipeWhereTheFileGoesIsNeitherReadNorWritten)
{
    FileConfigurationStorage storage(storeFolder().c_str());
    adt::LongString path;
    ASSERT_TRUE(storage.getFilePath(ConfigurationType(95), "Default", path, false));
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));

    storage.storeConfiguration(ConfigurationType(95), adt::LongString("Default"), bytes("x"));
    Receiver receiver;
    storage.requestConfiguration(ConfigurationType(95), adt::LongString("Default"), &receiver);
    ASSERT_EQ(1u, receiver.deliveries.size());
    EXPECT_EQ("", receiver.deliveries[0].content);
    struct stat st;
    ASSERT_EQ(0, lstat(path.c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FileConfigurationStorageTest, LinkedTypeFolderIsRefused)
{
    FileConfigurationStorage storage(storeFolder().c_str());
    ASSERT_EQ(0, mkdir(storeFolder().c_str(), 0700));
    std::string elsewhere = home() + "/elsewhere";
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
    ASSERT_EQ(0, symlink(elsewhere.c_str(), (storeFolder() + "/95").c_str()));

    storage.storeConfiguration(ConfigurationType(95), adt::LongString("Default"), bytes("x"));
    EXPECT_FALSE(exists(elsewhere + "/" + kDefaultMd5 + ".conf"));
    EXPECT_NE(std::string::npos, capturedLog.find(storeFolder() + "/95 => " + strerror(ENOTDIR))) << capturedLog;
}

TEST_F(FileConfigurationStorageTest, MissingParentIsLoggedOnEveryAccess)
{
    std::string folder = home() + "/missing/store";
    FileConfigurationStorage storage(folder.c_str());
    Receiver receiver;
    storage.requestConfiguration(ConfigurationType(95), adt::LongString("Default"), &receiver);
    ASSERT_EQ(1u, receiver.deliveries.size());
    EXPECT_EQ("", receiver.deliveries[0].content);
    storage.storeConfiguration(ConfigurationType(95), adt::LongString("Default"), bytes("lost"));
    EXPECT_FALSE(exists(home() + "/missing"));

    const std::string line = "3:" + folder + " => " + "Нет такого файла или каталога";
    size_t first = capturedLog.find(line);
    ASSERT_NE(std::string::npos, first) << capturedLog;
    EXPECT_NE(std::string::npos, capturedLog.find(line, first + 1)) << capturedLog;
}

TEST_F(FileConfigurationStorageTest, DefaultStorageUsesPrivateFolderUnderHome)
{
    FileConfigurationStorage storage;
    std::string expected = home() + "/.config/vuro-client/configurations";
    EXPECT_EQ(expected, storage.folder.c_str());
    EXPECT_EQ("", std::string(storage.fallbackFolder.c_str()));
    EXPECT_EQ(mode_t(0700), modeOf(home() + "/.config/vuro-client"));
    EXPECT_EQ(mode_t(0700), modeOf(expected));

    storage.storeConfiguration(ConfigurationType(95), adt::LongString("Default"), bytes("v"));
    EXPECT_EQ("v", vuro_test::TempDir::read(expected + "/95/" + kDefaultMd5 + ".conf"));
}

TEST_F(FileConfigurationStorageTest, LocalHostStorageLiesInTheProfileFolder)
{
    std::unique_ptr<FileConfigurationStorage> storage(FileConfigurationStorage::createLocalHostConfigurationStorage());
    std::string expected = home() + "/.config/vuro-client/local-conf/default";
    EXPECT_EQ(expected, storage->folder.c_str());
    EXPECT_EQ(mode_t(0700), modeOf(expected));
}

TEST_F(FileConfigurationStorageTest, MissingFolderReadsFromTemporaryFolderWritesStillToFolder)
{
    vuro_test::TempDir tmp;
    Env tmpdir("TMPDIR", tmp.path().c_str());
    // A file where the program's folder goes: the configuration folder can't be made.
    ASSERT_EQ(0, mkdir((home() + "/.config").c_str(), 0700));
    {
        FILE* f = fopen((home() + "/.config/vuro-client").c_str(), "w");
        ASSERT_NE(nullptr, f);
        fclose(f);
    }
    FileConfigurationStorage storage;
    EXPECT_EQ(home() + "/.config/vuro-client/configurations", storage.folder.c_str());
    std::string fallback = tmp.path() + "/vuro-client-" + std::to_string(geteuid()) + "/vuro-client/configurations";
    EXPECT_EQ(fallback, storage.fallbackFolder.c_str());

    tmp.write("vuro-client-" + std::to_string(geteuid()) + "/vuro-client/configurations/95/" + kDefaultMd5 + ".conf",
              "from temp");
    Receiver receiver;
    storage.requestConfiguration(ConfigurationType(95), adt::LongString("Default"), &receiver);
    ASSERT_EQ(1u, receiver.deliveries.size());
    EXPECT_EQ("from temp", receiver.deliveries[0].content);

    capturedLog.clear();
    storage.storeConfiguration(ConfigurationType(95), adt::LongString("Default"), bytes("new"));
    EXPECT_EQ("from temp", vuro_test::TempDir::read(fallback + "/95/" + kDefaultMd5 + ".conf"));
    EXPECT_NE(std::string::npos, capturedLog.find(home() + "/.config/vuro-client/configurations => ")) << capturedLog;
}

class NoHomeTest : public FileConfigurationStorageTest {
protected:
    std::string userFolder() const { return _tmp.path() + "/vuro-client-" + std::to_string(geteuid()); }
    vuro_test::TempDir _tmp;
};

TEST_F(NoHomeTest, FallbackIsAPrivateFolderOfTheUser)
{
    Env noHome("HOME", nullptr);
    Env tmpdir("TMPDIR", (_tmp.path() + "/").c_str());
    FileConfigurationStorage storage;
    std::string expected = userFolder() + "/vuro-client/configurations";
    EXPECT_EQ(expected, storage.folder.c_str());
    EXPECT_EQ("", std::string(storage.fallbackFolder.c_str()));
    EXPECT_EQ(mode_t(0700), modeOf(userFolder()));
    EXPECT_EQ(mode_t(0700), modeOf(expected));

    storage.storeConfiguration(ConfigurationType(95), adt::LongString("Default"), bytes("no home"));
    Receiver receiver;
    storage.requestConfiguration(ConfigurationType(95), adt::LongString("Default"), &receiver);
    ASSERT_EQ(1u, receiver.deliveries.size());
    EXPECT_EQ("no home", receiver.deliveries[0].content);
}

TEST_F(NoHomeTest, ForeignOrOpenFallbackFolderIsRefused)
{
    Env noHome("HOME", nullptr);
    Env tmpdir("TMPDIR", _tmp.path().c_str());
    struct Case {
        const char* what;
        mode_t mode;
        bool asLink;
    };
    const Case cases[] = {
        {"group and others may enter", 0755, false},
        {"others may write", 0703, false},
        {"a link to a folder of the user's", 0700, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asLink) {
            std::string real = _tmp.path() + "/real";
            ASSERT_EQ(0, mkdir(real.c_str(), 0700));
            ASSERT_EQ(0, symlink(real.c_str(), userFolder().c_str()));
        } else {
            ASSERT_EQ(0, mkdir(userFolder().c_str(), 0700));
            ASSERT_EQ(0, chmod(userFolder().c_str(), c.mode));
        }
        adt::FilePath path;
        bool made = true;
        tools::getFolder(tools::ConfigurationsFolder, path, made);
        EXPECT_FALSE(made);
        EXPECT_EQ("", std::string(path.c_str()));

        capturedLog.clear();
        FileConfigurationStorage storage;
        storage.storeConfiguration(ConfigurationType(95), adt::LongString("Default"), bytes("leak"));
        EXPECT_FALSE(exists(userFolder() + "/vuro-client"));
        EXPECT_NE(std::string::npos, capturedLog.find("Нет такого файла или каталога")) << capturedLog;

        ASSERT_EQ(0, c.asLink ? unlink(userFolder().c_str()) : rmdir(userFolder().c_str()));
        if (c.asLink) {
            ASSERT_EQ(0, rmdir((_tmp.path() + "/real").c_str()));
        }
    }
}

// Counts what the receiver base asks of the global storage.
class RecordingStorage : public core::ConfigurationStorage {
public:
    void requestConfiguration(ConfigurationType, double, core::Configurable*) override {}
    void requestConfiguration(ConfigurationType, const adt::LongString&, core::Configurable*) override {}
    void storeConfiguration(ConfigurationType, double, adt::MemoryBuffer&&) override {}
    void storeConfiguration(ConfigurationType type, const adt::LongString& key, adt::MemoryBuffer&& content) override
    {
        stored.push_back({int(type), 0, key.c_str(),
                          std::string(reinterpret_cast<const char*>(content.Data()), content.Size())});
    }
    void detach(core::Configurable* receiver) override { detached.push_back(receiver); }

    std::vector<core::Configurable*> detached;
    std::vector<Delivery> stored;
};

TEST(ConfigurableTest, DestroyedReceiverLeavesGlobalStorageOnlyWhenItWaits)
{
    auto* storage = new RecordingStorage;
    core::globalConfigurationStorage.reset(storage);
    core::Configurable* waiting = nullptr;
    {
        Receiver idle;
        Receiver pending;
        pending.pendingRequests = 2;
        waiting = &pending;
    }
    ASSERT_EQ(1u, storage->detached.size());
    EXPECT_EQ(waiting, storage->detached[0]);

    core::globalConfigurationStorage.reset();
    {
        Receiver pending;
        pending.pendingRequests = 1;
    }
}

TEST(ConfigurableTest, StoreConfStringHandsTheTextBytesToTheKeyVariant)
{
    RecordingStorage storage;
    storage.storeConfString(ConfigurationType(95), adt::LongString("LastAssemblyOutputFolder"),
                            adt::LongString("/tmp/выход"));
    ASSERT_EQ(1u, storage.stored.size());
    EXPECT_EQ(95, storage.stored[0].type);
    EXPECT_EQ("LastAssemblyOutputFolder", storage.stored[0].key);
    EXPECT_EQ("/tmp/выход", storage.stored[0].content);
}

} // namespace
