#include "adt/adt_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_system.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace {

using adt::File;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const char kNoSuchFile[] = "Нет такого файла или каталога";

mode_t modeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Runs f and returns the LastError it throws; fails the test when it throws nothing else.
template <typename F>
std::string lastErrorText(F f, uint32_t* code = nullptr)
{
    try {
        f();
    } catch (const adt::LastError& e) {
        if (code)
            *code = e.ErrorCode();
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected exception: " << e.what();
        return {};
    }
    ADD_FAILURE() << "no exception";
    return {};
}

// New files and folders get exactly the asked permissions while it lives.
class Umask {
public:
    explicit Umask(mode_t m) : _old(umask(m)) {}
    ~Umask() { umask(_old); }

private:
    mode_t _old;
};

class FileTest : public vuro_test::TempDirTest {
protected:
    std::string read(const std::string& path) { return vuro_test::TempDir::read(path); }
};

TEST_F(FileTest, OpenModes)
{
    Umask mask(0);
    const std::string existing = _dir.write("existing", "old content");
    const std::string missing = file("missing");

    File f;
    EXPECT_FALSE(f.TryOpen(missing.c_str(), adt::AccessRead));
    EXPECT_EQ(f.handle(), -1);
    EXPECT_FALSE(f.TryOpen(missing.c_str(), adt::AccessReadWrite));
    EXPECT_FALSE(f.TryOpen(existing.c_str(), adt::AccessWrite | adt::CreateNew));

    // Bit 4 (16), traditionally passed by callers, changes nothing.
    ASSERT_TRUE(f.TryOpen(existing.c_str(), adt::AccessRead | 16));
    EXPECT_EQ(f.Size(), 11u);
    f.Close();
    // Access 0 reads as well.
    ASSERT_TRUE(f.TryOpen(existing.c_str(), 0));
    char c;
    EXPECT_EQ(f.Read(&c, 1), 1u);
    f.Close();

    ASSERT_TRUE(f.TryOpen(missing.c_str(), adt::AccessWrite | adt::OpenOrCreate));
    f.Close();
    EXPECT_EQ(modeOf(missing), 0644u);

    ASSERT_TRUE(f.TryOpen(existing.c_str(), adt::AccessReadWrite | adt::OpenOrCreate));
    EXPECT_EQ(f.Size(), 11u);
    f.Close();

    ASSERT_TRUE(f.TryOpen(existing.c_str(), adt::AccessWrite | adt::CreateOrTruncate));
    EXPECT_EQ(f.Size(), 0u);
    f.Close();

    const std::string fresh = file("fresh");
    ASSERT_TRUE(f.TryOpenUtf8(fresh.c_str(), adt::AccessWrite | adt::CreateNew));
    EXPECT_EQ(std::string(f.Path().c_str()), fresh);
    f.Close();
    EXPECT_EQ(modeOf(fresh), 0644u);
}

TEST_F(FileTest, OwnerOnlyFilesAreMade0600)
{
    Umask mask(0);
    const std::string secret = file("secret");
    File f(secret.c_str(), adt::AccessWrite | adt::CreateNew | adt::OwnerOnly);
    f.Close();
    EXPECT_EQ(modeOf(secret), 0600u);

    const std::string truncated = file("truncated");
    File g(truncated.c_str(), adt::AccessWrite | adt::CreateOrTruncate | adt::OwnerOnly);
    g.Close();
    EXPECT_EQ(modeOf(truncated), 0600u);
}

TEST_F(FileTest, OpenFailureNamesThePathAndTheError)
{
    const std::string missing = file("missing");
    uint32_t code = 0;
    const std::string text = lastErrorText([&] { File f(missing.c_str(), adt::AccessRead); }, &code);
    EXPECT_EQ(text, "\"" + missing + "\" => " + kNoSuchFile);
    EXPECT_EQ(code, 2u);

    File f;
    EXPECT_EQ(lastErrorText([&] { f.OpenUtf8(missing.c_str(), adt::AccessRead); }),
              "\"" + missing + "\" => " + kNoSuchFile);
    EXPECT_EQ(std::string(f.Path().c_str()), missing);

    const std::string existing = _dir.write("existing", "");
    EXPECT_EQ(lastErrorText([&] { f.Open(existing.c_str(), adt::AccessWrite | adt::CreateNew); }, &code),
              "\"" + existing + "\" => " + strerror(EEXIST));
    EXPECT_EQ(code, static_cast<uint32_t>(EEXIST));
}

TEST_F(FileTest, ReadWriteSeekAndSizes)
{
    const std::string path = file("data");
    File f(path.c_str(), adt::AccessReadWrite | adt::CreateNew);
    EXPECT_TRUE(f.IsOpen());
    f.Write("hello, world", 12);
    EXPECT_EQ(f.Size(), 12u);
    EXPECT_EQ(f.Position(), 12u);
    EXPECT_EQ(f.Available(), 0u);

    f.Seek(7);
    EXPECT_EQ(f.Available(), 5u);
    char buf[32] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);

    f.Seek(0);
    f.Skip(5);
    EXPECT_EQ(f.Position(), 5u);
    EXPECT_EQ(f.Read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), ", ");

    f.SeekToEnd();
    EXPECT_EQ(f.Position(), 12u);
    f.Write("!", 1);
    f.Flush();
    EXPECT_EQ(read(path), "hello, world!");

    f.SetSize(5);
    EXPECT_EQ(read(path), "hello");
    f.SetSize(8);
    EXPECT_EQ(read(path), std::string("hello\0\0\0", 8));

    f.Seek(3);
    f.TruncateToPosition();
    EXPECT_EQ(f.Size(), 3u);
    EXPECT_EQ(read(path), "hel");

    // A position past the end reads nothing and has nothing available.
    f.Seek(100);
    EXPECT_EQ(f.Available(), 0u);
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
}

TEST_F(FileTest, WorksThroughTheStreamInterfaces)
{
    const std::string path = _dir.write("data", "0123456789");
    File f(path.c_str(), adt::AccessReadWrite);
    adt::SeekableInputStream& in = f;
    adt::SeekableOutputStream& out = f;
    EXPECT_EQ(in.Size(), 10u);
    in.Skip(4);
    char c = 0;
    EXPECT_EQ(in.Read(&c, 1), 1u);
    EXPECT_EQ(c, '4');
    EXPECT_EQ(in.Available(), 5u);
    out.Seek(2);
    adt::IOVector pieces[] = {{2, "ab"}, {1, "c"}};
    out.WriteVector(pieces, 2);
    EXPECT_EQ(read(path), "01abc56789");
    in.SeekToEnd();
    EXPECT_EQ(f.Position(), 10u);
}

TEST_F(FileTest, FailingCallsNameTheCall)
{
    const std::string path = _dir.write("data", "abc");
    File f(path.c_str(), adt::AccessRead);
    EXPECT_THAT(lastErrorText([&] { f.Write("x", 1); }), StartsWith("write(handle, buffer, len) => "));
    EXPECT_THAT(lastErrorText([&] { f.SetSize(0); }), StartsWith("ftruncate(handle, file_size) => "));

    File w(path.c_str(), adt::AccessWrite);
    char c;
    EXPECT_THAT(lastErrorText([&] { w.Read(&c, 1); }), StartsWith("read(handle, buffer, len) => "));

    File closed;
    EXPECT_THAT(lastErrorText([&] { closed.Size(); }), StartsWith("fstat(handle, &st) => "));
    EXPECT_THAT(lastErrorText([&] { closed.Seek(1); }), StartsWith("lseek(handle, pos, SEEK_SET) => "));
    EXPECT_THAT(lastErrorText([&] { closed.SeekToEnd(); }), StartsWith("lseek(handle, 0, SEEK_END) => "));
    EXPECT_THAT(lastErrorText([&] { closed.Skip(1); }), StartsWith("lseek(handle, distanse, SEEK_CUR) => "));
    EXPECT_THAT(lastErrorText([&] { closed.Available(); }), StartsWith("fstat(handle, &st) => "));
    EXPECT_THAT(lastErrorText([&] { closed.Flush(); }), StartsWith("fsync(handle) => "));
    EXPECT_THAT(lastErrorText([&] { closed.TruncateToPosition(); }), StartsWith("lseek(handle, 0, SEEK_CUR) => "));
}

TEST_F(FileTest, CloseAndDestructionReleaseTheDescriptor)
{
    const std::string path = _dir.write("data", "abc");
    int fd;
    {
        File f(path.c_str(), adt::AccessRead);
        fd = f.handle();
        ASSERT_GE(fd, 0);
        EXPECT_NE(fcntl(fd, F_GETFD), -1);
        // Descriptors don't leak into programs we start.
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    }
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);

    File f(path.c_str(), adt::AccessRead);
    fd = f.handle();
    f.Close();
    EXPECT_EQ(f.handle(), -1);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    f.Close();

    // Opening another path on an open object does not leak the first descriptor.
    File g(path.c_str(), adt::AccessRead);
    fd = g.handle();
    ASSERT_TRUE(g.TryOpen(path.c_str(), adt::AccessRead));
    if (g.handle() != fd) {
        EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    }
}

TEST_F(FileTest, ExistsAndDirectoryExists)
{
    const std::string f = _dir.write("file", "x");
    const std::string d = file("folder");
    ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    ASSERT_EQ(symlink("nowhere", file("broken").c_str()), 0);
    ASSERT_EQ(symlink(d.c_str(), file("dirlink").c_str()), 0);

    struct Case { std::string path; bool exists; bool folder; };
    const Case cases[] = {
        {f, true, false}, {d, true, true}, {file("missing"), false, false},
        {file("broken"), false, false}, {file("dirlink"), true, true}, {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(File::IsExists(c.path.c_str()), c.exists) << c.path;
        EXPECT_EQ(File::DirectoryExists(c.path.c_str()), c.folder) << c.path;
    }
}

TEST_F(FileTest, DeleteAndTryDelete)
{
    const std::string f = _dir.write("file", "x");
    File::Delete(f.c_str());
    EXPECT_FALSE(File::IsExists(f.c_str()));
    EXPECT_EQ(lastErrorText([&] { File::Delete(f.c_str()); }), "unlink(" + f + ") => " + kNoSuchFile);

    EXPECT_TRUE(File::TryDelete(f.c_str()));
    const std::string g = _dir.write("g", "x");
    EXPECT_TRUE(File::TryDelete(g.c_str()));
    EXPECT_FALSE(File::IsExists(g.c_str()));
    const std::string d = file("folder");
    ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    EXPECT_FALSE(File::TryDelete(d.c_str()));
}

TEST_F(FileTest, Rename)
{
    const std::string a = _dir.write("a", "A");
    const std::string b = file("b");
    File::Rename(a.c_str(), b.c_str());
    EXPECT_EQ(read(b), "A");
    EXPECT_FALSE(File::IsExists(a.c_str()));
    EXPECT_EQ(lastErrorText([&] { File::Rename(a.c_str(), b.c_str()); }),
              "rename(" + a + ", " + b + ") => " + kNoSuchFile);
}

TEST_F(FileTest, RenameOverwrite)
{
    const std::string a = _dir.write("a", "new");
    const std::string b = _dir.write("b", "old");
    File::RenameOverwrite(a.c_str(), b.c_str());
    EXPECT_EQ(read(b), "new");
    EXPECT_FALSE(File::IsExists(a.c_str()));

    // A missing target is fine.
    const std::string c = _dir.write("c", "C");
    File::RenameOverwrite(c.c_str(), file("d").c_str());
    EXPECT_EQ(read(file("d")), "C");

    // A failing rename leaves the target alone.
    EXPECT_THAT(lastErrorText([&] { File::RenameOverwrite(a.c_str(), b.c_str()); }),
                StartsWith("rename(" + a + ", " + b + ") => "));
    EXPECT_EQ(read(b), "new");

    // An empty folder in the way goes; a full one can't.
    const std::string e = _dir.write("e", "E");
    ASSERT_EQ(mkdir(file("emptydir").c_str(), 0755), 0);
    File::RenameOverwrite(e.c_str(), file("emptydir").c_str());
    EXPECT_EQ(read(file("emptydir")), "E");
    _dir.write("fulldir/x", "x");
    EXPECT_THAT(lastErrorText([&] { File::RenameOverwrite(file("d").c_str(), file("fulldir").c_str()); }),
                StartsWith("remove(" + file("fulldir") + ") => "));
}

TEST_F(FileTest, CopyKeepsContentAndPermissionBits)
{
    std::string content(3 * 1024 * 1024 + 17, '\0');
    std::mt19937 gen(7);
    for (char& c : content)
        c = static_cast<char>(gen());
    const std::string src = _dir.write("src", content);
    ASSERT_EQ(chmod(src.c_str(), 0640), 0);

    const std::string dst = file("dst");
    File::Copy(src.c_str(), dst.c_str());
    EXPECT_TRUE(read(dst) == content);
    EXPECT_EQ(modeOf(dst), 0640u);

    const std::string empty = _dir.write("empty", "");
    File::Copy(empty.c_str(), file("empty-copy").c_str());
    EXPECT_EQ(read(file("empty-copy")), "");
}

TEST_F(FileTest, CopyDoesNotReplaceButCopyOverwriteDoes)
{
    const std::string src = _dir.write("src", "source");
    ASSERT_EQ(chmod(src.c_str(), 0604), 0);
    const std::string dst = _dir.write("dst", "the old, longer target");
    ASSERT_EQ(chmod(dst.c_str(), 0600), 0);

    uint32_t code = 0;
    EXPECT_EQ(lastErrorText([&] { File::Copy(src.c_str(), dst.c_str()); }, &code),
              "open(" + dst + ") => " + strerror(EEXIST));
    EXPECT_EQ(code, static_cast<uint32_t>(EEXIST));
    EXPECT_EQ(read(dst), "the old, longer target");

    File::CopyOverwrite(src.c_str(), dst.c_str());
    EXPECT_EQ(read(dst), "source");
    EXPECT_EQ(modeOf(dst), 0604u);
}

TEST_F(FileTest, CopyFailures)
{
    const std::string missing = file("missing");
    EXPECT_EQ(lastErrorText([&] { File::Copy(missing.c_str(), file("x").c_str()); }),
              "\"" + missing + "\" => " + kNoSuchFile);
    const std::string src = _dir.write("src", "s");
    const std::string nowhere = file("no/such/folder");
    EXPECT_EQ(lastErrorText([&] { File::CopyOverwrite(src.c_str(), nowhere.c_str()); }),
              "open(" + nowhere + ") => " + kNoSuchFile);
}

TEST_F(FileTest, CopyOverwriteOntoItselfKeepsTheFile)
{
    const std::string src = _dir.write("src", "precious");
    File::CopyOverwrite(src.c_str(), src.c_str());
    EXPECT_EQ(read(src), "precious");
    ASSERT_EQ(link(src.c_str(), file("hardlink").c_str()), 0);
    File::CopyOverwrite(src.c_str(), file("hardlink").c_str());
    EXPECT_EQ(read(src), "precious");
}

TEST_F(FileTest, GetReadOnly)
{
    struct Case { mode_t mode; bool readOnly; };
    const Case cases[] = {{0444, true}, {0555, true}, {0400, true}, {0644, false}, {0464, false}, {0446, false}};
    const std::string path = _dir.write("f", "x");
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(File::GetReadOnly(path.c_str()), c.readOnly) << std::oct << c.mode;
    }
    const std::string missing = file("missing");
    EXPECT_EQ(lastErrorText([&] { File::GetReadOnly(missing.c_str()); }), "\"" + missing + "\" => " + kNoSuchFile);
}

TEST_F(FileTest, SetReadOnlyChangesOnlyTheWriteBits)
{
    struct Case { mode_t before; bool readOnly; mode_t after; };
    const Case cases[] = {
        {0600, true, 0400}, {0644, true, 0444}, {0755, true, 0555}, {0666, true, 0444},
        {0400, false, 0600}, {0444, false, 0644}, {0555, false, 0755}, {0644, false, 0644},
    };
    const std::string path = _dir.write("f", "x");
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(path.c_str(), c.before), 0);
        File::SetReadOnly(path.c_str(), c.readOnly);
        EXPECT_EQ(modeOf(path), c.after) << std::oct << c.before << (c.readOnly ? " read-only" : " writable");
        EXPECT_EQ(File::GetReadOnly(path.c_str()), c.readOnly);
    }
    const std::string missing = file("missing");
    EXPECT_EQ(lastErrorText([&] { File::SetReadOnly(missing.c_str(), false); }),
              "chmod(" + missing + "), errno: (2) => " + kNoSuchFile);
}

TEST_F(FileTest, FileInfoAndDateTime)
{
    vuro_test::FakeClock clock;
    const std::string path = _dir.write("f", "12345");
    // 2023-11-14 22:13:20 UTC
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    adt::FileAttributes attributes;
    ASSERT_TRUE(File::GetFileInfo(path.c_str(), attributes));
    EXPECT_EQ(attributes.size, 5u);
    EXPECT_EQ(attributes.modificationTime, 133444736000000000ull);
    EXPECT_FALSE(File::GetFileInfo(file("missing").c_str(), attributes));

    // Day 45244 is 2023-11-14; 22:13:20 is 80000 s into it.
    EXPECT_NEAR(static_cast<double>(File::GetFileDateTime(path.c_str())), 45244 + 80000.0 / 86400, 1e-9);
    clock.setTimeZoneDelta(-3 * 3600);
    EXPECT_NEAR(static_cast<double>(File::GetFileDateTime(path.c_str())), 45245 + 4400.0 / 86400, 1e-9);
    EXPECT_EQ(static_cast<double>(File::GetFileDateTime(file("missing").c_str())), 0.0);
}

bool isNameCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

TEST(FileUniqueName, HasTheShapeAndDoesNotRepeat)
{
    std::set<std::string> seen;
    std::set<char> characters;
    for (int i = 0; i < 2000; ++i) {
        const std::string name = File::GetUniqueName().c_str();
        ASSERT_EQ(name.size(), 11u) << name;
        ASSERT_EQ(name.substr(0, 4), "file") << name;
        for (char c : name.substr(4)) {
            ASSERT_TRUE(isNameCharacter(c)) << name;
            characters.insert(c);
        }
        seen.insert(name);
    }
    // Calls within one second gave the same name when the generator was seeded by time.
    EXPECT_EQ(seen.size(), 2000u);
    EXPECT_EQ(characters.size(), 62u);
}

TEST_F(FileTest, CreateUniqueMakesANewFileWithTheNameShape)
{
    Umask mask(0);
    File a;
    a.CreateUnique(dir().c_str(), "txt");
    File b;
    b.CreateUnique(dir().c_str(), ".txt", adt::AccessReadWrite | adt::OwnerOnly);
    File c;
    c.CreateUnique(dir().c_str(), nullptr);

    for (File* f : {&a, &b, &c}) {
        ASSERT_TRUE(f->IsOpen());
        const std::string path = f->Path().c_str();
        ASSERT_EQ(path.substr(0, dir().size() + 1), dir() + "/");
        const std::string name = path.substr(dir().size() + 1);
        EXPECT_EQ(name.substr(0, 4), "file") << name;
        EXPECT_EQ(name.size(), f == &c ? 11u : 15u) << name;
        if (f != &c) {
            EXPECT_EQ(name.substr(11), ".txt") << name;
        }
        f->Write("x", 1);
        EXPECT_EQ(read(path), "x");
    }
    EXPECT_NE(std::string(a.Path().c_str()), std::string(b.Path().c_str()));
    EXPECT_EQ(modeOf(a.Path().c_str()), 0644u);
    EXPECT_EQ(modeOf(b.Path().c_str()), 0600u);

    const std::string nowhere = file("missing-folder");
    File d;
    EXPECT_THAT(lastErrorText([&] { d.CreateUnique(nowhere.c_str(), "txt"); }), HasSubstr(kNoSuchFile));
}

// Records what the desktop functions would start, instead of starting it.
class DesktopTest : public vuro_test::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        started().clear();
        _previous = adt::SetDetachedStarter(&record);
    }
    void TearDown() override
    {
        adt::SetDetachedStarter(_previous);
        TempHomeTest::TearDown();
    }

    static std::vector<std::vector<std::string>>& started()
    {
        static std::vector<std::vector<std::string>> commands;
        return commands;
    }
    static void record(const char* const* argv)
    {
        std::vector<std::string> command;
        for (; *argv; ++argv)
            command.emplace_back(*argv);
        started().push_back(command);
    }

    static std::vector<std::string> xdgOpen(const std::string& path) { return {"/usr/bin/xdg-open", path}; }
    static std::vector<std::string> showItems(const std::string& uri, const std::string& id)
    {
        return {"/usr/bin/dbus-send",
                "--session",
                "--type=method_call",
                "--print-reply",
                "--dest=org.freedesktop.FileManager1",
                "/org/freedesktop/FileManager1",
                "org.freedesktop.FileManager1.ShowItems",
                "array:string:" + uri,
                "string:" + id};
    }
    static std::string startupId(long long unixSeconds)
    {
        char host[256] = "";
        gethostname(host, sizeof host - 1);
        return "vuro/" + std::string(host) + "_" + std::to_string(getpid()) + "_TIME" + std::to_string(unixSeconds);
    }

private:
    adt::DetachedStarter _previous = nullptr;
};

TEST_F(DesktopTest, OpenPassesThePathAsOneUntouchedArgument)
{
    File::SystemExecute("");
    File::SystemExecute(nullptr);
    EXPECT_TRUE(started().empty());

    const char* tricky = "/tmp/it's \"$HOME\" `id` $(ls); a,b & c|d\\e";
    File::SystemExecute(tricky);
    File::SystemExecute("https://example.org/?q=1&r=2");
    File::SystemExecute("~/doc.pdf");
    const std::vector<std::vector<std::string>> expected = {
        xdgOpen(tricky), xdgOpen("https://example.org/?q=1&r=2"), xdgOpen(home() + "/doc.pdf")};
    EXPECT_EQ(started(), expected);
}

TEST_F(DesktopTest, StartupIdIsNotPassedOn)
{
    setenv("DESKTOP_STARTUP_ID", "ours", 1);
    File::SystemExecute("/x");
    EXPECT_EQ(getenv("DESKTOP_STARTUP_ID"), nullptr);
    setenv("DESKTOP_STARTUP_ID", "ours", 1);
    File::SystemExecute("/x", "explore");
    EXPECT_EQ(getenv("DESKTOP_STARTUP_ID"), nullptr);
}

TEST_F(DesktopTest, Verbs)
{
    File::SystemExecute("/a", "open");
    File::SystemExecute("/b", "OPEN");
    File::SystemExecute("/c", "print");
    File::SystemExecute("/d", "");
    File::SystemExecute("", "open");
    File::SystemExecute(home().c_str(), "Explore");
    const std::vector<std::vector<std::string>> expected = {xdgOpen("/a"), xdgOpen("/b"), xdgOpen(home())};
    EXPECT_EQ(started(), expected);
}

TEST_F(DesktopTest, ExploreShowsAFileInTheFileManager)
{
    vuro_test::FakeClock clock;  // 2024-01-15 12:00:00 UTC
    const std::string id = startupId(1705320000);

    File::SystemExecute("/data/report.pdf", "explore");
    // "," would split dbus-send's array; "%" and the rest must survive the URI.
    File::SystemExecute("/data/a,b c%d#e?f\xD0\xB6.txt", "explore");
    File::SystemExecute("~/notes.txt", "explore");
    File::SystemExecute("~", "explore");
    File::SystemExecute("relative/x,y.txt", "explore");

    const std::vector<std::vector<std::string>> expected = {
        showItems("file:///data/report.pdf", id),
        showItems("file:///data/a%2Cb%20c%25d%23e%3Ff%D0%B6.txt", id),
        showItems("file://" + home() + "/notes.txt", id),
        xdgOpen(home()),
        showItems("relative/x%2Cy.txt", id),
    };
    EXPECT_EQ(started(), expected);
}

TEST_F(DesktopTest, ExploreWithoutHomeKeepsTheTilde)
{
    unsetenv("HOME");
    vuro_test::FakeClock clock;
    File::SystemExecute("~/x", "explore");
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0][7], "array:string:file://~/x");
}

TEST_F(DesktopTest, SelectFileInExplorerOpensTheFolder)
{
    EXPECT_FALSE(File::SelectFileInExplorer(""));
    EXPECT_FALSE(File::SelectFileInExplorer("name.txt"));
    EXPECT_TRUE(File::SelectFileInExplorer("/a/b/c.txt"));
    EXPECT_TRUE(File::SelectFileInExplorer("/c.txt"));
    EXPECT_TRUE(File::SelectFileInExplorer("~/x/y"));
    const std::vector<std::vector<std::string>> expected = {xdgOpen("/a/b"), xdgOpen(home() + "/x")};
    EXPECT_EQ(started(), expected);
}

} // namespace
