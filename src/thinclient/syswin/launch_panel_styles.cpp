#include "thinclient/syswin/launch_panel_styles.h"

#include "adt/adt_assert.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/widgets/button_style.h"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/gui/widgets/label_style.h"
#include "thinclient/gui/widgets/radio_button_style.h"
#include "thinclient/gui/widgets/window_style.h"

namespace gui {

namespace {

constexpr unsigned White = 0xffffff00;
constexpr unsigned Black = 0;
constexpr unsigned HairLine = 0xc6cbcf00;
constexpr unsigned Accent = 0xffa04200;
constexpr int FontSize = 11;

// Edges of the coloured states are the fill darkened by a third.
unsigned darkEdge(unsigned fill)
{
    return fl_color_average(fill, FL_BLACK, 0.67f);
}

} // namespace

adt::SharedPtr<ButtonStyle> buttonStyle()
{
    adt::SharedPtr<ButtonStyle> s(new ButtonStyle(ButtonStyle::defaultStyleRef()));
    s->fontSize = FontSize;
    s->radius = 10;
    s->color = White;
    s->edgeColor = HairLine;
    s->fontColor = Black;
    s->pushColor = 0xff902200;
    s->pushEdgeColor = darkEdge(s->pushColor);
    s->pushedFontColor = White;
    s->hoverColor = 0xf59a3d00;
    s->hoverEdgeColor = darkEdge(s->hoverColor);
    s->hoverFontColor = White;
    s->focusColor = 0xffa13c00;
    s->focusEdgeColor = darkEdge(s->focusColor);
    s->focusFontColor = White;
    s->_disabledBackColor = White;
    s->_disabledEdgeColor = HairLine;
    s->disabledFontColor = Black;
    s->flags |= ButtonStyle::HandCursorOver | ButtonStyle::HandCursorPressed | ButtonStyle::KeepFontColorWhenDown;
    return s;
}

adt::SharedPtr<WindowStyle> windowStyle()
{
    adt::SharedPtr<WindowStyle> s(new WindowStyle(WindowStyle::defaultStyleRef()));
    s->radius = 10;
    s->edgeColor = Accent;
    return s;
}

adt::SharedPtr<WindowStyle> popupMenuStyle()
{
    adt::SharedPtr<WindowStyle> s(new WindowStyle(WindowStyle::defaultStyleRef()));
    s->radius = 10;
    s->edgeColor = HairLine;
    return s;
}

adt::SharedPtr<LabelStyle> labelStyle()
{
    adt::SharedPtr<LabelStyle> s(new LabelStyle(LabelStyle::defaultStyleRef()));
    s->fontSize = FontSize;
    return s;
}

adt::SharedPtr<EditStyle> editStyle()
{
    adt::SharedPtr<EditStyle> s(new EditStyle(EditStyle::defaultStyleRef()));
    s->fontColor = Black;
    s->fontSize = FontSize;
    s->borderRadius = 5;
    s->color = White;
    s->edgeColor = HairLine;
    s->focusEdgeColor = Accent;
    s->hoverEdgeColor = 0xffd5ae00;
    s->_disabledColor = White;
    s->_readOnlyColor = s->_disabledColor;
    s->backTextColor = 0xc4c4c400;
    s->disabledEdgeColor = fl_inactive(s->backTextColor);
    // The copy must not change the navigator style it shares with the
    // default; a fresh one is made from this style with its edge colours.
    s->_navigatorStyle = nullptr;
    adt::SharedPtr<EditNavigatorStyle> buttons = s->navigatorStyle();
    buttons->buttonColor = White;
    buttons->hoverButtonColor = White;
    buttons->pushedButtonColor = White;
    buttons->editNavigatorFlags |= 0x17;
    buttons->svgColors[0] = HairLine;
    buttons->svgColors[1] = 0x45454500;
    buttons->svgColors[2] = 0x45454500;
    return s;
}

adt::SharedPtr<CheckboxStyle> checkBoxStyle()
{
    adt::SharedPtr<EditStyle> edit = editStyle();
    adt::SharedPtr<CheckboxStyle> s(new CheckboxStyle(CheckboxStyle::defaultStyleRef()));
    s->font = edit->font;
    s->fontColor = edit->fontColor;
    s->fontSize = edit->fontSize - 1;
    s->edgeColor = HairLine;
    s->markColor = Accent;
    s->hoverEdgeColor = Accent;
    s->pushEdgeColor = Accent;
    s->boxSize = 23;
    s->radius = 5;
    s->drawFocusRect = false;
    s->focusEdgeColor = Accent;
    return s;
}

adt::UniquePtr<Window> setDialogStyle(adt::UniquePtr<Window>&& dialog, adt::SharedPtr<WindowStyle>&& style)
{
    ADT_ASSERT(dialog.get() != nullptr);
    dialog->style(std::move(style));
    dialog->layout();
    return std::move(dialog);
}

} // namespace gui
