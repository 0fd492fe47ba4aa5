#include "thinclient/core/data_filter_services.h"

#include "adt/adt_services.h"
#include "thinclient/core/data_filter_expression.h"

namespace core {

ExpEditorItem::~ExpEditorItem() = default;

namespace {

adt::ServiceSlot<DataFilterServices> dialogs;

} // namespace

adt::SharedPtr<DataFilterExpression> DataFilterServices::noExpression(dm::DataFilterEditor*)
{
    return nullptr;
}

const DataFilterServices* installDataFilterServices(const DataFilterServices* services)
{
    return dialogs.install(services);
}

} // namespace core

namespace dm {

adt::SharedPtr<core::DataFilterExpression> newElementsExpression(DataFilterEditor* editor)
{
    return core::dialogs.get().newElementsExpression(editor);
}

} // namespace dm
