// A group drawn as a thin frame with a caption on its top edge. The frame's
// margins and the caption row are child widgets docked around an inner
// client group, which receives the content.
#pragma once

#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/widgets/gui_spacer.h"

namespace gui {

class GroupBox : public Group {
public:
    // The caption pointer is kept, not copied.
    GroupBox(const char* caption, Fl_Group* parent, WidgetSize size);
    ~GroupBox() override;

    // Places the frame parts; called once, after the size, the label font
    // and size and the insets are set.
    void init();
    void draw() override;

    bool _built = false;
    // Extra room below the client area, inside the frame.
    int _bottomGap = 0;
    Spacer _captionLeft{10};
    Spacer _captionFill{10};
    Spacer _leftMargin{10};
    Spacer _rightMargin{10};
    Spacer _bottomMargin{10};
    Label _caption{"", ws120x20};
    Group _captionRow{nullptr, ws320x240};
    Group _client{nullptr, ws320x240};
};

} // namespace gui
