// What the core uses of the data filter and query parameter dialogs, which
// are built on top of this library: the editor items' base, the editor that
// owns them, the associated form of a parameter, the filterable fields and
// the hierarchy panel a value provider hands to the filter window. The
// dialogs' forms derive their value providers from core::ValueProvider and
// install the editor lookup below at start-up; until then the elements that
// editor items make belong to no expression.
#pragma once

#include <cstdint>

#include "adt/adt_rc.h"
#include "adt/adt_string.h"

namespace core {
class DataFilterExpression;

// An item shown by an expression editor; it has no data.
class ExpEditorItem {
public:
    virtual ~ExpEditorItem();
};

// One entry of the field tree a value provider offers to the filter window,
// in tree order.
struct DataFilterField {
    int32_t id = 0;
    adt::LongString name;
    uint8_t dataType = 0;
    int32_t formatId = 0;
    int32_t parentIndex = -1;
    int32_t level = 0;
    int32_t subFieldCount = 0;
    bool expanded = false;
};

// The hierarchy panel of a tree control's filter; the dialogs define what it
// offers.
class FilterHierarchyProvider : public adt::RcObject {};

} // namespace core

namespace dm {

class DataFilterEditor;

// The form that picks a parameter's value: its node and the datasource and
// field that give the value.
struct AssocForm {
    double nodeId = 0;
    int32_t datasourceId = 0;
    int32_t fieldId = 0;
};

// The expression to which every element that the editor creates belongs.
adt::SharedPtr<core::DataFilterExpression> newElementsExpression(DataFilterEditor* editor);

} // namespace dm

namespace core {

// The dialogs' operation behind dm::newElementsExpression.
struct DataFilterServices {
    adt::SharedPtr<DataFilterExpression> (*newElementsExpression)(dm::DataFilterEditor* editor) = noExpression;

    static adt::SharedPtr<DataFilterExpression> noExpression(dm::DataFilterEditor* editor);
};

// Installs the dialogs' table, which must stay alive while installed; null
// puts the default back. Answers the table installed before (null for the
// default).
const DataFilterServices* installDataFilterServices(const DataFilterServices* services);

} // namespace core
