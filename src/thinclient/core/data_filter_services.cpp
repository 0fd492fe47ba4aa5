#include "thinclient/core/data_filter_services.h"

#include "thinclient/core/data_filter_expression.h"

namespace core {

ExpEditorItem::~ExpEditorItem() = default;

} // namespace core

namespace dm {

namespace {

NewElementsExpressionHook newElementsHook = nullptr;

} // namespace

adt::SharedPtr<core::DataFilterExpression> newElementsExpression(DataFilterEditor* editor)
{
    if (newElementsHook)
        return newElementsHook(editor);
    return nullptr;
}

NewElementsExpressionHook setNewElementsExpressionHook(NewElementsExpressionHook hook)
{
    NewElementsExpressionHook previous = newElementsHook;
    newElementsHook = hook;
    return previous;
}

} // namespace dm
