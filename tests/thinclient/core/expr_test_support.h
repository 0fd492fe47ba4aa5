// A data provider that knows a fixed set of fields, for the expression and
// data filter tests.
#pragma once

#include <map>
#include <string>

#include "thinclient/core/universal_expression.h"

class FakeExprProvider : public core::ExprDataProvider {
public:
    void addField(int id, const char* name, uint8_t dataType, int32_t formatId, bool clientOnly)
    {
        core::UEExprDatasourceField field;
        field.fieldId = id;
        field.name = name;
        field.dataType = dataType;
        field.formatId = formatId;
        field.clientOnly = clientOnly ? 1 : 0;
        fields[id] = field;
    }

    bool getDatasourceInfo(core::ExprKind kind, int id, adt::SharedPtr<core::UEExprDatasource>& info) override
    {
        lastKind = kind;
        if (!fields.count(id))
            return false;
        info = adt::makeShared<core::UEExprDatasource>();
        return true;
    }
    // One entry per id of the path; the last is the field itself.
    bool getFieldsInfoFromPath(core::ExprKind kind, int, adt::Array<int> path, double,
                               adt::Array<core::UEExprDatasourceField>& out) override
    {
        lastKind = kind;
        for (int id : path) {
            auto found = fields.find(id);
            if (found == fields.end())
                return false;
            out.pushBack(found->second);
        }
        return true;
    }
    bool getDatasources(core::ExprKind, adt::Array<adt::SharedPtr<core::UEExprDatasource>>&) override { return false; }
    bool getParametersList(core::ExprKind, dm::ParametersList&) override { return false; }
    bool getFunctionInfo(core::ExprKind, int, core::UEFunctionInfo&) override { return false; }

    std::map<int, core::UEExprDatasourceField> fields;
    core::ExprKind lastKind = core::EK_COMPLEX;
};
