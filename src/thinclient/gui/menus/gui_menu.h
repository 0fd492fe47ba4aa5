// Menu windows: a chain of caption-less popup windows, each holding one
// group that measures, draws and operates one item array, and two buttons
// that scroll the group when its rows do not fit the viewport height.
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/core/core_geometry.h"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class MenuWindow;

class MenuGroup : public Group {
public:
    MenuGroup(MenuItem* items, Fl_Group* parent);
    ~MenuGroup() override;

    void layout() override;
    void draw() override;
    int handle(int event) override;

    void calculate();
    int handle_mouse(int event, bool inside);
    int handle_key_down();
    int handle_text();
    int handle_shortcut(MenuItem* items, int depth);
    int handle_scroll(int event);
    // Only for rows shown: _topItem <= index < _topItem + _visibleCount.
    void itemRect(int index, int& x, int& y, int& w, int& h);
    int mouseToItemIndex(int x, int y);
    int mouseToItemIndex();
    void scrollUp();
    void scrollDown();
    static void moveTimeout(void* data);

    MenuItem* getItems() const { return _items; }
    int getTitleW() const { return _titleW; }
    int getStateW() const { return _stateW; }
    int getItemCount() const { return _itemCount; }
    int getCurrentItem() const { return _currentItem; }
    void setCurrentItem(int index) { _currentItem = index; }
    int getItemH() const { return _itemH; }
    int getMaxItemCount() const { return _itemCount < _topItem + _visibleCount ? _itemCount : _topItem + _visibleCount; }
    core::PopupNumerationType getNumarationType() const { return _numerationType; }
    void setNumarationType(core::PopupNumerationType t) { _numerationType = t; }
    int getMouseEvent() const { return _mouseEvent; }
    bool largeButtons() const { return _largeButtons; }
    void largeButtons(bool on) { _largeButtons = on; }
    int dw() const { return _largeButtons ? 16 : 4; }
    int dh() const { return _largeButtons ? 15 : 7; }
    int topItem() const { return _topItem; }
    int visibleCount() const { return _visibleCount; }
    int imageW() const { return _imageW; }
    int arrowW() const { return _arrowW; }
    int itemsH() const { return _itemsH; }

    // The row label: number (when numbering), ". " and caption. n counts
    // the measured rows from 1; past the 65th label of type 1 no number.
    static void rowLabel(adt::LongString& out, const MenuItem& item, core::PopupNumerationType type, int n);

    core::Signal _commandSignal;
    core::Signal _expandSignal;
    core::Signal _nextSignal;
    core::Signal _nextUndefinedSignal;
    core::Signal _prevSignal;
    MenuItem* _items;
    bool _checkImageOffset = false;
    int _imageSize = 16;
    int _titleW = 0;
    int _stateW = 0;
    int _pictureExtraW = 0;
    int _itemCount = 0;
    int _currentItem = -1;
    int _topItem = 0;
    int _visibleCount = 0;
    int _itemH = 0;
    int _itemsH = 0;
    core::PopupNumerationType _numerationType = core::NumerationNone;
    bool _selectFirstItem = false;
    int _arrowW = 0;
    int _checkX = 3;
    int _imageW = 0;
    bool _dragScroll = false;
    bool _largeButtons = false;
    int _dragTop = 0;
    int _dragY = 0;
    int _keyFrame = -1;
    int _mouseEvent = 0;

private:
    bool calculated() const { return _titleW != 0 && _itemH != 0; }
    int rowH(const MenuItem& item) const { return item.isSeparator() ? _itemH / 2 : _itemH; }
    int windowInsetH() const;
    void fire(core::Signal& s, MenuItem* item);
    void act(int index);
    void syncScrollButtons();
    void removeHoverTimeout();
    void shortcutText(adt::LongString& out, const MenuItem& item) const;
};

class MenuScrollButton : public Button {
public:
    enum ScrollKind { Up = 0, Down = 1 };
    // Of a window's pair: at the top, in the middle, at the bottom.
    enum State { Top = 0, Middle = 1, Bottom = 2 };

    explicit MenuScrollButton(ScrollKind kind);
    ~MenuScrollButton() override;
    void draw() override;
    int handle(int event) override;

    ScrollKind scrollKind() const { return _scrollKind; }
    void scrollKind(ScrollKind k) { _scrollKind = k; }

private:
    static void repeatTimeout(void* data);
    void step();

    ScrollKind _scrollKind;
    bool _repeat = false;
};

class MenuWindow : public Window {
public:
    MenuWindow(MenuItem* items, MenuItem* parentItem, MenuWindow* parent, core::PopupAlignment alignment,
               bool largeButtons);
    ~MenuWindow() override;

    void layout() override;
    int handle(int event) override;
    void show() override;
    using Window::show;
    void calc_size(int& w, int& h) override;
    int windowKind() const override { return 2; }

    virtual MenuWindow* createMenuWindow(MenuItem* items, MenuItem* parentItem, MenuWindow* parent,
                                         core::PopupAlignment alignment, bool largeButtons);
    virtual void expand();
    virtual void activateNextUndefined() {}
    virtual void activateNext(bool right);
    virtual MenuGroup& group() = 0;
    const MenuGroup& group() const { return const_cast<MenuWindow*>(this)->group(); }

    void setMenuCallback(core::CallbackReceiver* receiver, void (*handler)(core::Signal&));
    void collapseEx();
    void changeScrollButtonsState(MenuScrollButton::State state);
    static void expandCallback(core::Signal& s);
    static void nextCallback(core::Signal& s);
    static void nextUndefinedCallback(core::Signal& s);

    void checkImageOffset(bool on) { group()._checkImageOffset = on; }
    void font(int f);
    void fontSize(int s);
    void fontColor(unsigned c);
    void numerationType(core::PopupNumerationType t) { group()._numerationType = t; }
    void selectFirstItem(bool on) { group()._selectFirstItem = on; }
    void scrollUp() { group().scrollUp(); }
    void scrollDown() { group().scrollDown(); }

    MenuWindow* next() const { return _next.get(); }
    MenuWindow* root() const { return _root; }
    MenuWindow* parentMenu() const { return _parent; }
    MenuItem* parentItem() const { return _parentItem; }
    int level() const { return _level; }
    MenuScrollButton& scrollUpButton() { return _scrollUp; }
    MenuScrollButton& scrollDownButton() { return _scrollDown; }

protected:
    // Places the buttons and the group inside the client area.
    void placeChildren();

    adt::AutoPtr<MenuWindow> _next;
    MenuWindow* _parent;
    MenuWindow* _root;
    MenuScrollButton _scrollUp;
    MenuScrollButton _scrollDown;
    MenuItem* _parentItem;
    int _level;
    bool _sized = false;
};

class DefaultMenuWindow : public MenuWindow {
public:
    class DefautlMenuGroup : public MenuGroup {
    public:
        using MenuGroup::MenuGroup;
        ~DefautlMenuGroup() override;
    };

    DefaultMenuWindow(MenuItem* items, MenuItem* parentItem, MenuWindow* parent, core::PopupAlignment alignment,
                      bool largeButtons);
    ~DefaultMenuWindow() override;
    MenuGroup& group() override { return _group; }

private:
    DefautlMenuGroup _group;
};

} // namespace gui
