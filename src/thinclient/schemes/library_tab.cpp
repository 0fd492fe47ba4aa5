#include "thinclient/schemes/library_tab.h"

namespace schemes {

LibraryTab::LibraryTab(gui::TabCache* cache, const char* caption, double nodeId, double secondId, bool)
    : gui::NodeTabWindow(cache, caption, nodeId), _secondId(secondId)
{
}

void LibraryTab::setFocus()
{
    take_focus();
}

} // namespace schemes
