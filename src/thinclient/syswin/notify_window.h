// The user's notification centre: notifications pushed by the server inside
// its instant messages, merged into topics with a history of changed
// versions, kept read, unread or postponed, and stored in the user's
// configuration of type 11 from one run to the next.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_date.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/configurations.h"
#include "thinclient/gui/grid/gui_grid.h"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/menus/gui_toolbar.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_input_group.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_window.h"

class Fl_Widget;

namespace adt {
class TaggedReader;
class MemoryTaggedWriter;
} // namespace adt

class ImMessage;

namespace core {
class DateTimeFormat;
}

namespace gui {
class NotifyWindow;
class CalendarWindow;
}

namespace notify {

enum NotifyState : int32_t { nsUnknown = 0, nsNew = 1, nsRead = 2, nsReserved = 3, nsPostponed = 4 };

class Topic;

class Notify : public adt::RcObject {
public:
    bool hasHistory() const { return _history.count() > 0; }
    // A copy of every field but the history.
    adt::SharedPtr<Notify> getNotifyWithoutHistory() const;

    adt::LongString _id;
    adt::SharedPtr<Topic> _topic;
    double _imageId = 3490;
    double _extra = 0;
    adt::DateTime _received = 0;
    NotifyState _state = nsNew;
    adt::DateTime _postponedTo = 0;
    adt::LongString _text;
    adt::LongString _activationName;
    double _nodeId = 0;
    adt::MemoryBuffer _params;
    adt::Array<adt::SharedPtr<Notify>> _history;
};

class Topic : public adt::RcObject {
public:
    bool hasAnyPostponedNotify() const;
    bool hasNotAnyPostponedNotify() const;
    // Equal identifiers and the same stored-or-not kind.
    bool sameTopic(const Topic& other) const { return _id == other._id && _notStored == other._notStored; }

    double _id = 0;
    adt::LongString _caption;
    double _imageId = 3492;
    double _buttonImageId = 3497;
    double _extra = 0;
    adt::DateTime _received = 0;
    adt::Array<adt::SharedPtr<Notify>> _notifications;
    adt::LongString _activationName;
    double _nodeId = 0;
    adt::MemoryBuffer _params;
    bool _notStored = false;
};

using TopicList = adt::Array<adt::SharedPtr<Topic>>;
using NotifyList = adt::Array<adt::SharedPtr<Notify>>;

extern const adt::LongString NOTIFY_LIST_TOPIC_NAME;
extern const adt::LongString POSTPONED_TOPIC_NAME;

// The tab line's notification button, which lives in a later library and
// installs this table when it is built. Until then the centre's news reach
// no button.
struct NotifyButtonServices {
    // The images the button cycles through while blinking, and its tooltip.
    void (*setNewNotifications)(Fl_Widget* button, const adt::Array<int>& images,
                                const adt::LongString& hint) = noImages;
    // Only the tooltip.
    void (*setHint)(Fl_Widget* button, const adt::LongString& hint) = noHint;

    static void noImages(Fl_Widget*, const adt::Array<int>&, const adt::LongString&) {}
    static void noHint(Fl_Widget*, const adt::LongString&) {}
};

const NotifyButtonServices* installNotifyButtonServices(const NotifyButtonServices* services);

class NotifyView : public core::Configuration {
public:
    enum ViewState : int32_t { vsIdle = 0, vsBlink = 1, vsActive = 2 };

    static NotifyView& instance();
    // For tests: the view goes, the next instance() makes a new one.
    static void resetForTests();

    void initConfig();
    void check();
    void checkNotifies();
    void checkPostponedNotifies();
    void checkNotificationMessage(const ImMessage* message);
    void showNotifyIcon(adt::MemoryBuffer& block);

    void getTopicsList(adt::MemoryBuffer& block, TopicList& out, bool ownList);
    void getNotificationsList(adt::TaggedReader& reader, NotifyList& out, adt::SharedPtr<Topic> topic, bool ownList,
                              bool isHistory);
    void findAndCompareNotify(TopicList incoming);
    static void clearEmptyTopics(TopicList& topics);

    void loadNotifyList();
    void loadPostponedNotifyList();
    void storeNotifyList();
    void storePostponedNotifyList();
    // The two stored streams.
    void writeNotifyList(adt::MemoryBuffer& out) const;
    void writePostponedNotifyList(adt::MemoryBuffer& out) const;

    void deleteTopic(adt::SharedPtr<Topic> topic);
    void deleteNotification(adt::SharedPtr<Notify> notification);
    void showPostponedNotify();
    void getCommonInfo(int& topics, int& total, int& unread);
    bool existNonReadedNotifications(int& imageId) const;
    adt::LongString getHintText() const;

    // The button that shows the centre's state; null forgets it.
    void setNotifyButton(Fl_Widget* button) { _notifyButton = button; }
    Fl_Widget* notifyButton() const { return _notifyButton; }
    // For the button's tests: the view state and the unread image as given.
    void setState(bool blink, bool active, int unreadImage);
    // How often the window was asked for, opened or hidden.
    int windowShows() const { return _windowShows; }

    bool isBlink() const { return _viewState == vsBlink; }
    bool isActive() const { return _viewState == vsActive; }
    void setActive() { _viewState = vsActive; }

    void showWindow();
    void removeWindow(Fl_Window* parent);
    gui::NotifyWindow* window() const { return _window; }

    bool configLoaded() const { return static_cast<bool>(cache); }
    const TopicList& topics() const { return _topics; }
    int viewState() const { return _viewState; }
    int unreadCount() const { return _unreadCount; }
    int buttonImageId() const { return _buttonImageId; }
    bool listLoaded() const { return _listLoaded; }
    bool postponedLoaded() const { return _postponedLoaded; }

private:
    NotifyView();
    ~NotifyView() override;

    bool _postponedLoaded = false;
    bool _listLoaded = false;
    int32_t _buttonImageId = 0;
    int32_t _unreadCount = 0;
    TopicList _topics;
    int32_t _viewState = vsIdle;
    gui::NotifyWindow* _window = nullptr;
    Fl_Widget* _notifyButton = nullptr;
    int _windowShows = 0;

    // The topics of a block into `read`, which holds what was read when
    // the block ends early.
    void readTopics(adt::MemoryBuffer& block, TopicList& read, bool ownList);
    void refreshWindow();
    // The button's images, one per topic, and its tooltip.
    void updateButtonImages();
};

} // namespace notify

namespace gui {

// One line of the notification tree.
struct NotifyLine {
    int32_t _index = 0;
    int32_t _parent = -1;
    int32_t _level = 1;
    bool _hasChildren = false;
    int32_t _childCount = 0;
    bool _isLast = false;
    adt::SharedPtr<notify::Topic> _topic;
    adt::SharedPtr<notify::Notify> _notify;
    bool _expanded = false;
    int32_t _row = -1;
};

// Opening a notification's node, done by the main window, which installs the
// table at start-up. Until then nothing is opened and the defaults answer
// that the work is done.
struct NotifyExecuteServices {
    void (*executeNode)(double nodeId, int mode) = noNode;
    // 1 when the target is not ready yet and the call must come again.
    int (*executeWithActivatorNode)(double nodeId, const adt::LongString& activationName,
                                    const adt::MemoryBuffer& params) = noActivator;

    static void noNode(double, int) {}
    static int noActivator(double, const adt::LongString&, const adt::MemoryBuffer&) { return 0; }
};

const NotifyExecuteServices* installNotifyExecuteServices(const NotifyExecuteServices* services);

class NotifyHistoryWindow;

// The tree's context menu and the postpone choices, its sub-list.
extern const DynamicMenuItem STD_MENU[];
extern const DynamicMenuItem POSTPONED_TIME[];
// The name of the notification window's only toolbar item.
extern const char* const NAME_TOOLBAR;

class NotifyPanel : public Grid {
public:
    NotifyPanel();
    ~NotifyPanel() override;

    int handle(int event) override;
    int rowHeight(int) override { return 20; }
    void drawDataCell(adt::SharedPtr<GridColumn>& column, unsigned char flags, int col, int row, int x, int y, int w,
                      int h) override;
    void notifyCellSelected() override { updateSelectedCellInWnd(); }
    int handle_key(int key) override;
    int handle_doubleClick() override;
    int handle_mouse(int event) override;
    void drawRow(DrawInfo& info) override;
    void showCellHint(int col, int row, int mouseX, int mouseY, int x, int y, int w, int h) override;
    void beginShowCellHint(int col, int row);

    void drawTreeInterior(const NotifyLine& line, int x, int y, int w, int h);
    void onoff_rect(int level, int& x, int& y, int& w);
    void check_rect(int level, int& x, int& y, int& w);

    void updateColRows();
    int addNotification(adt::SharedPtr<notify::Topic> topic, int parentIndex);
    void changeExpand(bool keepCurrent);
    bool isParentExpanded(int line) const;
    int idxByRow(int row) const;
    bool isCurrentNotification() const;
    bool isCurrentTopic() const;
    adt::SharedPtr<notify::Notify> getCurrentNotification() const;
    bool isCurrentNotificationReaded() const;
    bool getShowPostponedNotifications() const { return _showPostponed; }
    void toggleShowPostponedNotifications() { _showPostponed = !_showPostponed; }

    void executeRow();
    void readRow();
    void deleteRow();
    void historyRow();

    bool searchText(const adt::LongString& text, int startRow);
    void searchTextChange(const char* chars, int length);
    void checkSearchText(bool fromPrompt);
    void createFindWnd();
    static void promptFindWndCallback(core::Signal& signal);
    void clearSearch();

    void updateSelectedCellInWnd();
    NotifyWindow* parentWnd() const;

    static void beforePopupMenuCallback(core::Signal& signal);
    static void afterPopupMenuCallback(core::Signal& signal);
    PopupMenu& menu() { return _menu; }
    // Runs the action of a chosen menu item.
    void menuChoice(int id);

    const adt::Array<NotifyLine>& lines() const { return _lines; }
    NotifyLine* currentLine();
    const adt::LongString& searchTextValue() const { return _searchText; }
    Window* findWnd() const { return _findWnd; }
    NotifyHistoryWindow* historyWnd() const { return _historyWnd; }

private:
    static void executeRowTimeout(void* data);
    void afterFindPrompt();

    Window* _findWnd = nullptr;
    NotifyHistoryWindow* _historyWnd = nullptr;
    adt::SharedPtr<GridColumn> _column;
    adt::Array<int32_t> _rowLines;
    adt::Array<NotifyLine> _lines;
    int32_t _hintRow = -1;
    int32_t _hintCol = -1;
    // The tooltip shows this copy: the line's own text may go first.
    adt::LongString _hintText;
    adt::LongString _searchText;
    int32_t _searchRow = -1;
    bool _showPostponed = false;
    DynamicMenuItems _menuItems;
    PopupMenu _menu;
};

class NotifyAdjustTimeWindow;

class NotifyWindow : public Window {
public:
    NotifyWindow(const adt::LongString& caption, int x, int y, int w, int h);
    ~NotifyWindow() override;

    void updateStatusBar();
    void updateTree();
    void updateTimeInfo(bool show, const adt::LongString& text);
    void setNotificationPosponedTime(adt::DateTime t);
    // The postpone choices 7 to 10: now plus 1, 10 or 30 minutes or an hour.
    void postponeByChoice(int id);
    // Show postponed switched: the tree and the lines follow.
    void toggleShowPostponed();

    void initToolbars();
    void updateToolbars();
    static void toolbarCallback(core::Signal& signal);
    void showPostponedTimePopup();
    static void beforePopupMenuPostponedTimeCallback(core::Signal& signal);
    static void afterPopupMenuPostponedTimeCallback(core::Signal& signal);
    void showPostponedTimeWnd();
    static void showPostponedTimeWndCallback(core::Signal& signal);
    NotifyAdjustTimeWindow* adjustTimeWnd() const { return _adjustTimeWnd; }

    NotifyPanel& panel() { return _panel; }
    Toolbar& toolbar() { return _toolbar; }
    PopupMenu& postponeMenu() { return _menu; }
    ToolbarButton* executeBtn() const { return _executeBtn; }
    ToolbarButton* deleteBtn() const { return _deleteBtn; }
    ToolbarButton* historyBtn() const { return _historyBtn; }
    ToolbarButton* postponeBtn() const { return _postponeBtn; }
    ToolbarButton* showPostponedBtn() const { return _showPostponedBtn; }
    Label& statusLabel() { return _statusLabel; }
    Label& timeLabel() { return _timeLabel; }
    Group& timeLine() { return _timeLine; }

private:
    ToolbarButton* _executeBtn = nullptr;
    ToolbarButton* _deleteBtn = nullptr;
    ToolbarButton* _historyBtn = nullptr;
    ToolbarButton* _postponeBtn = nullptr;
    ToolbarButton* _showPostponedBtn = nullptr;
    Toolbar _toolbar;
    Group _panelHost;
    NotifyPanel _panel;
    Group _timeLine;
    Group _statusLine;
    Label _timeLabel;
    Label _statusLabel;
    PopupMenu _menu;
    DynamicMenuItems _menuItems;
    NotifyAdjustTimeWindow* _adjustTimeWnd = nullptr;
};

// The postpone time typed or picked from a calendar, in format 410.
class NotifyAdjustTimeWindow : public Window {
public:
    explicit NotifyAdjustTimeWindow(NotifyWindow* owner);
    ~NotifyAdjustTimeWindow() override;

    adt::DateTime getCurrentTime() const { return _currentTime; }
    void setIgTime(adt::DateTime t);
    void selectTime();
    static void callbackInputTime(Fl_Widget* widget, void* data);
    static void callbackInputTimeButton(Fl_Widget* widget, void* data);
    static void selectTimeCallback(core::Signal& signal);
    static void okCallback(Fl_Widget* widget, void* data);

    InputGroup& inputGroup() { return _ig; }
    Button& okButton() { return _okBtn; }
    CalendarWindow* calendar() const { return _calendar; }

private:
    Button _okBtn;
    Group _bottom;
    Group _top;
    InputGroup _ig;
    adt::SharedPtr<core::DateTimeFormat> _format;
    adt::DateTime _currentTime = 0;
    CalendarWindow* _calendar = nullptr;
    NotifyWindow* _owner;
};

// Earlier versions of a notification, oldest first, then the notification.
class NotifyHistoryPanel : public Grid {
public:
    explicit NotifyHistoryPanel(adt::SharedPtr<notify::Notify> n);
    ~NotifyHistoryPanel() override;

    int rowHeight(int) override { return 20; }
    void drawDataCell(adt::SharedPtr<GridColumn>& column, unsigned char flags, int col, int row, int x, int y, int w,
                      int h) override;
    // The version a row shows, or null.
    notify::Notify* entry(int row) const;

private:
    adt::SharedPtr<notify::Notify> _notify;
};

class NotifyHistoryWindow : public Window {
public:
    explicit NotifyHistoryWindow(adt::SharedPtr<notify::Notify> n);
    ~NotifyHistoryWindow() override;

    NotifyHistoryPanel& panel() { return _panel; }

private:
    NotifyHistoryPanel _panel;
};

// "Получено: " when received, then "сегодня в HH:MM" for today, else
// "DD.MM.YYYY HH:MM".
adt::LongString getTimeStr(adt::DateTime time, bool received);

} // namespace gui
