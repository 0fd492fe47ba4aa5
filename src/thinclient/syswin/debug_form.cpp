#include "thinclient/syswin/debug_form.h"

#include "adt/adt_exception.h"
#include "thinclient/core/form_description.h"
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
    const adt::LongString title = core::formDescriptionCaption(reader);
    _caption = title.Length() ? title : node.name;
}

void DebugForm::callbackCloseForm(Fl_Widget*, void* page)
{
    delete static_cast<DebugForm*>(page);
}

} // namespace gui
