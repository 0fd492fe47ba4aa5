// Toolbars, toolbar sets and the menu bar.
//
// A toolbar is a row of named groups; each group is a navigator bar of
// buttons made from menu items. Every button of every group reports its
// click through the toolbar's one command signal with the item's id, so an
// owner handles its whole toolbar in one callback. The toolbar keeps an
// image of itself and repaints it only when its change counter moved.
//
// A toolbar set is one button standing for a list of items; its drop-down
// part opens a menu or a one-row toolbar in a popup window.
//
// The menu bar is a row of flat titles, each opening a menu built on demand;
// once a menu is open, hover and the arrow keys walk from menu to menu.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/gui/menus/gui_menu.h"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_navigator.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace paint {
class OffScreen;
}

namespace gui {

class Toolbar;
class ToolbarButton;
class ToolbarItem;
class ToolbarSet;
class ToolbarSetPopup;
class MenuToolbar;

// What the toolbars make through the forms: the form tab's extended buttons
// and the chevron button of a group. The forms install their table at
// start-up; until then an extended button is a plain toolbar button built
// from the item, and the chevron a navigator button whose click asks its
// group to open the chevron popup.
struct ToolbarServices {
    ToolbarButton* (*createExtButton)(Toolbar* toolbar, const MenuItem* item) = plainExtButton;
    NavigatorButton* (*createChevronButton)() = plainChevronButton;

    static ToolbarButton* plainExtButton(Toolbar* toolbar, const MenuItem* item);
    static NavigatorButton* plainChevronButton();
};
// Null puts back the defaults; answers the table installed before.
const ToolbarServices* installToolbarServices(const ToolbarServices* services);

// A navigator button whose click goes to its group's doButtonClick: the
// chevron of a toolbar group by default.
class ChevronButton : public NavigatorButton {
public:
    void doClick(bool fromChevron) override;
};

class ToolbarButton : public NavigatorButton {
public:
    // Bit 0 of options: take only the item's look, not its state.
    enum Options : unsigned { IgnoreItemState = 1 };

    ToolbarButton(Toolbar* toolbar, const MenuItem* item, unsigned options);
    ~ToolbarButton() override;

    int handle(int event) override;
    bool waitClickEvent(bool query) override;
    void doClick(bool fromChevron) override;
    virtual int command() const;

    // Owners pass one flag through the calls for all their buttons and call
    // Toolbar::update when it came back true; it is never reset here.
    void changeState(bool& changed, bool enabled, bool checked, bool setImage, int image);

    // The navigator button's state bits under this button's names.
    bool divider() const { return separator(); }
    void divider(bool on) { separator(on); }
    bool down() const { return pushed(); }
    void down(bool on) { pushed(on); }
    bool overflowed() const { return hidden(); }
    void overflowed(bool on) { hidden(on); }
    bool captionHidden() const { return hideCaption(); }
    void captionHidden(bool on) { hideCaption(on); }

    Toolbar* toolbar = nullptr;
    // The item's id; command() answers it (a set answers its current item's).
    int32_t _command = 0;
    int32_t data = 0;
    adt::LongString savedCaption;
    bool alwaysShowCaption = false;
    bool busy = false;

protected:
    void bumpChangeCount();
};

class ToolbarItem : public Navigator {
public:
    explicit ToolbarItem(Toolbar* toolbar);
    ~ToolbarItem() override;

    void draw() override;
    int client_dx() const override;
    int client_dw() const override;
    void doButtonClick(NavigatorButton* button) override;

    void setToolbar(Toolbar* toolbar);
    ToolbarButton* newButton(const MenuItem* item, unsigned options);
    ToolbarButton* insertButton(int index, const MenuItem* item);
    void addWidget(Fl_Widget* widget);
    void insertWidget(int index, Fl_Widget* widget);
    ToolbarSet* newSet(DynamicMenuItem* items, int itemsCount, bool withMenu);
    void addChevronButton();
    void setDrawBar();
    void updateToolbarSizes();

    Toolbar* toolbar;
    bool empty = true;
    bool extendedButtons = false;
    bool hasChevron = false;
    bool drawBar = false;

private:
    // The group's label font, size and colour, and the ranks of the last child.
    void adopt(Fl_Widget* widget);
    void renumber();
};

class Toolbar : public Group {
public:
    // The right-click menu's entry that switches button captions.
    static constexpr int ButtonCaptionsId = -2;
    static const char* const ButtonCaptionsCaption;

    Toolbar();
    ~Toolbar() override;

    void layout() override;
    void draw() override;
    int handle(int event) override;
    int client_dy() const override;
    int client_dh() const override;

    ToolbarItem* newItem(const char* name);
    ToolbarItem* addItem(const char* name, ToolbarItem* item);
    ToolbarItem* itemByIndex(int index) const;
    void update();
    void visibleChanged(int id);
    static void afterPopup(core::Signal& s);
    void updatePopupItems();
    adt::Array<MenuItem>& revivePopupItems();
    int offsetVert() const { return 2; }
    // The ids of clicks: set before commandSignal is emitted.
    int commandId() const { return commandSignal.intData; }

    core::Signal commandSignal;
    core::Signal visibilitySignal;
    core::Signal busySignal;
    adt::Array<ToolbarItem*> items;
    PopupMenu itemsMenu;
    adt::Array<MenuItem> itemsMenuItems;
    bool showCaptions = false;
    bool noItemsMenu = false;
    int32_t compactLayout = 0;
    adt::UniquePtr<paint::OffScreen> cache;
    int32_t changeCount = 0;
    int32_t drawnCount = -1;

private:
    void layoutCompact();
};

// The toolbar button that stands for a list of items; its command is the
// current item's id.
class ToolbarSet : public ToolbarButton {
public:
    ToolbarSet(Toolbar* toolbar, DynamicMenuItem* items, int itemsCount, bool withMenu);
    ~ToolbarSet() override;

    void draw() override;
    int handle(int event) override;
    void doClick(bool fromChevron) override;
    void drawDropDownArrow(bool enabled, int x, int y, int w, int h) override;
    int command() const override;

    int getCurrentItemId() const;
    adt::LongString getCurrentItemTitle() const;
    void setCurrentItem(unsigned long index);
    void setCurrentItem(MenuItem* item);
    void updateCurrentItemProperties();
    MenuItem* getItemByIndex(int index) const;
    void updateEnabledByCurrentItem();
    void updateEnabledByAll();
    void markBlocked();
    bool activePopup() const;
    bool someActivePopup() const;
    ToolbarSetPopup* createPopup();
    void createNewPopup();

    static void beforePopup(core::Signal& s);
    static void menuChoice(core::Signal& s);
    static void popupChoice(core::Signal& s);

    core::Signal beforePopupSignal;
    // Its integer is arrowClicked: 1 for the drop-down part, 0 for the main.
    core::Signal clickSignal;
    uint64_t itemsCount;
    bool locked = false;
    bool blocked = false;
    adt::AutoPtr<Window> popup;
    DynamicMenuItem* items;
    MenuItem* current = nullptr;
    adt::AutoPtr<DynamicMenuItems> dynamicItems;
    adt::AutoPtr<PopupMenu> menu;

private:
    void takeItem(MenuItem* item);
    // The entry whose item has this id, or -1.
    int entryOf(int id) const;
    void runCommand(MenuItem* item);
};

// The popup window of a set without a menu: one row of the set's items.
class ToolbarSetPopup : public Window {
public:
    explicit ToolbarSetPopup(ToolbarSet* set);
    ~ToolbarSetPopup() override;

    bool skipModalModeEvent(int event) override;

    Toolbar toolbar;
    ToolbarSet* set;
};

class MenuToolbarPopupMenu : public PopupMenu {
public:
    MenuToolbarPopupMenu(MenuToolbar* menuToolbar, MenuItem* items);
    ~MenuToolbarPopupMenu() override;

    MenuWindow* createMenuWindow(MenuItem* items, MenuItem* parentItem, MenuWindow* parent,
                                 core::PopupAlignment alignment) override;

    MenuToolbar* menuToolbar;
};

class MenuToolbarWindow : public DefaultMenuWindow {
public:
    MenuToolbarWindow(MenuToolbar* menuToolbar, MenuItem* items, MenuItem* parentItem, MenuWindow* parent,
                      core::PopupAlignment alignment, bool option);
    ~MenuToolbarWindow() override;

    int handle(int event) override;
    bool skipModalModeEvent(int event) override;
    MenuWindow* createMenuWindow(MenuItem* items, MenuItem* parentItem, MenuWindow* parent,
                                 core::PopupAlignment alignment, bool option) override;
    void activateNextUndefined() override;
    void activateNext(bool forward) override;

    MenuToolbar* menuToolbar;
};

class MenuToolbarButton : public Button {
public:
    MenuToolbarButton(MenuToolbar* menuToolbar, DynamicMenuItem* items, Fl_Widget* owner);
    ~MenuToolbarButton() override;

    void draw() override;
    int handle(int event) override;

    void attachBeforePopup(void (*callback)(Fl_Widget* owner)) { beforePopup = callback; }
    void attachAfterPopup(void (*callback)(Fl_Widget* owner, void* item)) { afterPopup = callback; }
    void activatePopup();
    bool activePopup() const;

    static void doClickCallback(Fl_Widget* widget, void*);
    static void beforePopupMenuCallback(core::Signal& s);
    static void afterPopupMenuCallback(core::Signal& s);

    MenuToolbarPopupMenu menu;
    DynamicMenuItems dynamicItems;
    void (*beforePopup)(Fl_Widget* owner) = nullptr;
    void (*afterPopup)(Fl_Widget* owner, void* item) = nullptr;
    Fl_Widget* owner;
    MenuToolbar* menuToolbar;

    // Opens the menu below the title, whatever else is open.
    void openBelow();
};

class MenuToolbar : public Group {
public:
    MenuToolbar();
    ~MenuToolbar() override;

    int calc_w() override;

    MenuToolbarButton* addButton(const char* name, DynamicMenuItem* items, Fl_Widget* owner);
    void activeNextPopup();
    void activePrevPopup();
    bool someActivePopup() const;

private:
    void switchPopup(int step);
};

// Closes the top modal window with result 2 when it is a menu bar's menu.
void closeMenuToolbarWindow();

} // namespace gui
