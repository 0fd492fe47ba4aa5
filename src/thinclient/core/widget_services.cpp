#include "thinclient/core/widget_services.h"

#include "adt/adt_services.h"

namespace core {

namespace {

adt::ServiceSlot<WidgetServices> widgets;

} // namespace

void WidgetServices::noTheme() {}

const WidgetServices* installWidgetServices(const WidgetServices* services)
{
    return widgets.install(services);
}

} // namespace core

namespace theme {

void init()
{
    core::widgets.get().themeInit();
}

} // namespace theme
