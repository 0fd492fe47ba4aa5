#include "thinclient/syswin/debug_form.h"

#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/gui/tabs/chrome_tabs_services.h"

namespace gui {

DebugForm::DebugForm() : Group(nullptr, ws320x240)
{
    end();
}

DebugForm::~DebugForm()
{
    chromeTabsServices().tabDestroing(this);
}

void DebugForm::loadForm(const core::NodeInfo& node, adt::TaggedReader& reader)
{
    ADT_ASSERT(!_loaded);
    _loaded = true;
    _node = node;
    adt::LongString title;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag())
        if (tag == 1)
            reader.GetUtf8(title);
    _caption = title.Length() ? title : node.name;
}

void DebugForm::callbackCloseForm(Fl_Widget*, void* page)
{
    delete static_cast<DebugForm*>(page);
}

} // namespace gui
