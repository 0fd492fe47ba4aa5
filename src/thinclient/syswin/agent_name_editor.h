// The tile caption editor: a caption of the user's own for a saved
// connection, or back to the default title, the agent name.
#pragma once

#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_input_group.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/syswin/launch_panel.h"

namespace gui {

class LaunchItemsPanel::AgentNameEditor : public ViewPortAwareWindow {
public:
    // The client area, inside the border, the shadow and the caption.
    static constexpr int Width = 300;
    static constexpr int Height = 228;

    explicit AgentNameEditor(LaunchConfigItemPanel& tile);
    ~AgentNameEditor() override;

    // Enter saves, Escape cancels; both are taken by the window.
    int handle(int event) override;
    void layout() override;

    LaunchConfigItemPanel& configPanel() const { return _tile; }
    // The caption typed; empty means the default title.
    adt::LongString text() const;

    Label title;
    InputGroup caption;
    CheckButton defaultTitle;
    Button saveButton;

private:
    // A caption in the field clears and enables "По умолчанию"; an empty
    // field ticks and disables it.
    void deriveDefaultTitle();
    static void onEditEnd(core::Signal& signal);
    static void onDefaultTitleClick(Fl_Widget*, void* editor);
    static void onSaveClick(Fl_Widget*, void* editor);
    void placeChildren();

    LaunchConfigItemPanel& _tile;
};

} // namespace gui
