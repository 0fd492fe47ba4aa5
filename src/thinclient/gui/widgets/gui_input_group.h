// The edit control: one text field with an optional icon on its left, up to
// two type buttons (a "..." selection button, a drop-down arrow or a pair of
// spin arrows) and an optional extra image button on its right, all drawn
// as one box in the field's edit style. Its virtual hooks are where form
// edits, parameter editors and search fields take over focus, Enter,
// clearing, drop-downs, lookups and spelling.
#pragma once

#include "adt/adt_string.h"
#include "thinclient/core/base_format.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/gui/gui_image_size.h"
#include "thinclient/gui/widgets/gui_input.h"
#include "thinclient/gui/widgets/gui_navigator.h"

namespace gui {

class InputGroup : public Widget<Fl_Group> {
public:
    // Bits of groupFlags.
    enum : unsigned char {
        ReadOnly = 1,
        ListInputOff = 2,
        MaskInput = 4,
        Hovered = 8,
    };

    explicit InputGroup(const char* label = nullptr);
    ~InputGroup() override;

    // --- Hooks the field calls, in this order.
    // Typing into a field with a free-text list or without a list, and after
    // a paste; true when the key was taken.
    virtual bool inputBeginEdit(bool open);
    virtual void inputFocused();
    // Emits finishSignal.
    virtual void inputUnfocused();
    // Enter in a list-restricted field; emits finishSignal.
    virtual void inputKeyEnter();
    // The value was cleared by BackSpace or Delete.
    virtual void inputKeyClear();
    // BackSpace or Delete on a read-only control or without mask input;
    // emits clearSignal and answers false.
    virtual bool inputClearParam(int key);
    virtual adt::LongString inputLastText();
    // True when the control looks values up itself.
    virtual bool inputDirectory();
    // True when the control drew the field's text itself.
    virtual bool drawSpell(int x, int y, int w, int h);
    virtual void updateSizes();
    virtual void doPopup(int x, int y);
    // True keeps the field drawn as focused.
    virtual bool isPopup();
    virtual void adjustHeight();

    void layout() override;
    void tab_stop(bool on) override;
    void draw() override;
    int handle(int event) override;
    const char* tooltip() const override;
    int client_dx() const override;
    int client_dy() const override;
    int client_dw() const override;
    int client_dh() const override;

    void uiType(core::FormatUiType type, int extraImage);
    // Gives the field the edit style and its buttons the style's navigator style.
    void style(adt::SharedPtr<EditStyle>&& s);
    void updateBtnsVisible();
    void updateIconWidth();
    void drawLineEditBox();
    void draw_focus_ex(Fl_Boxtype b, int x, int y, int w, int h) const;
    int getFontHeight() const;
    // The family name of the field's text font.
    adt::LongString textFont() const;
    void inputPaste();
    const EditStyle& styleRef() const { return input.styleRef(); }

    core::Signal clearSignal;
    core::Signal finishSignal;
    Input input;
    Navigator typeNavigator;
    NavigatorButton typeButton1;
    NavigatorButton typeButton2;
    Navigator extraNavigator;
    NavigatorButton extraButton;
    core::FormatUiType formatUiType = 0;
    int extraButtonImage = 0;
    unsigned char groupFlags = MaskInput;
    int iconId = 0;
    ImageSize iconSize = 0;
    int iconWidth = 0;
    int inputIndent = 0;

private:
    void updateNavSizes();
    // The part of the box's rounded corner that text keeps clear of.
    int cornerPart() const;
    bool typeButtonsShown() const;
    bool extraButtonShown() const;
};

} // namespace gui
