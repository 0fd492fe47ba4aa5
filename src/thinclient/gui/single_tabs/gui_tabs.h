// The general tab set: a group whose child 0 is its tab line and whose other
// children are its pages, one shown at a time. The set owns its pages (they
// go with it; remove_tab hands one back). Tabs wrap into lines, scroll in
// one line with back/forward buttons and a menu of all tabs, or take the
// slide look with swipe paging. Owners derive from it and override the
// hooks around a page change; a hook that answers 1 is asked again on a
// later frame (the tab line's polling task), so a lengthy check never blocks
// the interface. GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/core/free_notify_async_task.h"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/single_tabs/gui_tab_line_layout.h"
#include "thinclient/gui/single_tabs/gui_tab_steps.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_panel.h"
#include "thinclient/gui/widgets/gui_scrollable.h"
#include "thinclient/gui/widgets/gui_slider.h"
#include "thinclient/gui/widgets/gui_text_widget.h"
#include "thinclient/gui/widgets/pages_style.h"

namespace gui {

class Tabs;
class TabLine;

class NaviButton : public Button {
public:
    // Empty caption, direction 0 (back), 17 x 17.
    explicit NaviButton(Fl_Group* parent);

    void draw() override;
    int handle(int event) override;

    // 0 back, 1 forward, 2 the menu of tabs.
    int32_t direction = 0;
};

class TabButton : public TextWidget<Fl_Group> {
public:
    enum LookFlags : uint32_t {
        TopMark = 0x1,
        BottomMark = 0x2,
        MultiLineMark = 0x4,
        FlatLook = 0x20,
        Hovered = 0x40,
        SlideLook = 0x100,
    };

    TabButton(Fl_Group* parent, const char* caption, WidgetSize size);
    ~TabButton() override;

    void layout() override;
    void draw() override;
    int handle(int event) override;

    bool is_active() const;
    void set_active();
    void set_flat_button();
    void clear_flat_button();
    void set_slide_button();
    void set_display_caption();
    void truncCaptionAfterResing();
    // Limits counted in characters of the UTF-8 caption.
    void truncCaptionByLimit(int limit);
    int additional_width() { return h(); }
    bool check_layout();
    void onEnterHandler();
    void position_ex(int x, bool displace);
    void set_drag();
    void displace_tab(int x);
    void exchange_tab();
    void drawActiveDefaultTabButton(const SDL_Rect& r, const Tabs& tabs) const;
    void drawDisabledDefaultTabButton(const SDL_Rect& r, const TabLine& line, const Tabs& tabs) const;

    // The tab set's child index of this button's page.
    int pageIndex() const { return int(argument()); }
    TabLine* tabLine() const;
    Tabs* tabs() const;

    uint8_t nextHidden = 0;
    uint8_t clipped = 0;
    BarButton closeButton;
    uint32_t lookFlags = 0;
    int32_t imageId = 0;
    uint8_t fixed = 1;
    uint8_t dragging = 0;
    int32_t grabOffset = 0;
    int32_t homeX = 0;
    TabButton* displaced = nullptr;
    uint8_t leftPressed = 0;
    uint8_t activateOnRelease = 0;
    uint8_t focusable = 1;
    adt::LongString fullCaption;
    adt::LongString caption;
    adt::LongString displayCaption;

private:
    const PagesStyle& pagesStyle() const;
    void selectFont(const PagesStyle& s, bool active) const;
    void pressedForActivation();
    void setHovered(bool on);
};

class TabLine : public Group {
public:
    enum PendingEvents : uint32_t {
        ChangingPending = tabChangingStep,
        ChangePending = tabChangeStep,
        HintPending = tabHintStep,
    };

    TabLine(Fl_Group* parent, WidgetSize size);
    ~TabLine() override;

    void applyHeaderSettings();
    void layout() override;
    void draw() override;
    void drawTabLineBackground(const Tabs& tabs, const PagesStyle& s) const;
    int calc_lines_height();
    void set_active(Fl_Widget* button);
    Fl_Widget* active_button() const;
    int line_index(const Fl_Widget* w) const;
    bool hasAnyVisibleButton() const;
    void addScrollableButtons();
    void delScrollableButtons();
    void addDropDownButtons();
    void delDropDownButtons();
    bool isScrollableButtonsExists() const { return forwardButton && backButton; }
    bool isDropDownButtonExists() const { return dropDownButton != nullptr; }
    // Child index of the first tab button.
    int firstTabIndex() const;
    void moveLeft();
    void moveRight();
    bool fill_menuItems();

    static void changing(Fl_Widget* line, void*);
    static void change(Fl_Widget* line, void*);
    static void showHint(Fl_Widget* line, void* button);
    static void menuHandler(core::Signal& s);
    void doChanging();
    void doChange();
    void doShowHint();
    void makeAsync() { steps().queue(); }
    bool isAsyncTaskComplete() { return steps().run(); }
    // The polling task's name for isAsyncTaskComplete().
    bool runAsyncSteps() { return isAsyncTaskComplete(); }
    void notifyFreeAsyncTask() { asyncTask = nullptr; }

    // The children as the shared layouts see them, and back.
    void readSlots(std::vector<TabSlot>& slots) const;
    void writeSlots(const std::vector<TabSlot>& slots);

    Fl_Widget* pendingButton = nullptr;
    Fl_Widget* previousPage = nullptr;
    NaviButton* forwardButton = nullptr;
    NaviButton* backButton = nullptr;
    NaviButton* dropDownButton = nullptr;
    std::vector<std::vector<Fl_Widget*>> lines;
    int32_t scrollAnchor = 0;
    int32_t lastShown = -1;
    uint8_t flatLook = 1;
    uint8_t slideLook = 0;
    uint8_t tabsTop = 1;
    int32_t topMargin = 0;
    int32_t bottomLineWidth = 1;
    PopupMenu menu;
    adt::Array<MenuItem> menuItems;
    uint32_t pendingEvents = 0;
    core::FreeNotifyAsyncTask<TabLine>* asyncTask = nullptr;

    Tabs* tabs() const;

private:
    TabActivationSteps<TabLine> steps() { return {*this, pendingEvents, asyncTask}; }
    // Steps shared by the layouts: false when there is nothing to do.
    bool beginLayout(uchar& flags);
    // The top margin and the line's height from the content height H.
    void applyTopMargin(int H);
    void endLayout(uchar flags);
    void multiline_layout();
    void scrollable_layout();
    void slide_layout();
    // The scrolling line, or the slide line.
    void oneLineLayout(bool slide);
    ScrollLineInput lineInput(int cx, int cy, int cw) const;
    void setLines(const TabLines& rows);
    void refresh();
    void drawHeaderBottomLine(const Tabs& t, const PagesStyle& s);
};

class TabSheet : public Panel, public Scrollable {
public:
    TabSheet();
    void draw() override;
    void doHorzScroll(int) override {}
    void doVertScroll(int) override {}
};

class Tabs : public Widget<Fl_Group>, public Slides, public SliderDelegate {
public:
    enum TabsFlags : uint8_t { ScrollableFlag = 0x02, DropDownFlag = 0x04, TabsOnTop = 0x08, InDelegate = 0x20 };

    Tabs(Fl_Group* parent, WidgetSize size);
    Tabs(bool scrollable, Fl_Group* parent, WidgetSize size);
    ~Tabs() override;

    void layout() override;
    void draw() override;
    int handle(int event) override;

    virtual int doBeforePageChange() { return 0; }
    virtual int doAfterPageChange() { return 0; }
    virtual int doBeforeShowHint() { return 0; }
    Fl_Widget* slidePrev() override;
    Fl_Widget* slideCurrent() override;
    Fl_Widget* slideNext() override;
    void slideCurrent(Fl_Widget* page) override;
    void slideRect(int& x, int& y, int& w, int& h) override;
    void slideDrawSlide(Fl_Widget& page) override;
    int delegateSlideHandle(int event) override;
    virtual void clearEventState() {}

    TabButton* add_tab(Fl_Widget* page, const char* caption, Fl_Callback* close);
    TabButton* add_tab(Fl_Widget* page, Fl_Callback* close);
    void del_tab(int t);
    void remove_tab(Fl_Widget* page);
    int tab_count() const;
    Fl_Widget* tab_by_index(int t) const;
    int tab_index(Fl_Widget* page) const;
    Fl_Widget* active_tab();
    int tab_index();
    void activate_tab(Fl_Widget* page);
    void tab_index(int t);
    void visible_tab(Fl_Widget* page, bool visible);
    void update_tab_caption(Fl_Widget* page, const char* caption);
    void setTabHint(int t, const char* text);
    void set_tabCaptionLimit(int limit);
    void moveTo(Fl_Widget* page);
    void exchange_tabs(Fl_Widget* button, Fl_Widget* target, bool activate);
    void reposition_tab(Fl_Widget* button, int index, bool activate);

    void set_tabsTop();
    void clear_tabsTop();
    void set_scrollable_layout();
    void clear_scrollable_layout();
    void set_dropDown();
    void clear_dropDown();
    void set_slide_layout() { slidable(true); }
    void clear_slide_layout() { slidable(false); }
    void slidable(bool on);
    bool slidable() const { return slider.slides != nullptr; }
    bool is_slide_layout() const { return slidable(); }
    bool isLeftBorder() const { return borders & 1; }
    bool isTopBorder() const { return borders & 2; }
    bool isRightBorder() const { return borders & 4; }
    bool isBottomBorder() const { return borders & 8; }
    bool is_tabsTop() const { return tabsFlags & TabsOnTop; }
    bool is_scrollable() const { return tabsFlags & ScrollableFlag; }
    bool is_dropDown() const { return tabsFlags & DropDownFlag; }
    int naviButtonCount() const { return 2; }
    void tabsDraw();
    int tab_rect(int& x, int& y, int& w, int& h);
    static void set_border_color(unsigned colour);

    // The style in use: the own one, else the default pages style.
    const PagesStyle& pagesStyle() const { return style ? *style : PagesStyle::defaultPagesStyleRef(); }
    // The tab button of page t, or null.
    TabButton* tab_button(int t) const;
    // The page shown (the group's resizable child), or null.
    Fl_Widget* activePage() const { return resizable(); }

    core::Signal changeSignal;
    void (*exchangeCallback)(Tabs* tabs, int from, int to) = nullptr;
    int32_t pendingIndex = 0;
    uint32_t borders = 15;
    Fl_Widget* hintButton = nullptr;
    TabSheet* hintSheet = nullptr;
    uint8_t fixedLineOrder = 0;
    int32_t tabStyle = 0;
    adt::SharedPtr<PagesStyle> style;
    uint8_t tabsFlags = TabsOnTop;
    TabLine tabLine;
    Slider slider;

private:
    void relayoutAndRedraw();
    void resetButtons();
    // Forgets a button or page about to go, so no step runs on it later.
    void forget(Fl_Widget* button, Fl_Widget* page);
    void takeOut(int t, bool destroy);
    bool isPage(const Fl_Widget* page) const;
};

} // namespace gui
