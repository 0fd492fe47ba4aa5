// A widget that may keep the mouse for itself while it lies over a scroll
// bar: the scrollable containers leave presses, releases, moves and the
// hover look of their bars to it while it reports a forced drag.
#pragma once

namespace gui {

class Draggable {
public:
    virtual ~Draggable() = default;
    // For the pointer position of the current event.
    virtual bool is_force_draggable() const = 0;
};

} // namespace gui
