// The toolkit-level buttons that give the client's push buttons, check boxes
// and radio buttons their look and their mouse and keyboard behaviour,
// drawn through the button, check box and radio button styles.
#pragma once

#include <cstdint>

#include "adt/adt_rc.h"
#include "thinclient/gui/fltk/FL/Fl_Button.H"
#include "thinclient/gui/fltk/FL/Fl_Check_Button.H"
#include "thinclient/gui/fltk/FL/Fl_Radio_Round_Button.H"
#include "thinclient/gui/gui_image_size.h"
#include "thinclient/gui/widgets/button_style.h"
#include "thinclient/gui/widgets/radio_button_style.h"

class Fl_Vuro_Button : public Fl_Button {
public:
    // Bits of collectButtonState.
    enum StateBits : unsigned short {
        StateDisabled = 0x01,
        StateHover = 0x02,
        StatePushed = 0x04,
        StateFocused = 0x08,
        StateFlat = 0x10,
    };

    Fl_Vuro_Button(int x, int y, int w, int h, const char* label = nullptr);
    ~Fl_Vuro_Button() override;

    int handle(int event) override;
    void draw() override;

    // Asked with true: show the pushed look although nobody presses (an
    // action still runs); asked with false: the button is busy, which hides
    // the pressed, hover and focus looks.
    virtual bool waitClickEvent(bool pushedLook);
    virtual unsigned short collectButtonState();
    // Where the icon and the caption go inside the inner box.
    virtual void executeImageCoord(int x, int y, int w, int h, int& labelX, int& labelY, int textW, int textH,
                                   int& imageX, int& imageY);

    // Swaps s in (s receives the old style) and takes the label font, size
    // and colour and the widget colours from the new style or the default.
    void style(adt::SharedPtr<gui::ButtonStyle>&& s);
    const gui::ButtonStyle& styleRef() const;
    // Draws the style's box for the current state; answers that state's
    // back colour.
    unsigned drawButtonBox(const SDL_Rect& r, const gui::ButtonStyle& s);
    // The widest line's width in the current font; 0 for an empty text.
    static int widthText(const char* text);
    void draw_focus(Fl_Boxtype box, int x, int y, int w, int h) const;

    unsigned char hover = 0;
    unsigned char pressed = 0;
    adt::SharedPtr<gui::ButtonStyle> _style;
    unsigned char dropDownMark = 0;
    int32_t imageId = 0;
    gui::ImageSize imageSize = 0;
    // The icon set's change number when a cached rendering was made.
    uint64_t imageListStamp = uint64_t(-1);
    // 0: icon left of the caption; otherwise above it.
    int32_t imagePosition = 0;

protected:
    // The back colour of a state, as the box drawing chose it.
    static unsigned backColorOf(const gui::ButtonStyle& s, unsigned short bits);
    // The window's cursor, when the button is inside one.
    void windowCursor(Fl_Cursor c);
};

class Fl_Vuro_Check_Button : public Fl_Check_Button {
public:
    enum ControllingKind : int32_t { Automatic = 0, Manual = 1 };

    Fl_Vuro_Check_Button(int x, int y, int w, int h, const char* label = nullptr);
    ~Fl_Vuro_Check_Button() override;

    int handle(int event) override;
    void draw() override;
    void layout() override;

    virtual bool getReadOnly();
    // Writes the value to the bound data field; nothing here.
    virtual void setDataFieldValue(CheckBoxState state);
    virtual bool canChange();
    // 4: box left of the caption; 8 right of it; 0 centred.
    virtual int getAlign();
    virtual bool isAutosize();
    virtual bool isTabStop();

    void setCheckBoxState(CheckBoxState state);
    void setCheckBoxState(CheckBoxState state, bool notify);
    // One step of the click cycle, then the data field is written.
    void changeCheckBoxState();
    CheckBoxState checkBoxState() const { return _state; }
    CheckBoxState previousCheckBoxState() const { return _previousState; }

    // The check state bits without the active bit.
    unsigned char getStyleState();
    bool isHover() const;

    const gui::CheckboxStyle& styleRef() const;

    int32_t controllingKind = Automatic;
    unsigned char triState = 0;
    adt::SharedPtr<gui::CheckboxStyle> _style;
    gui::RadioButtonStyle::Metrics metrics;

private:
    // Release and space key up: the change checks, the cycle and the callback.
    int finishClick();

    CheckBoxState _state = CheckBoxUnchecked;
    CheckBoxState _previousState = CheckBoxUnchecked;
};

class Fl_Vuro_Radio_Button : public Fl_Radio_Round_Button {
public:
    Fl_Vuro_Radio_Button(int x, int y, int w, int h, const char* label = nullptr);
    ~Fl_Vuro_Radio_Button() override;

    int handle(int event) override;
    void draw() override;
    void layout() override;

    virtual int getAlign();
    virtual bool isAutosize();
    virtual bool isTabStop();

    // The check state bits without the active bit.
    unsigned char collectButtonState();
    const gui::RadioButtonStyle& styleRef() const;

    adt::SharedPtr<gui::RadioButtonStyle> _style;
    gui::RadioButtonStyle::Metrics metrics;
};
