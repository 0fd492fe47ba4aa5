// A tab that holds a data model and can show its run-time inspector.
#pragma once

namespace dm {

class DatamodelInspectorHolder {
public:
    virtual ~DatamodelInspectorHolder() = default;
    virtual void showDatamodelInspector() = 0;
};

} // namespace dm
