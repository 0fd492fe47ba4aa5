// The general-purpose tab set: a line of tab buttons joined to a page area.
// The set keeps exactly one button active and runs the activation through
// fixed steps with overridable hooks; a hook that answers 1 is asked again
// from the task queue until it lets the activation through. The owner
// places its page widgets in page_area and reacts in the button callbacks
// or in doTabChange(); the set itself never shows or hides pages. The line
// wraps into rows, scrolls in one strip with scroll buttons and a tab menu,
// or follows a swipe. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "adt/adt_vector.h"
#include "thinclient/core/free_notify_async_task.h"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/single_tabs/gui_tab_line_layout.h"
#include "thinclient/gui/single_tabs/gui_tab_steps.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_slider.h"
#include "thinclient/gui/widgets/gui_text_widget.h"
#include "thinclient/gui/widgets/pages_style.h"

namespace gui {

class SingleTabs;
class SingleTabLine;

class SingleTabButton : public TextWidget<Fl_Group> {
public:
    SingleTabButton(Fl_Group* parent, const char* caption, WidgetSize size);
    ~SingleTabButton() override;

    void layout() override;
    void draw() override;
    int handle(int event) override;
    // Room beside the caption; the button's height here.
    virtual int additional_width();

    bool is_active() const { return argument() == 1; }
    void set_active();
    void attachFlag(bool f)
    {
        pinned = f;
        fixed = f;
    }
    void set_display_caption();
    void truncCaptionAfterResing();
    bool check_layout();
    void onEnterHandler();

    bool is_hilight() const { return state & 0x40; }
    void set_hilight() { state |= 0x40; }
    void clear_hilight() { state &= uint8_t(~0x40); }
    bool is_bottom() const { return (state & 3) == 2; }
    int get_icon() const { return icon; }
    bool is_icon() const { return icon != 0; }

    void set_drag();
    void displace_tab(int x);
    void position_ex(int x, bool displace);
    void end_drag();
    void exchange_tab();

    bool pinned = false;
    adt::LongString caption;
    bool key_focus = true;
    bool fixed = true;
    bool drag = false;
    int32_t drag_offset = 0;
    int32_t home_slot = 0;
    SingleTabButton* exchange_target = nullptr;
    bool next_after_cut = false;
    bool cut = false;
    uint8_t state = 0;
    bool pressed = false;
    bool touch_press = false;
    bool bold_active = false;
    int32_t icon = 0;
    bool locked = false;
    uint32_t tab_color = 0xFFFFFF1Fu;
    bool bold = false;
    adt::LongString display_caption;

private:
    SingleTabLine* line() const;
    SingleTabs* tabs() const;
    void selectFont(const PagesStyle& s);
    void activateByUser();
    int horzFrame() const { return Fl::box_dw(box()) + 2 * inset_x; }
    int vertFrame() const { return Fl::box_dh(box()) + 2 * inset_y; }
};

class SingleNaviButton : public Button {
public:
    enum NaviKind : int { Left = 0, Right = 1, DropDown = 2 };

    explicit SingleNaviButton(NaviKind kind);
    ~SingleNaviButton() override;
    void draw() override;
    int handle(int event) override;
    void naviKind(NaviKind k) { kind = k; }
    void doAction(SingleTabLine* line);

    NaviKind kind;
};

class SingleTabLine : public Group {
public:
    // Bits of async_flags: the steps still to run.
    enum : uint32_t { ChangingStep = tabChangingStep, ChangeStep = tabChangeStep, HintStep = tabHintStep };

    SingleTabLine(Fl_Group* parent, WidgetSize size);
    ~SingleTabLine() override;

    void layout() override;
    void draw() override;
    int navigation(int key) override;

    bool isDrag() const { return drag; }
    void setDrag(bool on) { drag = on; }
    void moveLeft();
    void moveRight();
    bool fill_menuItems();
    void popupNaviMenu(Fl_Widget* w);
    bool isScrollableButtonsExists() const { return left_button && right_button; }
    bool isDropDownButtonExists() const { return menu_button != nullptr; }
    void addScrollableButtons();
    void delScrollableButtons();
    void addDropDownButtons();
    void delDropDownButtons();
    int firstIndex() const;
    int activeIndex() const;
    Fl_Widget* active_button() const;
    int line_index(const Fl_Widget* w) const;
    int buttonIndexInLine(Fl_Widget* w) const;
    int calc_lines_height();
    bool hasAnyVisibleButton() const;
    void applyHeaderSettings();

    // The activation steps; the static ones are toolkit callbacks whose
    // data is the line (showHint: the button entered).
    static void set_active(Fl_Widget* button, bool ensureVisible);
    static void changing(Fl_Widget* w, void* line);
    static void change(Fl_Widget* w, void* line);
    static void showHint(Fl_Widget* line, void* button);
    void doChanging();
    void doChange();
    void doShowHint();
    void makeAsync() { steps().queue(); }
    // The retry task's poll: the pending steps in order; true when none is
    // left.
    bool runAsyncSteps() { return steps().run(); }
    void notifyFreeAsyncTask() { async_task = nullptr; }
    static void tabMenuCallback(core::Signal& s);
    // The children as the shared line layouts see them, and back.
    void readSlots(std::vector<TabSlot>& slots) const;
    void writeSlots(const std::vector<TabSlot>& slots);

    bool drag = false;
    SingleNaviButton* right_button = nullptr;
    SingleNaviButton* left_button = nullptr;
    SingleNaviButton* menu_button = nullptr;
    adt::VectorOfClass<adt::Vector<Fl_Widget*>> lines;
    int32_t pinned_width = 0;
    int32_t anchor = 0;
    int32_t last_visible = -1;
    Fl_Widget* pending = nullptr;
    bool ensure_visible = false;
    bool tabs_top = true;
    int32_t header_margin = 0;
    int32_t bottom_line_width = 1;
    PopupMenu navi_menu;
    adt::Array<MenuItem> menu_items;
    uint32_t async_flags = 0;
    core::FreeNotifyAsyncTask<SingleTabLine>* async_task = nullptr;

private:
    TabActivationSteps<SingleTabLine> steps() { return {*this, async_flags, async_task}; }
    SingleTabs* tabs() const;
    // Lays the line out and draws it anew.
    void refresh();
    // The part common to the three layouts: the size work of a size change;
    // false when nothing is to be done.
    bool beginLayout(uchar& damage, int& cx, int& cy, int& cw, int& ch);
    void endLayout(uchar damage);
    void applyHeaderHeight(int rowsHeight, int& top);
    ScrollLineInput lineInput(int cx, int cy, int cw, int top, int rowH) const;
    void multiline_layout();
    void scrollable_layout();
    void slide_layout();
    void drawTabLineBackground();
    void drawHeaderBottomLine();
    int firstTab() const { return menu_button ? 3 : 2; }
    void placeOut(Fl_Widget* w) { w->resize(-w->w(), -w->h(), w->w(), w->h()); }
};

class SingleTabs : public Widget<Fl_Group>, public Slides, public SliderDelegate {
public:
    enum : uint16_t {
        ScrollableLayout = 0x08,
        TabsTop = 0x10,
        UseDropDown = 0x40,
        ApplyEvents = 0x80,
        DelegateSlideHandling = 0x100,
    };

    SingleTabs(Fl_Group* parent, WidgetSize size);
    ~SingleTabs() override;

    void layout() override;
    void draw() override;
    int handle(int event) override;

    virtual SingleTabButton* add_tab(const char* caption);
    virtual int doTabChange() { return 0; }
    virtual int doTabChanging() { return 0; }
    virtual int doBeforeShowHint() { return 0; }
    Fl_Widget* slidePrev() override;
    Fl_Widget* slideCurrent() override;
    Fl_Widget* slideNext() override;
    void slideCurrent(Fl_Widget* w) override;
    void slideRect(int& x, int& y, int& w, int& h) override;
    void slideDrawSlide(Fl_Widget&) override {}
    int delegateSlideHandle(int event) override;
    virtual void clearChangeEventState() {}

    void del_tab(int t);
    SingleTabButton* get_tab(int t) const;
    int tab_count() const;
    int tab_index() const;
    void tab_index(int t, bool ensureVisible);
    void exchange_tabs(Fl_Widget* dragged, Fl_Widget* target);
    void set_scrollable_layout();
    void clear_scrollable_layout();
    void set_dropDown();
    void clear_dropDown();
    void set_tabsTop();
    void clear_tabsTop();
    bool slidable() const { return slider.slides != nullptr; }
    void slidable(bool on);
    static void set_border_color(unsigned colour);
    bool isLeftBorder() const { return borders & 1; }
    bool isTopBorder() const { return borders & 2; }
    bool isRightBorder() const { return borders & 4; }
    bool isBottomBorder() const { return borders & 8; }
    bool _isScrollableLayout() const { return flags & ScrollableLayout; }
    bool _isTabsTop() const { return flags & TabsTop; }
    bool is_tabsTop() const { return _isTabsTop(); }
    bool _useDropDown() const { return flags & UseDropDown; }
    bool is_dropDown() const { return _useDropDown(); }
    bool _applyEvents() const { return flags & ApplyEvents; }
    PagesStyle& style() const { return _style ? *_style : PagesStyle::defaultTabsStyleRef(); }
    void style(const adt::SharedPtr<PagesStyle>& s) { _style = s; }
    void tabsDraw();

    std::function<void(SingleTabs*, int, int)> exchange_handler;
    adt::SharedPtr<PagesStyle> _style;
    Group* page_area = nullptr;
    uint8_t borders = 15;
    Fl_Widget* hint_button = nullptr;
    bool keep_row_order = false;
    uint16_t flags = 0x90;
    SingleTabLine* tab_line = nullptr;
    Slider slider;

private:
    int tabOffset() const;
    void relayoutAndRedraw();
    void resetButtons();
};

} // namespace gui
