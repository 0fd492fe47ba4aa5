// The strip above the tiles: a field that narrows the tiles to those whose
// title or user holds the typed text, and the settings button beside it.
#pragma once

#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_input_group.h"
#include "thinclient/syswin/launch_panel.h"

namespace gui {

class LaunchPanel::SearchPanel : public Group {
public:
    static constexpr int MinFieldWidth = 204;
    static constexpr int FieldGap = 10;

    class SearchField : public InputGroup {
    public:
        explicit SearchField(LaunchItemsPanel& items);
        // Up and Down move through the tiles without leaving the field.
        int handle(int event) override;

        LaunchItemsPanel& items;
    };

    explicit SearchPanel(LaunchItemsPanel& items);
    ~SearchPanel() override;

    // The button in the top-right corner, the field right-aligned beside it.
    void layout() override;
    bool hasSearchText() const;
    SearchField& field() { return _field; }
    ImageButton& settingsButton() { return _settings; }

    LaunchItemsPanel& items;

private:
    static void onTextChanged(Fl_Widget*, void* field);
    static void onSettingsClick(Fl_Widget*, void* strip);

    SearchField _field;
    ImageButton _settings;
};

} // namespace gui
