// The window that sets how many lines one step of the mouse wheel scrolls.
#pragma once

#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_input_group.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class LineCountScrollByMouseWheelSettingWindow : public Window {
public:
    class LineCountScrollByMouseWheelSettingPanel : public Group {
    public:
        explicit LineCountScrollByMouseWheelSettingPanel(int current);
        ~LineCountScrollByMouseWheelSettingPanel() override;

        void layout() override;
        // Gives the input the keyboard focus, then shows the panel.
        void show() override;
        // The input's text as a decimal number; anything below 1, or no
        // number at all, gives 1.
        int lineCountScrolledByMouseWheel() const;
        // The label as high as a line of its font, so that the input under
        // it covers none of it; again after a new label style.
        void fitLabelHeight();

        Label label;
        InputGroup input;
        Button saveButton;
    };

    // The client area, inside the border, the shadow and the caption.
    static constexpr int ClientWidth = 300;
    static constexpr int ClientHeight = 150;

    explicit LineCountScrollByMouseWheelSettingWindow(int current);
    ~LineCountScrollByMouseWheelSettingWindow() override;

    void layout() override;
    int lineCountScrolledByMouseWheel() const { return panel.lineCountScrolledByMouseWheel(); }

    LineCountScrollByMouseWheelSettingPanel panel;
};

} // namespace gui
