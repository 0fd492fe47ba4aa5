#include "thinclient/gui/menus/gui_toolbar.h"

#include <algorithm>
#include <cstdint>

namespace gui {

ToolbarItem::ToolbarItem(const char* name) : _name(name ? name : "")
{
    autoSize(true);
}

ToolbarItem::~ToolbarItem() = default;

NavigatorButton* ToolbarItem::newButton(const MenuItem* item, unsigned)
{
    auto* b = new NavigatorButton;
    if (item) {
        b->caption(adt::LongString(item->caption ? item->caption : ""));
        b->tooltip(item->tooltip);
        b->image(item->image);
        b->enabled(item->enabled());
        b->separator(item->isSeparator());
        b->user_data(reinterpret_cast<void*>(intptr_t(item->id)));
    }
    b->callback(&ToolbarItem::buttonCallback, b->user_data());
    add(b);
    const Toolbar* bar = toolbar();
    b->hideCaption(!(bar && bar->showCaptions()));
    return b;
}

void ToolbarItem::doButtonClick(NavigatorButton* button)
{
    if (button && button->chevron())
        chevronPopup();
}

Toolbar* ToolbarItem::toolbar() const
{
    return dynamic_cast<Toolbar*>(parent());
}

int ToolbarItem::buttonId(const NavigatorButton& button)
{
    return int(reinterpret_cast<intptr_t>(button.user_data()));
}

void ToolbarItem::buttonCallback(Fl_Widget* widget, void* data)
{
    auto* item = dynamic_cast<ToolbarItem*>(widget->parent());
    if (!item)
        return;
    if (Toolbar* bar = item->toolbar())
        bar->buttonPressed(int(reinterpret_cast<intptr_t>(data)));
}

Toolbar::Toolbar() : Group(nullptr, ws0x0) {}

Toolbar::~Toolbar() = default;

ToolbarItem* Toolbar::newItem(const char* name)
{
    auto* item = new ToolbarItem(name);
    add(item);
    return item;
}

void Toolbar::update()
{
    int cx = x(), height = 0;
    for (int i = 0; i < children(); ++i) {
        auto* item = dynamic_cast<ToolbarItem*>(child(i));
        if (!item)
            continue;
        item->position(cx, y());
        item->updateSizes();
        cx += item->w();
        height = std::max(height, item->h());
    }
    size(w(), height);
    need_relayout();
}

void Toolbar::showCaptions(bool on)
{
    _showCaptions = on;
    for (int i = 0; i < children(); ++i)
        if (auto* item = dynamic_cast<ToolbarItem*>(child(i)))
            for (int j = 0; j < item->children(); ++j)
                if (auto* b = dynamic_cast<NavigatorButton*>(item->child(j)))
                    b->hideCaption(!on);
    update();
}

void Toolbar::buttonPressed(int id)
{
    _signal.intData = id;
    _signal.call(this);
}

} // namespace gui
