// A window that can show the data model inspector for its model.
#pragma once

namespace dm {

class DatamodelInspectorHolder {
public:
    virtual ~DatamodelInspectorHolder() = default;
    virtual void showDatamodelInspector() = 0;
};

} // namespace dm
