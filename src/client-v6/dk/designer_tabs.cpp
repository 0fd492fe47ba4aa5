#include "client-v6/dk/designer_tabs.h"

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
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
    : gui::Group(nullptr, gui::ws320x240), _tabId(tabId), _caption(caption ? caption : ""), _imageId(imageId)
{
    end();
    copy_label(_caption.c_str());
}

DesignerTabBase::~DesignerTabBase()
{
    Fl::remove_timeout(deleteDesignerTab, this);
    if (_cache)
        _cache->remove(this);
    gui::chromeTabsServices().tabDestroing(this);
}

void DesignerTabBase::waitCloseQuery()
{
    _closing = true;
    Fl::add_timeout(0, deleteDesignerTab, this);
}

DesignerStubTab::DesignerStubTab(const TabStubInfo& info, int32_t imageId)
    : DesignerTabBase(info.nodeId, info.caption.c_str(), imageId)
{
}

void TabStubInfo::store(adt::TaggedWriter& writer) const
{
    writer.PutDouble(1, nodeId);
    writer.PutInt32(2, imageId);
    writer.PutUtf8(3, caption);
    writer.PutBool(4, flag != 0);
}

void TabStubInfo::load(adt::TaggedReader& reader)
{
    *this = TabStubInfo();
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        switch (tag) {
        case 1: nodeId = reader.GetDouble(); break;
        case 2: imageId = reader.GetInt32(); break;
        case 3: reader.GetUtf8(caption); break;
        case 4: flag = reader.GetUint8() != 0 ? 1 : 0; break;
        default: break;
        }
    }
}

} // namespace dk
