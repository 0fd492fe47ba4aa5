// The object a widget owns to show a context menu, a drop-down list or a
// chevron list: it creates the root menu window, reports the chosen item to
// its owner (or runs the item's own handler) and gives the focus back.
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/core/core_geometry.h"
#include "thinclient/gui/menus/gui_menu.h"
#include "thinclient/gui/widgets/gui_navigator.h"

namespace gui {

class PopupMenu : public core::CallbackSender, public core::CallbackReceiver {
public:
    enum Flags : uint8_t {
        SelectFirstItem = 0x01,
        CheckImageOffset = 0x02,
        LargeButtons = 0x04,
        FinishHandleOnModalCancel = 0x08,
    };

    explicit PopupMenu(MenuItem* items = nullptr);
    ~PopupMenu() override;

    virtual MenuWindow* createMenuWindow(MenuItem* items, MenuItem* parentItem, MenuWindow* parent,
                                         core::PopupAlignment alignment);

    void items(MenuItem* items) { _items = items; }
    MenuItem* items() const { return _items; }
    MenuItem* result() const { return _result; }
    MenuWindow* window() const { return _window.get(); }

    void popupAt(const core::Rect& anchor, MenuItem* items, core::PopupAlignment alignment);
    void popupAt(int x, int y, int w, int h, MenuItem* items);
    void popupAt(int x, int y, MenuItem* items);
    void popupAt(const core::Point& p, MenuItem* items);
    // At the point of the current mouse event.
    void popup(MenuItem* items);
    // Only records the anchor and asks the owner to prepare the items; the
    // owner shows the menu with doAfterAsync().
    void popupAsync(int x, int y);
    void popupAsync(int x, int y, int w, int h);
    void doAfterAsync();

    void setWindowStyle();
    bool compare(const MenuGroup* group) const;

    bool selectFirstItem() const { return _flags & SelectFirstItem; }
    void selectFirstItem(bool on) { setFlag(SelectFirstItem, on); }
    bool checkImageOffset() const { return _flags & CheckImageOffset; }
    void checkImageOffset(bool on) { setFlag(CheckImageOffset, on); }
    bool largeButtons() const { return _flags & LargeButtons; }
    void largeButtons(bool on) { setFlag(LargeButtons, on); }
    bool finishHandleOnModalCancel() const { return _flags & FinishHandleOnModalCancel; }
    void finishHandleOnModalCancel(bool on) { setFlag(FinishHandleOnModalCancel, on); }
    void numerationType(core::PopupNumerationType t) { _numerationType = t; }
    void style(adt::SharedPtr<WindowStyle>&& s) { _style = std::move(s); }
    void labelfont(int font);
    void labelsize(int size);
    void labelcolor(unsigned colour);

    static void completePopup(core::Signal& s);
    static void notifyCancelPopup(core::Signal& s);
    static void releaseChevron(Fl_Widget* widget);

    core::Signal _beforePopupSignal;
    core::Signal _afterPopupSignal;
    core::Signal _cancelSignal;

private:
    void setFlag(uint8_t bit, bool on) { _flags = on ? uint8_t(_flags | bit) : uint8_t(_flags & ~bit); }
    void show(const core::Rect& anchor, core::PopupAlignment alignment, bool passCheckImageOffset);
    WindowStyle& ownStyle();
    void giveFocusBack();

    core::PopupNumerationType _numerationType = core::NumerationNone;
    uint8_t _flags = 0;
    MenuItem* _items;
    MenuItem* _result = nullptr;
    adt::AutoPtr<MenuWindow> _window;
    core::Rect _rect{};
    adt::SharedPtr<WindowStyle> _style;
};

// The chevron list of a navigator bar: a popup menu of the buttons the bar
// hid for want of room; the bar is the popup's owner widget.
class NavigatorChevronMenu : public NavigatorChevronList {
public:
    explicit NavigatorChevronMenu(Navigator& bar);

    void popup(Navigator& bar, NavigatorButton& chevron) override;

    PopupMenu& menu() { return _menu; }
    const adt::Array<MenuItem>& items() const { return _items; }

    static void chevronItemClick(core::Signal& s);
    // An entry of a toolbar set: the record's tag is the entry's index.
    static void chevronSetItemClick(core::Signal& s);

private:
    PopupMenu _menu;
    adt::Array<MenuItem> _items;
    // Captions of the records live as long as the list.
    adt::Array<adt::LongString> _captions;
};

// Serves the windows' docking menu, the image widget's menu and the
// navigators' chevron lists through popup menus.
void installMenuServices();

} // namespace gui
