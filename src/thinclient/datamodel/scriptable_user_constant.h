// The script object of one user constant. It keeps following its constant
// when the list is rebuilt: the constant is looked up again by id.
#pragma once

#include <cstdint>

#include "thinclient/core/data_script_services.h"
#include "thinclient/core/scriptable_rc_object.h"

namespace dm {

class ScriptableUserConstant : public ScriptableRcObject {
public:
    // list may be null for a constant outside any list (the built-ins).
    ScriptableUserConstant(adt::SharedPtr<UserConstant> constant, UserConstants* list);

    void initScriptClass(duk_hthread* ctx) override;
    // The object lives by its holders' references, not by the script side.
    void unlinkScriptObject() override;

    // True when the constant's caption equals name exactly.
    bool matchCaption(const char* name);

    const adt::SharedPtr<UserConstant>& constant() const { return _constant; }

private:
    void refresh();

    adt::SharedPtr<UserConstant> _constant;
    UserConstants* _list;
    uint32_t _seenChange;
};

// The data model's script objects of the constants; the user constants
// themselves are not loaded yet, so no constant is found by key.
extern const core::DataScriptServices dataScriptServices;

} // namespace dm
