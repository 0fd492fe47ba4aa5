// The menu of a connection tile: the button with three dots that opens it,
// its items and the actions they start, and the panel's styles for both.
#include <algorithm>
#include <string>

#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/menus/gui_menu.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/widgets/button_style.h"
#include "thinclient/gui/widgets/label_style.h"
#include "thinclient/gui/widgets/panel_style.h"
#include "thinclient/syswin/agent_name_editor.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/launch_panel.h"
#include "thinclient/syswin/launch_panel_styles.h"

namespace gui {

namespace {

constexpr int MenuButtonIcon = 2153;

enum TileMenuId : int32_t {
    TileChange = 1,
    TileChangeCaption = 2,
    TileDelete = 3,
    TileClone = 4,
    TileAskPassword = 5,
};

const char* const DoNotAskPassword = "Не показывать окно входа";
const char* const AskPassword = "Показывать окно ввода логина/пароля";

// One table for every tile; the login window entry's text follows the
// tile's item each time the menu opens.
MenuItem* tileMenuItems()
{
    static MenuItem items[] = {
        MenuItem::entry(TileChange, "Изменить"),
        MenuItem::entry(TileChangeCaption, "Изменить заголовок"),
        MenuItem::entry(TileAskPassword, AskPassword),
        MenuItem::entry(TileClone, "Дублировать подключение"),
        MenuItem::separator(),
        MenuItem::entry(TileDelete, "Удалить"),
        MenuItem::null(),
    };
    return items;
}

// The button's image size class from the smaller side of the button.
ImageSize imageSizeFor(int side)
{
    static const int limits[] = {24, 32, 48, 64, 128, 256};
    for (int i = 0; i < 6; ++i)
        if (side <= limits[i])
            return i;
    return 6;
}

} // namespace

// --- the menu button

LaunchConfigItemPanel::ContextMenuButton::ContextMenuButton(LaunchConfigItemPanel& t)
    : ImageButton("", MenuButtonIcon), tile(t)
{
    style(t.owner.menuButtonStyle());
    hide();
    clear_visible_focus();
    callback([](Fl_Widget*, void* data) { static_cast<LaunchConfigItemPanel*>(data)->doPopup(false); }, &t);
}

// Each look is the tile's own fill in the same state, so the button never
// stands out from its tile.
unsigned short LaunchConfigItemPanel::ContextMenuButton::collectButtonState()
{
    if (pressed)
        return ButtonStyle::Focused;
    if (hover)
        return ButtonStyle::Disabled;
    if (tile.stateFlags & (pushedFlag | dragging))
        return ButtonStyle::Pushed;
    return ButtonStyle::Hover;
}

// --- the connection tile's menu

LaunchConfigItemPanel::~LaunchConfigItemPanel()
{
    Fl::remove_timeout(waitPopup, this);
    if (menu)
        menu->_afterPopupSignal.detach(this);
}

void LaunchConfigItemPanel::updateState()
{
    if ((stateFlags & hover) || current())
        menuButton->show();
    else
        menuButton->hide();
}

void LaunchConfigItemPanel::layout()
{
    LaunchItemPanel::layout();
    const int L = x() + client_dx();
    const int T = y() + client_dy();
    const int W = w() - client_dw();
    const int H = h() - client_dh();
    const int bw = int(W * 0.22058823529411764);
    const int bh = int(H * 0.10869565217391304);
    menuButton->resize(L + W - bw, T - style().borderRadius + 4, bw, bh);
    menuButton->imageSize = imageSizeFor(std::min(bw, bh));
}

void LaunchConfigItemPanel::doPopup(bool alreadyShown)
{
    if (!menu)
        return;
    stateFlags |= popupOpen;
    if (!alreadyShown) {
        MenuItem* items = tileMenuItems();
        for (MenuItem* item = items; !item->is_end(); ++item)
            if (item->id == TileAskPassword)
                item->caption = (this->item->flags & LaunchItem::ASK_FOR_LOGIN) ? DoNotAskPassword : AskPassword;
        menu->items(items);
        menu->_afterPopupSignal.attach(this, afterPopupMenuExecuted);
        menu->popupAt(core::Point{menuButton->x() + menuButton->w() / 2, menuButton->y() + menuButton->h()}, items);
    }
    waitPopup(this);
}

void LaunchConfigItemPanel::afterPopupMenuExecuted(core::Signal& signal)
{
    ADT_ASSERT(signal.receiver != nullptr && signal.data != nullptr);
    auto* tile = dynamic_cast<LaunchConfigItemPanel*>(signal.receiver);
    ADT_ASSERT(tile != nullptr);
    const auto* item = static_cast<const MenuItem*>(signal.data);
    switch (item->id) {
    case TileChange: tile->changeSignal.call(tile); break;
    case TileChangeCaption: tile->changeCaptionSignal.call(tile); break;
    case TileAskPassword: tile->askPasswordSignal.call(tile); break;
    case TileClone:
        tile->stateFlags &= uint8_t(~popupOpen);
        tile->cloneSignal.call(tile);
        break;
    case TileDelete: tile->deleteSignal.call(tile); break;
    default: ADT_UNHANDLED_SWITCH(item->id);
    }
}

void LaunchConfigItemPanel::waitPopup(void* data)
{
    auto* tile = static_cast<LaunchConfigItemPanel*>(data);
    if (!tile->menu)
        return;
    MenuWindow* window = tile->menu->window();
    if (window && window->visible()) {
        Fl::add_timeout(0, waitPopup, tile);
        return;
    }
    tile->stateFlags &= uint8_t(~popupOpen);
    damage_viewport();
    tile->owner.passFocus();
}

// --- the panel's side

adt::SharedPtr<ButtonStyle> LaunchItemsPanel::menuButtonStyle()
{
    if (!_menuButtonStyle.get()) {
        adt::SharedPtr<ButtonStyle> s(new ButtonStyle(ButtonStyle::defaultStyleRef()));
        s->color = s->edgeColor = 0xf9f9f900;
        s->pushColor = s->pushEdgeColor = 0xf2f2f200;
        s->hoverColor = s->hoverEdgeColor = 0xf9f9f900;
        s->focusColor = s->focusEdgeColor = 0xc9c9c900;
        s->_disabledBackColor = s->_disabledEdgeColor = 0xdedede00;
        s->flags |= ButtonStyle::HandCursorOver | ButtonStyle::HandCursorPressed | ButtonStyle::NeverGreyIcon;
        s->radius = 10;
        _menuButtonStyle = s;
    }
    return _menuButtonStyle;
}

adt::SharedPtr<LabelStyle> LaunchItemsPanel::labelStyle()
{
    if (!_labelStyle.get()) {
        _labelStyle = new LabelStyle(LabelStyle::defaultStyleRef());
        _labelStyle->fontSize = 11;
        _labelStyle->color = unsigned(Colors::clNone);
    }
    return _labelStyle;
}

void LaunchItemsPanel::onTileAction(core::Signal& signal)
{
    auto* panel = static_cast<LaunchItemsPanel*>(signal.receiver);
    auto* tile = dynamic_cast<LaunchConfigItemPanel*>(signal.sender);
    ADT_ASSERT(tile != nullptr);
    if (&signal == &tile->changeSignal)
        panel->changeConnection(*tile);
    else if (&signal == &tile->changeCaptionSignal)
        panel->changeAgentName(*tile);
    else if (&signal == &tile->cloneSignal)
        panel->cloneConnection(*tile);
    else if (&signal == &tile->deleteSignal)
        panel->askDeleteConnection(*tile);
    else if (&signal == &tile->askPasswordSignal)
        panel->changeAskPasswordState(*tile);
}

void LaunchItemsPanel::onAddTileActivated(core::Signal& signal)
{
    static_cast<LaunchItemsPanel*>(signal.receiver)->addConnection();
}

void LaunchItemsPanel::changeAskPasswordState(LaunchConfigItemPanel& tile)
{
    const bool current = sourcePanel(&tile);
    ADT_ASSERT(current);
    tile.item->flags ^= LaunchItem::ASK_FOR_LOGIN;
    tile.item->flags |= LaunchItem::MODIFIED;
}

} // namespace gui
