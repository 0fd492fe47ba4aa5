#include "client-v6/dk/designer_tabs.h"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/tabs/chrome_tabs_services.h"

namespace dk {

namespace {

void deleteDesignerTab(void* tab)
{
    delete static_cast<DesignerTabBase*>(tab);
}

} // namespace

DesignerTabBase::DesignerTabBase(double tabId, const char* caption, int32_t imageId)
    : gui::TabWindow(nullptr, gui::ws320x240), _tabId(tabId), _caption(caption ? caption : ""), _imageId(imageId)
{
    end();
    copy_label(_caption.c_str());
}

DesignerTabBase::~DesignerTabBase()
{
    Fl::remove_timeout(deleteDesignerTab, this);
    gui::chromeTabsServices().tabDestroing(this);
}

void DesignerTabBase::queryCloseTab()
{
    Fl::add_timeout(0, deleteDesignerTab, this);
}

DesignerStubTab::DesignerStubTab(const TabStubInfo& info, int32_t imageId)
    : DesignerTabBase(info.nodeId, info.caption.c_str(), imageId)
{
}

} // namespace dk
