#include "thinclient/syswin/login_panel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "adt/adt_assert.h"
#include "common/session_data.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/core/file_dialog_services.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/startup_vars.h"
#include "thinclient/core/text_utils.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/grid/gui_inplace_popup_list.h"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/launch_pictures.h"
#include "thinclient/syswin/login_history.h"
#include "thinclient/syswin/login_window.h"
#include "thinclient/syswin/login_window_services.h"
#include "thinclient/syswin/popup_search_input.h"
#include "thinclient/syswin/process_login.h"

namespace gui {

adt::LongString developerLoginUser;
adt::LongString developerLoginServer;

namespace {

constexpr int FontSize = 10;
constexpr int WindowIcon = 9059;
constexpr int ButtonGap = 8;
const char* const KeyExtension = ".ppk";
const char* const MoreText = "Дополнительно >>";

const char* const headerTexts[2][3] = {
    {"Введите имя и пароль, которые будут", "идентифицировать Вас как пользователя программы", nullptr},
    {"Введите имя и пароль, которые", "будут идентифицировать Вас", "как пользователя программы"},
};

MenuItem* panelMenuItems()
{
    static MenuItem items[] = {
        MenuItem::entry(LoginPanel::ClearUsers, "Очистить историю имен пользователей"),
        MenuItem::entry(LoginPanel::ClearServers, "Очистить историю сервера"),
        MenuItem::entry(LoginPanel::RemoveKeys, "Очистить аутентификационные данные"),
        MenuItem::separator(),
        MenuItem::entry(LoginPanel::InstallKey, "Установить ключ аутентификации"),
        MenuItem::null(),
    };
    return items;
}

bool isKeyFileName(const char* name)
{
    const size_t n = std::strlen(name);
    const size_t e = std::strlen(KeyExtension);
    return n > e && std::strcmp(name + n - e, KeyExtension) == 0;
}

// Calls f with the path of every key file of the keys folder: entries that
// are no folders and whose names end with ".ppk".
template <class F>
void forEachKeyFile(F f)
{
    if (!authorizedKeyFolder.Length())
        return;
    DIR* dir = ::opendir(authorizedKeyFolder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isKeyFileName(entry->d_name))
            continue;
        const std::string path = std::string(authorizedKeyFolder.c_str()) + "/" + entry->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            f(path);
    }
    ::closedir(dir);
}

int textWidth(const char* text)
{
    fl_font(0, FontSize);
    return int(fl_width(text));
}

void styleField(InputGroup& field, const char* tooltip)
{
    field.input.textFont = 0;
    field.input.textSize = FontSize;
    field.labelsize(FontSize);
    field.copy_tooltip(tooltip);
}

} // namespace

// --- the header

LoginHeader::LoginHeader(int v) : Group(nullptr, ws0x0), variant(v)
{
    adt::MemoryBuffer bytes;
    bytes.Assign(launch_picture_person, launch_picture_person_size);
    picture = new Image(std::move(bytes), nullptr);
    picture->setResourceParams(false, true, true, true, false);
    add(picture);
    int width = 0;
    int height = 0;
    if (variant < 2) {
        for (int i = 0; i < 3 && headerTexts[variant][i]; ++i) {
            lines[i] = new Label(headerTexts[variant][i], ws120x20);
            lines[i]->labelsize(FontSize);
            lines[i]->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
            fl_font(0, FontSize);
            lines[i]->size(textWidth(headerTexts[variant][i]) + 4, fl_height());
            add(lines[i]);
            if (i < 2)
                width = std::max(width, lines[i]->w());
        }
        height = lines[0]->h() + lines[1]->h() + 6;
        if (variant == 1)
            height += lines[2]->h() + 2;
    }
    const int column = 2 * PictureSize;
    size(column + width, std::max(height, PictureSize));
}

LoginHeader::~LoginHeader() = default;

void LoginHeader::placeChildren()
{
    const int column = 2 * PictureSize;
    int top = y() + 2;
    for (Label* line : lines) {
        if (!line)
            continue;
        line->position(x() + column, top);
        top += line->h() + 2;
    }
    if (variant == 2) {
        const int width = centreWidth > 0 ? centreWidth : w();
        picture->resize(x() + (width - PictureSize) / 2, y(), PictureSize, PictureSize);
    } else {
        picture->resize(x() + (column - PictureSize) / 2, y() + (h() - PictureSize) / 2, PictureSize, PictureSize);
    }
}

// --- the history lists

int UserListData::getRowCount()
{
    return int(history.users.count());
}

void UserListData::getRowText(int row, adt::LongString& text)
{
    text = history.users[size_t(row)];
}

int UserListData::getColumnWidth()
{
    int widest = 0;
    adt::LongString text;
    for (int i = 0; i < getRowCount(); ++i) {
        getRowText(i, text);
        widest = std::max(widest, textWidth(text.c_str()));
    }
    return widest;
}

int UserListData::getRowHeight()
{
    fl_font(0, FontSize);
    return fl_height() + 4;
}

int ServerListData::getRowCount()
{
    return int(history.servers.count());
}

void ServerListData::getRowText(int row, adt::LongString& text)
{
    text = history.servers[size_t(row)].server;
}

// --- the panel

LoginPanel::LoginPanel(int cancel)
    : Group(nullptr, ws0x0), userLabel("Имя пользователя", ws120x20), passwordLabel("Пароль", ws120x20),
      serverLabel("Сервер", ws120x20), databaseLabel("База данных", ws120x20),
      keyLabel("Ключ авторизации", ws120x20), okButton("ОК", 0), cancelButton("Отмена", 0), cancelResult(cancel)
{
    for (int i = 0; i < 3; ++i) {
        headers[i] = new LoginHeader(i);
        add(headers[i]);
    }
    Label* labels[] = {&userLabel, &passwordLabel, &serverLabel, &databaseLabel, &keyLabel};
    for (Label* label : labels) {
        label->labelsize(FontSize);
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }
    styleField(userField, "Введите имя пользователя");
    styleField(serverField, "Введите имя сервера");
    styleField(databaseField, "Введите имя базы");
    styleField(keyField, "Введите имя ключа авторизации");
    passwordField.type(FL_SECRET_INPUT);
    passwordField.textProps(0, FontSize, FL_BLACK);
    passwordField.labelsize(FontSize);
    passwordField.copy_tooltip("Введите пароль пользователя");

    add(&userLabel);
    add(&userField);
    add(&passwordLabel);
    add(&passwordField);
    if (loginWelcome.Length()) {
        welcomeLabel = new Label(loginWelcome.c_str(), ws120x20);
        welcomeLabel->labelsize(FontSize);
        welcomeLabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        add(welcomeLabel);
    }
    add(&serverLabel);
    add(&serverField);
    add(&databaseLabel);
    add(&databaseField);
    add(&keyLabel);
    add(&keyField);
    for (Button* b : {&okButton, &cancelButton}) {
        b->labelsize(FontSize);
        b->size(78, 24);
        add(b);
    }
    okButton.shortcut(FL_Enter);
    cancelButton.shortcut(FL_Escape);
    okButton.callback(callbackConnectToServer, this);
    cancelButton.callback(callbackCancel, this);
    moreButton = new Button(MoreText, 0);
    moreButton->labelsize(FontSize);
    moreButton->size(textWidth(MoreText) + 24, 24);
    moreButton->callback(callbackServerSetup, this);
    add(moreButton);

    // The drop-down buttons of the three list fields.
    userField.uiType(2, 0);
    userField.typeButton1.callback(callbackUserList, this);
    serverField.uiType(2, 0);
    serverField.typeButton1.callback(callbackServerList, this);
    databaseField.uiType(2, 0);
    databaseField.typeButton1.callback(callbackAgentList, this);

    history = new LoginHistory;
    history->load();
    userListData = new UserListData(*history);
    serverListData = new ServerListData(*history);
    // Typed names are completed from the list; servers only match.
    userField.input.setListData(adt::SharedPtr<InplaceListData>(userListData), nullptr, 0, adt::LongString());
    userField.input.restrictToList = false;
    userField.input.completionMode = 1;
    serverField.input.setListData(adt::SharedPtr<InplaceListData>(serverListData), nullptr, 0, adt::LongString());
    serverField.input.restrictToList = false;
    serverField.input.listMatchCallback = serverListMatched;
    serverField.input.listMatchUserData = this;

    if (userName.Length() || history->users.count() == 0)
        history->setUser(userName);
    else
        userName = history->users[0];
    setFieldText(keyField, core::explicitAuthorizedKey.Length() ? core::explicitAuthorizedKey : history->keyName);
    if (serverName.Length() || history->servers.count() == 0) {
        history->setServer(serverName, agentName);
    } else {
        serverName = history->servers[0].server;
        agentName = history->servers[0].agent;
    }
    showField(serverField, serverLabel, false);
    showField(databaseField, databaseLabel, false);
    showField(keyField, keyLabel, false);
    setFieldText(userField, userName);
    userField.input.position(userField.input.textLength, 0);
    // A password given for one connection is never offered for another: only
    // the command line's own connection starts with its password.
    passwordField.value(commandLinePassword(serverName, agentName, userName).c_str());
    setFieldText(serverField, serverName);
    setFieldText(databaseField, agentName);
    if (httpServerPort) {
        for (InputGroup* field : {&serverField, &databaseField}) {
            field->groupFlags |= InputGroup::ReadOnly;
            field->input.type(uchar(field->input.type() | Input::ReadOnlyFlag));
            field->uiType(0, 0);
        }
    }
}

LoginPanel::~LoginPanel()
{
    Fl::remove_timeout(installTimeout, this);
    Fl::remove_timeout(removeTimeout, this);
    Fl::remove_timeout(agentNameTimeout, this);
    if (agentListData)
        agentListData->host = nullptr;
    userPopup.free();
    serverPopup.free();
    agentPopup.free();
    Label* labels[] = {&userLabel, &passwordLabel, &serverLabel, &databaseLabel, &keyLabel};
    for (Label* label : labels)
        remove(label);
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(&userField), static_cast<Fl_Widget*>(&passwordField),
                         static_cast<Fl_Widget*>(&serverField), static_cast<Fl_Widget*>(&databaseField),
                         static_cast<Fl_Widget*>(&keyField), static_cast<Fl_Widget*>(&okButton),
                         static_cast<Fl_Widget*>(&cancelButton)})
        remove(w);
}

LoginPanel::Tier LoginPanel::tier()
{
    const int w = viewport_w();
    return w >= 480 ? Wide : w >= 348 ? Medium : Narrow;
}

void LoginPanel::setFieldText(InputGroup& field, const adt::LongString& text)
{
    if (text.Equals(adt::LongString(field.input.value())))
        return;
    field.input.value(text.c_str());
    field.do_callback();
}

void LoginPanel::showField(InputGroup& field, Label& label, bool on)
{
    if (on) {
        field.show();
        if (_tier != Wide)
            label.show();
        else
            label.hide();
    } else {
        field.hide();
        label.hide();
    }
}

void LoginPanel::applyTier(Tier t)
{
    _tier = t;
    struct Pair {
        InputGroup* field;
        Fl_Widget* plain;
        Label& label;
    } pairs[] = {{&userField, nullptr, userLabel},
                 {nullptr, &passwordField, passwordLabel},
                 {&serverField, nullptr, serverLabel},
                 {&databaseField, nullptr, databaseLabel},
                 {&keyField, nullptr, keyLabel}};
    for (Pair& p : pairs) {
        Fl_Widget* w = p.field ? static_cast<Fl_Widget*>(p.field) : p.plain;
        if (t == Wide) {
            w->label(p.label.label());
            w->align(FL_ALIGN_LEFT);
            p.label.hide();
        } else {
            w->label(nullptr);
        }
        w->size(WidgetDeafultSizes::_w[ws120x20], WidgetDeafultSizes::_h[ws120x20]);
    }
    if (t != Wide) {
        userLabel.show();
        passwordLabel.show();
        const bool server = serverField.visible();
        if (server) {
            serverLabel.show();
            databaseLabel.show();
        } else {
            serverLabel.hide();
            databaseLabel.hide();
        }
        if (server && hasAuthorizedKeys())
            keyLabel.show();
        else
            keyLabel.hide();
    }
    for (int i = 0; i < 3; ++i) {
        if (i == t)
            headers[i]->show();
        else
            headers[i]->hide();
    }
}

void LoginPanel::calc_size(int& W, int& H)
{
    if (!_layoutReady) {
        applyTier(tier());
        _layoutReady = true;
    }
    const bool narrow = _tier == Narrow;
    const int ml = narrow ? 12 : 24;
    const int mt = narrow ? 6 : 12;
    const int L = x() + client_dx() + ml;
    const int T = y() + client_dy() + mt;

    struct Row {
        Fl_Widget* field;
        Label* label;
        int labelGap;
    };
    Row rows[] = {{&userField, &userLabel, 4},
                  {&passwordField, &passwordLabel, 4},
                  {&serverField, &serverLabel, 8},
                  {&databaseField, &databaseLabel, 8},
                  {&keyField, &keyLabel, 8}};
    const bool labelsAbove = _tier != Wide;

    // The label column: the widest label drawn outside its field.
    int l = 0;
    if (!labelsAbove)
        for (Row& r : rows)
            if (r.field->visible() && r.field->label())
                l = std::max(l, textWidth(r.field->label()) + 8);
    int content = 0;
    for (Row& r : rows) {
        if (!r.field->visible())
            continue;
        content = std::max(content, r.field->w() + (labelsAbove ? 0 : l));
        if (labelsAbove && r.label->visible()) {
            fl_font(0, FontSize);
            r.label->size(textWidth(r.label->label()) + 4, fl_height());
            content = std::max(content, r.label->w());
        }
    }
    if (welcomeLabel) {
        fl_font(0, FontSize);
        welcomeLabel->size(textWidth(welcomeLabel->label()) + 4, fl_height());
        content = std::max(content, welcomeLabel->w());
    }
    LoginHeader* header = headers[_tier];
    if (_tier != Narrow)
        content = std::max(content, header->w());

    for (Row& r : rows) {
        if (!r.field->visible())
            continue;
        const int fw = labelsAbove ? std::max(content, 2 * cancelButton.w() + 8) : content - l - 24;
        r.field->size(std::max(fw, 40), r.field->h());
    }
    for (Row& r : rows)
        if (r.field->visible())
            content = std::max(content, (labelsAbove ? 0 : l) + r.field->w());
    okButton.size(cancelButton.w(), okButton.h());
    const bool moreInRow = moreButton && moreButton->visible() && !narrow;
    content = std::max(content, okButton.w() + ButtonGap + cancelButton.w() +
                                    (moreInRow ? ButtonGap + moreButton->w() : 0));

    header->position(x() + client_dx(), y() + client_dy());
    header->centreWidth = content + 2 * ml;
    header->placeChildren();
    int top = T + header->h();
    auto place = [&](Row& r) {
        if (!r.field->visible())
            return;
        if (labelsAbove && r.label->visible()) {
            r.label->position(L, top);
            top += r.label->h() + r.labelGap;
        }
        r.field->position(L + l, top);
        top += r.field->h() + 8;
    };
    place(rows[0]);
    place(rows[1]);
    if (welcomeLabel) {
        welcomeLabel->position(L, top);
        top += welcomeLabel->h() + 8;
    }
    if (serverField.visible()) {
        top += narrow ? 12 : 24;
        place(rows[2]);
        place(rows[3]);
        place(rows[4]);
    }
    top += (narrow ? 6 : 12) - 8;
    const int right = L + content;
    int bottom = top + okButton.h();
    if (narrow) {
        cancelButton.position(right - cancelButton.w(), top);
        okButton.position(cancelButton.x() - ButtonGap - okButton.w(), top);
        if (moreButton && moreButton->visible()) {
            moreButton->position(L + (content - moreButton->w()) / 2, top + okButton.h() + ButtonGap);
            bottom = moreButton->y() + moreButton->h();
        }
    } else {
        int edge = right;
        if (moreInRow) {
            moreButton->position(edge - moreButton->w(), top);
            edge = moreButton->x() - ButtonGap;
        }
        cancelButton.position(edge - cancelButton.w(), top);
        okButton.position(cancelButton.x() - ButtonGap - okButton.w(), top);
    }
    W = content + 2 * ml + client_dw();
    H = bottom - T + 2 * mt + client_dh();
}

void LoginPanel::draw()
{
    Group::draw();
    if (!serverField.visible())
        return;
    const bool narrow = _tier == Narrow;
    const Fl_Widget* above = welcomeLabel ? static_cast<Fl_Widget*>(welcomeLabel) : &passwordField;
    const Fl_Widget* below = _tier == Wide ? static_cast<Fl_Widget*>(&serverField) : &serverLabel;
    const int lineY = (above->y() + above->h() + below->y()) / 2;
    const int left = x() + (narrow ? 14 : 20);
    const int right = x() + w() - (narrow ? 15 : 21);
    fl_color(52);
    fl_line(left, lineY, right, lineY);
    fl_color(54);
    fl_line(left, lineY + 1, right, lineY + 1);
}

int LoginPanel::handle(int event)
{
    const int used = Group::handle(event);
    if (used || event != FL_RELEASE || Fl::event_button() != FL_RIGHT_MOUSE)
        return used;
    if (!popupMenu)
        popupMenu = new PopupMenu;
    MenuItem* items = panelMenuItems();
    popupMenu->items(items);
    popupMenu->_afterPopupSignal.attach(this, afterPopupMenu);
    popupMenu->popupAt(Fl::event_x(), Fl::event_y(), items);
    return 1;
}

void LoginPanel::afterPopupMenu(core::Signal& signal)
{
    auto* panel = static_cast<LoginPanel*>(signal.receiver);
    const auto* item = static_cast<const MenuItem*>(signal.data);
    ADT_ASSERT(panel != nullptr && item != nullptr);
    panel->command(item->id);
}

void LoginPanel::command(int id)
{
    switch (id) {
    case ClearUsers:
        if (history->users.count() > 1)
            history->users.setCount(1);
        break;
    case ClearServers:
        if (history->servers.count() > 1)
            history->servers.setCount(1);
        break;
    case RemoveKeys: Fl::add_timeout(0, removeTimeout, this); break;
    case InstallKey: Fl::add_timeout(0, installTimeout, this); break;
    default: ADT_UNHANDLED_SWITCH(id);
    }
}

// --- connecting

void LoginPanel::callbackConnectToServer(Fl_Widget*, void* data)
{
    static_cast<LoginPanel*>(data)->connect(false);
}

void LoginPanel::connect(bool osUser)
{
    // An OK after a login as the operating-system user is a login with the
    // typed name and password again.
    if (!osUser)
        currentADLogin = false;
    if (!stateWindow)
        stateWindow = new LoginStateWindow;
    stateWindow->showModal(nullptr, nullptr);
    serverName = serverField.input.value();
    agentName = databaseField.input.value();
    userName = userField.input.value();
    userPassword = passwordField.value();
    if (hasAuthorizedKeys()) {
        adt::LongString key(keyField.input.value());
        core::trimString(key);
        history->keyName = key;
    } else {
        history->keyName = adt::LongString();
    }
    // Only a plain file name of the keys folder is used as the key.
    core::explicitAuthorizedKey = plainAuthorizationKeyName(history->keyName);
    history->store();
    processLogin();
    checkAgentNameAsync();
}

void LoginPanel::checkAgentNameAsync()
{
    if (!serverConnection)
        return;
    const int state = serverConnection->getConnectionState();
    if (state != CS_CONNECTED && state != CS_ERROR && state != CS_ERROR_CLOSED) {
        Fl::add_timeout(0, agentNameTimeout, this);
        return;
    }
    if (state == CS_CONNECTED && !application::agentName().Equals(agentName))
        agentName = application::agentName();
}

void LoginPanel::agentNameTimeout(void* panel)
{
    static_cast<LoginPanel*>(panel)->checkAgentNameAsync();
}

bool LoginPanel::loginAsSystemUser()
{
    adt::LongString name;
    if (!core::getSystemCurrentUser(name, false) || !name.Length())
        return false;
    userName = name;
    setFieldText(userField, name);
    passwordField.value("");
    userPassword = adt::LongString();
    currentADLogin = true;
    connect(true);
    return true;
}

bool LoginPanel::developerLogin()
{
    if (!developerLoginUser.Length() || !developerLoginServer.Length())
        return false;
    setFieldText(userField, developerLoginUser);
    passwordField.value("");
    setFieldText(serverField, developerLoginServer);
    connect(false);
    return true;
}

void LoginPanel::callbackCancel(Fl_Widget*, void* data)
{
    auto* panel = static_cast<LoginPanel*>(data);
    if (panel->cancelResult != 0)
        if (auto* window = dynamic_cast<Window*>(panel->parent())) {
            window->modalResult(panel->cancelResult);
            return;
        }
    mainWindow_quit(1);
}

void LoginPanel::callbackServerSetup(Fl_Widget*, void* data)
{
    auto* panel = static_cast<LoginPanel*>(data);
    panel->moreButton->deactivate();
    panel->showExtendedFields();
}

void LoginPanel::showExtendedFields()
{
    showField(serverField, serverLabel, true);
    showField(databaseField, databaseLabel, true);
    showField(keyField, keyLabel, hasAuthorizedKeys());
    if (auto* window = dynamic_cast<Window*>(parent()))
        window->relayout();
    damage_viewport();
}

// --- pick lists

void LoginPanel::openList(adt::UniquePtr<InplacePopupList>& popup, adt::SharedPtr<InplaceListData> data,
                          InputGroup& field, void (*closed)(core::Signal&))
{
    int row = -1;
    adt::LongString text;
    for (int i = 0; i < data->getRowCount(); ++i) {
        data->getRowText(i, text);
        if (text.Equals(adt::LongString(field.input.value()))) {
            row = i;
            break;
        }
    }
    popup.free();
    popup = new InplacePopupList(data, &field.input, 0);
    popup->anchor(field.x(), field.y(), field.x() + field.w(), field.y() + field.h());
    popup->changeRow(row, 0);
    data->currentIndex(row);
    popup->showModal(this, closed);
}

void LoginPanel::callbackUserList(Fl_Widget*, void* data)
{
    auto* panel = static_cast<LoginPanel*>(data);
    panel->openList(panel->userPopup, adt::SharedPtr<InplaceListData>(panel->userListData), panel->userField,
                    userPopupClick);
}

void LoginPanel::userPopupClick(core::Signal& signal)
{
    auto* panel = static_cast<LoginPanel*>(signal.receiver);
    const int row = panel->userListData->currentIndex();
    if (panel->userPopup && panel->userPopup->modalResult() == 1 && row >= 0 &&
        row < panel->userListData->getRowCount())
        setFieldText(panel->userField, panel->history->users[size_t(row)]);
    Fl::focus(&panel->userField.input);
}

void LoginPanel::callbackServerList(Fl_Widget*, void* data)
{
    auto* panel = static_cast<LoginPanel*>(data);
    panel->openList(panel->serverPopup, adt::SharedPtr<InplaceListData>(panel->serverListData),
                    panel->serverField, serverPopupClick);
}

void LoginPanel::serverPopupClick(core::Signal& signal)
{
    auto* panel = static_cast<LoginPanel*>(signal.receiver);
    if (panel->serverPopup && panel->serverPopup->modalResult() == 1)
        panel->serverSelected(false);
}

void LoginPanel::serverSelected(bool keepFocus)
{
    const int row = serverListData->currentIndex();
    if (row < 0 || row >= serverListData->getRowCount())
        return;
    const LoginServerHistory& pair = history->servers[size_t(row)];
    setFieldText(serverField, pair.server);
    setFieldText(databaseField, pair.agent);
    updateTitle();
    if (!keepFocus)
        Fl::focus(&serverField.input);
}

void LoginPanel::serverListMatched(Input* field, void* data)
{
    auto* panel = static_cast<LoginPanel*>(data);
    int row = -1;
    for (size_t i = 0; i < panel->history->servers.count(); ++i)
        if (panel->history->servers[i].server.Equals(adt::LongString(field->value()))) {
            row = int(i);
            break;
        }
    panel->serverListData->currentIndex(row);
    panel->serverSelected(true);
}

void LoginPanel::callbackAgentList(Fl_Widget*, void* data)
{
    auto* panel = static_cast<LoginPanel*>(data);
    const bool shift = (Fl::event_state() & FL_SHIFT) != 0;
    const adt::LongString server(panel->serverField.input.value());
    if (panel->agentListData && panel->agentListData->serverText.Equals(server) &&
        panel->agentListData->omitAgent == shift) {
        panel->notifyAgentListReady(nullptr);
        return;
    }
    if (panel->agentListData)
        panel->agentListData->host = nullptr;
    panel->agentListData = new AgentListData(panel, server, shift);
}

void LoginPanel::notifyAgentListReady(AgentListData* list)
{
    if (!agentListData || (list && list != agentListData.get()))
        return;
    openList(agentPopup, adt::SharedPtr<InplaceListData>(agentListData), databaseField, agentPopupClick);
}

void LoginPanel::agentPopupClick(core::Signal& signal)
{
    auto* panel = static_cast<LoginPanel*>(signal.receiver);
    AgentListData* list = panel->agentListData.get();
    const int row = list ? list->currentIndex() : -1;
    if (panel->agentPopup && panel->agentPopup->modalResult() == 1 && row >= 0 && row < list->getRowCount()) {
        adt::LongString agent;
        list->getRowText(row, agent);
        setFieldText(panel->databaseField, agent);
        for (LoginServerHistory& pair : panel->history->servers)
            if (pair.server.Equals(list->serverText))
                pair.agent = agent;
        panel->updateTitle();
    }
    Fl::focus(&panel->databaseField.input);
}

void LoginPanel::updateTitle()
{
    auto* window = dynamic_cast<Window*>(parent());
    if (!window)
        return;
    const char* agent = databaseField.input.value();
    window->title(adt::LongString(agent && *agent ? agent : "ВУРО"));
}

// --- key files

bool LoginPanel::hasAuthorizedKeys()
{
    if (_hasKeys < 0) {
        bool any = false;
        forEachKeyFile([&any](const std::string&) { any = true; });
        _hasKeys = any ? 1 : 0;
    }
    return _hasKeys == 1;
}

void LoginPanel::installTimeout(void* panel)
{
    static_cast<LoginPanel*>(panel)->installCertificate();
}

void LoginPanel::removeTimeout(void* panel)
{
    static_cast<LoginPanel*>(panel)->removeCertificates();
}

void LoginPanel::installCertificate()
{
    Fl::remove_timeout(installTimeout, this);
    const char* const filterTexts[] = {"Файлы ключей (*.ppk)"};
    adt::LongString path;
    int filterIndex = 0;
    if (NFDOpenDialog("ppk", nullptr, nullptr, filterTexts, 1, path, filterIndex, false) != 1)
        return;
    const std::string name = installAuthorizationKeyFile(path.c_str());
    _hasKeys = -1;
    const size_t dot = name.find_last_of('.');
    setFieldText(keyField, adt::LongString(name.substr(0, dot).c_str()));
    showExtendedFields();
    Fl::focus(&keyField.input);
}

void LoginPanel::removeCertificates()
{
    Fl::remove_timeout(removeTimeout, this);
    _hasKeys = -1;
    forEachKeyFile([](const std::string& path) { ::unlink(path.c_str()); });
    setFieldText(keyField, adt::LongString());
    keyField.hide();
    keyLabel.hide();
    if (auto* window = dynamic_cast<Window*>(parent()))
        window->relayout();
    damage_viewport();
}

// --- the window

LoginWindow::LoginWindow(int cancelResult) : Window("", CloseButton | CentredAtFirstShow)
{
    icon(WindowIcon);
    _panel = new LoginPanel(cancelResult);
    add(_panel);
    _panel->updateTitle();
    currentADLogin = false;
    mainWindow_registerViewportSizeListener(this);
}

LoginWindow::~LoginWindow()
{
    mainWindow_unregisterViewportSizeListener(this);
}

void LoginWindow::show()
{
    Window::show();
    Fl::focus(&_panel->userField.input);
}

void LoginWindow::hide()
{
    Window::hide();
    // The pointer may still show a shape one of the fields set.
    if (Fl_Window* first = Fl::first_window())
        first->cursor(FL_CURSOR_DEFAULT);
}

void LoginWindow::viewportSizeChanged()
{
    _panel->resetLayout();
    relayout();
}

// The window always takes the size of its form: the form's fields, tier and
// sections decide it.
void LoginWindow::layout()
{
    set_calc_size();
    Window::layout();
}

void LoginWindow::calc_size(int& W, int& H)
{
    int pw = 0;
    int ph = 0;
    _panel->position(x() + client_dx(), y() + client_dy());
    _panel->calc_size(pw, ph);
    _panel->size(pw, ph);
    W = pw + client_dw();
    H = ph + client_dh();
}

int LoginWindow::handle(int event)
{
    if (event == FL_KEYDOWN) {
        const int key = Fl::event_key();
        if ((key == 'w' || key == 'W') && (Fl::event_state() & FL_CTRL) && _panel->loginAsSystemUser())
            return 1;
        if (key == FL_F + 8 && _panel->developerLogin())
            return 1;
    }
    return Window::handle(event);
}

} // namespace gui
