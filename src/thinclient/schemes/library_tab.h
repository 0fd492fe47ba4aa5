// The page of a scheme primitive library.
#pragma once

#include "thinclient/gui/tabs/gui_node_tab_window.h"

namespace schemes {

class LibraryTab : public gui::NodeTabWindow {
public:
    LibraryTab(gui::TabCache* cache, const char* caption, double nodeId, double secondId, bool flag);
    double libNodeId() const { return _nodeId; }
    double secondId() const { return _secondId; }
    void setFocus();

private:
    double _secondId;
};

} // namespace schemes
