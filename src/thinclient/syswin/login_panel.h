// The classic login window, used when the start screen of saved connections
// is off: a user name and a password, and on demand the server, the database
// and an authorization key, with the remembered users and servers and the
// server's databases as pick lists. Its layout follows the viewport's width
// in three tiers: labels beside the fields, labels above them, and a narrow
// form with halved margins.
#pragma once

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_edit.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_inplace_list.h"
#include "thinclient/gui/widgets/gui_input_group.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/syswin/agent_list_request.h"

namespace gui {

class Image;
class InplacePopupList;
class LoginHistory;
class LoginStateWindow;
class PopupMenu;

// The developer login of F8: a user and a server text, set from the
// settings; both empty (the default) leave F8 without meaning. No account is
// built into the program.
extern adt::LongString developerLoginUser;
extern adt::LongString developerLoginServer;

// The picture and the greeting of one width tier (0 wide, 1 medium, 2 only
// the picture).
class LoginHeader : public Group {
public:
    static constexpr int PictureSize = 48;

    explicit LoginHeader(int variant);
    ~LoginHeader() override;

    // The lines right of the picture's column, the picture centred in it
    // (variant 2: centred over centreWidth).
    void placeChildren();

    const int variant;
    Image* picture = nullptr;
    Label* lines[3] = {nullptr, nullptr, nullptr};
    // Where the picture goes in variant 2: centred over this width.
    int centreWidth = 0;
};

// The remembered user names, read live from the history.
class UserListData : public InplaceListData {
public:
    explicit UserListData(LoginHistory& history) : history(history) {}
    int getRowCount() override;
    void getRowText(int row, adt::LongString& text) override;
    int getColumnWidth() override;
    int getRowHeight() override;

    LoginHistory& history;
};

// The remembered server texts, read live from the history.
class ServerListData : public UserListData {
public:
    using UserListData::UserListData;
    int getRowCount() override;
    void getRowText(int row, adt::LongString& text) override;
};

class LoginPanel : public Group, public AgentListHost {
public:
    enum Tier : int { Wide = 0, Medium = 1, Narrow = 2 };
    enum Command : int { ClearUsers = 1, ClearServers = 2, InstallKey = 3, RemoveKeys = 4 };

    explicit LoginPanel(int cancelResult);
    ~LoginPanel() override;

    // The tier of the viewport's present width.
    static Tier tier();

    void calc_size(int& w, int& h) override;
    void draw() override;
    int handle(int event) override;

    void notifyAgentListReady(AgentListData* list) override;
    void installCertificate();
    void removeCertificates();
    void updateTitle();
    void serverSelected(bool keepFocus);
    void command(int id);
    void checkAgentNameAsync();

    // Starts the login with the fields' values; osUser keeps the login as
    // the operating-system user that Ctrl+W asked for.
    void connect(bool osUser);
    // Ctrl+W and F8; true when the key was taken.
    bool loginAsSystemUser();
    bool developerLogin();
    // Key files in the keys folder, worked out once until keys change.
    bool hasAuthorizedKeys();
    // Shows the server section as More does.
    void showExtendedFields();
    // Forgets the laid-out tier so the next size computation starts over.
    void resetLayout() { _layoutReady = false; }

    static void callbackConnectToServer(Fl_Widget*, void* panel);
    static void callbackCancel(Fl_Widget*, void* panel);
    static void callbackServerSetup(Fl_Widget*, void* panel);
    static void callbackUserList(Fl_Widget*, void* panel);
    static void callbackServerList(Fl_Widget*, void* panel);
    static void callbackAgentList(Fl_Widget*, void* panel);
    static void userPopupClick(core::Signal& signal);
    static void serverPopupClick(core::Signal& signal);
    static void agentPopupClick(core::Signal& signal);
    static void serverListMatched(Input* field, void* panel);
    static void afterPopupMenu(core::Signal& signal);
    static void installTimeout(void* panel);
    static void removeTimeout(void* panel);
    static void agentNameTimeout(void* panel);

    LoginHeader* headers[3] = {nullptr, nullptr, nullptr};
    Label userLabel;
    InputGroup userField;
    Label passwordLabel;
    Edit passwordField;
    Label* welcomeLabel = nullptr;
    Label serverLabel;
    InputGroup serverField;
    Label databaseLabel;
    InputGroup databaseField;
    Label keyLabel;
    InputGroup keyField;
    Button okButton;
    Button cancelButton;
    Button* moreButton = nullptr;

    const int cancelResult;
    adt::UniquePtr<LoginStateWindow> stateWindow;
    adt::UniquePtr<LoginHistory> history;
    adt::UniquePtr<InplacePopupList> userPopup;
    adt::UniquePtr<InplacePopupList> serverPopup;
    adt::UniquePtr<InplacePopupList> agentPopup;
    adt::UniquePtr<PopupMenu> popupMenu;
    adt::SharedPtr<UserListData> userListData;
    adt::SharedPtr<ServerListData> serverListData;
    adt::SharedPtr<AgentListData> agentListData;

private:
    // Shows a field (and its label when labels stand above), or hides both.
    void showField(InputGroup& field, Label& label, bool on);
    void applyTier(Tier t);
    // Field text set only when it differs, firing the field's callback.
    static void setFieldText(InputGroup& field, const adt::LongString& text);
    void openList(adt::UniquePtr<InplacePopupList>& popup, adt::SharedPtr<InplaceListData> data, InputGroup& field,
                  void (*closed)(core::Signal&));

    bool _layoutReady = false;
    Tier _tier = Wide;
    // -1 unknown, else whether key files exist.
    int _hasKeys = -1;
};

class LoginWindow : public Window, public AutoClosableWindow, public ViewportSizeListener {
public:
    explicit LoginWindow(int cancelResult);
    ~LoginWindow() override;

    void show() override;
    void hide() override;
    void viewportSizeChanged() override;
    void layout() override;
    void calc_size(int& w, int& h) override;
    int handle(int event) override;

    LoginPanel& panel() { return *_panel; }

private:
    LoginPanel* _panel = nullptr;
};

} // namespace gui
