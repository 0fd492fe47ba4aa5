#include "thinclient/syswin/search_panel.h"

#include <algorithm>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/widgets/button_style.h"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/launch_panel_styles.h"

namespace gui {

namespace {

constexpr unsigned White = 0xffffff00;
constexpr unsigned Orange = 0xffa04200;
constexpr int SearchIcon = 1120;
constexpr int SettingsIcon = 3296;

// The field is always outlined in the focus colour.
adt::SharedPtr<EditStyle> searchFieldStyle()
{
    adt::SharedPtr<EditStyle> style = editStyle();
    style->edgeColor = style->focusEdgeColor;
    style->hoverEdgeColor = style->focusEdgeColor;
    style->disabledEdgeColor = Orange;
    style->markColor = 0x80808000;
    return style;
}

adt::SharedPtr<ButtonStyle> settingsButtonStyle()
{
    adt::SharedPtr<ButtonStyle> style(new ButtonStyle(ButtonStyle::defaultStyleRef()));
    style->edgeColor = style->color;
    style->hoverColor = 0xf0f0f000;
    style->pushColor = Orange;
    style->pushEdgeColor = Orange;
    style->focusColor = Orange;
    style->focusEdgeColor = Orange;
    style->_disabledBackColor = White;
    style->_disabledEdgeColor = White;
    return style;
}

} // namespace

LaunchPanel::SearchPanel::SearchField::SearchField(LaunchItemsPanel& panel) : items(panel)
{
    input.style = searchFieldStyle();
    size(w(), 38);
    uiType(0, SearchIcon);
}

int LaunchPanel::SearchPanel::SearchField::handle(int event)
{
    if (event == FL_KEYUP && Fl::focus() == &input) {
        const int key = Fl::event_key();
        if (key == FL_Up || key == FL_Down) {
            items.handleControlKey(key == FL_Up ? ckLeft : ckRight, input.size() > 0);
            return 1;
        }
    }
    return InputGroup::handle(event);
}

LaunchPanel::SearchPanel::SearchPanel(LaunchItemsPanel& panel)
    : Group(nullptr, ws0x0), items(panel), _field(panel), _settings("", SettingsIcon)
{
    _field.input.callback(onTextChanged, this);
    _settings.size(38, 38);
    _settings.style(settingsButtonStyle());
    _settings.callback(onSettingsClick, this);
    add(&_field);
    add(&_settings);
}

LaunchPanel::SearchPanel::~SearchPanel()
{
    remove(&_settings);
    remove(&_field);
}

void LaunchPanel::SearchPanel::layout()
{
    Group::layout();
    const int L = x() + client_dx();
    const int T = y() + client_dy();
    const int R = L + w() - client_dw();
    _settings.position(R - _settings.w(), T);
    const int room = R - _settings.w() - FieldGap - L;
    const int width = std::max(std::min(int(room * 0.2), room), MinFieldWidth);
    _field.resize(R - _settings.w() - FieldGap - width, T, width, _field.h());
    _field.layout();
}

bool LaunchPanel::SearchPanel::hasSearchText() const
{
    return _field.input.size() > 0;
}

void LaunchPanel::SearchPanel::onTextChanged(Fl_Widget*, void* data)
{
    auto* strip = static_cast<SearchPanel*>(data);
    strip->items.searchConnection(adt::StringView(strip->_field.input.value()));
}

// The menu drops down under the button.
void LaunchPanel::SearchPanel::onSettingsClick(Fl_Widget*, void* data)
{
    auto* strip = static_cast<SearchPanel*>(data);
    strip->items.doSettingsPopup(core::Point{strip->_settings.x(), strip->_settings.y() + strip->_settings.h()});
}

void LaunchItemsPanel::searchConnection(adt::StringView text)
{
    launchPanel.keyboardMode = true;
    for (int i = 0; i < children(); ++i) {
        auto* tile = dynamic_cast<LaunchConfigItemPanel*>(child(i));
        if (!tile)
            continue;
        bool match = true;
        if (text.length()) {
            const adt::LongString title = tile->titleText();
            match = adt::StringView(title).findIgnoreCase(text) ||
                    adt::StringView(tile->item->user).findIgnoreCase(text);
        }
        if (match && !tile->visible())
            tile->show();
        else if (!match && tile->visible())
            tile->hide();
    }
    need_relayout();
    damage_viewport();
    if (_current && _current->visible() && _current != _addTile)
        return;
    handleControlKey(ckLeft, true);
}

} // namespace gui
