#include "thinclient/core/choose_value_services.h"

#include "adt/adt_log.h"
#include "adt/adt_services.h"
#include "adt/adt_string_buffer.h"

namespace core {

namespace {

adt::ServiceSlot<ChooseValueServices> chooser;

} // namespace

gui::ChooseValueWindow* ChooseValueServices::noWindow(const adt::LongString& title, int, int, unsigned)
{
    adt::StringBuffer line;
    line.Append("No value chooser to show: ").Append(title.c_str());
    adt::WriteLog(adt::LogWarning, line.c_str());
    return nullptr;
}

void ChooseValueServices::ignoreWindow(gui::ChooseValueWindow*) {}

void ChooseValueServices::dropValues(gui::ChooseValueWindow*, adt::Array<gui::ChooseValue, false>, bool) {}

void ChooseValueServices::nothingSelected(gui::ChooseValueWindow*, adt::HashTable<DoubleTraits, 4>& ids, bool)
{
    ids.Clear();
}

const ChooseValueServices* installChooseValueServices(const ChooseValueServices* services)
{
    return chooser.install(services);
}

} // namespace core

namespace gui {

ChooseValueWindow* newChooseValueWindow(const adt::LongString& title, int width, int height, unsigned style)
{
    return core::chooser.get().newWindow(title, width, height, style);
}

void deleteChooseValueWindow(ChooseValueWindow* window)
{
    if (window)
        core::chooser.get().deleteWindow(window);
}

void chooseValueSetValues(ChooseValueWindow* window, adt::Array<ChooseValue, false> values, bool focusFirstChecked)
{
    core::chooser.get().setValues(window, std::move(values), focusFirstChecked);
}

void chooseValueGetSelected(ChooseValueWindow* window, adt::HashTable<core::DoubleTraits, 4>& ids, bool currentIfNone)
{
    core::chooser.get().getSelected(window, ids, currentIfNone);
}

} // namespace gui
