#include "thinclient/gui/menus/gui_menu_item.h"

#include <utility>

namespace gui {

const MenuItem& MenuItem::separator()
{
    static const MenuItem shared = [] {
        MenuItem m{};
        m.id = -1;
        m.caption = "";
        m.flags = MENU_SEPARATOR;
        return m;
    }();
    return shared;
}

const MenuItem& MenuItem::null()
{
    static const MenuItem shared{};
    return shared;
}

MenuItem MenuItem::entry(int32_t id, const char* caption)
{
    MenuItem item{};
    item.id = id;
    item.caption = caption;
    return item;
}

DynamicMenuItems::DynamicMenuItems(const DynamicMenuItem* first)
{
    if (first)
        blocks.pushBack(first);
}

void DynamicMenuItems::add(const DynamicMenuItem* list)
{
    if (list)
        blocks.pushBack(list);
}

void DynamicMenuItems::assign(const DynamicMenuItem* list)
{
    clear();
    add(list);
}

void DynamicMenuItems::assign(const DynamicMenuItems& other)
{
    clear();
    for (const DynamicMenuItem* b : other.blocks)
        blocks.pushBack(b);
}

void DynamicMenuItems::clear()
{
    discardBuild();
    blocks.clear();
}

void DynamicMenuItems::invalidate()
{
    discardBuild();
}

void DynamicMenuItems::discardBuild()
{
    builtItems.clear();
    submenus.clear();
}

MenuItem* DynamicMenuItems::items()
{
    create();
    return builtItems.count() ? builtItems.data() : nullptr;
}

void DynamicMenuItems::create()
{
    if (builtItems.count() || !blocks.count())
        return;
    for (const DynamicMenuItem* block : blocks) {
        pendingSeparator = false;
        for (const DynamicMenuItem* e = block; e->item; ++e)
            append(builtItems, *e);
        builtItems.pushBack(MenuItem{});
    }
}

void DynamicMenuItems::appendItems(adt::Array<MenuItem>& out, const DynamicMenuItem* list)
{
    pendingSeparator = false;
    for (const DynamicMenuItem* e = list; e && e->item; ++e)
        append(out, *e);
    out.pushBack(MenuItem{});
}

void DynamicMenuItems::append(adt::Array<MenuItem>& out, const DynamicMenuItem& entry)
{
    const MenuItem& item = *entry.item;
    if (!item.visible())
        return;
    if (item.isSeparator()) {
        if (out.count())
            pendingSeparator = true;
        return;
    }
    if (pendingSeparator) {
        MenuItem sep{};
        sep.caption = "";
        sep.flags = MENU_SEPARATOR;
        out.pushBack(sep);
        pendingSeparator = false;
    }
    MenuItem& copy = out.pushBack(item);
    if (entry.submenu) {
        adt::Array<MenuItem> sub;
        appendItems(sub, entry.submenu);
        // Moving the array keeps its buffer, so the pointer stays good.
        copy.submenu = sub.data();
        submenus.pushBack(std::move(sub));
    }
}

void removeExcessiveSeparators(adt::Array<MenuItem>& items)
{
    auto visibleSeparator = [](const MenuItem& m) { return m.isSeparator() && m.visible(); };
    bool onlySeparators = true;
    size_t i = 0;
    while (i < items.count()) {
        const MenuItem& m = items[i];
        if (onlySeparators)
            onlySeparators = m.isSeparator() || !m.visible();
        if (!visibleSeparator(m)) {
            ++i;
            continue;
        }
        if (i == 0 || onlySeparators) {
            items.deleteAt(i);
            continue;
        }
        size_t next = i + 1;
        while (next < items.count() && !items[next].visible())
            ++next;
        const bool keep = next < items.count() ? !items[next].isSeparator() : i + 1 == items.count();
        if (keep)
            ++i;
        else
            items.deleteAt(i);
    }
}

} // namespace gui
