// The main window's top-level tab set: one page per opened object, a line of
// tab buttons above the pages with per-tab history, pinning, drag reordering
// and keyboard switching, four fixed side buttons (tab list, notifications,
// script log, main menu), the tab context menu and the process that closes
// several tabs one page answer at a time. GUI thread only.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/menus/gui_menu_customizer.h"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/tabs/gui_tab_window.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_text_widget.h"

namespace gui {

class ChromeTabLine;
class ChromeTabButton;

using TabCloseCallback = void (*)(Fl_Widget*, void*);

// A page a tab showed before another took its place.
struct PreviousTab {
    PreviousTab(Fl_Widget* page, ChromeTabButton* savedButton);
    ~PreviousTab();
    PreviousTab(const PreviousTab&) = delete;
    PreviousTab& operator=(const PreviousTab&) = delete;

    Fl_Widget* page;
    ChromeTabButton* saved_button;
};

class ChromeTabButton : public TextWidget<Fl_Group> {
public:
    ChromeTabButton(Fl_Group* parent, const char* label, WidgetSize size, const char* menu_title);
    ~ChromeTabButton() override;
    void layout() override;
    void draw() override;
    int handle(int event) override;

    bool is_first() const;
    bool is_active() const;
    int imageOffsetX(int h) const { return (h - image_size) / 2; }
    int imageOffsetY(int h) const { return (h - image_size) / 2; }
    void set_active();
    void set_drag();
    void position_ex(int x, bool displace);
    void displace_tab(int x);
    void exchange_tab();
    void check_layout();
    void updateGuiTitle();
    void draw_chrome_tab(int x, int y, int w, int h);

    void set_close_button(TabCloseCallback callback, void* data);
    bool is_close_button() const { return close_button.callback() != nullptr; }
    TabCloseCallback close_callback() const { return close_button.callback(); }
    void* close_data() const { return close_button.user_data(); }
    bool is_highlight() const { return highlight; }
    void set_highlight() { highlight = true; }
    void clear_highlight() { highlight = false; }
    int get_icon() const { return icon; }
    void set_icon(int id) { icon = id; }
    const adt::LongString& get_menu_title() const { return menu_title; }
    void set_menu_title(const char* title);
    void set_label(const char* text);
    bool is_pin() const { return pin; }
    bool is_drag() const { return drag; }

    // The tab line holding the button, null outside one.
    ChromeTabLine* line() const;

    adt::Array<adt::UniquePtr<PreviousTab>> history;
    int32_t image_size = 16;
    BarButton close_button;
    bool highlight = false;
    int32_t icon = 0;
    int32_t state_image = -1;
    adt::LongString menu_title;
    bool tree_tab = false;
    bool pin = false;
    bool drag = false;
    int32_t drag_offset = 0;
    int32_t home_slot = 0;
    ChromeTabButton* exchange_target = nullptr;
    uint64_t activation_stamp = 0;

    void set_tooltip(const char* text);
    const adt::LongString& tooltip_text() const { return _tooltipText; }

private:
    adt::LongString _tooltipText;
};

class ChromeNaviButton : public Button {
public:
    enum Type : int { TabList = 0, MainMenu = 1 };

    explicit ChromeNaviButton(Type type);
    ~ChromeNaviButton() override;
    void draw() override;
    int handle(int event) override;

    void fill_menuItems();
    static void activateButtonCallback(core::Signal& s);
    static void customizeMenuCallback(core::Signal& s);

    Type type;
    PopupMenu menu;
    adt::Array<MenuItem> items;
};

class ChromeNotifyButton : public Button {
public:
    ChromeNotifyButton();
    ~ChromeNotifyButton() override;
    void draw() override;
    int handle(int event) override;

    void setNewNotifications(const adt::LongString& hint);
    void setNewNotifications(adt::Array<int> images, adt::LongString hint);
    static void updateTimeout(void* button);
    void updateTimeoutImpl();

    bool blinking = false;
    bool blink_phase = false;
    uint64_t image_index = 0;
    adt::Array<int> images;
    // What the steady button showed when last marked for repaint.
    bool shownUnread = false;
    int shownImageId = 0;

private:
    adt::LongString _hint;
};

class ChromeLogButton : public Button {
public:
    ChromeLogButton();
    ~ChromeLogButton() override;
    void draw() override;
    int handle(int event) override;

    static void updateTimeout(void* button);
    void updateTimeoutImpl();

    bool blinking = false;
    bool blink_phase = false;
};

class ChromeTabs;

class ChromeTabLine : public Group {
public:
    // Line children before the first tab button.
    static constexpr int firstTabIndex = 4;

    ChromeTabLine(Fl_Group* parent, WidgetSize size);
    ~ChromeTabLine() override;
    void layout() override;
    void draw() override;
    int handle(int event) override;

    void set_active(Fl_Widget* button);
    Fl_Widget* active_button() const;
    void prepareStatusBar(Fl_Widget* page);
    void drawTabsSplitter() const;

    void fill_menuItems();
    static void setPinCallback(core::Signal& s);
    static void gotoNodeCallback(core::Signal& s);
    static void closeTabCallback(core::Signal& s);
    static void closeRightTabsCallback(core::Signal& s);
    static void closeOtherTabsCallback(core::Signal& s);
    static void cloneFormsCallback(core::Signal& s);
    static void customMenuCallback(core::Signal& s);
    static void activateButtonCallback(core::Signal& s);

    ChromeTabs* tabs() const;
    ChromeTabButton* tab_button(int lineIndex) const;
    int tab_count() const { return children() - firstTabIndex; }

    ChromeNaviButton* tab_list_button() const { return static_cast<ChromeNaviButton*>(child(0)); }
    ChromeNotifyButton* notify_button() const { return static_cast<ChromeNotifyButton*>(child(1)); }
    ChromeLogButton* log_button() const { return static_cast<ChromeLogButton*>(child(2)); }
    ChromeNaviButton* main_menu_button() const { return static_cast<ChromeNaviButton*>(child(3)); }

    // The gap between tabs and around the side buttons of the last layout.
    int gap() const { return _gap; }

    Fl_Widget* menu_press_tab = nullptr;
    int32_t active_index = firstTabIndex;
    PopupMenu tab_menu;
    adt::Array<MenuItem> menu_items;
    uint64_t activation_counter = 0;
    int32_t pinned_count = 0;
    int32_t has_tree_tab = 0;

private:
    void pin_active(ChromeTabButton* a);
    int _gap = 0;
};

class ChromeTabs : public Widget<Fl_Group>, public TopLevelTabs {
public:
    ChromeTabs(Fl_Group* parent, WidgetSize size);
    ~ChromeTabs() override;
    void layout() override;
    int handle(int event) override;
    int topLevelTabCount() override { return children() - 1; }

    void add_tab(Fl_Widget* page, const char* title, TabCloseCallback close, int icon);
    void add_tab(Fl_Widget* page, TabCloseCallback close);
    void replace_tab(Fl_Widget* old, Fl_Widget* page, const char* title, TabCloseCallback close, int icon);
    void substitution_tab(Fl_Widget* old, Fl_Widget* page, const char* title, TabCloseCallback close, int icon);
    bool can_pop_tab(Fl_Widget* page);
    void pop_tab(Fl_Widget* page);
    void remove_tab(Fl_Widget* page);
    void del_tab(int index);
    void exchange_tabs(Fl_Widget* button, Fl_Widget* target);
    void do_first(Fl_Widget* page, bool activate);
    bool activate_tab(Fl_Widget* page);
    Fl_Widget* active_tab();
    int tab_index();
    void tab_index(int index);
    int tab_index(Fl_Widget* page);
    void check_tab_index();
    void set_next_tab_by_time();
    void tabs_adjust_next_tab(int& next);
    adt::LongString get_title(Fl_Widget* page);
    void set_title(Fl_Widget* page, adt::LongString title);
    void set_icon(Fl_Widget* page, int icon);
    void set_state_image(Fl_Widget* page, int image);
    bool visibleTabLabels() const;
    void visibleTabLabels(bool show);
    void reset();

    static void set_border_color(unsigned colour);
    static unsigned btnHighlightColor() { return 0xC7CDD200u; }
    static unsigned lineBackgroundColor() { return 0xDDE3E900u; }

    ChromeTabLine* tab_line() const { return _line; }
    // The tab button of a page, null when the widget is not a page.
    ChromeTabButton* button_of(Fl_Widget* page) const;
    int page_count() const { return children() - 1; }

private:
    void removeTabAt(int pageIndex, bool destroy);
    void renumber();
    void swapNeighbours(int pageIndex);
    void takePlace(Fl_Widget* old, Fl_Widget* page);

    ChromeTabLine* _line;
};

// The main window caption last built from a tab.
extern adt::LongString chromeTitle;

class CloseTabProcess : public adt::RcObject {
public:
    enum Stage : int32_t { CloseOthers = 0, CloseRight = 1, Ready = 2 };

    CloseTabProcess(Stage stage, ChromeTabLine* line);
    ~CloseTabProcess() override;

    // 1: not finished, call again later; 0: this step is over.
    int doCloseTabs();
    int process();

    Stage stage;
    ChromeTabLine* line;
    ChromeTabs* tabs = nullptr;
    int32_t _lastCount = -1;
    int32_t _lastIndex = -1;
};

extern adt::OwnedPtr<CloseTabProcess> closeTabProcess;
void processCloseTabProcess(void* data);

// Cuts a tab title to n characters as the tab line shows it.
adt::LongString cutTitle(const char* title, int n);

} // namespace gui
