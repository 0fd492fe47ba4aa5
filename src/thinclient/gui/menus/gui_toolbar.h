// The toolbar: a strip of named items, each a navigator bar of buttons made
// from menu records. A pressed button is reported through the toolbar's
// signal with its record's id as the signal's integer.
#pragma once

#include "adt/adt_string.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_navigator.h"

namespace gui {

class Toolbar;

class ToolbarItem : public Navigator {
public:
    explicit ToolbarItem(const char* name);
    ~ToolbarItem() override;

    // A button from a menu record: caption, tooltip, image, the disabled and
    // separator flags; its clicks reach the toolbar's signal with the id.
    NavigatorButton* newButton(const MenuItem* item, unsigned flags);
    void setDrawBorder(bool on) { _drawBorder = on; }
    bool drawBorder() const { return _drawBorder; }
    // The chevron opens the list of the buttons that do not fit.
    void doButtonClick(NavigatorButton* button) override;

    const adt::LongString& name() const { return _name; }
    Toolbar* toolbar() const;
    // The record id a button was made from.
    static int buttonId(const NavigatorButton& button);

private:
    static void buttonCallback(Fl_Widget* widget, void* data);

    adt::LongString _name;
    bool _drawBorder = false;
};

class Toolbar : public Group {
public:
    Toolbar();
    ~Toolbar() override;

    ToolbarItem* newItem(const char* name);
    // Lays the items out in a row and takes their height.
    void update();
    // Emits the signal for the button with record id.
    void buttonPressed(int id);
    // Buttons show their captions beside their images; off, only images,
    // and the captions serve as the chevron list's texts.
    bool showCaptions() const { return _showCaptions; }
    void showCaptions(bool on);

    core::Signal _signal;

private:
    bool _showCaptions = false;
};

} // namespace gui
