// Pages that add their own items to the main menu and the tab context menu:
// the main tab line asks its active tab for them just before the menu opens
// and hands a chosen item back.
#pragma once

#include "adt/adt_array.h"
#include "thinclient/gui/menus/gui_menu_item.h"

namespace gui {

class MenuCustomizer {
public:
    enum MenuPlace : int { MainMenuPlace = 0, TabMenuPlace = 1 };

    virtual ~MenuCustomizer() = default;
    virtual bool isSupportedMenuPlace(MenuPlace place) const = 0;
    virtual void getCustomeItems(MenuPlace place, adt::Array<MenuItem>& items) = 0;
    virtual void excuteCustomItem(MenuPlace place, MenuItem& item) = 0;
};

} // namespace gui
