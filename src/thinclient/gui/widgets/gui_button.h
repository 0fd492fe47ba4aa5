// The button widgets the client creates: push buttons with caption and
// icon, a push button that repeats its action while held, a push button
// with the icon centred under the caption, check boxes and radio buttons.
#pragma once

#include "thinclient/gui/widgets/fl_vuro_button.h"
#include "thinclient/gui/widgets/gui_text_widget.h"

namespace gui {

class Button : public TextWidget<Fl_Vuro_Button> {
public:
    // 100 x 26; the caption is copied; image is an icon id, 0 for none.
    Button(const char* caption, int image);
    ~Button() override;

    // Lets the owner of several buttons tell them apart in a shared callback.
    int buttonCode = 0;
};

class HoldButton : public Button {
public:
    // Seconds between the press and the first repeat, and between repeats.
    static constexpr double holdRepeatDelay = 0.25;

    using Button::Button;
    // A pending repeat never fires on a destroyed button.
    ~HoldButton() override;

    int handle(int event) override;
    static void checkHold(void* button);

    unsigned char holdHover = 0;
    unsigned char holding = 0;
};

class ImageButton : public Button {
public:
    using Button::Button;

    void executeImageCoord(int x, int y, int w, int h, int& labelX, int& labelY, int textW, int textH, int& imageX,
                           int& imageY) override;
};

class CheckButton : public TextWidget<Fl_Vuro_Check_Button> {
public:
    // 120 x 20; the caption pointer is kept: the caller keeps the text alive.
    explicit CheckButton(const char* caption);
    ~CheckButton() override;
};

class RadioButton : public TextWidget<Fl_Vuro_Radio_Button> {
public:
    // 120 x 20; the caption pointer is kept.
    explicit RadioButton(const char* caption);

    // Checking unsets the other radio buttons of the parent group; no
    // callback runs.
    void setChecked(bool checked);
};

} // namespace gui
