// The metadata tree page of the main window, as far as the tab line knows
// it: the page kind (its tab can be neither closed, dragged nor pinned) and
// the tree that shows a node. The navigator fills in the tree itself.
#pragma once

#include "thinclient/gui/widgets/gui_group.h"

namespace gui {

class MtdTreeBase {
public:
    virtual ~MtdTreeBase() = default;
    // Selects the node and scrolls it into view; the tree without its
    // contents has nothing to select.
    virtual void showNode(double nodeId, bool flag);
};

class MtdTreeBaseGroup : public Group {
public:
    explicit MtdTreeBaseGroup(Fl_Group* parent = nullptr) : Group(parent, ws320x240) {}
    virtual MtdTreeBase* tree() { return &_tree; }

protected:
    MtdTreeBase _tree;
};

class MtdTreeGroup : public MtdTreeBaseGroup {
public:
    explicit MtdTreeGroup(Fl_Group* parent = nullptr) : MtdTreeBaseGroup(parent) {}
};

} // namespace gui
