// The client's self-update against the test server: the login offers a
// version, request 69 brings the package, and the process unpacks it into a
// throwaway client folder, swaps it in and starts the new client. Every
// failure, refusal and cancel must leave the old client folder as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_compress.h"
#include "adt/adt_date.h"
#include "common/vuro_crc_file.h"
#include "common/zip.h"
#include "main_window_host.h"
#include "net_test_support.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "thinclient/core/login_screen_services.h"
#include "support/temp_dir.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/syswin/alerts.h"
#include "thinclient/syswin/client_update_form.h"
#include "thinclient/tools/client_update_process.h"

namespace syswin_test {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string zipOf(const Entries& entries)
{
    adt::MemoryBuffer out;
    {
        zip::ZipWriter writer(out, true);
        for (const auto& [name, bytes] : entries) {
            adt::LongString n;
            n.Assign(name.c_str(), int(name.size()));
            writer.nextEntry(n, adt::DefaultCompression, adt::DateTime(-1.0));
            if (!bytes.empty())
                writer.Write(bytes.data(), unsigned(bytes.size()));
        }
        writer.finish();
    }
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

// The checksum list a package brings for its files.
std::string listFor(const Entries& files)
{
    vuro_test::TempDir stage;
    std::string names;
    for (const auto& [name, bytes] : files) {
        stage.write(name, bytes);
        if (name != "vuro-client")
            names += name + "\n";
    }
    stage.write("list.txt", names);
    VuroCrcFile list(stage.file("vuro-client").c_str(), "x64");
    list.addFiles(stage.file("list.txt").c_str());
    list.store();
    return vuro_test::TempDir::read(stage.file("vuro-client.x64"));
}

bool fileIs(const std::string& path, const std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == bytes;
}

bool present(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

const char* const newClient = "#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n";
const char* const oldClient = "old client";

class ClientUpdateTest : public net_test::ConnectionFixture, protected widgets_test::ModalWindowHost {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        openModalHost();
        gui::installSyswinServices();
        client.write("vuro-client", oldClient);
        client.write("settings/user.ini", "[a]\n");
        client.write("lib/old.so", "old lib");
    }
    void TearDown() override
    {
        process.reset();
        Fl::check();
        closeModalHost();
        ConnectionFixture::TearDown();
    }

    // Logs in to a server that offers 5.2.101 with this package.
    void offer(const Entries& entries, std::vector<std::string> scenarios = {})
    {
        packagePath = files.write("vuro-client-5.2.101.zip", zipOf(entries));
        scenarios.push_back("client-update=5.2.101.1");
        scenarios.push_back("client-package=" + packagePath);
        loggedIn(scenarios);
        ASSERT_TRUE(core::needClientUpdate(serverConnection->updateInfo(), exe().c_str()));
        process = std::make_unique<core::ClientUpdateProcess>();
        process->executablePath.Assign(exe().c_str());
        process->stateWindowFactory = [](adt::UniquePtr<core::ClientUpdateState>& out) {
            out = adt::UniquePtr<core::ClientUpdateState>(new core::ClientUpdateDialog());
        };
    }

    std::string exe() const { return client.file("vuro-client"); }

    // Frames until the process leaves Running or reaches the state.
    int runUntil(int32_t state, int maxFrames = 1500)
    {
        int result = core::ClientUpdateProcess::Running;
        pump(
            [&] {
                if (process->state() == state)
                    return true;
                result = process->process();
                return result != core::ClientUpdateProcess::Running || process->state() == state;
            },
            maxFrames);
        return result;
    }

    // The standard question, answered.
    void answer(int modalResult)
    {
        ASSERT_EQ(runUntil(core::ClientUpdateProcess::Asking), core::ClientUpdateProcess::Running);
        ASSERT_NE(process->confirmationWindow(), nullptr);
        process->confirmationWindow()->modalResult(modalResult);
    }

    void expectOldClient()
    {
        EXPECT_TRUE(fileIs(exe(), oldClient));
        EXPECT_TRUE(fileIs(client.file("lib/old.so"), "old lib"));
        EXPECT_TRUE(fileIs(client.file("settings/user.ini"), "[a]\n"));
        EXPECT_FALSE(present(client.file("lib/new.so")));
        EXPECT_FALSE(present(client.file("vuro-client.x64")));
    }

    // The error window the failure shows, closed; the process then ends.
    void closeError()
    {
        gui::Window* box = process->errorWindow();
        ASSERT_NE(box, nullptr) << "no error window";
        box->modalResult(1);
        EXPECT_EQ(process->process(), core::ClientUpdateProcess::Finished);
    }

    bool logHasLine(const std::string& fragment) { return log.contains(fragment); }

    vuro_test::TempDir client;
    vuro_test::TempDir files;
    std::string packagePath;
    std::unique_ptr<core::ClientUpdateProcess> process;
};

const Entries goodFiles = {{"vuro-client", newClient}, {"lib/new.so", std::string(3000, 'n')}};

Entries goodPackage()
{
    Entries e = {{"lib/", ""}};
    for (const auto& f : goodFiles)
        e.push_back(f);
    e.emplace_back("vuro-client.x64", listFor(goodFiles));
    return e;
}

TEST_F(ClientUpdateTest, InstallsThePackageAndStartsTheNewClient)
{
    offer(goodPackage(), {"chunked=700"});
    answer(1);
    ASSERT_EQ(runUntil(core::ClientUpdateProcess::Launch), core::ClientUpdateProcess::Running);
    ASSERT_EQ(process->state(), core::ClientUpdateProcess::Launch);

    // The progress window saw the download in pieces, up to 80 percent of the
    // announced size, then the installation.
    auto* dialog = dynamic_cast<core::ClientUpdateDialog*>(process->progressWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->state(), core::ClientUpdateState::Installing);
    const auto lines = net_test::receiveLog(*server);
    EXPECT_TRUE(net_test::logHas(lines, "client-package bytes=")) << "request 69 was accepted";

    const std::string work = client.file("autoupdate");
    EXPECT_EQ(process->newVersionFolder().c_str(), work + "/5.2.101r1");
    EXPECT_TRUE(fileIs(exe(), newClient));
    EXPECT_TRUE(fileIs(client.file("lib/new.so"), std::string(3000, 'n')));
    EXPECT_TRUE(fileIs(work + "/backup/vuro-client", oldClient));
    EXPECT_TRUE(fileIs(work + "/backup/lib/old.so", "old lib"));
    EXPECT_TRUE(fileIs(work + "/backup/settings/user.ini", "[a]\n"));
    ASSERT_EQ(process->topLevelNames().count(), 3u);
    EXPECT_STREQ(process->topLevelNames()[0].c_str(), "lib");

    // The last step ends this process once the new client runs: it runs in
    // a child of the test.
    const pid_t child = ::fork();
    if (child == 0) {
        process->process();
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the updating client ends with 0 once exec worked";
    // The new client is another process: wait for what it writes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!present(client.file("started")) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fileIs(client.file("started"), "started\n"));
}

TEST_F(ClientUpdateTest, AFailedExecPutsTheOldClientBack)
{
    Entries files = {{"vuro-client", "not a program"}, {"lib/new.so", "x"}};
    offer(files);
    answer(1);
    ASSERT_EQ(runUntil(core::ClientUpdateProcess::Launch), core::ClientUpdateProcess::Running);
    EXPECT_EQ(process->process(), core::ClientUpdateProcess::Running) << "the error is being shown";
    ASSERT_NE(process->errorWindow(), nullptr);
    expectOldClient();
    closeError();
    expectOldClient();
    EXPECT_TRUE(logHasLine("update client: Не удалось запустить " + exe()));
}

TEST_F(ClientUpdateTest, DecliningLeavesEverythingAlone)
{
    offer(goodPackage());
    answer(7);
    EXPECT_EQ(process->process(), core::ClientUpdateProcess::Finished);
    expectOldClient();
    EXPECT_FALSE(present(client.file("autoupdate")));
    EXPECT_FALSE(net_test::logHas(net_test::receiveLog(*server), "client-package"));
}

TEST_F(ClientUpdateTest, CancelAfterTheBackupRestoresTheOldFiles)
{
    offer(goodPackage());
    answer(1);
    ASSERT_EQ(runUntil(core::ClientUpdateProcess::CopyNewVersion), core::ClientUpdateProcess::Running);
    // The backup ran: the old files are aside.
    EXPECT_FALSE(present(exe()));
    process->progressWindow()->modalResult(2);
    EXPECT_EQ(process->process(), core::ClientUpdateProcess::Finished);
    expectOldClient();
}

TEST_F(ClientUpdateTest, AFailedMoveIntoPlaceUndoesEveryMoveNewestFirst)
{
    offer(goodPackage());
    answer(1);
    ASSERT_EQ(runUntil(core::ClientUpdateProcess::CopyNewVersion), core::ClientUpdateProcess::Running);
    // The last of the package's names ("lib", "vuro-client", then the list)
    // is gone from the staging folder: its move fails after the first two.
    const std::string staged = process->newVersionFolder().c_str();
    ASSERT_EQ(std::remove((staged + "/vuro-client.x64").c_str()), 0);
    EXPECT_EQ(process->process(), core::ClientUpdateProcess::Running);
    ASSERT_NE(process->errorWindow(), nullptr);
    EXPECT_TRUE(log.contains("update client: Ошибка обновления клиента:  нет доступа к " + client.file("vuro-client.x64")));
    expectOldClient();
    // The new files went back where they were unpacked.
    EXPECT_TRUE(fileIs(staged + "/vuro-client", newClient));
    EXPECT_TRUE(fileIs(staged + "/lib/new.so", std::string(3000, 'n')));
    closeError();
    expectOldClient();
}

TEST_F(ClientUpdateTest, FailuresEndWithTheirTextAndTheOldClient)
{
    struct Row {
        const char* what;
        Entries package;
        std::vector<std::string> scenarios;
        std::string text;
    };
    Entries badList = goodPackage();
    badList.back().second = listFor({{"vuro-client", newClient}, {"lib/new.so", std::string(3000, 'm')}});
    const Row rows[] = {
        {"the server fails the download", goodPackage(), {"fail=69"}, "Ошибка выполнения запроса"},
        {"the package's list does not match", badList, {}, "Invalid crc"},
        {"a damaged archive", {}, {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Entries package = row.package;
        offer(package, row.scenarios);
        if (std::string(row.what) == "a damaged archive")
            files.write("vuro-client-5.2.101.zip", "PK broken");
        answer(1);
        EXPECT_EQ(runUntil(core::ClientUpdateProcess::ShowingError), core::ClientUpdateProcess::Running);
        ASSERT_NE(process->errorWindow(), nullptr);
        expectOldClient();
        closeError();
        expectOldClient();
        if (!row.text.empty())
            EXPECT_TRUE(logHasLine(row.text));
        process.reset();
        server.reset();
    }
}

TEST_F(ClientUpdateTest, HostileNamesAreRefused)
{
    const char* const names[] = {"../evil", "/tmp/evil", "C:evil", "lib/./evil", "lib//evil", "lib\\..\\..\\evil",
                                 "", "lib/../../evil"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        offer({{"lib/new.so", "x"}, {name, "evil"}});
        answer(1);
        EXPECT_EQ(runUntil(core::ClientUpdateProcess::ShowingError), core::ClientUpdateProcess::Running);
        EXPECT_TRUE(logHasLine(std::string("archive entry \"") + name + "\" refused"));
        EXPECT_FALSE(present(client.file("autoupdate/evil")));
        EXPECT_FALSE(present(client.file("evil")));
        closeError();
        expectOldClient();
        process.reset();
        server.reset();
    }
}

TEST_F(ClientUpdateTest, ANulInANameIsRefused)
{
    std::string archive = zipOf({{"libXevil", "evil"}});
    for (size_t at = archive.find("libXevil"); at != std::string::npos; at = archive.find("libXevil", at))
        archive[at + 3] = '\0';
    packagePath = files.write("vuro-client-5.2.101.zip", archive);
    loggedIn({"client-update=5.2.101.1", "client-package=" + packagePath});
    process = std::make_unique<core::ClientUpdateProcess>();
    process->executablePath.Assign(exe().c_str());
    answer(1);
    EXPECT_EQ(runUntil(core::ClientUpdateProcess::ShowingError), core::ClientUpdateProcess::Running);
    EXPECT_FALSE(present(client.file("autoupdate/5.2.101r1/lib")));
    closeError();
    expectOldClient();
}

TEST_F(ClientUpdateTest, LinksAreNeitherFollowedNorEmptied)
{
    vuro_test::TempDir outside;
    outside.write("keep", "mine");
    offer({{"lib/sub/new.so", "x"}});
    answer(1);
    ASSERT_EQ(runUntil(core::ClientUpdateProcess::WaitingForServer), core::ClientUpdateProcess::Running);
    // Planted after the folders were prepared: a link where the package's
    // folder goes, one level above the file's own folder.
    const std::string staged = process->newVersionFolder().c_str();
    ASSERT_EQ(::symlink(outside.path().c_str(), (staged + "/lib").c_str()), 0);
    EXPECT_EQ(runUntil(core::ClientUpdateProcess::ShowingError), core::ClientUpdateProcess::Running);
    EXPECT_FALSE(present(outside.file("sub")));
    closeError();
    expectOldClient();

    // The next update empties the folders again: the link goes, what it
    // points at stays.
    process = std::make_unique<core::ClientUpdateProcess>();
    process->executablePath.Assign(exe().c_str());
    answer(7);
    process.reset();
    process = std::make_unique<core::ClientUpdateProcess>();
    process->executablePath.Assign(exe().c_str());
    answer(1);
    ASSERT_EQ(runUntil(core::ClientUpdateProcess::WaitingForServer), core::ClientUpdateProcess::Running);
    EXPECT_FALSE(present(staged + "/lib"));
    EXPECT_TRUE(fileIs(outside.file("keep"), "mine"));
}

// The console brings its own archive and runs from an executable named
// "davezadov": the package's client and its list take that name.
TEST_F(ClientUpdateTest, TheConsoleFeedsItsArchiveAndRenamesTheClient)
{
    struct Row {
        const char* what;
        std::string newClientBytes;
        bool installs;
    };
    const Row rows[] = {
        {"the list matches", newClient, true},
        {"the client differs from its list", std::string(newClient) + "#", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        vuro_test::TempDir console;
        console.write("davezadov", oldClient);
        console.write("davezadov.x64", "old list");
        Entries package = goodPackage();
        package[1].second = row.newClientBytes;
        const std::string archive = zipOf(package);

        process = std::make_unique<core::ClientUpdateProcess>();
        process->executablePath.Assign(console.file("davezadov").c_str());
        process->targetName.Assign("davezadov");
        process->customVersionFlag = true;
        process->customVersion.major = 6;
        process->customVersion.build = 7;
        process->customVersion.channel.Assign("r");
        process->customVersion.channelNumber = 2;
        process->byteCount = archive.size();
        ASSERT_EQ(runUntil(core::ClientUpdateProcess::Download), core::ClientUpdateProcess::Running);
        EXPECT_EQ(process->confirmationWindow(), nullptr) << "the console asks no question";
        EXPECT_EQ(std::string(process->newVersionFolder().c_str()), console.path() + "/autoupdate/davezadov/6.7r2");
        process->customUpdateChunk(archive.data(), archive.size() / 2);
        EXPECT_EQ(process->process(), core::ClientUpdateProcess::Running);
        EXPECT_EQ(process->state(), core::ClientUpdateProcess::Download) << "the rest has not come yet";
        process->customUpdateChunk(archive.data() + archive.size() / 2, archive.size() - archive.size() / 2);
        process->customUpdateChunk(nullptr, 0);
        if (row.installs) {
            ASSERT_EQ(runUntil(core::ClientUpdateProcess::Launch), core::ClientUpdateProcess::Running);
            EXPECT_TRUE(fileIs(console.file("davezadov"), newClient));
            EXPECT_TRUE(fileIs(console.file("davezadov.x64"), package.back().second));
            EXPECT_TRUE(fileIs(console.file("autoupdate/davezadov/backup/davezadov.x64"), "old list"));
            EXPECT_FALSE(present(console.file("vuro-client")));
        } else {
            EXPECT_EQ(runUntil(core::ClientUpdateProcess::ShowingError), core::ClientUpdateProcess::Running);
            EXPECT_TRUE(log.contains("update client: Invalid crc"));
            closeError();
            EXPECT_TRUE(fileIs(console.file("davezadov"), oldClient));
            EXPECT_TRUE(fileIs(console.file("davezadov.x64"), "old list"));
        }
        process.reset();
    }
}

// A progress window that keeps what it was told.
std::vector<int> shownPercents;
std::vector<int> shownStates;

class RecordingProgress : public core::ClientUpdateState {
public:
    RecordingProgress() : core::ClientUpdateState(adt::LongString("progress"), 0) {}
    void setState(State state) override
    {
        if (shownStates.empty() || shownStates.back() != state)
            shownStates.push_back(state);
    }
    void setPercent(int percent) override { shownPercents.push_back(percent); }
};

TEST_F(ClientUpdateTest, TheDownloadIsShownPieceByPiece)
{
    shownPercents.clear();
    shownStates.clear();
    offer(goodPackage(), {"chunked=100"});
    process->stateWindowFactory = [](adt::UniquePtr<core::ClientUpdateState>& out) {
        out = adt::UniquePtr<core::ClientUpdateState>(new RecordingProgress());
    };
    answer(1);
    ASSERT_EQ(runUntil(core::ClientUpdateProcess::Launch), core::ClientUpdateProcess::Running);
    const size_t packageSize = vuro_test::TempDir::read(packagePath).size();
    ASSERT_GT(packageSize, 400u);
    // One percentage a piece of 100 bytes, rising to 80 when all the
    // announced bytes are in.
    EXPECT_EQ(shownPercents.size(), (packageSize + 99) / 100);
    EXPECT_TRUE(std::is_sorted(shownPercents.begin(), shownPercents.end()));
    EXPECT_EQ(shownPercents.back(), 80);
    EXPECT_EQ(shownPercents.front(), int(100 * 80 / packageSize));
    EXPECT_EQ(shownStates, (std::vector<int>{core::ClientUpdateState::Downloading,
                                             core::ClientUpdateState::Extracting,
                                             core::ClientUpdateState::Installing}));
    process.reset();
    shownPercents.clear();
    shownStates.clear();
}

// A clock that moves 30 ms at every reading: each slice of 50 ms takes two
// entries.
class TickingClock : public vuro_test::FakeClock {
public:
    int monotonicTime(timespec& ts) override
    {
        advance(30);
        return FakeClock::monotonicTime(ts);
    }
};

TEST_F(ClientUpdateTest, ExtractionRunsInSlices)
{
    Entries many;
    for (int i = 0; i < 20; ++i)
        many.emplace_back("lib/f" + std::to_string(i), "x");
    offer(many);
    answer(1);
    ASSERT_EQ(runUntil(core::ClientUpdateProcess::Extract), core::ClientUpdateProcess::Running);
    int calls = 0;
    {
        TickingClock ticking;
        while (process->state() == core::ClientUpdateProcess::Extract && calls < 100) {
            ASSERT_EQ(process->process(), core::ClientUpdateProcess::Running);
            ++calls;
        }
    }
    EXPECT_GE(calls, 5) << "twenty entries, a few per slice";
    EXPECT_LE(calls, 21);
    EXPECT_TRUE(present(client.file("autoupdate/5.2.101r1/lib/f19")));
}

// The running client is 5.2.100r1 (core::app_version).
core::ProductUpdateInfo offerOf(int32_t major, int32_t minor, int32_t build, int32_t number, const char* channel)
{
    core::ProductUpdateInfo offer;
    offer.major = major;
    offer.minor = minor;
    offer.build = build;
    offer.channelNumber = number;
    offer.channel.Assign(channel);
    offer.product.name.Assign("vuro-client");
    offer.product.platform.Assign("linux");
    offer.product.architecture.Assign("x64");
    return offer;
}

TEST(ClientUpdateVersionTest, OnlyANewerOrAListedVersionUpdates)
{
    vuro_test::TempDir folder;
    const std::string exe = folder.write("vuro-client", "x");
    struct Row {
        const char* what;
        core::ProductUpdateInfo offer;
        bool update;
    };
    core::ProductUpdateInfo listed = offerOf(5, 2, 100, 1, "r");
    listed.files.pushBack(core::ProductUpdateInfo::File{5, 2, 100, 1, {}});
    core::ProductUpdateInfo otherProduct = offerOf(5, 2, 101, 1, "r");
    otherProduct.product.architecture.Assign("x86");
    const Row rows[] = {
        {"newer build", offerOf(5, 2, 101, 0, "r"), true},
        {"newer minor", offerOf(5, 3, 0, 0, "r"), true},
        {"older major", offerOf(4, 9, 999, 9, "r"), false},
        {"the same version", offerOf(5, 2, 100, 1, "r"), false},
        {"the same version, listed", listed, true},
        {"newer suffix number", offerOf(5, 2, 100, 2, "r"), true},
        {"older suffix number", offerOf(5, 2, 100, 0, "r"), false},
        {"later suffix text", offerOf(5, 2, 100, 1, "s"), true},
        {"earlier suffix text", offerOf(5, 2, 100, 1, "b"), false},
        {"no version", offerOf(0, 0, 0, 5, "r"), false},
        {"another architecture", otherProduct, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        core::clientUpdateEnabled = true;
        EXPECT_EQ(core::needClientUpdate(row.offer, exe.c_str()), row.update);
        EXPECT_EQ(core::clientUpdateEnabled, row.update) << "a refusal holds for the run";
    }
    core::clientUpdateEnabled = true;
}

TEST(ClientUpdateVersionTest, UnsuitableFoldersNeverUpdate)
{
    for (const char* marker : {"version.cmd", ".noupdate", "_noupdate", ".svn", "_svn"}) {
        SCOPED_TRACE(marker);
        vuro_test::TempDir folder;
        const std::string exe = folder.write("vuro-client", "x");
        folder.write(marker, "");
        vuro_test::LogCapture log;
        core::clientUpdateEnabled = true;
        EXPECT_FALSE(core::needClientUpdate(offerOf(9, 0, 0, 0, "r"), exe.c_str()));
        EXPECT_TRUE(log.contains("update client: folder \"" + folder.path() +
                                 "\" is not suitable for client updates, the update will not be executed"));
    }
    vuro_test::TempDir folder;
    core::clientUpdateEnabled = true;
    EXPECT_FALSE(core::needClientUpdate(offerOf(9, 0, 0, 0, "r"), folder.file("missing").c_str()))
        << "an executable that cannot be written";
    core::clientUpdateEnabled = true;
}

TEST(ClientUpdateVersionTest, VersionTexts)
{
    struct Row {
        int32_t major, minor, build, number;
        const char* channel;
        const char* text;
    };
    const Row rows[] = {
        {6, 0, 1234, 2, "r", "6.1234r2"},
        {0, 0, 5, 0, "", "0.0.5"},
        {5, 2, 101, 1, "r", "5.2.101r1"},
        {6, 1, 20, 3, "beta", "6.1.20beta3"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(core::clientUpdateVersionText(row.major, row.minor, row.build, row.number, row.channel).c_str(),
                     row.text);
}

TEST(ClientUpdateVersionTest, TheRunningVersionIsTheOneTheLoginSends)
{
    EXPECT_EQ(core::app_version.major, gui::clientVersionNumbers[0]);
    EXPECT_EQ(core::app_version.minor, gui::clientVersionNumbers[1]);
    EXPECT_EQ(core::app_version.build, gui::clientVersionNumbers[2]);
    EXPECT_EQ(core::app_version.channelNumber, gui::clientVersionNumbers[3]);
}

} // namespace
} // namespace syswin_test
