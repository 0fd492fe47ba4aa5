#include "thinclient/gui/widgets/gui_input_group.h"

#include <algorithm>

#include "thinclient/core/core_clipboard.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_colors.h"

namespace gui {

namespace {

int atLeast(int v, int low)
{
    return v < low ? low : v;
}

// The edit's bars: buttons of the size the edit gives them, their content
// filling them, the bar kept at the edit's height.
void compactBar(Navigator& bar)
{
    bar.setIgnoredThemePaddings(true);
    bar.autoSize(false);
}

} // namespace

InputGroup::InputGroup(const char* label) : Widget<Fl_Group>(label, ws0x0)
{
    box(FL_VURO_BORDER_BOX);
    input.box(FL_NO_BOX);
    input.owner = this;
    add(input);
    uiType(0, 0);
}

InputGroup::~InputGroup()
{
    // The buttons are members: they leave the group before it deletes its
    // children.
    remove(input);
    if (typeNavigator.parent() == this)
        remove(typeNavigator);
    if (extraNavigator.parent() == this)
        remove(extraNavigator);
    if (typeButton1.parent() == &typeNavigator)
        typeNavigator.remove(typeButton1);
    if (typeButton2.parent() == &typeNavigator)
        typeNavigator.remove(typeButton2);
    if (extraButton.parent() == &extraNavigator)
        extraNavigator.remove(extraButton);
}

bool InputGroup::inputBeginEdit(bool)
{
    return false;
}
void InputGroup::inputFocused() {}
void InputGroup::inputUnfocused()
{
    finishSignal.call(this);
}
void InputGroup::inputKeyEnter()
{
    finishSignal.call(this);
}
void InputGroup::inputKeyClear() {}
bool InputGroup::inputClearParam(int)
{
    clearSignal.call(this);
    return false;
}
adt::LongString InputGroup::inputLastText()
{
    return adt::LongString();
}
bool InputGroup::inputDirectory()
{
    return false;
}
bool InputGroup::drawSpell(int, int, int, int)
{
    return false;
}
void InputGroup::doPopup(int, int) {}
bool InputGroup::isPopup()
{
    return false;
}

int InputGroup::cornerPart() const
{
    const int r = styleRef().borderRadius;
    if (r <= 0)
        return 0;
    return std::min(r, std::min(w(), h()) / 2);
}

bool InputGroup::typeButtonsShown() const
{
    return formatUiType != 0 && typeNavigator.parent() == this && typeNavigator.visible();
}

bool InputGroup::extraButtonShown() const
{
    return extraButtonImage != 0 && extraNavigator.parent() == this && extraNavigator.visible();
}

int InputGroup::client_dx() const
{
    return Fl::box_dx(box()) + inset_x + cornerPart() + styleRef().marginLeft;
}

int InputGroup::client_dy() const
{
    return atLeast(styleRef().marginTop, 1);
}

int InputGroup::client_dw() const
{
    const EditStyle& s = styleRef();
    const int margins = s.marginLeft + s.marginRight;
    if (extraButtonShown())
        return (h() + 1) * (typeButtonsShown() ? 2 : 1) + margins;
    if (typeButtonsShown())
        return h() + 1 + margins;
    return margins + cornerPart();
}

int InputGroup::client_dh() const
{
    const EditStyle& s = styleRef();
    return Fl::box_dh(box()) + 2 * inset_y + s.marginTop + s.marginBottom;
}

void InputGroup::uiType(core::FormatUiType type, int extraImage)
{
    formatUiType = type;
    extraButtonImage = extraImage;
    if (type != 0) {
        compactBar(typeNavigator);
        if (typeNavigator.parent() != this)
            add(typeNavigator);
        if (typeButton1.parent() != &typeNavigator)
            typeNavigator.add(typeButton1);
        if (typeButton2.parent() != &typeNavigator)
            typeNavigator.add(typeButton2);
        typeNavigator.vertical(type == 3);
        typeNavigator.style(styleRef().navigatorStyle());
        typeButton1.caption(adt::LongString());
        typeButton1.arrowType(arNone);
        typeButton2.arrowType(arNone);
        if (type == 1) {
            typeButton1.caption(adt::LongString("..."));
        } else if (type == 2) {
            typeButton1.arrowType(arDown);
        } else if (type == 3) {
            typeButton1.arrowType(arUp);
            typeButton2.arrowType(arDown);
            typeButton1.arrowSize(5);
            typeButton2.arrowSize(5);
        }
    } else if (typeNavigator.parent() == this) {
        remove(typeNavigator);
    }
    if (extraImage != 0) {
        compactBar(extraNavigator);
        if (extraNavigator.parent() != this)
            add(extraNavigator);
        if (extraButton.parent() != &extraNavigator)
            extraNavigator.add(extraButton);
        extraNavigator.style(styleRef().navigatorStyle());
        extraButton.image(extraImage);
    } else if (extraNavigator.parent() == this) {
        remove(extraNavigator);
    }
    updateBtnsVisible();
}

void InputGroup::style(adt::SharedPtr<EditStyle>&& s)
{
    input.style = static_cast<adt::SharedPtr<EditStyle>&&>(s);
    typeNavigator.style(styleRef().navigatorStyle());
    extraNavigator.style(styleRef().navigatorStyle());
    redraw();
}

void InputGroup::updateBtnsVisible()
{
    const bool hideButtons = !active() || (groupFlags & ReadOnly);
    if (formatUiType != 0) {
        if (hideButtons)
            typeNavigator.hide();
        else
            typeNavigator.show();
        if (formatUiType == 3)
            typeButton2.show();
        else
            typeButton2.hide();
    }
    if (extraButtonImage != 0) {
        if (hideButtons)
            extraNavigator.hide();
        else
            extraNavigator.show();
    }
    updateSizes();
}

void InputGroup::updateIconWidth()
{
    if (iconId <= 0)
        iconWidth = 0;
    else
        iconWidth = iconSize == 1 ? 24 : iconSize == 2 ? 32 : 16;
}

void InputGroup::updateNavSizes()
{
    const int hh = h();
    int p = x() + w() - hh;
    const bool extraShown = extraButtonShown();
    if (extraShown) {
        extraButton.fixWidth(hh);
        extraButton.fixHeight(hh);
        extraNavigator.resize(p + 1, y(), hh, hh);
        extraNavigator.updateSizes();
        p -= hh + 1;
    }
    if (typeButtonsShown()) {
        const bool rounded = styleRef().borderRadius > 0;
        typeButton1.fixWidth(hh);
        if (formatUiType == 3) {
            typeButton1.fixHeight(hh / 2);
            typeButton2.fixWidth(hh);
            typeButton2.fixHeight(rounded ? hh - hh / 2 : hh - hh / 2 - 1);
        } else {
            typeButton1.fixHeight(rounded && !extraShown ? hh + 1 : hh);
        }
        typeNavigator.resize(p, y(), hh, hh);
        typeNavigator.updateSizes();
    }
}

void InputGroup::updateSizes()
{
    updateNavSizes();
    int ix = x() + client_dx();
    int iw = w() - client_dw();
    if (styleRef().marginRight == 0)
        iw -= cornerPart();
    if (iconId > 0) {
        ix += iconWidth + 2;
        iw -= iconWidth + 2;
    }
    iw = std::max(iw - inputIndent, 0);
    input.resize(ix + inputIndent, y(), iw, h());
    if (styleRef().color != Colors::clNone)
        input.color(styleRef().color);
}

void InputGroup::layout()
{
    if (layoutFlags & (LAYOUT_W | LAYOUT_H | LAYOUT_SELF))
        updateSizes();
    Fl_Group::layout();
}

void InputGroup::tab_stop(bool on)
{
    Fl_Group::tab_stop(on);
    input.tab_stop(on);
}

void InputGroup::adjustHeight()
{
    const EditStyle& s = styleRef();
    fl_font(labelfont(), labelsize());
    const int text = std::max(fl_height() + Fl::box_dh(box()), 16);
    const int height = text + (s.marginTop < 1 ? 2 : s.marginTop) + (s.marginBottom < 1 ? 2 : s.marginBottom);
    if (height != h())
        resize(x(), y(), w(), height);
}

int InputGroup::getFontHeight() const
{
    fl_font(labelfont(), labelsize());
    return fl_height();
}

adt::LongString InputGroup::textFont() const
{
    FontDesc desc;
    get_font(input.textFont, desc);
    return adt::LongString(desc.name ? desc.name : "");
}

void InputGroup::drawLineEditBox()
{
    if (!(damage() & FL_DAMAGE_ALL))
        return;
    uint16_t state = 0;
    const bool readOnly = (groupFlags & ReadOnly) != 0;
    if (!active_r()) {
        state = EditStyle::Disabled;
    } else if (Fl::focus() == &input || isPopup()) {
        state = EditStyle::Focused | (readOnly ? EditStyle::ReadOnly : 0);
    } else {
        if (readOnly)
            state |= EditStyle::ReadOnly;
        if (groupFlags & Hovered)
            state |= EditStyle::Hovered;
    }
    if (box() == FL_NO_BOX)
        state |= EditStyle::NoEdge | EditStyle::Frameless;
    if (typeButtonsShown() || extraButtonShown())
        state |= EditStyle::LeftCornersOnly;
    styleRef().drawBox(SDL_Rect{x(), y(), w(), h()}, state);
}

void InputGroup::draw()
{
    drawLineEditBox();
    if (client_dh() < h() && client_dw() < w()) {
        if (iconId > 0)
            draw_image(iconId, iconSize, x() + client_dx(), y() + client_dy() + 1, !active_r());
        draw_children();
    }
}

void InputGroup::draw_focus_ex(Fl_Boxtype, int X, int Y, int W, int H) const
{
    if (!Fl::option(Fl::OPTION_VISIBLE_FOCUS))
        return;
    const EditStyle& s = styleRef();
    if ((groupFlags & Hovered) && s.hoverEdgeColor != Colors::clNone)
        fl_color(s.hoverEdgeColor);
    else if (s.focusEdgeColor != Colors::clNone)
        fl_color(s.focusEdgeColor);
    else
        fl_color(fl_color_average(FL_SELECTION_COLOR, Fl_Color(56), 0.8f));
    fl_rect(X, Y, W, H);
}

int InputGroup::handle(int event)
{
    switch (event) {
    case FL_LEAVE:
        groupFlags &= ~Hovered;
        redraw();
        break;
    case FL_ENTER:
    case FL_MOVE:
        if (active_r())
            groupFlags |= Hovered;
        else
            groupFlags &= ~Hovered;
        redraw();
        break;
    default:
        break;
    }
    return Fl_Group::handle(event);
}

const char* InputGroup::tooltip() const
{
    if (const char* own = Fl_Group::tooltip())
        return own;
    // A password never shows in clear, however long it is.
    if (!input.size() || input.inputKind() == Input::Secret)
        return nullptr;
    input.setfont();
    int width = w();
    if (typeNavigator.parent() == this && typeNavigator.visible())
        width -= typeNavigator.w();
    // A truncated value shows in full.
    return fl_width(input.value(), input.size()) >= width ? input.value() : nullptr;
}

void InputGroup::inputPaste()
{
    if (!input.isEditable() || !core::globalClipboard.hasText())
        return;
    input.handle(FL_PASTE);
}

} // namespace gui
