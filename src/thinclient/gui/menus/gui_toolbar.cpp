#include "thinclient/gui/menus/gui_toolbar.h"

#include <algorithm>

#include "adt/adt_exception.h"
#include "adt/adt_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/gui_paint_offscreen.h"
#include "thinclient/gui/widgets/gui_dock.h"
#include "thinclient/gui/widgets/theme.h"

namespace gui {

namespace {

adt::ServiceSlot<ToolbarServices> toolbarServices;

constexpr unsigned ColorFixedBorder = 0xB9B9B900;
constexpr Fl_Align InsideAlign = Fl_Align(16);

int positive(int v)
{
    return v > 0 ? v : 0;
}

void setRanks(Fl_Widget* w, int rank)
{
    w->layoutLeft = w->layoutTop = w->layoutRight = w->layoutBottom = rank;
}

bool menuOpen(const PopupMenu* menu)
{
    return menu && menu->window() && menu->window()->visible();
}

} // namespace

// --- Services

ToolbarButton* ToolbarServices::plainExtButton(Toolbar* toolbar, const MenuItem* item)
{
    return new ToolbarButton(toolbar, item, 0);
}

NavigatorButton* ToolbarServices::plainChevronButton()
{
    return new ChevronButton;
}

const ToolbarServices* installToolbarServices(const ToolbarServices* services)
{
    return toolbarServices.install(services);
}

void ChevronButton::doClick(bool)
{
    if (Navigator* bar = navigator())
        bar->doButtonClick(this);
}

// --- ToolbarButton

ToolbarButton::ToolbarButton(Toolbar* toolbar, const MenuItem* item, unsigned options) : toolbar(toolbar)
{
    if (!item)
        return;
    _command = item->id;
    data = item->data();
    image(item->image);
    savedCaption = adt::LongString(item->caption ? item->caption : "");
    caption(savedCaption);
    if (item->hint())
        tooltip(item->hint());
    divider(item->isSeparator());
    if (options & IgnoreItemState)
        return;
    if (item->checked())
        down(true);
    if (!item->enabled()) {
        deactivate();
        enabled(false);
        hilighted(false);
    }
    if (!item->visible()) {
        overflowed(true);
        hide();
    }
}

ToolbarButton::~ToolbarButton() = default;

void ToolbarButton::bumpChangeCount()
{
    if (toolbar)
        ++toolbar->changeCount;
}

int ToolbarButton::handle(int event)
{
    const int used = NavigatorButton::handle(event);
    if (used)
        bumpChangeCount();
    return used;
}

bool ToolbarButton::waitClickEvent(bool query)
{
    bumpChangeCount();
    if (query)
        return false;
    if (toolbar)
        toolbar->busySignal.call(this);
    return busy;
}

void ToolbarButton::doClick(bool fromChevron)
{
    if (!toolbar) {
        NavigatorButton::doClick(fromChevron);
        return;
    }
    bumpChangeCount();
    toolbar->commandSignal.intData = _command;
    toolbar->commandSignal.call(this);
}

int ToolbarButton::command() const
{
    return _command;
}

void ToolbarButton::changeState(bool& changed, bool enabledNow, bool checked, bool setImage, int newImage)
{
    if (!visible())
        return;
    bool any = false;
    if (setImage && newImage != image()) {
        image(newImage);
        any = true;
    }
    if ((active() != 0) != enabledNow) {
        if (enabledNow) {
            activate();
            enabled(true);
        } else {
            deactivate();
            enabled(false);
            hilighted(false);
        }
        any = true;
    }
    if (down() != checked) {
        down(checked);
        any = true;
    }
    if (any) {
        changed = true;
        bumpChangeCount();
        // The owner never invalidates the toolbar: the change asks for the
        // frame that repaints its image.
        if (toolbar)
            toolbar->redraw();
    }
}

// --- ToolbarItem

ToolbarItem::ToolbarItem(Toolbar* toolbar) : toolbar(toolbar)
{
    widgetAlign(waLeft);
    resize(x(), y(), 24, 24);
    autoSize(false);
    largeButtons(true);
    inset_x = inset_y = 2;
    align(InsideAlign);
}

ToolbarItem::~ToolbarItem() = default;

void ToolbarItem::setToolbar(Toolbar* bar)
{
    toolbar = bar;
    for (int i = 0; i < children(); ++i)
        if (auto* b = dynamic_cast<ToolbarButton*>(child(i)))
            b->toolbar = bar;
}

void ToolbarItem::adopt(Fl_Widget* widget)
{
    widget->labelfont(labelfont());
    widget->labelsize(labelsize());
    widget->labelcolor(labelcolor());
}

void ToolbarItem::renumber()
{
    for (int i = 0; i < children(); ++i)
        setRanks(child(i), i + 1);
}

ToolbarButton* ToolbarItem::newButton(const MenuItem* item, unsigned options)
{
    ToolbarButton* b = extendedButtons ? toolbarServices.get().createExtButton(toolbar, item)
                                       : new ToolbarButton(toolbar, item, options);
    add(b);
    adopt(b);
    setRanks(b, children());
    return b;
}

ToolbarButton* ToolbarItem::insertButton(int index, const MenuItem* item)
{
    ToolbarButton* b =
        extendedButtons ? toolbarServices.get().createExtButton(toolbar, item) : new ToolbarButton(toolbar, item, 0);
    insert(*b, index);
    adopt(b);
    renumber();
    return b;
}

void ToolbarItem::addWidget(Fl_Widget* widget)
{
    if (!widget)
        return;
    add(widget);
    adopt(widget);
    setRanks(widget, children());
}

void ToolbarItem::insertWidget(int index, Fl_Widget* widget)
{
    if (!widget)
        return;
    insert(*widget, index);
    adopt(widget);
    renumber();
}

ToolbarSet* ToolbarItem::newSet(DynamicMenuItem* entries, int count, bool withMenu)
{
    // Not docked to the top: the bar's group layout would stretch a docked
    // child across the bar, and the navigator places its buttons itself.
    auto* set = new ToolbarSet(toolbar, entries, count, withMenu);
    add(set);
    adopt(set);
    setRanks(set, children());
    return set;
}

void ToolbarItem::addChevronButton()
{
    NavigatorButton* b = toolbarServices.get().createChevronButton();
    adopt(b);
    b->caption(adt::LongString(">>"));
    b->setChevron();
    add(b);
    hasChevron = true;
}

void ToolbarItem::doButtonClick(NavigatorButton* button)
{
    if (button && button->chevron())
        chevronPopup();
}

void ToolbarItem::setDrawBar()
{
    firstSeparator(false);
    drawBar = true;
}

void ToolbarItem::updateToolbarSizes()
{
    if (toolbar)
        toolbar->update();
}

int ToolbarItem::client_dx() const
{
    return drawBar ? 3 * Navigator::client_dx() + SPLITTER_SQUARE_SIZE : Navigator::client_dx();
}

int ToolbarItem::client_dw() const
{
    return drawBar ? Navigator::client_dw() + 2 * Navigator::client_dx() + SPLITTER_SQUARE_SIZE
                   : Navigator::client_dw();
}

void ToolbarItem::draw()
{
    Navigator::draw();
    if (!drawBar)
        return;
    const int S = SPLITTER_SQUARE_SIZE;
    const int X = x() + Navigator::client_dx();
    const int y0 = y() + client_dy() + S + 1;
    const int limit = y0 + h() - client_dh() - S - 1;
    fl_color(Fl_Color(ColorFixedBorder));
    for (int Y = y0; Y + S < limit; Y += 2 * S + 1)
        fl_rectf(X, Y, S, S);
}

// --- Toolbar

const char* const Toolbar::ButtonCaptionsCaption = "Подписи к кнопкам";

Toolbar::Toolbar() : Group(nullptr, ws320x240)
{
    inset_x = 3;
    inset_y = 0;
    resize(x(), y(), w(), 24);
    itemsMenu._afterPopupSignal.attach(this, &Toolbar::afterPopup);
}

Toolbar::~Toolbar()
{
    cache.free();
    itemsMenuItems.clear();
    items.clear();
    commandSignal.cleanup();
    visibilitySignal.cleanup();
    busySignal.cleanup();
}

int Toolbar::client_dy() const
{
    return Group::client_dy() + 2;
}

int Toolbar::client_dh() const
{
    return visible() ? Group::client_dh() + 2 : 0;
}

ToolbarItem* Toolbar::newItem(const char* name)
{
    ADT_ASSERT_TEXT(name, "name");
    if (!name)
        return nullptr;
    auto* item = new ToolbarItem(this);
    add(item);
    items.pushBack(item);
    setRanks(item, children());
    item->copy_label(name);
    return item;
}

ToolbarItem* Toolbar::addItem(const char* name, ToolbarItem* item)
{
    ADT_ASSERT_TEXT(name, "name");
    if (!name || !item)
        return item;
    item->setToolbar(this);
    add(item);
    items.pushBack(item);
    item->largeButtons(true);
    item->align(InsideAlign);
    setRanks(item, children());
    item->copy_label(name);
    return item;
}

ToolbarItem* Toolbar::itemByIndex(int index) const
{
    if (index < 0 || size_t(index) >= items.count())
        return nullptr;
    return items[size_t(index)];
}

void Toolbar::update()
{
    int height = 8;
    if (items.count() != 0) {
        int shown = 0;
        int maxHeight = 0;
        bool sized = false;
        int cx, cy, cw, ch;
        client_rect(cx, cy, cw, ch);
        for (ToolbarItem* item : items) {
            item->empty = true;
            if (!item->visible()) {
                for (int i = 0; i < item->children(); ++i)
                    if (item->child(i)->visible()) {
                        item->empty = false;
                        ++shown;
                        break;
                    }
                continue;
            }
            if (item->children() == 0)
                continue;
            for (int i = 0; i < item->children(); ++i) {
                auto* b = dynamic_cast<ToolbarButton*>(item->child(i));
                if (!b)
                    continue;
                const bool captionShows =
                    item->extendedButtons ? b->alwaysShowCaption || b->image() == 0 : showCaptions;
                if (captionShows) {
                    if (b->caption().Length() == 0)
                        b->caption(b->savedCaption);
                    b->captionHidden(false);
                } else {
                    b->captionHidden(true);
                }
            }
            item->updateSizes();
            const int contentW = item->buttonsW();
            const int contentH = item->buttonsH();
            if (contentW == 0)
                continue;
            item->empty = false;
            if (contentH != 0)
                maxHeight = std::max(maxHeight, contentH + item->client_dh());
            int width = contentW + item->client_dw();
            if (item->hasChevron && cw > 0)
                width = std::min(width, cx + cw - item->x());
            item->size(width, item->h());
            sized = true;
            ++shown;
        }
        // Groups that the user hid all count as shown but none was sized: the
        // bar then takes no room at all.
        if (shown == 0)
            height = 8;
        else if (!sized)
            height = 0;
        else if (maxHeight == 0)
            height = 8;
        else
            height = maxHeight + client_dh();
    }
    size(w(), height);
    ++changeCount;
    redraw();
}

void Toolbar::visibleChanged(int id)
{
    if (id == ButtonCaptionsId) {
        showCaptions = !showCaptions;
    } else {
        ADT_ASSERT_TEXT(id >= 0 && size_t(id) < items.count(), "validIndex(index)");
        if (id < 0 || size_t(id) >= items.count())
            return;
        ToolbarItem* item = items[size_t(id)];
        if (item->visible())
            item->hide();
        else
            item->show();
    }
    visibilitySignal.call(this);
    need_relayout();
    update();
}

void Toolbar::afterPopup(core::Signal& s)
{
    auto* self = dynamic_cast<Toolbar*>(s.receiver);
    auto* item = static_cast<MenuItem*>(s.data);
    if (self && item)
        self->visibleChanged(item->id);
}

void Toolbar::updatePopupItems()
{
    itemsMenuItems.clear();
    for (size_t i = 0; i < items.count(); ++i) {
        const ToolbarItem* item = items[i];
        if (item->empty)
            continue;
        MenuItem m{};
        m.id = int32_t(i);
        m.caption = item->label() ? item->label() : "";
        m.flags = item->visible() ? MENU_CHECKED : 0;
        itemsMenuItems.pushBack(m);
    }
    itemsMenuItems.pushBack(MenuItem::separator());
    // Each toolbar ticks its own copy: the shared record stays as it is.
    MenuItem captions = MenuItem::entry(ButtonCaptionsId, ButtonCaptionsCaption);
    captions.checked(showCaptions);
    itemsMenuItems.pushBack(captions);
    itemsMenuItems.pushBack(MenuItem{});
}

adt::Array<MenuItem>& Toolbar::revivePopupItems()
{
    updatePopupItems();
    return itemsMenuItems;
}

void Toolbar::layout()
{
    constexpr uchar due = LAYOUT_SELF | LAYOUT_W | LAYOUT_H;
    if (compactLayout == 0 || getLayout()) {
        Group::layout();
        return;
    }
    if (gui::viewport_damage())
        layoutFlags |= LAYOUT_W | LAYOUT_H;
    if (!(layoutFlags & due)) {
        Group::layout();
        return;
    }
    Fl_Widget::layout();
    layoutCompact();
    free_sizes();
    // The children's resizes marked this group again; they belong to this pass.
    Fl_Widget::layout();
}

void Toolbar::layoutCompact()
{
    int cx, cy, cw, ch;
    client_rect(cx, cy, cw, ch);
    const int n = children();
    adt::Array<int> widths;
    int total = 0;
    for (int i = 0; i < n; ++i) {
        const Fl_Widget* c = child(i);
        const int width = c->visible() ? c->w() : 0;
        widths.pushBack(width);
        total += width;
    }
    for (int i = n - 1; i >= 0 && total > cw; --i) {
        Fl_Widget* c = child(i);
        auto* item = dynamic_cast<ToolbarItem*>(c);
        int& width = widths[size_t(i)];
        if (!c->visible() || width == 0 || !item)
            continue;
        int chevronW = 24;
        for (int j = 0; j < item->children(); ++j)
            if (auto* b = dynamic_cast<NavigatorButton*>(item->child(j)); b && b->chevron()) {
                int bh = 0;
                b->calcSizes(chevronW, bh);
                break;
            }
        const int minimum = chevronW + 2 * item->inset_x;
        const int excess = total - cw;
        if (excess < width - minimum) {
            width -= excess;
            total = cw;
        } else {
            total -= width - minimum;
            width = minimum;
        }
    }
    int X = cx;
    for (int i = 0; i < n; ++i) {
        Fl_Widget* c = child(i);
        if (!c->visible())
            continue;
        const int width = widths[size_t(i)];
        c->resize(X, cy, width, ch);
        X += width;
        c->layout();
    }
}

void Toolbar::draw()
{
    if (paint::draw != &backEnd_Painter) {
        Group::draw();
        return;
    }
    if (cache && drawnCount == changeCount) {
        cache->draw(x(), y());
        return;
    }
    paint::OffScreenDraw scope(cache, *this);
    fl_push_no_clip();
    Group::draw();
    fl_pop_clip();
    // Taken after drawing: the buttons' state queries while drawing count
    // changes of their own, which must not make the next frame repaint.
    drawnCount = changeCount;
    scope.flush();
}

int Toolbar::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        // The release of a right press comes to whoever took the press: the
        // bar takes it itself so that its menu opens over any of its buttons.
        if (Fl::event_button() == FL_RIGHT_MOUSE && items.count() && !noItemsMenu && Fl::event_inside(this))
            return 1;
        break;
    case FL_RELEASE:
        ++changeCount;
        if (Fl::event_button() == FL_RIGHT_MOUSE && items.count() && !noItemsMenu) {
            updatePopupItems();
            itemsMenu.popup(itemsMenuItems.data());
            return 1;
        }
        break;
    case FL_MOVE:
        ++changeCount;
        break;
    default:
        break;
    }
    return Group::handle(event);
}

// --- ToolbarSet

ToolbarSet::ToolbarSet(Toolbar* toolbar, DynamicMenuItem* entries, int count, bool withMenu)
    : ToolbarButton(toolbar, nullptr, 0), itemsCount(count > 0 ? uint64_t(count) : 0), items(entries)
{
    ADT_ASSERT_TEXT(count > 0, "_itemsCount > 0");
    dropDownArrow(true);
    if (itemsCount && items && items[0].item) {
        current = items[0].item;
        takeItem(current);
    }
    if (withMenu) {
        dynamicItems = new DynamicMenuItems(items);
        menu = new PopupMenu(nullptr);
        menu->_beforePopupSignal.attach(this, &ToolbarSet::beforePopup);
        menu->_afterPopupSignal.attach(this, &ToolbarSet::menuChoice);
        menu->largeButtons(true);
    }
}

ToolbarSet::~ToolbarSet()
{
    menu.Free();
    dynamicItems.Free();
    popup.Free();
    beforePopupSignal.cleanup();
    clickSignal.cleanup();
}

void ToolbarSet::takeItem(MenuItem* item)
{
    image(item->image);
    savedCaption = adt::LongString(item->caption ? item->caption : "");
    caption(savedCaption);
    if (item->hint())
        tooltip(item->hint());
}

int ToolbarSet::command() const
{
    return current ? current->id : _command;
}

int ToolbarSet::getCurrentItemId() const
{
    return current ? current->id : -1;
}

adt::LongString ToolbarSet::getCurrentItemTitle() const
{
    return adt::LongString(current && current->caption ? current->caption : "");
}

void ToolbarSet::setCurrentItem(unsigned long index)
{
    if (index >= itemsCount || !items[index].item)
        return;
    current = items[index].item;
    takeItem(current);
}

void ToolbarSet::setCurrentItem(MenuItem* item)
{
    if (!item)
        return;
    current = item;
    takeItem(item);
}

void ToolbarSet::updateCurrentItemProperties()
{
    if (current)
        takeItem(current);
}

MenuItem* ToolbarSet::getItemByIndex(int index) const
{
    if (index < 0 || uint64_t(index) >= itemsCount)
        return nullptr;
    return items[index].item;
}

void ToolbarSet::updateEnabledByCurrentItem()
{
    if (!current || blocked)
        return;
    enabled(current->enabled());
}

void ToolbarSet::updateEnabledByAll()
{
    enabled(false);
    if (locked || blocked)
        return;
    for (uint64_t i = 0; i < itemsCount; ++i) {
        const MenuItem* m = items[i].item;
        if (m && m->enabled() && !m->isSeparator()) {
            enabled(true);
            return;
        }
    }
}

void ToolbarSet::markBlocked()
{
    enabled(false);
    blocked = true;
}

bool ToolbarSet::activePopup() const
{
    return popup.get() && popup->visible();
}

bool ToolbarSet::someActivePopup() const
{
    const Fl_Group* p = parent();
    if (!p)
        return false;
    for (int i = 0; i < p->children(); ++i)
        if (auto* s = dynamic_cast<const ToolbarSet*>(p->child(i)); s && s->activePopup())
            return true;
    return false;
}

ToolbarSetPopup* ToolbarSet::createPopup()
{
    auto* p = new ToolbarSetPopup(this);
    p->toolbar.commandSignal.attach(this, &ToolbarSet::popupChoice);
    return p;
}

void ToolbarSet::createNewPopup()
{
    if (menu.get()) {
        menu->popupAt(x() + w(), y(), nullptr);
        if (menuOpen(menu.get()))
            if (Window* modal = modal_window(); modal && dynamic_cast<MenuWindow*>(modal))
                modal->_border = 0;
        return;
    }
    ToolbarSetPopup* p = createPopup();
    popup.Free();
    popup = p;
    p->labelfont(labelfont());
    p->labelsize(labelsize());
    p->labelcolor(labelcolor());
    const int X = x() + w();
    p->position(X, y());
    p->popupRect(core::Rect{X, y(), X, y()});
    p->showPopup(this, nullptr, nullptr);
}

void ToolbarSet::runCommand(MenuItem* item)
{
    toolbar->commandSignal.intData = item->id;
    toolbar->commandSignal.call(this);
    current = item;
    takeItem(item);
}

int ToolbarSet::entryOf(int id) const
{
    for (uint64_t i = 0; i < itemsCount; ++i)
        if (items[i].item && items[i].item->id == id)
            return int(i);
    return -1;
}

void ToolbarSet::doClick(bool fromChevron)
{
    if (!current)
        return;
    if (!fromChevron) {
        const int arrowPart = 11 + (theme::navPaddingRight >= 0 ? theme::navPaddingRight : 0);
        if (Fl::event_x() >= x() + w() - arrowPart) {
            createNewPopup();
            clickSignal.intData = 1;
            clickSignal.call(this);
            return;
        }
    }
    if (!current->enabled())
        return;
    if (toolbar) {
        toolbar->commandSignal.intData = current->id;
        toolbar->commandSignal.call(this);
    }
    clickSignal.intData = 0;
    clickSignal.call(this);
}

void ToolbarSet::beforePopup(core::Signal& s)
{
    auto* self = dynamic_cast<ToolbarSet*>(s.receiver);
    if (!self || !self->dynamicItems.get())
        return;
    self->dynamicItems->invalidate();
    self->beforePopupSignal.call(self);
    if (self->menu.get())
        self->menu->items(self->dynamicItems->items());
}

void ToolbarSet::menuChoice(core::Signal& s)
{
    auto* self = dynamic_cast<ToolbarSet*>(s.receiver);
    auto* chosen = static_cast<MenuItem*>(s.data);
    if (!self || !self->toolbar || !chosen || self->itemsCount == 0)
        return;
    const int at = self->entryOf(chosen->id);
    if (at < 0)
        return;
    MenuItem* item = self->items[at].item;
    if (!item->enabled())
        return;
    self->runCommand(item);
}

void ToolbarSet::popupChoice(core::Signal& s)
{
    auto* self = dynamic_cast<ToolbarSet*>(s.receiver);
    if (!self || !self->toolbar)
        return;
    const int at = self->entryOf(s.intData);
    if (at < 0) {
        if (self->popup.get())
            self->popup->modalResult(ModalResult::Cancel);
        self->take_focus();
        return;
    }
    if (self->popup.get())
        self->popup->modalResult(ModalResult::OK);
    self->take_focus();
    MenuItem* item = self->items[at].item;
    if (item->enabled())
        self->runCommand(item);
}

int ToolbarSet::handle(int event)
{
    if (event == FL_ENTER && !menu.get() && parent()) {
        const Fl_Group* p = parent();
        const ToolbarSet* open = nullptr;
        for (int i = 0; i < p->children() && !open; ++i)
            if (auto* s = dynamic_cast<const ToolbarSet*>(p->child(i)); s && s->activePopup())
                open = s;
        if (open && !activePopup() && enabled()) {
            if (auto* modal = dynamic_cast<ToolbarSetPopup*>(modal_window()))
                modal->modalResult(ModalResult::Cancel);
            createNewPopup();
        }
    }
    return ToolbarButton::handle(event);
}

void ToolbarSet::draw()
{
    const bool wasHover = hilighted();
    const bool open = menuOpen(menu.get()) || activePopup();
    if (open)
        hilighted(true);
    NavigatorButton::draw();
    if (open && !wasHover)
        hilighted(false);
}

void ToolbarSet::drawDropDownArrow(bool active, int X, int Y, int W, int H)
{
    draw_arrow_icon(X + W - 13, Y + (H % 2 == 0 ? 1 : 0), 11, H, 4, 5, active, 0, false);
}

// --- ToolbarSetPopup

ToolbarSetPopup::ToolbarSetPopup(ToolbarSet* owner) : Window(adt::LongString(""), 0x60a), set(owner)
{
    inset_x = inset_y = 0;
    _border = 0;
    toolbar.widgetAlign(waClient);
    toolbar.noItemsMenu = true;
    toolbar.inset_x = toolbar.inset_y = 0;
    add(toolbar);
    const adt::LongString title = owner ? owner->getCurrentItemTitle() : adt::LongString("");
    ToolbarItem* group = toolbar.newItem(title.c_str() ? title.c_str() : "");
    group->widgetAlign(waLeft);
    int buttons = 0;
    if (owner)
        for (uint64_t i = 0; i < owner->itemsCount; ++i)
            if (const MenuItem* m = owner->items[i].item) {
                group->newButton(m, 0);
                ++buttons;
            }
    const int buttonW = (30 + positive(theme::navPaddingLeft)) + positive(theme::navPaddingRight);
    const int height =
        (30 + positive(theme::navPaddingTop)) + positive(theme::navPaddingBottom) + group->client_dh() + client_dh();
    const int width = buttons * buttonW + group->client_dw() + client_dw();
    resize(x(), y(), width, height);
    toolbar.update();
}

ToolbarSetPopup::~ToolbarSetPopup()
{
    // The toolbar is a member: the group must not delete it.
    if (toolbar.parent() == this)
        remove(toolbar);
}

bool ToolbarSetPopup::skipModalModeEvent(int event)
{
    if (Fl::event_inside(this))
        return false;
    if (!set || !set->toolbar || !Fl::event_inside(set->toolbar))
        return false;
    return event == FL_ENTER || event == FL_LEAVE || event == FL_DRAG || event == FL_MOVE;
}

// --- Menu bar

void closeMenuToolbarWindow()
{
    if (auto* w = dynamic_cast<MenuToolbarWindow*>(modal_window()))
        w->modalResult(ModalResult::Cancel);
}

MenuToolbarPopupMenu::MenuToolbarPopupMenu(MenuToolbar* bar, MenuItem* items) : PopupMenu(items), menuToolbar(bar) {}

MenuToolbarPopupMenu::~MenuToolbarPopupMenu() = default;

MenuWindow* MenuToolbarPopupMenu::createMenuWindow(MenuItem* items, MenuItem* parentItem, MenuWindow* parent,
                                                   core::PopupAlignment alignment)
{
    auto* w = new MenuToolbarWindow(menuToolbar, items, parentItem, parent, alignment, true);
    w->_border = 0;
    return w;
}

MenuToolbarWindow::MenuToolbarWindow(MenuToolbar* bar, MenuItem* items, MenuItem* parentItem, MenuWindow* parent,
                                     core::PopupAlignment alignment, bool option)
    : DefaultMenuWindow(items, parentItem, parent, alignment, option), menuToolbar(bar)
{
    _border = 0;
}

MenuToolbarWindow::~MenuToolbarWindow() = default;

MenuWindow* MenuToolbarWindow::createMenuWindow(MenuItem* items, MenuItem* parentItem, MenuWindow* parent,
                                                core::PopupAlignment alignment, bool option)
{
    auto* w = new MenuToolbarWindow(menuToolbar, items, parentItem, parent, alignment, option);
    adt::SharedPtr<WindowStyle> s = _style;
    w->style(s);
    return w;
}

int MenuToolbarWindow::handle(int event)
{
    if (event == FL_PUSH) {
        if (menuToolbar && Fl::event_inside(menuToolbar))
            _state |= OutsideClickConsumed;
        else
            _state &= ~unsigned(OutsideClickConsumed);
    }
    return DefaultMenuWindow::handle(event);
}

bool MenuToolbarWindow::skipModalModeEvent(int event)
{
    if (event != FL_ENTER && event != FL_LEAVE && event != FL_DRAG && event != FL_MOVE)
        return false;
    return !Fl::event_inside(this) && menuToolbar && Fl::event_inside(menuToolbar);
}

void MenuToolbarWindow::activateNextUndefined()
{
    if (menuToolbar)
        menuToolbar->activeNextPopup();
}

void MenuToolbarWindow::activateNext(bool forward)
{
    // Going back from a submenu destroys this window: what is needed
    // afterwards is read first.
    MenuToolbar* bar = menuToolbar;
    const bool hasParent = parentMenu() != nullptr;
    DefaultMenuWindow::activateNext(forward);
    if (!bar)
        return;
    if (forward) {
        if (!next())
            bar->activeNextPopup();
    } else if (!hasParent) {
        bar->activePrevPopup();
    }
}

MenuToolbarButton::MenuToolbarButton(MenuToolbar* bar, DynamicMenuItem* items, Fl_Widget* ownerWidget)
    : Button("", 0), menu(bar, nullptr), dynamicItems(items), owner(ownerWidget), menuToolbar(bar)
{
    callback(&MenuToolbarButton::doClickCallback);
    menu._beforePopupSignal.attach(this, &MenuToolbarButton::beforePopupMenuCallback);
    menu._afterPopupSignal.attach(this, &MenuToolbarButton::afterPopupMenuCallback);
}

MenuToolbarButton::~MenuToolbarButton() = default;

bool MenuToolbarButton::activePopup() const
{
    return menuOpen(&menu);
}

void MenuToolbarButton::openBelow()
{
    menu.popupAt(x(), y() + h(), nullptr);
}

void MenuToolbarButton::activatePopup()
{
    if (activePopup())
        return;
    closeMenuToolbarWindow();
    openBelow();
}

void MenuToolbarButton::doClickCallback(Fl_Widget* widget, void*)
{
    if (auto* b = dynamic_cast<MenuToolbarButton*>(widget); b && !b->activePopup())
        b->openBelow();
}

void MenuToolbarButton::beforePopupMenuCallback(core::Signal& s)
{
    auto* self = dynamic_cast<MenuToolbarButton*>(s.receiver);
    if (!self)
        return;
    if (self->beforePopup)
        self->beforePopup(self->owner);
    self->dynamicItems.invalidate();
    self->menu.items(self->dynamicItems.items());
}

void MenuToolbarButton::afterPopupMenuCallback(core::Signal& s)
{
    auto* self = dynamic_cast<MenuToolbarButton*>(s.receiver);
    if (self && self->afterPopup)
        self->afterPopup(self->owner, s.data);
}

int MenuToolbarButton::handle(int event)
{
    if (event == FL_ENTER && menuToolbar) {
        const MenuToolbarButton* open = nullptr;
        for (int i = 0; i < menuToolbar->children() && !open; ++i)
            if (auto* b = dynamic_cast<const MenuToolbarButton*>(menuToolbar->child(i)); b && b->activePopup())
                open = b;
        if (open && !activePopup()) {
            closeMenuToolbarWindow();
            openBelow();
        }
    }
    return Button::handle(event);
}

void MenuToolbarButton::draw()
{
    // The pressed look of the toolkit button comes from its pressed mark,
    // not from its value; setting the mark for this drawing only asks for
    // no further redraw, so an open menu does not keep the frame loop busy.
    Fl::option(Fl::OPTION_VISIBLE_FOCUS, false);
    const unsigned char saved = pressed;
    pressed = activePopup() ? 1 : 0;
    Button::draw();
    pressed = saved;
    Fl::option(Fl::OPTION_VISIBLE_FOCUS, true);
}

MenuToolbar::MenuToolbar() : Group(nullptr, ws320x240)
{
    labelsize(FL_NORMAL_SIZE);
    margin = 2;
    inset_x = margin;
    inset_y = margin - 1;
    resize(x(), y(), w(), 0);
}

MenuToolbar::~MenuToolbar() = default;

int MenuToolbar::calc_w()
{
    int width = client_dw();
    for (int i = 0; i < children(); ++i)
        if (child(i)->visible())
            width += child(i)->w();
    return width;
}

MenuToolbarButton* MenuToolbar::addButton(const char* name, DynamicMenuItem* items, Fl_Widget* owner)
{
    ADT_ASSERT_TEXT(name, "name");
    ADT_ASSERT_TEXT(items, "dynamicMenuItem");
    if (!name || !items)
        return nullptr;
    if (children() == 0) {
        fl_font(labelfont(), labelsize());
        size(w(), fl_height() + 3 * margin);
    }
    auto* b = new MenuToolbarButton(this, items, owner);
    add(b);
    b->widgetAlign(waLeft);
    b->labelfont(labelfont());
    b->labelsize(labelsize());
    b->copy_label(name);
    b->set_calc_size();
    b->box(FL_NO_BOX);
    setRanks(b, children());
    return b;
}

bool MenuToolbar::someActivePopup() const
{
    for (int i = 0; i < children(); ++i)
        if (auto* b = dynamic_cast<const MenuToolbarButton*>(child(i)); b && b->activePopup())
            return true;
    return false;
}

void MenuToolbar::switchPopup(int step)
{
    const int n = children();
    int open = -1;
    for (int i = 0; i < n && open < 0; ++i)
        if (auto* b = dynamic_cast<MenuToolbarButton*>(child(i)); b && b->activePopup())
            open = i;
    if (open < 0)
        return;
    const int next = (open + step + n) % n;
    auto* neighbour = dynamic_cast<MenuToolbarButton*>(child(next));
    if (!neighbour || neighbour->activePopup())
        return;
    closeMenuToolbarWindow();
    neighbour->openBelow();
}

void MenuToolbar::activeNextPopup()
{
    switchPopup(1);
}

void MenuToolbar::activePrevPopup()
{
    switchPopup(-1);
}

} // namespace gui
