// The page of a scheme primitive library.
#pragma once

#include "thinclient/gui/tabs/gui_tab_cache.h"

namespace schemes {

class LibraryTab : public gui::CachedTab {
public:
    LibraryTab(gui::TabCache* cache, const char* caption, double nodeId, double secondId, bool flag);
    double libNodeId() const { return _nodeId; }
    double secondId() const { return _secondId; }
    void setFocus();

private:
    double _secondId;
};

} // namespace schemes
