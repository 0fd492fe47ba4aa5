#include "thinclient/core/scriptable_rc_object.h"

namespace dm {

void ScriptableRcObject::dispose() { disposeScriptObject(); }

} // namespace dm
