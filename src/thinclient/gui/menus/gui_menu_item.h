// The record every menu, chevron list and toolbar of the client is made of,
// and the static lists from which menus are assembled on demand. A menu is a
// contiguous array of records ended by a record whose caption is null.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"

namespace core {
class CallbackReceiver;
class Signal;
}

namespace gui {

class Surface;

enum MenuFlags : uint8_t {
    MENU_DISABLED = 0x01,
    MENU_CHECKED = 0x02,
    MENU_SEPARATOR = 0x04,
    MENU_BLUE = 0x08,
    MENU_HIDDEN = 0x20,
    MENU_CUSTOM_FOCUS = 0x40,
};

// Copied bit for bit; a value-initialised record is all zero.
struct MenuItem {
    int32_t id;
    const char* caption;
    uint8_t flags;
    int32_t shortcut;
    int32_t image;
    MenuItem* submenu;
    void (*callback)(core::Signal&);
    const char* tooltip;
    int32_t tag;
    core::CallbackReceiver* receiver;
    int32_t shortcut2;
    Surface* picture;
    bool pictureShown;

    bool is_end() const { return caption == nullptr; }
    bool enabled() const { return !(flags & MENU_DISABLED); }
    void enabled(bool on) { setFlag(MENU_DISABLED, !on); }
    bool checked() const { return flags & MENU_CHECKED; }
    void checked(bool on) { setFlag(MENU_CHECKED, on); }
    bool isSeparator() const { return flags & MENU_SEPARATOR; }
    bool visible() const { return !(flags & MENU_HIDDEN); }
    void visible(bool on) { setFlag(MENU_HIDDEN, !on); }
    bool custom_focus() const { return flags & MENU_CUSTOM_FOCUS; }
    // Only these can become current, be chosen or open a submenu.
    bool selectable() const { return !(flags & (MENU_DISABLED | MENU_SEPARATOR | MENU_HIDDEN)); }

    // The names other callers know these fields by.
    int32_t data() const { return tag; }
    const char* hint() const { return tooltip; }

    // Shared records: the separator (id -1) and the all-zero terminator.
    static const MenuItem& separator();
    static const MenuItem& null();
    // A plain entry: an id and a caption, every other field zero.
    static MenuItem entry(int32_t id, const char* caption);

private:
    void setFlag(uint8_t bit, bool on) { flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit); }
};

// One entry of a static list; lists end with an entry whose item is null.
struct DynamicMenuItem {
    MenuItem* item;
    const DynamicMenuItem* submenu;
};

// Assembles static lists into one flat array, leaving out hidden items and
// superfluous separators; the array is rebuilt after invalidate().
class DynamicMenuItems {
public:
    explicit DynamicMenuItems(const DynamicMenuItem* first = nullptr);
    DynamicMenuItems(const DynamicMenuItems&) = delete;
    DynamicMenuItems& operator=(const DynamicMenuItems&) = delete;

    // The built list is not touched: invalidate() shows the new block.
    void add(const DynamicMenuItem* list);
    void assign(const DynamicMenuItem* list);
    void assign(const DynamicMenuItems& other);
    void clear();
    // Owners call it after changing the static records' flags or the blocks;
    // submenu pointers taken from the old build dangle afterwards.
    void invalidate();
    // Null while there is no block.
    MenuItem* items();
    void create();

    void appendItems(adt::Array<MenuItem>& out, const DynamicMenuItem* list);
    void append(adt::Array<MenuItem>& out, const DynamicMenuItem& entry);

    const adt::Array<const DynamicMenuItem*>& blockList() const { return blocks; }

private:
    void discardBuild();

    adt::Array<const DynamicMenuItem*> blocks;
    adt::Array<MenuItem> builtItems;
    adt::Array<adt::Array<MenuItem>> submenus;
    bool pendingSeparator = false;
};

// Tidies an array that does not carry its terminator yet.
void removeExcessiveSeparators(adt::Array<MenuItem>& items);

} // namespace gui
