// The settings button's menu of the start screen: clearing the login
// history, the lines per wheel step, the server console and the
// authorization keys.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_folder.h"
#include "adt/adt_log.h"
#include "common/authorized_key.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/core/file_dialog_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/widgets/button_style.h"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/gui_inplace_list.h"
#include "thinclient/gui/widgets/label_style.h"
#include "thinclient/gui/widgets/theme.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/launch_panel.h"
#include "thinclient/syswin/popup_search_input.h"
#include "thinclient/syswin/launch_panel_styles.h"
#include "thinclient/syswin/line_count_window.h"
#include "thinclient/syswin/login_history.h"
#include "thinclient/syswin/login_window_services.h"

namespace gui {

namespace {

enum SettingsId : int32_t {
    ClearHistory = 0,
    WheelLines = 1,
    ServerConsole = 3,
    InstallKey = 5,
    RemoveKey = 6,
};

constexpr size_t MaxKeyCount = 65535;
const char* const KeyExtension = ".ppk";

MenuItem* settingsMenuItems()
{
    static MenuItem items[] = {
        MenuItem::entry(ClearHistory, "Очистить историю входа"),
        MenuItem::entry(WheelLines, "Изменить количество строк прокручиваемое колёсиком мыши"),
        MenuItem::separator(),
        MenuItem::entry(ServerConsole, "Консоль управления сервером (davezadov)"),
        MenuItem::separator(),
        MenuItem::entry(InstallKey, "Установить ключ аутентификации"),
        MenuItem::entry(RemoveKey, "Удалить ключ аутентификации"),
        MenuItem::null(),
    };
    return items;
}

// The launch panel's own look on the window that the main window's menu
// shows plainly.
class LaunchPanelLineScrollCountWindow : public LineCountScrollByMouseWheelSettingWindow {
public:
    LaunchPanelLineScrollCountWindow(int current, LaunchItemsPanel& panel)
        : LineCountScrollByMouseWheelSettingWindow(current)
    {
        style(panel.windowStyle());
        this->panel.label.style(gui::labelStyle());
        this->panel.fitLabelHeight();
        this->panel.saveButton.style(gui::buttonStyle());
        this->panel.saveButton.size(this->panel.saveButton.w(), 40);
        this->panel.input.input.style = gui::editStyle();
        this->panel.input.size(this->panel.input.w(), 30);
        // The width of the client area stays; its height follows the rows.
        const int clientHeight = this->panel.saveButton.h() + this->panel.label.h() + this->panel.input.h() + 90;
        size(ClientWidth + client_dw(), clientHeight + client_dh());
    }
};

std::string baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

[[noreturn]] void throwFileError(const char* format, const std::string& path)
{
    const int error = errno;
    char text[4200];
    std::snprintf(text, sizeof text, format, path.c_str());
    throw adt::LastError(uint32_t(error), text);
}

// Copies the key into the folder for its owner alone: a new file made with
// O_EXCL beside the target is filled and renamed into place, so that a
// half-written key never shows and nothing the name points at elsewhere is
// written through. A symbolic link in the key's place is refused.
void installKeyFile(const std::string& source, const std::string& folder)
{
    const std::string target = folder + "/" + baseName(source.c_str());
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        throw adt::Exception(("Ключ не установлен: на его месте символическая ссылка: " + target).c_str());
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throwFileError("open(%s)", source);
    std::string temporary = folder + "/.key-XXXXXX";
    const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        throwFileError("open(%s)", folder + "/.key-XXXXXX");
    }
    auto fail = [&](const char* format, const std::string& path) {
        const int error = errno;
        ::close(in);
        ::close(out);
        ::unlink(temporary.c_str());
        errno = error;
        throwFileError(format, path);
    };
    if (::fchmod(out, 0600) != 0)
        fail("chmod(%s)", temporary);
    char block[1024];
    for (;;) {
        const ssize_t n = ::read(in, block, sizeof block);
        if (n == 0)
            break;
        if (n < 0)
            fail("read(%s)", source);
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = ::write(out, block + done, size_t(n - done));
            if (written < 0)
                fail("write(%s)", temporary);
            done += written;
        }
    }
    if (::fsync(out) != 0)
        fail("fsync(%s)", temporary);
    ::close(in);
    if (::close(out) != 0) {
        ::unlink(temporary.c_str());
        throwFileError("close(%s)", temporary);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        throwFileError("rename(%s)", target);
    }
}

// The server console belongs to the application shell. Deferred: the
// switch destroys the start screen whose menu calls it.
void switchToServerConsole(void*)
{
    mainWindow_switchToDAVezadov();
}

} // namespace

void LaunchItemsPanel::doSettingsPopup(const core::Point& at)
{
    const adt::Array<adt::LongString>& keys = authorizationKeysItems();
    if (keys.count() > MaxKeyCount)
        throw adt::Exception(("Authorization keys count is bigger than " + std::to_string(MaxKeyCount)).c_str());
    _keysSubmenu.clear();
    for (size_t i = 0; i < keys.count(); ++i) {
        if (i)
            _keysSubmenu.pushBack(MenuItem::separator());
        MenuItem item = MenuItem::entry(RemoveKey, keys[i].c_str());
        item.tag = int32_t(i);
        _keysSubmenu.pushBack(item);
    }
    _keysSubmenu.pushBack(MenuItem::null());
    MenuItem* items = settingsMenuItems();
    for (MenuItem* item = items; !item->is_end(); ++item)
        if (item->id == RemoveKey) {
            item->enabled(keys.count() > 0);
            item->submenu = keys.count() ? _keysSubmenu.data() : nullptr;
        }
    _menu->items(items);
    _menu->_afterPopupSignal.attach(this, afterSettingsPopupExecuted);
    _menu->popupAt(at, items);
    if (auto* tile = dynamic_cast<LaunchConfigItemPanel*>(_current))
        tile->doPopup(true);
}

void LaunchItemsPanel::afterSettingsPopupExecuted(core::Signal& signal)
{
    auto* panel = static_cast<LaunchItemsPanel*>(signal.receiver);
    const auto* item = static_cast<const MenuItem*>(signal.data);
    ADT_ASSERT(panel != nullptr && item != nullptr);
    switch (item->id) {
    case ClearHistory: panel->clearLoginHistory(); break;
    case WheelLines: panel->changeLineCountScrolledByMouseWheel(); break;
    case ServerConsole: Fl::add_timeout(0, switchToServerConsole, nullptr); break;
    case InstallKey: Fl::add_timeout(0, installCertificateTimeout, panel); break;
    case RemoveKey: {
        const adt::Array<adt::LongString>& keys = panel->authorizationKeysItems();
        ADT_ASSERT(item->tag >= 0 && size_t(item->tag) < keys.count());
        panel->removeAuthorizationKey(keys[size_t(item->tag)]);
        break;
    }
    default: ADT_UNHANDLED_SWITCH(item->id);
    }
}

void LaunchItemsPanel::clearLoginHistory()
{
    LoginHistory* history = loginHistory();
    history->users.clear();
    history->servers.clear();
    history->store();
}

void LaunchItemsPanel::changeLineCountScrolledByMouseWheel()
{
    freeDialog();
    adt::UniquePtr<Window> window(
        new LaunchPanelLineScrollCountWindow(theme::scrollLineCountScrolledByMouseWheel, *this));
    showModalDialog(std::move(window), lineCountWindowClosed, waitDialog);
}

void LaunchItemsPanel::lineCountWindowClosed(core::Signal& signal)
{
    auto* panel = static_cast<LaunchItemsPanel*>(signal.receiver);
    auto* window = dynamic_cast<LineCountScrollByMouseWheelSettingWindow*>(panel->_dialog.get());
    ADT_ASSERT(window != nullptr);
    if (window->modalResult() == 1)
        panel->launchConfiguration()->lineCountScrolledByMouseWheel(window->lineCountScrolledByMouseWheel());
    panel->freeDialog();
}

void LaunchItemsPanel::installCertificateTimeout(void* panel)
{
    static_cast<LaunchItemsPanel*>(panel)->installCertificate();
}

void LaunchItemsPanel::installCertificate()
{
    Fl::remove_timeout(installCertificateTimeout, this);
    const char* const filterTexts[] = {"Файлы ключей (*.ppk)"};
    adt::LongString path;
    int filterIndex = 0;
    if (NFDOpenDialog("ppk", nullptr, nullptr, filterTexts, 1, path, filterIndex, false) != 1)
        return;
    installAuthorizationKeyFile(path.c_str());
    _keyListData = nullptr;
}

std::string installAuthorizationKeyFile(const char* source)
{
    const std::string folder(authorizedKeyFolder.c_str());
    ADT_ASSERT(!folder.empty());
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        adt::MakeRecursiveDirectory(folder.substr(0, slash).c_str(), true);
    createAuthorizedKeyFolder(authorizedKeyFolder);
    installKeyFile(source, folder);
    return baseName(source);
}

void LaunchItemsPanel::removeAuthorizationKey(adt::LongString key)
{
    ADT_ASSERT(authorizedKeyFolder.Length() > 0);
    ADT_ASSERT(key.Length() > 0);
    bool listed = false;
    for (const adt::LongString& name : authorizationKeysItems())
        listed = listed || name.Equals(key);
    ADT_ASSERT(listed);
    const std::string path = std::string(authorizedKeyFolder.c_str()) + "/" + key.c_str() + KeyExtension;
    adt::File::Delete(path.c_str());
    _keyListData = nullptr;
}

const adt::Array<adt::LongString>& LaunchItemsPanel::authorizationKeysItems() const
{
    return authorizationKeysListData()->rows;
}

adt::SharedPtr<TextInplaceListData> LaunchItemsPanel::authorizationKeysListData() const
{
    if (!_keyListData.get()) {
        _keyListData = gui::authorizationKeysListData();
        // Typing completes a key name by its beginning.
        _keyListData->freeText = false;
    }
    return _keyListData;
}

} // namespace gui
