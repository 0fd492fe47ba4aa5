#include "thinclient/gui/tabs/gui_node_tab_window.h"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/tabs/chrome_tabs_services.h"

namespace gui {

namespace {

// A page closes in the frame after its close was asked: the close button
// that asked belongs to the tab line, which the page's destruction changes.
void deleteNodeTab(void* tab)
{
    delete static_cast<NodeTabWindow*>(tab);
}

} // namespace

NodeTabWindow::NodeTabWindow(TabCache* cache, const char* caption, double nodeId)
    : _cache(cache), _nodeId(nodeId), _caption(caption ? caption : "")
{
    // Nothing fills the page's bars yet: empty, they would only take room.
    toolbar().hide();
    menuToolbar().hide();
    copy_label(_caption.c_str());
    if (_cache)
        _cache->add(this);
}

NodeTabWindow::~NodeTabWindow()
{
    Fl::remove_timeout(deleteNodeTab, this);
    if (_cache)
        _cache->remove(this);
    chromeTabsServices().tabDestroing(this);
}

void NodeTabWindow::waitCloseQuery()
{
    _closing = true;
    Fl::add_timeout(0, deleteNodeTab, this);
}

} // namespace gui
