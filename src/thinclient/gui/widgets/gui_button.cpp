#include "thinclient/gui/widgets/gui_button.h"

#include <cmath>

#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/widgets/gui_widget_utils.h"

namespace gui {

namespace {

int ceilHalf(int n)
{
    return int(std::ceil(n / 2.0));
}

} // namespace

Button::Button(const char* caption, int image) : TextWidget<Fl_Vuro_Button>(nullptr, ws100x26)
{
    if (caption)
        copy_label(caption);
    imageId = image;
    align(Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_CLIP));
    inset_x = 10;
    inset_y = 2;
}

Button::~Button() = default;

HoldButton::~HoldButton()
{
    Fl::remove_timeout(&HoldButton::checkHold, this);
}

int HoldButton::handle(int event)
{
    const uint16_t flags = styleRef().flags;
    const bool left = Fl::event_button() == FL_LEFT_MOUSE;
    switch (event) {
    case FL_PUSH:
        if (left && Fl::event_inside(this)) {
            holding = 1;
            Fl::add_timeout(holdRepeatDelay, &HoldButton::checkHold, this);
            windowCursor(flags & ButtonStyle::HandCursorPressed ? FL_CURSOR_HAND : FL_CURSOR_DEFAULT);
        }
        break;
    case FL_DRAG:
        if (Fl::event_state(FL_BUTTON1) && holding)
            holding = Fl::event_inside(this) ? 1 : 0;
        break;
    case FL_RELEASE:
        holdHover = 0;
        if (left && Fl::event_inside(this)) {
            holding = 0;
            windowCursor(flags & ButtonStyle::HandCursorOver ? FL_CURSOR_HAND : FL_CURSOR_DEFAULT);
        }
        break;
    case FL_ENTER:
        if (active_r())
            windowCursor(flags & ButtonStyle::HandCursorOver ? FL_CURSOR_HAND : FL_CURSOR_DEFAULT);
        break;
    case FL_LEAVE:
    case FL_HIDE:
        holdHover = 0;
        if ((flags & ButtonStyle::HandCursorOver) && active_r())
            windowCursor(FL_CURSOR_DEFAULT);
        break;
    case FL_KEYBOARD:
        if (Fl::event_key() == FL_Enter && is_modifier_key(false, false, false)) {
            do_callback(this, user_data());
            return 1;
        }
        break;
    case FL_MOVE:
        holdHover = 1;
        return 1;
    default:
        break;
    }
    return Fl_Button::handle(event);
}

void HoldButton::checkHold(void* data)
{
    auto* button = static_cast<HoldButton*>(data);
    if (!button->holding)
        return;
    button->do_callback(button, button->user_data());
    Fl::add_timeout(holdRepeatDelay, &HoldButton::checkHold, button);
}

void ImageButton::executeImageCoord(int x, int y, int w, int h, int& labelX, int& labelY, int textW, int textH,
                                    int& imageX, int& imageY)
{
    const int side = 16 + 8 * imageSize;
    imageX = x + ceilHalf(w - side);
    labelX = x + ceilHalf(w - textW);
    imageY = y + ceilHalf(h - side);
    labelY = imageY + ceilHalf(h - textH);
}

CheckButton::CheckButton(const char* caption) : TextWidget<Fl_Vuro_Check_Button>(caption, ws120x20)
{
    align(Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT));
    inset_x = 2;
    inset_y = 2;
}

CheckButton::~CheckButton() = default;

RadioButton::RadioButton(const char* caption) : TextWidget<Fl_Vuro_Radio_Button>(caption, ws120x20)
{
    align(Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT));
    inset_x = 2;
    inset_y = 2;
}

void RadioButton::setChecked(bool checked)
{
    if (checked == (value() == 1))
        return;
    if (!checked) {
        value(0);
        return;
    }
    if (Fl_Group* group = parent())
        for (int i = 0; i < group->children(); ++i)
            if (auto* other = dynamic_cast<Fl_Radio_Round_Button*>(group->child(i)))
                other->value(0);
    value(1);
}

} // namespace gui
