// The client's self-update after a login: whether the server offers a newer
// client, and the process the main window steps once per frame while it
// runs. The process asks the user, downloads the package (one zip archive),
// unpacks it into a folder of its own, moves the installed files aside into
// a backup folder, moves the new ones in and starts the new client. Every
// move is recorded, so that a failure, a refusal or a cancel puts the old
// client back. The windows it shows come from later libraries: the owner
// hands their factories over, and without them the dialog services answer.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "common/version_info.h"
#include "thinclient/core/request_task.h"
#include "thinclient/tools/client_update.h"

namespace zip {
class ZipReader;
}

namespace core {

struct ProductUpdateInfo;

// The folders a self-update always backs up, null-ended.
extern const char* const clientUpdateFolders[2];

// The folder test: clears clientUpdateEnabled (and logs why) when the
// executable or its folder may not be replaced. exePath null means the
// running executable.
void detectIsPathUpdatable(const char* exePath = nullptr);
// Whether to run the update now, against the connection's update record.
bool needClientUpdate();
// The same against a given record and executable (the console's and the
// tests' entry).
bool needClientUpdate(const ProductUpdateInfo& offer, const char* exePath);
// Runs the folder test and answers clientUpdateEnabled.
bool isClientUpdatable();
// "6.1234r2", "0.0.5": the version as the question and the folder name show it.
adt::LongString clientUpdateVersionText(int32_t major, int32_t minor, int32_t build, int32_t channelNumber,
                                        const char* channel);

class ClientUpdateProcess : public adt::RcObject, public RequestCallback {
public:
    using StateWindowFactory = void (*)(adt::UniquePtr<ClientUpdateState>& out);
    using ConfirmWindowFactory = void (*)(adt::UniquePtr<gui::Window>& out, const char* refuseCaption);

    enum Result : int { Finished = 0, ExecFailed = 1, Running = 2 };

    enum State : int32_t {
        Ended = 0,
        ShowingError = 1,
        Asking = 2,
        Init = 3,
        PrepareBackup = 4,
        PrepareNewVersion = 5,
        Download = 6,
        WaitingForServer = 7,
        Extract = 8,
        Backup = 9,
        CopyNewVersion = 10,
        Restored = 11,
        Launch = 12,
    };

    // A move done: name now lies in folder and came from fromFolder.
    struct Operation {
        adt::LongString name;
        adt::LongString folder;
        adt::LongString fromFolder;
    };

    // The download: a callback request that keeps its own body.
    class DownloadClientRequest : public RequestCallbackTask {
    public:
        DownloadClientRequest(RequestCallback* callback, adt::MemoryBuffer&& body);
        ~DownloadClientRequest() override;
        bool start() override;

    private:
        adt::MemoryBuffer _body;
    };

    ClientUpdateProcess();
    ~ClientUpdateProcess() override;

    void dispose() override;
    void requestComplete(RequestCallbackTask* task) override;
    void requestError(RequestCallbackTask* task) override;
    bool requestChunk(RequestCallbackTask* task, const void* data, int size) override;

    // One step (or one slice of a long step); answers the result.
    int process();
    // The caller-fed download: null data ends it.
    void customUpdateChunk(const void* data, size_t size);
    int ready();
    int halt();
    int restore();
    gui::Window* confirmUpdate();
    static bool exists(const char* name, const char* folder);
    static bool moveFile(const char* name, const char* fromFolder, const char* toFolder);
    static bool moveFile(const char* name, const char* fromFolder, const char* toFolder,
                         adt::Array<Operation>& list);
    void undo();

    // Set by the owner before the first step.
    bool customVersionFlag = false;
    VersionInfo customVersion;
    StateWindowFactory stateWindowFactory = nullptr;
    ConfirmWindowFactory confirmWindowFactory = nullptr;
    adt::LongString targetName;
    // The byte count a caller-fed download expects.
    uint64_t byteCount = 0;
    // The executable the update replaces; empty means the running one.
    adt::LongString executablePath;

    int32_t state() const { return _state; }
    int32_t result() const { return _result; }
    ClientUpdateState* progressWindow() const { return _progressWindow.get(); }
    gui::Window* confirmationWindow() const { return _confirmationWindow.get(); }
    gui::Window* errorWindow() const { return _errorWindow.get(); }
    const adt::LongString& clientFolder() const { return _clientFolder; }
    const adt::LongString& workFolder() const { return _workFolder; }
    const adt::LongString& backupFolder() const { return _backupFolder; }
    const adt::LongString& newVersionFolder() const { return _newVersionFolder; }
    const adt::Array<adt::LongString>& topLevelNames() const { return _topLevelNames; }

private:
    int step();
    int init();
    int askForUpdate();
    int prepareBackup();
    int prepareNewVersion();
    int download();
    int extract();
    int checkStaged();
    int backup();
    int copyNewVersion();
    int launchNewClient();
    int showError(const char* text = nullptr, const char* detail = nullptr);
    int failAccess(const adt::LongString& path);
    // 1 done, 2 not finished, 0 impossible; path may get a numeric suffix.
    int createEmptyFolder(adt::LongString& path, int first);
    void showProgress(ClientUpdateState::State state);
    void showPercent(int percent);
    void offeredVersion(VersionInfo& out) const;

    int32_t _state = Init;
    int32_t _result = Running;
    int32_t _counter = 0;
    uint64_t _received = 0;
    adt::UniquePtr<ClientUpdateState> _progressWindow;
    adt::UniquePtr<gui::Window> _confirmationWindow;
    adt::UniquePtr<gui::Window> _errorWindow;
    adt::UniquePtr<zip::ZipReader> _archiveReader;
    adt::LongString _clientFolder;
    adt::LongString _workFolder;
    adt::LongString _backupFolder;
    adt::LongString _newVersionFolder;
    adt::MemoryBuffer _archive;
    adt::Array<adt::LongString> _topLevelNames;
    std::unordered_set<std::string> _nameSet;
    adt::Array<Operation> _undoList;
    adt::Array<Operation> _secondUndoList;
};

} // namespace core
