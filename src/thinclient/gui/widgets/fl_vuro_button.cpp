#include "thinclient/gui/widgets/fl_vuro_button.h"

#include <cmath>
#include <cstring>

#include "common/svg_renderer.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/gui_widget.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"

namespace {

bool isSet(unsigned c)
{
    return c != gui::Colors::clNone;
}

// The ordinary ceiling of n / 2, negative halves included.
int ceilHalf(int n)
{
    return int(std::ceil(n / 2.0));
}

bool leftButton()
{
    return Fl::event_button() == FL_LEFT_MOUSE;
}

} // namespace

// --- Fl_Vuro_Button

Fl_Vuro_Button::Fl_Vuro_Button(int x, int y, int w, int h, const char* label) : Fl_Button(x, y, w, h, label) {}

Fl_Vuro_Button::~Fl_Vuro_Button() = default;

bool Fl_Vuro_Button::waitClickEvent(bool)
{
    return false;
}

const gui::ButtonStyle& Fl_Vuro_Button::styleRef() const
{
    return _style ? *_style : gui::ButtonStyle::defaultStyleRef();
}

void Fl_Vuro_Button::style(adt::SharedPtr<gui::ButtonStyle>&& s)
{
    std::swap(_style, s);
    const gui::ButtonStyle& st = styleRef();
    labelfont(st.font);
    labelsize(st.fontSize);
    labelcolor(st.fontColor);
    color(st.color);
    selection_color(st.focusColor);
}

unsigned short Fl_Vuro_Button::collectButtonState()
{
    const bool active = active_r() != 0;
    const bool focused = Fl::focus() == this;
    const bool flat = box() == FL_NO_BOX;
    const bool busy = waitClickEvent(false);
    const bool waiting = waitClickEvent(true);
    const unsigned short flatBit = flat ? StateFlat : 0;
    auto look = [&](unsigned short named) -> unsigned short {
        if (!active)
            return StateDisabled;
        return waiting ? static_cast<unsigned short>(StatePushed) : named;
    };
    if (pressed && !busy) {
        const unsigned short down = active ? static_cast<unsigned short>(StatePushed) : static_cast<unsigned short>(StateDisabled);
        return focused ? down : static_cast<unsigned short>(down | flatBit);
    }
    if (busy)
        return look(0) | flatBit;
    if (hover)
        return look(StateHover) | (focused ? 0 : flatBit);
    if (focused)
        return look(StateFocused);
    return look(0) | flatBit;
}

unsigned Fl_Vuro_Button::backColorOf(const gui::ButtonStyle& s, unsigned short bits)
{
    if (bits & StatePushed)
        return s.pushColor;
    if (bits & StateHover)
        return s.hoverColor;
    if (bits & StateFocused)
        return s.focusColor;
    if (bits & StateDisabled)
        return s.disabledBackColor();
    return s.color;
}

unsigned Fl_Vuro_Button::drawButtonBox(const SDL_Rect& r, const gui::ButtonStyle& s)
{
    const unsigned short bits = collectButtonState();
    s.drawButtonBox(r, bits);
    return backColorOf(s, bits);
}

int Fl_Vuro_Button::widthText(const char* text)
{
    if (!text || !*text)
        return 0;
    double widest = 0;
    const char* line = text;
    for (;;) {
        const char* end = std::strchr(line, '\n');
        const int n = end ? int(end - line) : int(std::strlen(line));
        const double width = fl_width(line, n);
        if (width > widest)
            widest = width;
        if (!end)
            break;
        line = end + 1;
    }
    return int(widest);
}

void Fl_Vuro_Button::draw_focus(Fl_Boxtype, int x, int y, int w, int h) const
{
    if (!Fl::option(Fl::OPTION_VISIBLE_FOCUS))
        return;
    fl_color(fl_color_average(FL_SELECTION_COLOR, FL_BLACK, 0.8f));
    fl_rect(x, y, w, h);
}

void Fl_Vuro_Button::windowCursor(Fl_Cursor c)
{
    if (Fl_Window* win = window())
        win->cursor(c);
}

int Fl_Vuro_Button::handle(int event)
{
    const uint16_t flags = styleRef().flags;
    switch (event) {
    case FL_PUSH:
        if (leftButton() && Fl::event_inside(this)) {
            pressed = 1;
            windowCursor(flags & gui::ButtonStyle::HandCursorPressed ? FL_CURSOR_HAND : FL_CURSOR_DEFAULT);
        }
        break;
    case FL_RELEASE:
        hover = 0;
        if (leftButton() && Fl::event_inside(this)) {
            pressed = 0;
            windowCursor(flags & gui::ButtonStyle::HandCursorOver ? FL_CURSOR_HAND : FL_CURSOR_DEFAULT);
        }
        break;
    case FL_ENTER:
        if (active_r())
            windowCursor(flags & gui::ButtonStyle::HandCursorOver ? FL_CURSOR_HAND : FL_CURSOR_DEFAULT);
        break;
    case FL_LEAVE:
    case FL_HIDE:
        hover = 0;
        if ((flags & gui::ButtonStyle::HandCursorOver) && active_r())
            windowCursor(FL_CURSOR_DEFAULT);
        break;
    case FL_DRAG:
        if (Fl::event_state(FL_BUTTON1))
            pressed = Fl::event_inside(this) ? 1 : 0;
        break;
    case FL_KEYBOARD:
        if (Fl::event_key() == FL_Enter && gui::is_modifier_key(false, false, false)) {
            do_callback(this, user_data());
            return 1;
        }
        break;
    case FL_MOVE:
        hover = 1;
        return 1;
    default:
        break;
    }
    return Fl_Button::handle(event);
}

void Fl_Vuro_Button::executeImageCoord(int x, int y, int w, int h, int& labelX, int& labelY, int textW, int textH,
                                       int& imageX, int& imageY)
{
    const int side = 16 + 8 * imageSize;
    if (imagePosition == 0) {
        imageY = y + ceilHalf(h - side);
        labelY = y + ceilHalf(h - textH);
        if (align() & FL_ALIGN_LEFT) {
            imageX = x;
            labelX = x + side + 3;
        } else {
            imageX = x + ceilHalf(w - side - textW - 3);
            labelX = imageX + side + 3;
        }
        return;
    }
    imageX = x + ceilHalf(w - side);
    labelX = x + ceilHalf(w - textW);
    imageY = y + ceilHalf(h - side - textH - 3);
    labelY = imageY + side + 3;
}

void Fl_Vuro_Button::draw()
{
    if (type() == FL_HIDDEN_BUTTON || w() < 1 || h() < 1)
        return;
    const gui::ButtonStyle& s = styleRef();
    const unsigned short bits = collectButtonState();
    s.drawButtonBox(SDL_Rect{x(), y(), w(), h()}, bits);
    const unsigned back = backColorOf(s, bits);

    int bx = x() + Fl::box_dx(box());
    int by = y() + Fl::box_dy(box());
    int bw = w() - Fl::box_dw(box());
    const int bh = h() - Fl::box_dh(box());
    if (bw > 11 && (align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT))) {
        bx += 3;
        bw -= 6;
    }
    int lx = bx, ly = by, lw = bw, lh = bh;
    int ix = 0, iy = 0;
    if (imageId > 0) {
        fl_font(s.font, s.fontSize);
        const int textW = widthText(label());
        executeImageCoord(bx, by, bw, bh, lx, ly, textW, bh, ix, iy);
        lw = textW;
        lh = bh;
    }
    draw_backdrop();

    unsigned caption = s.fontColor;
    unsigned stateColor = gui::Colors::clNone;
    if (bits & StatePushed)
        stateColor = s.pushedFontColor;
    else if (bits & StateHover)
        stateColor = s.hoverFontColor;
    else if (bits & StateFocused)
        stateColor = s.focusFontColor;
    else if (bits & StateDisabled)
        stateColor = s.disabledFontColor;
    if (isSet(stateColor))
        caption = stateColor;
    const bool down = value() && !waitClickEvent(false);
    if (labeltype() == FL_NORMAL_LABEL && down && !(s.flags & gui::ButtonStyle::KeepFontColorWhenDown))
        caption = fl_contrast(caption, back);
    const Fl_Color savedColor = labelcolor();
    labelcolor(caption);
    draw_label(lx, ly, lw, lh);
    labelcolor(savedColor);

    if (dropDownMark) {
        const int r = x() + w();
        const int l = y() + ceilHalf(h() - 6) + 3;
        fl_color(active() ? FL_BLACK : fl_inactive(FL_BLACK));
        fl_line(r - 8, l - 3, r - 4, l - 3);
        fl_line(r - 8, l, r - 4, l);
        fl_line(r - 7, l + 1, r - 5, l + 1);
        fl_point(r - 6, l + 2);
    }

    if (imageId > 0) {
        const bool greyed = !(s.flags & gui::ButtonStyle::NeverGreyIcon) && !active_r();
        if (s.flags & gui::ButtonStyle::SvgIcon) {
            SvgParameters params;
            params.state = bits & StatePushed  ? SvgParameters::Push
                           : bits & StateHover ? SvgParameters::Hover
                           : bits & StateFocused
                               ? SvgParameters::Focus
                               : SvgParameters::Normal;
            uint32_t* slots[4] = {&params.color, &params.hover_color, &params.push_color, &params.focus_color};
            for (int i = 0; i < 4; ++i)
                if (isSet(s.svgColors[i])) {
                    *slots[i] = s.svgColors[i];
                    params.set |= uint8_t(1u << i);
                }
            gui::draw_image(imageId, imageSize, ix, iy, greyed, &params);
        } else {
            gui::draw_image(imageId, imageSize, ix, iy, greyed);
        }
    }
}

// --- Fl_Vuro_Check_Button

Fl_Vuro_Check_Button::Fl_Vuro_Check_Button(int x, int y, int w, int h, const char* label)
    : Fl_Check_Button(x, y, w, h, label)
{
}

Fl_Vuro_Check_Button::~Fl_Vuro_Check_Button() = default;

bool Fl_Vuro_Check_Button::getReadOnly()
{
    return false;
}
void Fl_Vuro_Check_Button::setDataFieldValue(CheckBoxState) {}
bool Fl_Vuro_Check_Button::canChange()
{
    return true;
}
int Fl_Vuro_Check_Button::getAlign()
{
    return 4;
}
bool Fl_Vuro_Check_Button::isAutosize()
{
    return true;
}
bool Fl_Vuro_Check_Button::isTabStop()
{
    return true;
}

const gui::CheckboxStyle& Fl_Vuro_Check_Button::styleRef() const
{
    return _style ? *_style : gui::CheckboxStyle::defaultStyleRef();
}

void Fl_Vuro_Check_Button::setCheckBoxState(CheckBoxState state)
{
    setCheckBoxState(state, true);
}

void Fl_Vuro_Check_Button::setCheckBoxState(CheckBoxState state, bool notify)
{
    if (state == _state)
        return;
    _previousState = _state;
    _state = state;
    value(state == CheckBoxChecked);
    if (notify)
        setDataFieldValue(state);
}

void Fl_Vuro_Check_Button::changeCheckBoxState()
{
    CheckBoxState next;
    if (!triState)
        next = _state == CheckBoxChecked ? CheckBoxUnchecked : CheckBoxChecked;
    else if (_state == CheckBoxUnchecked)
        next = CheckBoxUndefined;
    else if (_state == CheckBoxUndefined)
        next = CheckBoxChecked;
    else
        next = CheckBoxUnchecked;
    _previousState = _state;
    _state = next;
    value(next == CheckBoxChecked);
    setDataFieldValue(next);
}

bool Fl_Vuro_Check_Button::isHover() const
{
    return Fl::event_inside(x(), y(), w() + 1, h() + 1) != 0;
}

unsigned char Fl_Vuro_Check_Button::getStyleState()
{
    using B = gui::RadioButtonStyle;
    unsigned char bits = 0;
    if (isHover())
        bits |= B::Hover;
    if (Fl::pushed() == this)
        bits |= B::Pushed;
    if (Fl::focus() == this)
        bits |= B::Focused;
    if (_state == CheckBoxChecked)
        bits |= B::Checked;
    if (_state == CheckBoxUndefined)
        bits |= B::Undefined;
    const int side = getAlign();
    if (side == 8)
        bits |= B::BoxOnRight;
    else if (side == 0)
        bits |= B::Centred;
    return bits;
}

int Fl_Vuro_Check_Button::finishClick()
{
    if (getReadOnly() || !canChange())
        return 1;
    if (controllingKind == Automatic)
        changeCheckBoxState();
    do_callback(this, user_data());
    return 1;
}

int Fl_Vuro_Check_Button::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        if (!leftButton())
            return 0;
        if (!getReadOnly() && canChange())
            return Fl_Light_Button::handle(event);
        take_focus();
        return 1;
    case FL_RELEASE:
        value(_state == CheckBoxChecked);
        if (!leftButton())
            return 0;
        // Accepted wherever the pointer is.
        return finishClick();
    case FL_DRAG:
        return 1;
    case FL_KEYBOARD:
        if (Fl::focus() == this && Fl::event_key() == ' ') {
            if (getReadOnly() || !canChange())
                return 1;
            // Only the pressed look: the change and the callback come with the
            // key's release, once.
            value(!value());
            return 1;
        }
        if (Fl::focus() == this && Fl::event_key() == FL_Delete) {
            if (getReadOnly() || !canChange())
                return 1;
            if (triState && controllingKind == Automatic && _state != CheckBoxUndefined) {
                _previousState = _state;
                _state = CheckBoxUndefined;
                value(0);
                setDataFieldValue(CheckBoxUndefined);
            }
            return 1;
        }
        break;
    case FL_KEYUP:
        if (Fl::focus() == this && Fl::event_key() == ' ')
            return finishClick();
        break;
    default:
        break;
    }
    return Fl_Light_Button::handle(event);
}

void Fl_Vuro_Check_Button::draw()
{
    unsigned char bits = getStyleState();
    if (active_r())
        bits |= gui::RadioButtonStyle::Active;
    styleRef().draw(metrics, x(), y(), w(), h(), label(), bits);
}

namespace {

// The autosize step of check and radio buttons, by the widget alignment.
void autosize(Fl_Widget& widget, const gui::RadioButtonStyle& style, int minHeight)
{
    int w = widget.w();
    int h = widget.h();
    switch (widget.flags() >> Fl_Widget::ALIGN_SHIFT) {
    case 1:
    case 2:
        w = style.calcWidth(widget.label());
        break;
    case 3:
    case 4:
        h = style.calcHeight(h);
        break;
    case 5:
    case 6:
        break;
    default:
        h = style.calcHeight(h);
        w = style.calcWidth(widget.label());
        break;
    }
    if (h < minHeight)
        h = minHeight;
    widget.resize(widget.x(), widget.y(), w, h);
}

constexpr unsigned char SizeLayoutBits = Fl_Widget::LAYOUT_SELF | Fl_Widget::LAYOUT_H | Fl_Widget::LAYOUT_W;

} // namespace

void Fl_Vuro_Check_Button::layout()
{
    if (!(layoutFlags & SizeLayoutBits))
        return;
    const unsigned char bits = getStyleState();
    const gui::CheckboxStyle& s = styleRef();
    if (isAutosize())
        autosize(*this, s, 21);
    s.measure(w(), h(), label(), bits, metrics);
    Fl_Widget::layout();
}

// --- Fl_Vuro_Radio_Button

Fl_Vuro_Radio_Button::Fl_Vuro_Radio_Button(int x, int y, int w, int h, const char* label)
    : Fl_Radio_Round_Button(x, y, w, h, label)
{
}

Fl_Vuro_Radio_Button::~Fl_Vuro_Radio_Button() = default;

int Fl_Vuro_Radio_Button::getAlign()
{
    return 4;
}
bool Fl_Vuro_Radio_Button::isAutosize()
{
    return true;
}
bool Fl_Vuro_Radio_Button::isTabStop()
{
    return true;
}

const gui::RadioButtonStyle& Fl_Vuro_Radio_Button::styleRef() const
{
    return _style ? *_style : gui::RadioButtonStyle::defaultStyleRef();
}

unsigned char Fl_Vuro_Radio_Button::collectButtonState()
{
    using B = gui::RadioButtonStyle;
    unsigned char bits = 0;
    if (Fl::event_inside(x(), y(), w() + 1, h() + 1))
        bits |= B::Hover;
    if (Fl::pushed() == this)
        bits |= B::Pushed;
    if (Fl::focus() == this)
        bits |= B::Focused;
    if (value())
        bits |= B::Checked;
    const int side = getAlign();
    if (side == 8)
        bits |= B::BoxOnRight;
    else if (side == 0)
        bits |= B::Centred;
    return bits;
}

int Fl_Vuro_Radio_Button::handle(int event)
{
    if ((event == FL_PUSH || event == FL_RELEASE) && !leftButton())
        return 0;
    return Fl_Light_Button::handle(event);
}

void Fl_Vuro_Radio_Button::draw()
{
    unsigned char bits = collectButtonState();
    if (active_r())
        bits |= gui::RadioButtonStyle::Active;
    styleRef().draw(metrics, x(), y(), w(), h(), label(), bits);
}

void Fl_Vuro_Radio_Button::layout()
{
    if (!(layoutFlags & SizeLayoutBits))
        return;
    const unsigned char bits = collectButtonState();
    const gui::RadioButtonStyle& s = styleRef();
    if (isAutosize())
        autosize(*this, s, 0);
    s.measure(w(), h(), label(), bits, metrics);
    // Clears the pending flags as the check button does, so that a laid-out
    // radio button is not measured again on every pass.
    Fl_Widget::layout();
}
