#include "thinclient/tools/client_update_process.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_system.h"
#include "adt/adt_tagged_writer.h"
#include "common/product_descriptor.h"
#include "common/vuro_crc_file.h"
#include "common/zip.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/tools/desktop_integration.h"

namespace core {

const char* const clientUpdateFolders[2] = {"settings", nullptr};

namespace {

constexpr int rqDownloadClient = 69;
constexpr int64_t SliceMs = 50;
constexpr const char* accessText = "Ошибка обновления клиента:  нет доступа к ";

std::string str(const adt::LongString& s)
{
    return std::string(s.c_str(), size_t(s.Length()));
}

adt::LongString lstr(const std::string& s)
{
    adt::LongString out;
    out.Assign(s.c_str(), int(s.size()));
    return out;
}

std::string slashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string runningExecutable(const char* given)
{
    if (given && *given)
        return given;
    adt::LongString exe;
    adt::getExeFileName(exe);
    return str(exe);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes path and its missing parents; a link on the way is no folder.
bool makeFolders(const std::string& path)
{
    if (isFolder(path))
        return true;
    return tools::makeFolderChain(path) && isFolder(path);
}

// Makes the folders of relative inside base, which exists. Every level
// must be a real folder: a link planted on the way is never followed.
bool makeFoldersUnder(const std::string& base, const std::string& relative)
{
    std::string path = base;
    size_t start = 0;
    while (start < relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos)
            slash = relative.size();
        path += "/" + relative.substr(start, slash - start);
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
        } else if (::mkdir(path.c_str(), 0755) != 0) {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

// Removes everything inside path; a link is removed, never followed.
bool cleanupFolder(const std::string& path, int64_t start, bool& late)
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return errno == ENOENT;
    std::vector<std::string> names;
    bool ok = true;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    if (errno != 0)
        ok = false;
    ::closedir(dir);
    for (const std::string& name : names) {
        if (!ok)
            break;
        const std::string full = path + "/" + name;
        struct stat st;
        if (::lstat(full.c_str(), &st) != 0)
            return false;
        if (S_ISDIR(st.st_mode)) {
            if (!cleanupFolder(full, start, late) || ::rmdir(full.c_str()) != 0)
                return false;
        } else if (::unlink(full.c_str()) != 0) {
            return false;
        }
        if (adt::Clock() - start > SliceMs)
            late = true;
    }
    return ok;
}

bool sameFileSystem(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// An archive name that could leave the new-version folder, or that no file
// system takes as written: refused ('\' counts as '/').
bool isHostileName(const std::string& name, size_t fullLength)
{
    if (name.empty() || name.size() != fullLength || name[0] == '/')
        return true;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return true;
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // A folder entry ends with its '/': only there may the last part be empty.
        const bool last = slash == std::string::npos;
        if (part == "." || part == ".." || (part.empty() && !(last && start == name.size() && start > 0)))
            return true;
        if (last)
            return false;
        start = slash + 1;
    }
}

bool writeExclusive(const std::string& path, const void* data, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    return ::ftruncate(fd, off_t(size)) == 0 && ::close(fd) == 0;
}

void uint32Check(uint64_t size)
{
    if (size > 4294967295u) {
        const std::string text = "Ошибка преобразования " + std::to_string(size) + " в 32-битное беззнаковое целое";
        throw adt::Exception(text.c_str());
    }
}

int compareVersions(const VersionInfo& a, const VersionInfo& b)
{
    const uint32_t x[4] = {a.major, a.minor, a.build, a.channelNumber};
    const uint32_t y[4] = {b.major, b.minor, b.build, b.channelNumber};
    for (int i = 0; i < 4; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return std::strcmp(a.channel.c_str(), b.channel.c_str());
}

} // namespace

adt::LongString clientUpdateVersionText(int32_t major, int32_t minor, int32_t build, int32_t channelNumber,
                                        const char* channel)
{
    std::string text = std::to_string(major);
    if (major == 0 || minor != 0)
        text += "." + std::to_string(minor);
    text += "." + std::to_string(build);
    if (channel && *channel)
        text += std::string(channel) + std::to_string(channelNumber);
    return lstr(text);
}

void detectIsPathUpdatable(const char* exePath)
{
    std::string exe;
    try {
        exe = runningExecutable(exePath);
    } catch (const std::exception& e) {
        adt::Exception::writeLog(e);
        clientUpdateEnabled = false;
        return;
    }
    const std::string folder = folderOf(exe);
    bool suitable = exe.size() > 1 && exe.compare(0, 2, "\\\\") != 0 && ::access(exe.c_str(), W_OK) == 0 &&
                    folder.size() > 1 && folder.compare(0, 2, "\\\\") != 0;
    for (const char* name : {"version.cmd", ".noupdate", "_noupdate", ".svn", "_svn"})
        if (suitable && ClientUpdateProcess::exists(name, folder.c_str()))
            suitable = false;
    if (!suitable) {
        clientUpdateEnabled = false;
        const std::string line = "update client: folder \"" + folder +
                                 "\" is not suitable for client updates, the update will not be executed";
        adt::WriteLog(adt::LogInfo, line.c_str());
    }
}

bool isClientUpdatable()
{
    detectIsPathUpdatable();
    return clientUpdateEnabled;
}

bool needClientUpdate(const ProductUpdateInfo& offer, const char* exePath)
{
    if (!clientUpdateEnabled)
        return false;
    detectIsPathUpdatable(exePath);
    if (!clientUpdateEnabled)
        return false;
    if (std::strcmp(offer.product.name.c_str(), productDescriptor.name) != 0 ||
        std::strcmp(offer.product.platform.c_str(), productDescriptor.platform) != 0 ||
        std::strcmp(offer.product.architecture.c_str(), productDescriptor.architecture) != 0 ||
        (offer.major == 0 && offer.minor == 0 && offer.build == 0)) {
        adt::WriteLog(adt::LogInfo, "update client: server does not contain updates, the update will not be executed");
        clientUpdateEnabled = false;
        return false;
    }
    for (size_t i = 0; i < offer.files.count(); ++i) {
        const ProductUpdateInfo::File& v = offer.files[i];
        if (uint32_t(v.value1) == app_version.major && uint32_t(v.value2) == app_version.minor &&
            uint32_t(v.value3) == app_version.build && uint32_t(v.value11) == app_version.channelNumber)
            return true;
    }
    VersionInfo offered;
    offered.major = uint32_t(offer.major);
    offered.minor = uint32_t(offer.minor);
    offered.build = uint32_t(offer.build);
    offered.channelNumber = uint32_t(offer.channelNumber);
    offered.channel = offer.channel;
    if (compareVersions(app_version, offered) < 0)
        return true;
    clientUpdateEnabled = false;
    return false;
}

bool needClientUpdate()
{
    if (!serverConnection)
        return false;
    return needClientUpdate(serverConnection->updateInfo(), nullptr);
}

// ---------------------------------------------------------------- request

ClientUpdateProcess::DownloadClientRequest::DownloadClientRequest(RequestCallback* callback,
                                                                  adt::MemoryBuffer&& body)
    : RequestCallbackTask(rqDownloadClient, 0, callback), _body(std::move(body))
{
}

ClientUpdateProcess::DownloadClientRequest::~DownloadClientRequest() = default;

bool ClientUpdateProcess::DownloadClientRequest::start()
{
    query.body = _body.Size() ? _body.Data() : nullptr;
    query.bodySize = uint32_t(_body.Size());
    return RequestCallbackTask::start();
}

// ---------------------------------------------------------------- process

ClientUpdateProcess::ClientUpdateProcess() = default;

ClientUpdateProcess::~ClientUpdateProcess()
{
    RequestCallback::cleanup();
}

void ClientUpdateProcess::dispose()
{
    RequestCallback::cleanup();
}

int ClientUpdateProcess::ready()
{
    _state = Ended;
    return 1;
}

int ClientUpdateProcess::halt()
{
    _state = Ended;
    undo();
    return 0;
}

int ClientUpdateProcess::restore()
{
    _state = Restored;
    return 2;
}

bool ClientUpdateProcess::exists(const char* name, const char* folder)
{
    struct stat st;
    return ::lstat((std::string(folder) + "/" + name).c_str(), &st) == 0;
}

bool ClientUpdateProcess::moveFile(const char* name, const char* fromFolder, const char* toFolder)
{
    const std::string from = slashes(std::string(fromFolder) + "/" + name);
    const std::string to = slashes(std::string(toFolder) + "/" + name);
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        bool late = false;
        if (S_ISDIR(st.st_mode)) {
            cleanupFolder(to, adt::Clock(), late);
            ::rmdir(to.c_str());
        } else {
            ::unlink(to.c_str());
        }
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool ClientUpdateProcess::moveFile(const char* name, const char* fromFolder, const char* toFolder,
                                   adt::Array<Operation>& list)
{
    if (!moveFile(name, fromFolder, toFolder))
        return false;
    Operation& op = list.pushBack(Operation());
    op.name.Assign(name);
    op.folder.Assign(toFolder);
    op.fromFolder.Assign(fromFolder);
    return true;
}

void ClientUpdateProcess::undo()
{
    for (adt::Array<Operation>* list : {&_secondUndoList, &_undoList}) {
        for (size_t i = list->count(); i-- > 0;) {
            const Operation& op = (*list)[i];
            moveFile(op.name.c_str(), op.folder.c_str(), op.fromFolder.c_str());
        }
        list->clear();
    }
}

void ClientUpdateProcess::showProgress(ClientUpdateState::State state)
{
    if (!_progressWindow && stateWindowFactory) {
        stateWindowFactory(_progressWindow);
        if (_progressWindow)
            _progressWindow->showModal(nullptr, nullptr);
    }
    if (_progressWindow)
        _progressWindow->setState(state);
}

void ClientUpdateProcess::showPercent(int percent)
{
    showProgress(ClientUpdateState::Downloading);
    if (_progressWindow)
        _progressWindow->setPercent(percent);
}

void ClientUpdateProcess::offeredVersion(VersionInfo& out) const
{
    if (customVersionFlag) {
        out = customVersion;
        return;
    }
    const ProductUpdateInfo& offer = serverConnection->updateInfo();
    out.major = uint32_t(offer.major);
    out.minor = uint32_t(offer.minor);
    out.build = uint32_t(offer.build);
    out.channelNumber = uint32_t(offer.channelNumber);
    out.channel = offer.channel;
}

int ClientUpdateProcess::process()
{
    if (_result != Running)
        return _result;
    if (_progressWindow && _progressWindow->modalResult() == 2) {
        adt::WriteLog(adt::LogInfo, "update client: cancelled by the user");
        undo();
        _state = Ended;
        _result = Finished;
        return _result;
    }
    int result = Finished;
    try {
        result = step();
    } catch (const adt::DetailedException& e) {
        adt::StringBuffer detail;
        detail.Append(e.Detailing()).Append("\n");
        adt::Exception::dumpStackTrace(e, detail, nullptr);
        result = showError(e.Text(), detail.c_str());
    } catch (const std::bad_alloc& e) {
        adt::StringBuffer detail;
        adt::Exception::dump(e, detail);
        result = showError("Недостаточно памяти для выполнения операции", detail.c_str());
    } catch (const std::exception& e) {
        adt::StringBuffer detail;
        adt::Exception::dump(e, detail);
        result = showError(e.what(), detail.c_str());
    } catch (...) {
        _state = Ended;
        undo();
        result = Finished;
    }
    _result = result;
    return _result;
}

int ClientUpdateProcess::step()
{
    switch (_state) {
    case Ended:
        return Finished;
    case ShowingError:
        return showError();
    case Asking:
        return askForUpdate();
    case Init:
        return init();
    case PrepareBackup:
        return prepareBackup();
    case PrepareNewVersion:
        return prepareNewVersion();
    case Download:
        return download();
    case Extract:
        return extract();
    case Backup:
        return backup();
    case CopyNewVersion:
        return copyNewVersion();
    case Launch:
        return launchNewClient();
    default:
        return Running;
    }
}

int ClientUpdateProcess::init()
{
    const std::string exe = slashes(runningExecutable(executablePath.c_str()));
    executablePath = lstr(exe);
    const std::string client = folderOf(exe);
    std::string work = client + "/autoupdate";
    if (targetName.Length() > 0)
        work += "/" + str(targetName);
    VersionInfo v;
    offeredVersion(v);
    const adt::LongString version =
        clientUpdateVersionText(int32_t(v.major), int32_t(v.minor), int32_t(v.build), int32_t(v.channelNumber),
                                v.channel.c_str());
    _clientFolder = lstr(client);
    _workFolder = lstr(work);
    _backupFolder = lstr(work + "/backup");
    _newVersionFolder = lstr(work + "/" + str(version));
    if (customVersionFlag)
        return prepareBackup();
    return askForUpdate();
}

gui::Window* ClientUpdateProcess::confirmUpdate()
{
    if (_confirmationWindow)
        return _confirmationWindow.get();
    const bool refuseIsCancel = serverConnection && (serverConnection->loginFlags() & 1) != 0;
    if (confirmWindowFactory) {
        confirmWindowFactory(_confirmationWindow, refuseIsCancel ? "Отмена" : nullptr);
        if (_confirmationWindow)
            _confirmationWindow->showModal(nullptr, nullptr);
        return _confirmationWindow.get();
    }
    VersionInfo offered;
    offeredVersion(offered);
    const adt::LongString running =
        clientUpdateVersionText(int32_t(app_version.major), int32_t(app_version.minor), int32_t(app_version.build),
                                int32_t(app_version.channelNumber), app_version.channel.c_str());
    const adt::LongString next =
        clientUpdateVersionText(int32_t(offered.major), int32_t(offered.minor), int32_t(offered.build),
                                int32_t(offered.channelNumber), offered.channel.c_str());
    const std::string text = "На сервере найдена новая версия клиента.\nОбновить текущую версию клиента " +
                             str(running) + " на новую " + str(next) + "?";
    _confirmationWindow =
        adt::UniquePtr<gui::Window>(gui::confirm("Запуск ПО", text.c_str(), true, "Обновить", "Нет", 2, 2, 1));
    return _confirmationWindow.get();
}

int ClientUpdateProcess::askForUpdate()
{
    _state = Asking;
    gui::Window* window = confirmUpdate();
    const int answer = window ? window->modalResult() : 2;
    if (answer == 0)
        return Running;
    _confirmationWindow.free();
    if (answer != 1) {
        adt::WriteLog(adt::LogInfo, "update client: the user declined the update");
        _state = Ended;
        undo();
        return Finished;
    }
    _counter = 0;
    _state = PrepareBackup;
    showProgress(ClientUpdateState::Downloading);
    return Running;
}

int ClientUpdateProcess::failAccess(const adt::LongString& path)
{
    const std::string text = std::string(accessText) + str(path);
    return showError(text.c_str(), nullptr);
}

int ClientUpdateProcess::createEmptyFolder(adt::LongString& path, int first)
{
    const int64_t start = adt::Clock();
    std::string candidate = str(path);
    int number = first;
    for (;;) {
        bool late = false;
        if (cleanupFolder(candidate, start, late)) {
            path = lstr(candidate);
            if (makeFolders(candidate))
                return 1;
        } else if (adt::Clock() - start > SliceMs) {
            _counter = number;
            return 2;
        }
        if (number > 99)
            return 0;
        candidate = str(path) + "-" + std::to_string(number++);
    }
}

int ClientUpdateProcess::prepareBackup()
{
    _state = PrepareBackup;
    if (!makeFolders(str(_workFolder)))
        return failAccess(_workFolder);
    switch (createEmptyFolder(_backupFolder, _counter)) {
    case 1:
        _counter = 0;
        _state = PrepareNewVersion;
        return Running;
    case 2:
        return Running;
    default:
        return failAccess(_backupFolder);
    }
}

int ClientUpdateProcess::prepareNewVersion()
{
    _state = PrepareNewVersion;
    switch (createEmptyFolder(_newVersionFolder, _counter)) {
    case 1:
        _counter = 0;
        return download();
    case 2:
        return Running;
    default:
        return failAccess(_newVersionFolder);
    }
}

int ClientUpdateProcess::download()
{
    if (customVersionFlag) {
        _state = Download;
        return Running;
    }
    _state = WaitingForServer;
    adt::MemoryTaggedWriter writer;
    serverConnection->updateInfo().storeForUpadate(writer);
    writer.Flush();
    adt::MemoryBuffer body;
    writer.AssignTo(body);
    uint32Check(body.Size());
    serverConnection->addNetTask(new DownloadClientRequest(this, std::move(body)));
    return Running;
}

void ClientUpdateProcess::customUpdateChunk(const void* data, size_t size)
{
    if (data)
        _archive.Append(data, size);
    else
        _state = Extract;
    showPercent(byteCount ? int(uint64_t(_archive.Size()) * 80 / byteCount) : 80);
}

bool ClientUpdateProcess::requestChunk(RequestCallbackTask*, const void*, int size)
{
    _received += uint64_t(size > 0 ? size : 0);
    const int32_t announced = serverConnection ? serverConnection->updateInfo().value4 : 0;
    showPercent(announced > 0 ? int(_received * 80 / uint64_t(announced)) : 80);
    // The request gathers the bytes itself.
    return false;
}

void ClientUpdateProcess::requestComplete(RequestCallbackTask* task)
{
    task->swapResultContent(_archive);
    _state = Extract;
    RequestCallback::requestComplete(task);
}

void ClientUpdateProcess::requestError(RequestCallbackTask* task)
{
    const adt::LongString text = task->failureText;
    const adt::LongString detail = task->failureDetail;
    RequestCallback::requestError(task);
    _result = showError(text.c_str(), detail.c_str());
}

int ClientUpdateProcess::extract()
{
    if (!_archiveReader) {
        _state = Extract;
        showProgress(ClientUpdateState::Extracting);
        _archiveReader = adt::UniquePtr<zip::ZipReader>(new zip::ZipReader(std::move(_archive)));
        _counter = 0;
    }
    const int64_t start = adt::Clock();
    const std::string product = productDescriptor.name;
    const std::string target = str(targetName);
    adt::MemoryBuffer content;
    while (size_t(_counter) < _archiveReader->entryCount()) {
        const zip::ZipEntry* entry = _archiveReader->getEntry(_counter);
        const std::string raw(entry->name.c_str(), size_t(entry->name.Length()));
        std::string name = slashes(std::string(raw.c_str()));
        if (isHostileName(name, raw.size())) {
            const std::string line = "update client: archive entry \"" + raw + "\" refused";
            adt::WriteLog(adt::LogError, line.c_str());
            return failAccess(lstr(str(_newVersionFolder) + "/" + name));
        }
        if (!target.empty()) {
            if (name == product)
                name = target;
            else if (name.size() >= product.size() + 4 && name.compare(0, product.size(), product) == 0 &&
                     name.compare(name.size() - 4, 4, ".x64") == 0)
                name = target + ".x64";
        }
        const std::string path = str(_newVersionFolder) + "/" + name;
        const std::string top = name.substr(0, name.find('/'));
        if (_nameSet.insert(top).second)
            _topLevelNames.pushBack(lstr(top));
        const std::string staged = str(_newVersionFolder);
        if (path.back() == '/') {
            const std::string folder = path.substr(0, path.size() - 1);
            if (!makeFoldersUnder(staged, name.substr(0, name.size() - 1)))
                return failAccess(lstr(folder));
        } else {
            const size_t slash = name.rfind('/');
            if (slash != std::string::npos && !makeFoldersUnder(staged, name.substr(0, slash)))
                return failAccess(lstr(folderOf(path)));
            uint32Check(entry->uncompressedSize);
            _archiveReader->getContentEntry(_counter, content);
            if (!writeExclusive(path, content.Data(), content.Size()))
                return failAccess(lstr(path));
        }
        ++_counter;
        if (adt::Clock() - start > SliceMs)
            return Running;
    }
    _nameSet.clear();
    return checkStaged();
}

// The package's own checksum list, when it brought one, must match what was
// unpacked before anything in the client folder moves.
int ClientUpdateProcess::checkStaged()
{
    const std::string product = productDescriptor.name;
    const std::string target = str(targetName);
    const std::string exe = target.empty() ? product : target;
    const std::string staged = str(_newVersionFolder) + "/" + exe;
    if (exists((exe + ".x64").c_str(), str(_newVersionFolder).c_str())) {
        VuroCrcFile list(staged.c_str(), "x64");
        list.load();
        if (target.empty()) {
            list.checkAll();
        } else {
            // The package's list names the product's executable, which was
            // unpacked under the target name.
            for (adt::ListItem* i = list.items().head; i; i = i->next) {
                const auto& item = *static_cast<const VuroCrcFile::VuroCrcItem*>(i);
                if (str(item.name) != product) {
                    list.checkFile(item.name.c_str());
                    continue;
                }
                VuroCrcFile::VuroCrcItem renamed;
                renamed.name = targetName;
                adt::LongString name;
                uint64_t hash = 0, size = 0;
                list.calcItem(renamed, name, hash, size);
                if (size != item.size)
                    throw adt::DetailedException("Invalid crc (file size)", target.c_str());
                if (hash != item.hash)
                    throw adt::DetailedException("Invalid crc", target.c_str());
            }
        }
    }
    _state = Backup;
    return Running;
}

int ClientUpdateProcess::backup()
{
    _state = Backup;
    showProgress(ClientUpdateState::Installing);
    const std::string client = str(_clientFolder);
    if (!sameFileSystem(client, str(_backupFolder)) || !sameFileSystem(client, str(_newVersionFolder)))
        return failAccess(_clientFolder);
    std::unordered_set<std::string> done;
    std::vector<std::string> always;
    for (const char* const* f = clientUpdateFolders; *f; ++f)
        always.emplace_back(*f);
    for (const char* const* f = clientUpdateFiles; *f; ++f)
        always.emplace_back(*f);
    for (const std::string& name : always) {
        if (!done.insert(name).second)
            continue;
        // A listed name the client folder lacks has nothing to keep.
        if (!exists(name.c_str(), client.c_str()))
            continue;
        if (!moveFile(name.c_str(), client.c_str(), _backupFolder.c_str(), _undoList))
            return failAccess(lstr(str(_backupFolder) + "/" + name));
    }
    for (size_t i = 0; i < _topLevelNames.count(); ++i) {
        const std::string name = str(_topLevelNames[i]);
        if (!done.insert(name).second || !exists(name.c_str(), client.c_str()))
            continue;
        if (!moveFile(name.c_str(), client.c_str(), _backupFolder.c_str(), _undoList))
            return failAccess(lstr(str(_backupFolder) + "/" + name));
    }
    _state = CopyNewVersion;
    return Running;
}

int ClientUpdateProcess::copyNewVersion()
{
    for (size_t i = 0; i < _topLevelNames.count(); ++i) {
        const char* name = _topLevelNames[i].c_str();
        if (!moveFile(name, _newVersionFolder.c_str(), _clientFolder.c_str(), _undoList))
            return failAccess(lstr(str(_clientFolder) + "/" + name));
    }
    _state = Launch;
    return Running;
}

int ClientUpdateProcess::launchNewClient()
{
    _state = Launch;
    showProgress(ClientUpdateState::Installing);
    // Everything exec needs is built before the fork: the child only calls it.
    adt::LongString exePath;
    adt::Array<const char*> arguments;
    adt::Array<adt::LongString> strings;
    adt::Array<adt::LongString> secrets;
    makeCmdLine(_clientFolder.c_str(), exePath, arguments, strings, secrets);
    const std::string exe = str(exePath);
    std::vector<const char*> argv{exe.c_str()};
    for (size_t i = 0; i < arguments.count(); ++i)
        argv.push_back(arguments[i]);
    argv.push_back(nullptr);
    adt::Array<const char*> envp;
    adt::Array<adt::LongString> envStrings;
    makeChildEnvironment(secrets, envp, envStrings);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return halt();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::execve(exe.c_str(), const_cast<char* const*>(argv.data()), const_cast<char* const*>(envp.data()));
        const int error = errno;
        ssize_t ignored = ::write(report[1], &error, sizeof error);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return halt();
    }
    int error = 0;
    ssize_t n;
    do
        n = ::read(report[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == 0) {
        // The new client runs: this one ends at once, without its shutdown.
        adt::WriteLog(adt::LogInfo, "update client: the new client started");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    undo();
    const std::string text = "Не удалось запустить " + exe + ": " + std::strerror(error);
    return showError(text.c_str(), nullptr);
}

int ClientUpdateProcess::showError(const char* text, const char* detail)
{
    _state = ShowingError;
    // The old client goes back at once: a failure never leaves a half
    // installed folder behind, even if this process ends before the box closes.
    undo();
    if (_errorWindow) {
        if (_errorWindow->modalResult() == 0)
            return Running;
        _state = Ended;
        undo();
        return Finished;
    }
    if (text)
        adt::WriteLog(adt::LogError, (std::string("update client: ") + text).c_str());
    adt::StringBuffer full;
    if (text) {
        full.Append(detail ? detail : "").Append("\n");
    }
    adt::CallStack().dump(0, full, "\tat ");
    _errorWindow = adt::UniquePtr<gui::Window>(gui::create_error_dialog(text ? text : "", full.c_str()));
    if (_errorWindow) {
        _errorWindow->showModal(nullptr, nullptr);
        return Running;
    }
    _state = Ended;
    undo();
    return Finished;
}

} // namespace core
