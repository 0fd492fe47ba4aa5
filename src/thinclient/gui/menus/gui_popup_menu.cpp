#include "thinclient/gui/menus/gui_popup_menu.h"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/menus/gui_toolbar.h"
#include "thinclient/gui/menus/menus_reset.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"

namespace gui {

namespace {

constexpr int UnsetColour = -225;

bool contains(const Fl_Widget* outer, const Fl_Widget* w)
{
    for (; w; w = w->parent())
        if (w == outer)
            return true;
    return false;
}

} // namespace

PopupMenu::PopupMenu(MenuItem* items) : _items(items) {}

PopupMenu::~PopupMenu()
{
    _style = nullptr;
    _window.Free();
    _beforePopupSignal.cleanup();
    _afterPopupSignal.cleanup();
    _cancelSignal.cleanup();
}

MenuWindow* PopupMenu::createMenuWindow(MenuItem* items, MenuItem* parentItem, MenuWindow* parent,
                                        core::PopupAlignment alignment)
{
    return new DefaultMenuWindow(items, parentItem, parent, alignment, largeButtons());
}

WindowStyle& PopupMenu::ownStyle()
{
    if (!_style || !_style->isCopy) {
        adt::SharedPtr<WindowStyle> copy(new WindowStyle(_style ? *_style : WindowStyle::defaultStyleRef()));
        copy->isCopy = true;
        _style = copy;
    }
    return *_style;
}

void PopupMenu::labelfont(int font)
{
    if (font > 0)
        ownStyle().font = font;
}

void PopupMenu::labelsize(int size)
{
    if (size > 0)
        ownStyle().setFontSize(size);
}

void PopupMenu::labelcolor(unsigned colour)
{
    // Only the unset value is taken: the style then uses its own default.
    if (int(colour) == UnsetColour)
        ownStyle().setFontColor(colour);
}

void PopupMenu::setWindowStyle()
{
    if (!_window.get())
        adt::assertFailHook("_window", __FILE__, __LINE__, __func__);
    adt::SharedPtr<WindowStyle> s = _style;
    _window->style(s);
}

bool PopupMenu::compare(const MenuGroup* group) const
{
    return group && _window.get() && group == &_window->group();
}

void PopupMenu::popupAt(const core::Rect& anchor, MenuItem* items, core::PopupAlignment alignment)
{
    if (items)
        _items = items;
    _beforePopupSignal.call(this);
    show(anchor, alignment, true);
}

void PopupMenu::popupAt(int x, int y, int w, int h, MenuItem* items)
{
    popupAt(core::Rect{x, y, x + w, y + h}, items, core::PopupAlignLeft);
}

void PopupMenu::popupAt(int x, int y, MenuItem* items)
{
    popupAt(core::Rect{x, y, x, y}, items, core::PopupAlignLeft);
}

void PopupMenu::popupAt(const core::Point& p, MenuItem* items)
{
    popupAt(p.x, p.y, items);
}

void PopupMenu::popup(MenuItem* items)
{
    popupAt(Fl::event_x(), Fl::event_y(), items);
}

void PopupMenu::popupAsync(int x, int y)
{
    popupAsync(x, y, 0, 0);
}

void PopupMenu::popupAsync(int x, int y, int w, int h)
{
    _rect = core::Rect{x, y, x + w, y + h};
    _beforePopupSignal.call(this);
}

void PopupMenu::doAfterAsync()
{
    show(_rect, core::PopupAlignLeft, false);
}

void PopupMenu::show(const core::Rect& anchor, core::PopupAlignment alignment, bool passCheckImageOffset)
{
    if (!_items || _items->is_end())
        return;
    MenuWindow* w = createMenuWindow(_items, nullptr, nullptr, alignment);
    _window.Free();
    _window = w;
    setWindowStyle();
    MenuGroup& g = w->group();
    // The window's font follows the style the popup was given.
    const WindowStyle& s = w->styleRef();
    if (s.font > 0)
        w->font(s.font);
    if (s.fontSize > 0)
        w->fontSize(s.fontSize);
    if (passCheckImageOffset)
        g._checkImageOffset = checkImageOffset();
    g._numerationType = _numerationType;
    g._selectFirstItem = selectFirstItem();
    g._commandSignal.attach(this, &PopupMenu::completePopup);
    w->popupRect(anchor);
    w->showPopup(this, &PopupMenu::notifyCancelPopup, nullptr);
}

void PopupMenu::giveFocusBack()
{
    auto* owner = dynamic_cast<Fl_Widget*>(_afterPopupSignal.receiver);
    if (!owner || !owner->visible_r() || !owner->active_r())
        return;
    releaseChevron(owner);
    Window* modal = modal_window();
    if (!modal || contains(modal, owner))
        owner->take_focus();
}

void PopupMenu::completePopup(core::Signal& s)
{
    auto* self = dynamic_cast<PopupMenu*>(s.receiver);
    if (!self)
        return;
    auto* item = static_cast<MenuItem*>(s.data);
    if (MenuWindow* root = self->_window.get())
        root->hide();
    if (item->callback) {
        core::Signal temporary;
        core::CallbackReceiver* r = item->receiver ? item->receiver : self->_afterPopupSignal.receiver;
        temporary.attach(r, item->callback, static_cast<void*>(item));
        temporary.call(self);
    } else {
        self->_afterPopupSignal.data = item;
        self->_afterPopupSignal.call(self);
    }
    self->_result = item;
    if (item->custom_focus())
        return;
    self->giveFocusBack();
}

void PopupMenu::notifyCancelPopup(core::Signal& s)
{
    auto* self = dynamic_cast<PopupMenu*>(s.receiver);
    if (!self)
        return;
    self->_cancelSignal.call(self);
    self->giveFocusBack();
}

void PopupMenu::releaseChevron(Fl_Widget* widget)
{
    auto* bar = dynamic_cast<Navigator*>(widget);
    if (!bar)
        return;
    for (int i = 0; i < bar->children(); ++i)
        if (auto* b = dynamic_cast<NavigatorButton*>(bar->child(i)); b && b->chevron())
            b->checked(false);
}

// --- The navigators' chevron lists

NavigatorChevronMenu::NavigatorChevronMenu(Navigator& bar)
{
    _menu._afterPopupSignal.attachReceiver(&bar);
}

void NavigatorChevronMenu::popup(Navigator& bar, NavigatorButton& chevron)
{
    _items.clear();
    _captions.clear();
    for (int i = 0; i < bar.children(); ++i) {
        auto* b = dynamic_cast<NavigatorButton*>(bar.child(i));
        if (!b || b->chevron() || !b->visible() || !b->hidden())
            continue;
        if (_items.count() && b->separator())
            _items.pushBack(MenuItem::separator());
        // A set offers its entries; the chosen one becomes its current item.
        if (auto* set = dynamic_cast<ToolbarSet*>(b)) {
            for (uint64_t e = 0; e < set->itemsCount; ++e) {
                const MenuItem* entry = set->items[e].item;
                if (!entry || !entry->visible() || entry->isSeparator())
                    continue;
                MenuItem m{};
                m.id = i;
                m.tag = int32_t(e);
                _captions.pushBack(adt::LongString(entry->caption ? entry->caption : ""));
                m.flags = uint8_t(entry->flags & (MENU_DISABLED | MENU_CHECKED));
                m.image = entry->image;
                m.tooltip = entry->tooltip;
                m.callback = &NavigatorChevronMenu::chevronSetItemClick;
                _items.pushBack(m);
            }
            continue;
        }
        MenuItem m{};
        m.id = i;
        _captions.pushBack(b->caption().Length() ? b->caption() : adt::LongString(b->tooltip() ? b->tooltip() : ""));
        m.flags = uint8_t((b->enabled() ? 0 : MENU_DISABLED) | (b->checked() ? MENU_CHECKED : 0));
        m.image = b->image();
        m.tooltip = b->tooltip();
        m.callback = &NavigatorChevronMenu::chevronItemClick;
        _items.pushBack(m);
    }
    // Captions are pointed to only once every text has its final place.
    size_t n = 0;
    for (MenuItem& m : _items) {
        if (m.isSeparator())
            continue;
        const char* text = _captions[n++].c_str();
        m.caption = text ? text : "";
    }
    if (bar.labelfont() > 0)
        _menu.labelfont(bar.labelfont());
    if (bar.labelsize() > 0)
        _menu.labelsize(bar.labelsize());
    if (int(bar.labelcolor()) == UnsetColour)
        _menu.labelcolor(unsigned(UnsetColour));
    _menu.largeButtons(bar.largeButtons());
    _items.pushBack(MenuItem{});
    _menu.popupAt(chevron.x(), chevron.y(), chevron.w(), chevron.h(), _items.data());
}

void NavigatorChevronMenu::chevronItemClick(core::Signal& s)
{
    auto* bar = dynamic_cast<Navigator*>(s.receiver);
    auto* item = static_cast<MenuItem*>(s.data);
    if (!bar || !item || item->id < 0 || item->id >= bar->children())
        return;
    if (auto* b = dynamic_cast<NavigatorButton*>(bar->child(item->id)))
        b->doClick(true);
}

void NavigatorChevronMenu::chevronSetItemClick(core::Signal& s)
{
    auto* bar = dynamic_cast<Navigator*>(s.receiver);
    auto* item = static_cast<MenuItem*>(s.data);
    if (!bar || !item || item->id < 0 || item->id >= bar->children())
        return;
    if (auto* set = dynamic_cast<ToolbarSet*>(bar->child(item->id))) {
        set->setCurrentItem((unsigned long)(item->tag));
        set->doClick(true);
    }
}

// --- The windows' docking menu

namespace {

struct DockMenu : core::CallbackReceiver {
    PopupMenu popup;
    adt::Array<MenuItem> items;
    Window* window = nullptr;

    static void chosen(core::Signal& s)
    {
        auto* self = static_cast<DockMenu*>(s.receiver);
        auto* item = static_cast<MenuItem*>(s.data);
        if (self->window)
            self->window->dockPickup(item->id);
    }
};

DockMenu* dockMenu = nullptr;

void popupDockMenu(Window& window, const DockMenuItem* entries, int count, int x, int y, int w, int h)
{
    if (!dockMenu)
        dockMenu = new DockMenu;
    DockMenu& m = *dockMenu;
    m.window = &window;
    m.items.clear();
    for (int i = 0; i < count; ++i) {
        MenuItem item{};
        item.id = entries[i].code;
        item.caption = entries[i].caption;
        item.checked(entries[i].current);
        m.items.pushBack(item);
    }
    m.items.pushBack(MenuItem{});
    m.popup._afterPopupSignal.attach(&m, &DockMenu::chosen);
    m.popup.popupAt(x, y, w, h, m.items.data());
}

const WindowMenuServices menuServices{&popupDockMenu};

// --- The image widget's menu

struct ImageMenu : core::CallbackReceiver {
    PopupMenu popup;
    adt::Array<MenuItem> items;
    // The image goes away with its form; the menu must not call a dead one.
    SafeWidgetPtr image;

    static void chosen(core::Signal& s)
    {
        auto* self = static_cast<ImageMenu*>(s.receiver);
        auto* item = static_cast<MenuItem*>(s.data);
        if (auto* image = dynamic_cast<Image*>(self->image.value()))
            image->afterPopupMenuCallback(item->id);
    }
};

ImageMenu* imageMenu = nullptr;

void popupImageMenu(Image& image, const ImageMenuItem* entries, int count, int x, int y)
{
    if (!imageMenu) {
        imageMenu = new ImageMenu;
        imageMenu->popup._afterPopupSignal.attach(imageMenu, &ImageMenu::chosen);
    }
    ImageMenu& m = *imageMenu;
    m.image = &image;
    m.items.clear();
    for (int i = 0; i < count; ++i) {
        MenuItem item{};
        item.id = entries[i].id;
        item.caption = entries[i].caption ? entries[i].caption : "";
        item.image = entries[i].icon;
        // The image's states are the menu's own flag bits.
        item.flags = uint8_t(entries[i].state);
        m.items.pushBack(item);
    }
    m.items.pushBack(MenuItem{});
    m.popup.popupAt(x, y, m.items.data());
}

const ImageMenuServices imageMenuServices{&popupImageMenu};

NavigatorChevronList* createChevronMenu(Navigator& bar)
{
    return new NavigatorChevronMenu(bar);
}

const NavigatorMenuServices navigatorMenuServices{&createChevronMenu};

static_assert(unsigned(Image::MenuInactive) == MENU_DISABLED && unsigned(Image::MenuChecked) == MENU_CHECKED &&
              unsigned(Image::MenuSeparator) == MENU_SEPARATOR && unsigned(Image::MenuHidden) == MENU_HIDDEN);

} // namespace

void installMenuServices()
{
    installWindowMenuServices(&menuServices);
    installImageMenuServices(&imageMenuServices);
    installNavigatorMenuServices(&navigatorMenuServices);
}

void menusResetForTests()
{
    installToolbarServices(nullptr);
    installWindowMenuServices(nullptr);
    installImageMenuServices(nullptr);
    installNavigatorMenuServices(nullptr);
    delete dockMenu;
    dockMenu = nullptr;
    delete imageMenu;
    imageMenu = nullptr;
}

} // namespace gui
