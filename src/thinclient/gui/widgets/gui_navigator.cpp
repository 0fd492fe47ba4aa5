#include "thinclient/gui/widgets/gui_navigator.h"

#include <algorithm>

#include "adt/adt_services.h"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_control_glyphs.h"
#include "thinclient/gui/gui_image_size.h"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/gui_input_group.h"

namespace gui {

namespace {

constexpr int SeparatorGap = 6;
constexpr int DividerInset = 3;

int pad(int v)
{
    return v > 0 ? v : 0;
}

adt::ServiceSlot<NavigatorMenuServices> menuServices;

} // namespace

NavigatorChevronList* NavigatorMenuServices::noChevronList(Navigator&)
{
    return nullptr;
}

const NavigatorMenuServices* installNavigatorMenuServices(const NavigatorMenuServices* services)
{
    return menuServices.install(services);
}

// --- NavigatorButton

NavigatorButton::NavigatorButton() : TextWidget<Fl_Widget>(nullptr, ws0x0)
{
    resize(0, 0, 20, 20);
    inset_x = inset_y = 2;
}

NavigatorButton::~NavigatorButton() = default;

Navigator* NavigatorButton::navigator() const
{
    return dynamic_cast<Navigator*>(parent());
}

int NavigatorButton::iconSize() const
{
    const Navigator* bar = navigator();
    return bar ? bar->iconSize() : 16;
}

bool NavigatorButton::captionShown() const
{
    return !hideCaption() || captionAlwaysVisibility() || chevron();
}

void NavigatorButton::calcSizes(int& W, int& H)
{
    const Navigator* bar = navigator();
    const NavigatorStyle& S = bar ? bar->style() : NavigatorStyle::defaultStyleRef();
    const bool P = !(bar && bar->ignoreThemePaddings());
    const int I = iconSize();
    const bool hasIcon = _image != 0 || asCheckbox();
    fl_font(S.font, S.fontSize);
    if (_fixWidth > 0) {
        W = _fixWidth;
    } else if (_arrowType) {
        W = I + 6;
    } else {
        int c = hasIcon ? I : 0;
        const int t = captionShown() && _caption.Length() ? int(fl_width(_caption.c_str())) : 0;
        if (t)
            c = c ? c + t + 3 : t;
        if (dropDownArrow()) {
            c = c ? c + 9 : 6;
            W = c + 8;
        } else {
            W = hasIcon && !t ? c + 6 : c + 8;
        }
        W = _captionArrow ? std::max(I, W + _captionArrowSize + 3) : std::max(I, W);
        if (P)
            W += pad(S.paddingLeft) + pad(S.paddingRight);
    }
    if (_fixHeight > 0) {
        H = _fixHeight;
    } else {
        H = fl_height();
        if (I >= H && hasIcon)
            H = I;
        H += 6;
        if (P)
            H += pad(S.paddingTop) + pad(S.paddingBottom);
    }
}

void NavigatorButton::updateSizes()
{
    if (!navigator())
        return;
    int W, H;
    calcSizes(W, H);
    size(W, H);
}

unsigned short NavigatorButton::collectButtonState()
{
    const bool waiting = waitClickEvent(true) || waitPopupAction();
    if ((pushed() && !waiting) || waiting)
        return NavigatorStyle::Pushed;
    if (hilighted())
        return NavigatorStyle::Hovered;
    if (checked())
        return NavigatorStyle::Checked;
    return 0;
}

bool NavigatorButton::inDropDownArrowPart(int X, int Y)
{
    if (!dropDownArrow() || w() < 12)
        return false;
    return X >= x() + w() - 11 && X < x() + w() && Y >= y() && Y < y() + h();
}

void NavigatorButton::drawDropDownArrow(bool active, int X, int Y, int W, int H)
{
    draw_arrow_icon(X + W - 13, Y + (H % 2 == 0 ? 1 : 0), 11, H, 5, 5, active, 0, false);
}

unsigned short NavigatorButton::collectEditButtonState(const InputGroup& edit) const
{
    unsigned short f = 0;
    if (Fl::focus() == &edit.input || const_cast<InputGroup&>(edit).isPopup())
        f = EditNavigatorStyle::EditFocused;
    else if (edit.groupFlags & InputGroup::Hovered)
        f = EditNavigatorStyle::EditHovered;
    unsigned short plain = EditNavigatorStyle::InnerButton | f;
    unsigned short outer = EditNavigatorStyle::InnerButton | EditNavigatorStyle::LastButton | f;
    if (edit.formatUiType == 0 && edit.extraButtonImage == 0)
        return plain;
    // The bars are members of the edit: only a bar it holds counts.
    const bool pair = edit.typeNavigator.parent() == &edit && edit.typeNavigator.visible() &&
                      edit.typeButton2.parent() == &edit.typeNavigator && edit.typeButton2.visible();
    if (pair) {
        const unsigned short which = this == &edit.typeButton2 ? EditNavigatorStyle::SpinDown : EditNavigatorStyle::SpinUp;
        plain |= which;
        outer |= which;
    }
    if (!edit.extraNavigator.visible() || edit.extraNavigator.parent() != &edit)
        return outer;
    if (this == &edit.extraButton)
        return edit.extraNavigator.x() > edit.typeNavigator.x() ? outer : plain;
    if (this != &edit.typeButton1 && this != &edit.typeButton2)
        adt::assertFailHook("this == &edit.btn1() || this == &edit.btn2()", __FILE__, __LINE__, __func__);
    return edit.extraNavigator.x() >= edit.typeNavigator.x() ? plain : outer;
}

void NavigatorButton::drawButtonBox(const NavigatorStyle& style, const Navigator& bar, bool active)
{
    unsigned short state = active ? collectButtonState() : (unsigned short)NavigatorStyle::Disabled;
    if (active)
        if (const InputGroup* edit = dynamic_cast<const InputGroup*>(bar.parent()))
            state = (unsigned short)(state | collectEditButtonState(*edit));
    state = (unsigned short)(state | bar.onEdge(*this));
    if (bar.children() == 0)
        state = NavigatorStyle::Disabled;
    if (bar.vertical())
        state |= NavigatorStyle::Vertical;
    style.drawNavigatorButtonBox(SDL_Rect{x(), y(), w(), h()}, state);
}

void NavigatorButton::doClick(bool)
{
    do_callback(this, user_data());
}

void NavigatorButton::draw()
{
    Navigator* bar = navigator();
    if (!visible() || hidden() || w() <= 0 || h() <= 0 || !bar)
        return;
    const NavigatorStyle& S = bar->style();
    const bool P = !bar->ignoreThemePaddings();
    const bool active = bar->active_r() && enabled();
    drawButtonBox(S, *bar, active);
    const int cx = x() + (P ? pad(S.paddingLeft) : 0);
    const int cy = y() + (P ? pad(S.paddingTop) : 0);
    const int cw = w() - (P ? pad(S.paddingLeft) + pad(S.paddingRight) : 0);
    const int ch = h() - (P ? pad(S.paddingTop) + pad(S.paddingBottom) : 0);
    if (_arrowType) {
        draw_arrow_icon(cx, cy, cw, ch, _arrowType, _arrowSize, active, 0, false);
        return;
    }
    const int I = iconSize();
    const bool hasIcon = _image != 0 || asCheckbox();
    fl_font(S.font, S.fontSize);
    const bool text = captionShown() && _caption.Length();
    if (hasIcon) {
        const int ix = text || dropDownArrow() ? cx + 4 : cx + (cw - I) / 2;
        const int iy = cy + (ch - I) / 2;
        if (asCheckbox()) {
            fl_color(FL_BLACK);
            fl_rect(ix + 1, iy + 2, 13, 13);
            if (checkboxChecked())
                fl_rectf(ix + 4, iy + 5, 7, 7);
        } else {
            draw_image(_image, bar->largeButtons() ? bar->largeImageSize() : 0, ix, iy, !active);
        }
    }
    if (dropDownArrow())
        drawDropDownArrow(active, cx, cy, cw, ch);
    const Fl_Color colour = active ? Fl_Color(S.fontColor) : fl_inactive(Fl_Color(S.fontColor));
    fl_color(colour);
    if (chevron()) {
        fl_draw(_caption.c_str(), cx, cy, cw, ch, bar->vertical() ? FL_ALIGN_RIGHT : FL_ALIGN_TOP);
    } else if (text) {
        const int start = hasIcon ? I + 7 : 4;
        int used = hasIcon ? I + 3 : 0;
        if (dropDownArrow())
            used += 9;
        const int tw = std::max(0, cw - used - 8);
        fl_draw(_caption.c_str(), cx + start, cy, tw, ch, FL_ALIGN_CENTER);
    }
    if (_captionArrow)
        draw_arrow_icon(cx + cw - _captionArrowSize - 3, cy, _captionArrowSize, ch, _captionArrow,
                        _captionArrowSize, active, 0, false);
    if (_fontColor != unsigned(-225)) {
        const bool large = bar->largeButtons();
        int bx = x() + (P ? pad(S.paddingLeft) : 0) + (large ? 8 : 6) + _fontColorOffsetX;
        int by = y() + (P ? pad(S.paddingTop) : 0) + (large ? 20 : 16) + _fontColorOffsetY;
        int bw = large ? 14 : 10;
        int bh = large ? 2 : 1;
        if (fontColorWithFrame()) {
            --bx;
            --by;
            ++bw;
            ++bh;
        }
        fl_color(Fl_Color(_fontColor));
        fl_rectf(bx, by, bw, bh);
    }
}

int NavigatorButton::handle(int event)
{
    if (!visible() || hidden())
        return 0;
    Navigator* bar = navigator();
    if (!bar || !bar->active_r())
        return 1;
    const bool inside = Fl::event_inside(this) != 0;
    switch (event) {
    case FL_PUSH:
        rightMouseButtonBelow((Fl::event_state() & FL_BUTTON3) != 0 || fingerEvent());
        if (Fl::event_button() != FL_LEFT_MOUSE)
            return rightMouseButtonBelow() ? 1 : Fl_Widget::handle(event);
        if (enabled()) {
            pushed(true);
            damage_viewport();
        }
        return 1;
    case FL_RELEASE:
        if (!enabled())
            return 1;
        if (Fl::event_button() == FL_LEFT_MOUSE) {
            const bool wasPushed = pushed();
            pushed(false);
            damage_viewport();
            if (inside && wasPushed)
                doClick(false);
        } else if (rightMouseButtonBelow()) {
            rightMouseButtonBelow(false);
            if (_popupMenuCallback && inside)
                _popupMenuCallback(this, _popupMenuData);
        }
        return 1;
    case FL_DRAG:
        if (!enabled())
            return inside ? 1 : 0;
        if (Fl::event_state() & FL_BUTTON1) {
            pushed(inside);
            hilighted(!inside);
        } else {
            hilighted(inside);
        }
        if (!inside)
            rightMouseButtonBelow(false);
        damage_viewport();
        return inside ? 1 : 0;
    case FL_ENTER:
    case FL_MOVE:
        hilighted(enabled());
        rightMouseButtonBelow(false);
        damage_viewport();
        return 1;
    case FL_LEAVE:
    case FL_HIDE:
        hilighted(false);
        damage_viewport();
        return event == FL_LEAVE ? 1 : Fl_Widget::handle(event);
    default:
        return Fl_Widget::handle(event);
    }
}

// --- Navigator

Navigator::Navigator() : Group(nullptr, ws0x0) {}

Navigator::~Navigator() = default;

int Navigator::iconSize() const
{
    if (!_largeButtons)
        return 16;
    static const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    return _largeImageSize >= 0 && _largeImageSize <= 6 ? sizes[_largeImageSize] : 0;
}

void Navigator::largeImageSize(int size)
{
    if (size == _largeImageSize)
        return;
    _largeImageSize = size;
    if (_largeButtons)
        updateSizes();
}

unsigned Navigator::onEdge(const NavigatorButton& b) const
{
    if (children() == 0)
        return 0;
    if (children() == 1 && child(0) == &b)
        return 0x30;
    int cx, cy, cw, ch;
    client_rect(cx, cy, cw, ch);
    unsigned edge = 0;
    if (_vertical) {
        if (b.y() <= cy)
            edge |= 0x10;
        if (b.y() + b.h() >= cy + ch)
            edge |= 0x20;
    } else {
        if (b.x() <= cx)
            edge |= 0x10;
        if (b.x() + b.w() >= cx + cw)
            edge |= 0x20;
    }
    return edge;
}

void Navigator::updateSizes()
{
    const int d = style().buttonSpacing;
    int cx, cy, cw, ch;
    client_rect(cx, cy, cw, ch);
    _buttonsW = _buttonsH = 0;
    int p = _vertical ? cy : cx;
    int g = 0;
    int placed = 0;
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        auto* b = dynamic_cast<NavigatorButton*>(c);
        if (b && !b->visible() && !b->chevron()) {
            if (b->separator() && placed)
                g = SeparatorGap;
            continue;
        }
        if (b && b->separator() && placed)
            g = SeparatorGap;
        int W = c->w(), H = c->h();
        if (b)
            b->calcSizes(W, H);
        if (b && b->chevron()) {
            _chevronW = W;
            _chevronH = H;
            if (_vertical)
                b->resize(cx, cy + ch - H + (placed == 0 ? d : 0), W, H);
            else
                b->resize(cx + cw - W + (placed ? d : 0), cy, W, H);
        } else {
            const int step = placed == 0 ? g : (g ? g + 2 * d : d);
            p += step;
            if (_vertical)
                c->position(cx, p);
            else
                c->position(p, cy);
            p += _vertical ? H : W;
            c->size(W, H);
            ++placed;
        }
        if (b) {
            if (_vertical)
                _buttonsW = std::max(_buttonsW, W);
            else
                _buttonsH = std::max(_buttonsH, H);
        }
        g = 0;
    }
    if (_vertical)
        _buttonsH = p - cy;
    else
        _buttonsW = p - cx;
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (!c->visible())
            continue;
        if (_vertical)
            c->size(_buttonsW, c->h());
        else
            c->size(c->w(), _buttonsH);
    }
    if (_autoSize)
        size(_buttonsW + client_dw(), _buttonsH + client_dh());
}

const InputGroup* Navigator::edit() const
{
    return dynamic_cast<const InputGroup*>(parent());
}

const NavigatorStyle& Navigator::style() const
{
    if (_style)
        return *_style;
    if (const InputGroup* e = edit()) {
        _style = e->styleRef().navigatorStyle();
        return *_style;
    }
    return NavigatorStyle::defaultStyleRef();
}

NavigatorStyle& Navigator::styleCopy()
{
    if (!_style || !_style->isCopy) {
        const NavigatorStyle& current = style();
        adt::SharedPtr<NavigatorStyle> copy;
        // Inside an edit control the copy keeps the edit's button shapes.
        if (auto* editStyle = dynamic_cast<const EditNavigatorStyle*>(&current))
            copy = adt::SharedPtr<NavigatorStyle>(new EditNavigatorStyle(*editStyle));
        else
            copy = adt::SharedPtr<NavigatorStyle>(new NavigatorStyle(current));
        copy->isCopy = true;
        _style = copy;
    }
    return *_style;
}

void Navigator::drawNavigatorBox(const NavigatorStyle& style, int available, bool overflow) const
{
    // An edit control draws the box its buttons sit in.
    if (edit())
        return;
    unsigned char box = _vertical ? 0x01 : 0;
    const int extent = _vertical ? _buttonsH : _buttonsW;
    if (children() == 1)
        box |= 0x04;
    else if (!overflow && available > extent)
        box |= _vertical ? 0x10 : 0x08;
    if (overflow && children() && (_vertical ? child(0)->h() : child(0)->w()) >= available)
        box |= 0x02;
    style.drawNavigatorBox(SDL_Rect{x(), y(), w(), h()}, box);
}

bool Navigator::overflows() const
{
    int cx, cy, cw, ch;
    client_rect(cx, cy, cw, ch);
    return _vertical ? ch < _buttonsH : cw < _buttonsW;
}

void Navigator::draw()
{
    int cx, cy, cw, ch;
    client_rect(cx, cy, cw, ch);
    if (cw <= 0 || ch <= 0)
        return;
    const NavigatorStyle& S = style();
    const bool over = overflows();
    int A = _vertical ? ch : cw;
    if (over)
        A -= _vertical ? _chevronH : _chevronW;
    drawNavigatorBox(S, A, over);
    _hiddenStart = _chevronStart = -1;
    const int d = S.buttonSpacing;
    const int limit = (_vertical ? cy : cx) + A;
    int q = 0;
    bool drawnAny = false;
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        auto* b = dynamic_cast<NavigatorButton*>(c);
        if (b && b->separator() && drawnAny)
            q = DividerInset;
        if (b && b->chevron()) {
            const bool fits = _vertical ? _chevronH <= ch : _chevronW <= cw;
            if (over && fits) {
                b->hidden(false);
                if (_vertical) {
                    b->position(b->x(), cy + ch - b->h());
                    _chevronStart = b->y() - 1;
                } else {
                    b->position(cx + cw - b->w(), b->y());
                    _chevronStart = b->x() - 1;
                }
                draw_child(*b);
            } else {
                b->hidden(true);
            }
            continue;
        }
        if (!c->visible())
            continue;
        const int start = _vertical ? c->y() : c->x();
        const int farEdge = start + (_vertical ? c->h() : c->w());
        if (farEdge > limit) {
            if (b)
                b->hidden(true);
            if (_hiddenStart == -1)
                _hiddenStart = start;
            continue;
        }
        if (b)
            b->hidden(false);
        if (_firstSeparator && !drawnAny)
            q = DividerInset;
        if (q) {
            fl_color(Fl_Color(S.dividerLineColor));
            if (_vertical)
                fl_xyline(c->x() + q, c->y() - q - d, c->x() + c->w() - q - 1);
            else
                fl_yxline(c->x() - q - d, c->y() + q, c->y() + c->h() - q - 1);
        }
        draw_child(*c);
        drawnAny = true;
        q = 0;
    }
}

int Navigator::handle(int event)
{
    if (event == FL_FOCUS)
        return 0;
    switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_ENTER:
    case FL_DRAG:
    case FL_MOVE:
    case FL_MOUSEWHEEL: {
        if (_hiddenStart < 0)
            break;
        const int pos = _vertical ? Fl::event_y() : Fl::event_x();
        const int end = _chevronStart < 0 ? (_vertical ? y() + h() : x() + w()) : _chevronStart;
        if (pos >= _hiddenStart && pos < end)
            return 1;
        break;
    }
    default:
        break;
    }
    return Group::handle(event);
}

void Navigator::chevronPopup()
{
    NavigatorButton* chevron = nullptr;
    for (int i = 0; i < children() && !chevron; ++i)
        if (auto* b = dynamic_cast<NavigatorButton*>(child(i)); b && b->chevron())
            chevron = b;
    if (!chevron)
        return;
    if (!_chevronList)
        _chevronList.reset(menuServices.get().createChevronList(*this));
    if (!_chevronList)
        return;
    // Pressed while its list is open; the list releases it.
    chevron->checked(true);
    _chevronList->popup(*this, *chevron);
}

} // namespace gui
