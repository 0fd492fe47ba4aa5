// The start screen: one tile per saved connection, after the tile that adds
// a connection, flowing in centred rows; the current tile follows the
// pointer and the arrow keys, Ctrl with an arrow moves it, and activating a
// connection tile logs in with its saved connection.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "adt/adt_string_view.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/core/core_geometry.h"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_inplace_list.h"
#include "thinclient/gui/widgets/gui_panel.h"
#include "thinclient/gui/widgets/gui_scrollable.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class ButtonStyle;
class Image;
class LabelStyle;
class LaunchConfiguration;
class PopupMenu;
class TextInplaceListData;
class PanelStyle;
class LaunchItem;
class LaunchItemsPanel;
class LaunchPanel;
class LoginHistory;
class Window;
class WindowStyle;

// A tile: a white card that takes the highlight while current or under the
// pointer, and raises its activation signal when clicked.
class LaunchItemPanel : public Panel {
public:
    enum StateFlags : uint8_t {
        hover = 0x01,
        pushedFlag = 0x02,
        dragging = 0x04,
        dragHidden = 0x08,
        popupOpen = 0x10,
        drawForSnapshot = 0x20,
    };
    static constexpr int TileWidth = 204;
    static constexpr int TileHeight = 276;

    explicit LaunchItemPanel(LaunchItemsPanel& owner);

    // Brings the tile's children in line with its flags.
    virtual void updateState() = 0;

    void draw() override;
    int handle(int event) override;
    // Places the picture in the top part of the card.
    void layout() override;

    // The owner's current tile.
    bool current() const;
    bool pushed() const { return (stateFlags & pushedFlag) != 0; }

    // Sets, and clears, pushed and dragHidden together.
    void initDrag();
    void stopDrag();

    LaunchItemsPanel& owner;
    core::Signal activateSignal;
    uint8_t stateFlags = 0;
    // Where the last press inside the tile was.
    int pressX = -1;
    int pressY = -1;

protected:
    // Where the picture and the text lines go inside the card.
    struct Geometry {
        int contentX = 0;
        int contentW = 0;
        int pictureY = 0;
        int pictureH = 0;
        int titleY = 0;
        int lineH = 0;
    };
    Geometry geometry() const;
    // The two text lines under the picture, centred.
    void drawLines(const char* title, const char* user) const;
};

// The framed square picture of a tile.
class IconPanel : public Panel {
public:
    IconPanel(LaunchItemsPanel& owner, adt::MemoryBuffer&& picture);
    void layout() override;

    Image* image = nullptr;
};

// The tile of one saved connection.
class LaunchConfigItemPanel : public LaunchItemPanel {
public:
    // The three dots in the tile's top-right corner that open its menu.
    class ContextMenuButton : public ImageButton {
    public:
        explicit ContextMenuButton(LaunchConfigItemPanel& tile);
        unsigned short collectButtonState() override;

        LaunchConfigItemPanel& tile;
    };

    LaunchConfigItemPanel(adt::SharedPtr<LaunchItem> item, LaunchItemsPanel& owner);
    ~LaunchConfigItemPanel() override;

    // Shows the menu button while the tile is under the pointer or current.
    void updateState() override;
    void layout() override;

    // Opens the tile menu; with alreadyShown only keeps the tile marked
    // while another menu of the panel shows.
    void doPopup(bool alreadyShown);
    static void afterPopupMenuExecuted(core::Signal& signal);
    static void waitPopup(void* tile);

    void draw() override;
    // A title wider than its line shows whole as the tile's tooltip.
    int handle(int event) override;

    // Takes the edited item's values and refreshes the lines.
    void update(adt::SharedPtr<LaunchItem> edited);
    // The user line: the user name, or the operating-system user for a
    // domain login, in square brackets.
    adt::LongString convertUserName() const;
    // The caption, else the agent.
    adt::LongString titleText() const;

    // Raised by the tile menu with the tile as sender.
    core::Signal changeSignal;
    core::Signal changeCaptionSignal;
    core::Signal cloneSignal;
    core::Signal deleteSignal;
    core::Signal askPasswordSignal;
    ContextMenuButton* menuButton = nullptr;
    adt::SharedPtr<LaunchItem> item;
    IconPanel* icon = nullptr;
    PopupMenu* menu = nullptr;

private:
    // The tooltip's text lives as long as the tooltip may show it.
    adt::LongString _tooltip;
};

// The tile that adds a connection.
class LaunchSystemItemPanel : public LaunchItemPanel {
public:
    LaunchSystemItemPanel(const char* text, LaunchItemsPanel& owner);

    void updateState() override {}
    void draw() override;

    adt::LongString text;
    IconPanel* icon = nullptr;
};

enum ControllKey : int { ckLeft = 0, ckRight = 1, ckUp = 2, ckDown = 3 };

// The base of the start screen's dialogs: it remembers the viewport it was
// made for, so that the tile panel can centre it again when that changes.
class ViewPortAwareWindow : public Window {
public:
    ViewPortAwareWindow(const adt::LongString& caption, unsigned flags);

    // Sizes the window so that its client area, inside the border, the
    // shadow and the caption, is w x h. The dialogs are styled after they
    // are built: the layout keeps the client size under any later style.
    void clientSize(int w, int h);
    void layout() override;

    int viewportWidth = 0;
    int viewportHeight = 0;
    int clientWidth = 0;
    int clientHeight = 0;
};

class LaunchItemsPanel : public Group {
public:
    class LoginWindowV6;
    class AgentNameEditor;
    // The dialog that adds or changes a saved connection.
    class LaunchItemEditor;

    static constexpr int HorzGap = 65;
    static constexpr int VertGap = 15;

    explicit LaunchItemsPanel(LaunchPanel& panel);
    ~LaunchItemsPanel() override;

    int handle(int event) override;
    // The tiles, then the dragged tile at the pointer.
    void draw() override;
    // Centres an open dialog again when the viewport changed size.
    void layout() override;

    // Reordering by drag and drop: the dragged tile takes the place of the
    // connection tile under the pointer while the button is held.
    void beginDrag(LaunchItemPanel* tile);
    void processDrag();
    void stopDrag();
    LaunchItemPanel* updateDrop() const;
    LaunchItemPanel* dragSource() const { return _dragSource; }

    // The styles all tiles of the panel share, made on first use.
    adt::SharedPtr<PanelStyle> iconPanelStyle();
    adt::SharedPtr<PanelStyle> launchItemsPanelStyle();
    // The window style every dialog of the start screen shares.
    adt::SharedPtr<WindowStyle> windowStyle();
    adt::SharedPtr<ButtonStyle> menuButtonStyle();
    adt::SharedPtr<LabelStyle> labelStyle();
    // The one menu the tiles and the settings button share.
    PopupMenu& popupMenu() { return *_menu; }

    // Built and read on first use; written when the panel goes, if changed.
    LaunchConfiguration* launchConfiguration();
    LoginHistory* loginHistory();

    // Makes the tile (or none) current; false when that is refused (a login
    // runs or a dialog is open, or a tile refused the change).
    bool sourcePanel(LaunchItemPanel* tile);
    LaunchItemPanel* currentPanel() const { return _current; }
    // Moves the selection, or with Ctrl the current tile, one step.
    void handleControlKey(ControllKey key, bool searchActive);
    // Scrolls so that the current tile's row shows.
    void updateVertScroll();
    // Selects the tile of the connection of the last successful login.
    void useLastLoginLaunchItem();
    // The keyboard mode of the start screen: a resting pointer does not
    // take the highlight.
    bool doNotUseCursor() const;

    // The login with a tile's saved connection, and with explicit values.
    void connect(LaunchConfigItemPanel& tile);
    void connect(const adt::LongString& user, const adt::LongString& server, const adt::LongString& agent,
                 const adt::LongString& key, bool domainAuthentication, bool askForLogin);
    // Called each frame while the connection of a login from the panel
    // starts or runs.
    void updateConnectionState();
    // The connection logged in: files the login in the history and marks
    // the connection as the last used.
    void onLogin(const adt::LongString& agentName);
    // A login named on the command line: the matching saved connection, else
    // the given values.
    bool doLoginImmediately(const adt::LongString& server, const adt::LongString& agent, const adt::LongString& user,
                            const adt::LongString& key);
    LaunchConfigItemPanel* tryFindSuitableConnection(adt::StringView server, adt::StringView agent,
                                                     adt::StringView user, adt::StringView key);
    Window* dialog() const { return _dialog.get(); }
    void freeDialog();
    // Gives the keyboard focus back to the start screen unless a dialog is open.
    void passFocus();

    // Result handlers of the password prompt and of the state window.
    static void loginCallback(core::Signal& signal);
    static void loginFailCallback(core::Signal& signal);
    // A login that began with the password prompt failed or was cancelled:
    // the prompt comes back with the values of that attempt.
    void failPassword();
    static void failPassword(LaunchItemsPanel& panel) { panel.failPassword(); }

    // Shows the tiles whose title or user holds the text, in any letter case.
    void searchConnection(adt::StringView text);

    // The settings button's menu and its actions.
    void doSettingsPopup(const core::Point& at);
    static void afterSettingsPopupExecuted(core::Signal& signal);
    void clearLoginHistory();
    void changeLineCountScrolledByMouseWheel();
    static void lineCountWindowClosed(core::Signal& signal);
    void installCertificate();
    static void installCertificateTimeout(void* panel);
    void removeAuthorizationKey(adt::LongString key);
    // The key names of the keys folder, listed on first use and kept until a
    // key is installed or removed.
    const adt::Array<adt::LongString>& authorizationKeysItems() const;
    adt::SharedPtr<TextInplaceListData> authorizationKeysListData() const;

    // The tile menu's and the keys' actions on a connection tile.
    void changeAgentName(LaunchConfigItemPanel& tile);
    static void changeAgentName(core::Signal& signal);
    void changeAskPasswordState(LaunchConfigItemPanel& tile);
    void addConnection();
    void changeConnection(LaunchConfigItemPanel& tile);
    void cloneConnection(const LaunchConfigItemPanel& tile);
    void askDeleteConnection(LaunchConfigItemPanel& tile);
    void deleteConnection(LaunchConfigItemPanel& tile);
    // Result handlers of the connection editor, of its password prompt and
    // of the delete question; each reads the panel's open dialog.
    static void connectionEditEnd(core::Signal& signal);
    void connectionEditEnd();
    static void loginCallbackFromEditor(core::Signal& signal);
    static void deleteConnection(core::Signal& signal);
    // A login started from the editor failed: back to the editor, or to the
    // prompt when the connection asks for the password.
    void failConnectionEditFallbackToEditor();
    void failPasswordFromEdit();
    static void failConnectionEditFallbackToEditor(LaunchItemsPanel& panel)
    {
        panel.failConnectionEditFallbackToEditor();
    }
    static void failPasswordFromEdit(LaunchItemsPanel& panel) { panel.failPasswordFromEdit(); }
    // Files a finished edit, or a login, in the configuration and the login
    // history; answers the tile of the filed connection.
    LaunchItemPanel* finishConnectionEdit(const adt::LongString& agentName);

    // Appends a tile whose activation calls handler.
    void addPanel(LaunchItemPanel& tile, core::Signal::Handler handler);
    LaunchConfigItemPanel* createLinkPanel(adt::SharedPtr<LaunchItem> item);
    LaunchSystemItemPanel& addTile() { return *_addTile; }


    LaunchPanel& launchPanel;
    bool connecting = false;
    bool newConnection = false;
    bool keySelecting = false;
    bool ignoreNextMove = false;
    // Let the current tile give up, or the next take, the highlight
    // whatever the pointer.
    bool forceLeave = false;
    bool forceEnter = false;

private:
    static void onTileActivated(core::Signal& signal);
    static void onAddTileActivated(core::Signal& signal);
    static void skipPasswordLoginCallback(core::Signal& signal);
    static void onTileAction(core::Signal& signal);
    // The launch panel stays inactive while the dialog is open and, for a
    // login, while the connection starts or runs; these polls, re-armed as
    // zero-delay timeouts, make it active again.
    using DialogWaitFunction = void (*)(void*);
    static void waitConnectionResult(void* panel);
    static void waitDialog(void* panel);
    void showModalDialog(adt::UniquePtr<Window>&& dialog, void (*resultHandler)(core::Signal&),
                         DialogWaitFunction wait);
    // The first visible connection tile among children [from, to) walking
    // up, or down when from > to; else the add tile.
    LaunchItemPanel* visibleConnectionTile(int from, int to) const;
    LaunchItemPanel* nearestVertically(bool up) const;
    void moveCurrentTo(int target, bool right);
    // Moves the tile from its index to the other's and the stored item with it.
    void moveTile(LaunchItemPanel* tile, int index);
    bool activateCurrent();
    // The connection state window, which starts the login with the values.
    static adt::UniquePtr<Window> newLoginStateWindow(const adt::LongString& user, const adt::LongString& password,
                                                      const adt::LongString& server, const adt::LongString& agent,
                                                      const adt::LongString& key, bool domainAuthentication);
    // Opens the editor again over the edited item.
    void reopenEditor();

    LaunchSystemItemPanel* _addTile = nullptr;
    LaunchItemPanel* _current = nullptr;
    LaunchItemPanel* _dragSource = nullptr;
    int _grabDX = 0;
    int _grabDY = 0;
    adt::SharedPtr<PanelStyle> _iconPanelStyle;
    adt::SharedPtr<PanelStyle> _tileStyle;
    adt::SharedPtr<WindowStyle> _windowStyle;
    adt::UniquePtr<Window> _dialog;
    adt::SharedPtr<LaunchItem> _editedItem;
    adt::UniquePtr<LaunchConfiguration> _configuration;
    adt::UniquePtr<LoginHistory> _loginHistory;
    adt::SharedPtr<ButtonStyle> _menuButtonStyle;
    adt::SharedPtr<LabelStyle> _labelStyle;
    adt::UniquePtr<PopupMenu> _menu;
    // What to do when a login's state window closes without success.
    void (*_failHandler)(LaunchItemsPanel& panel) = nullptr;
    // The key list cache: the keys folder is listed on first use and again
    // after a key is installed or removed; typing completes a key by its
    // beginning.
    mutable adt::SharedPtr<TextInplaceListData> _keyListData;
    // The remove-key submenu of the settings menu, built at each opening.
    adt::Array<MenuItem> _keysSubmenu;
};

// The start screen: the tile panel under the room of the search strip, the
// rows centred in the free height, and the keyboard mode.
class LaunchPanel : public Group, public Scrollable {
public:
    class SearchPanel;

    // Room above the tiles: the search strip's place and its gaps.
    static constexpr int StripTop = 30;
    static constexpr int StripHeight = 38;
    static constexpr int TilesBelowStrip = 12;

    LaunchPanel();
    ~LaunchPanel() override;

    void layout() override;
    void draw() override;
    int handle(int event) override;
    void rebuild();

    // The tile panel's top follows the position; there is no sideways
    // scrolling.
    void doVertScroll(int pos) override;
    void doHorzScroll(int) override {}
    // The top of the tile area when not scrolled.
    int getScrollVertY() const;
    // Scrolls to the position, held within the content.
    void scrollTo(int pos);
    bool scrolls() const { return _vTotal && _vPage && (_vPos || _vPage < _vTotal); }

    LaunchItemsPanel& itemsPanel() { return *_items; }
    // A connection of the process starts or runs.
    static bool connectionRunning();
    // The search field holds text.
    bool searchActive() const;
    SearchPanel& searchPanel() { return *_search; }

    bool keyboardMode = false;
    bool scrollActive = false;
    bool scrollToCurrent = false;

private:
    LaunchItemsPanel* _items = nullptr;
    SearchPanel* _search = nullptr;
    int _lastX = -1;
    int _lastY = -1;
};

// The start screen in a window of its own.
class LaunchWindow : public Window {
public:
    LaunchWindow();
    ~LaunchWindow() override;

    // The group fills the client area; its one grid cell stretches the
    // launch panel over it.
    void layout() override;
    LaunchPanel& launchPanel() { return *_panel; }

private:
    Group _group;
    LaunchPanel* _panel = nullptr;
};

} // namespace gui
