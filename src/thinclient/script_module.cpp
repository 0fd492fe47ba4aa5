#include "thinclient/script_module.h"

#include <string>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/script_services.h"
#include "thinclient/js/script_framework.h"
#include "thinclient/main_window.h"

namespace forms {

namespace {

// The module itself is the script's global object; it adds no members.
class ModuleGlobal : public ScriptableObject {
public:
    void initScriptClass(duk_context*) override {}
};

} // namespace

ScriptModule::ScriptModule()
{
    if (mainWindow) {
        mainWindow->registerScriptModule(this);
        _registered = true;
    }
}

ScriptModule::~ScriptModule()
{
    _framework.reset();
    if (_registered && mainWindow)
        mainWindow->unregisterScriptModule(this);
}

void ScriptModule::execute(const core::NodeInfo& info, const adt::MemoryBuffer& content, int64_t)
{
    const std::string source(reinterpret_cast<const char*>(content.Data()), content.Size());
    const std::string name = info.name.Length() ? info.name.c_str() : "module";
    try {
        _global = std::make_unique<ModuleGlobal>();
        _framework = std::make_unique<ScriptFramework>();
        _framework->init(nullptr, _global.get(), nullptr, info.id, false);
        _framework->load(source.c_str(), name.c_str());
    } catch (const std::exception& e) {
        adt::Exception::writeLog(e);
        core::globalAsyncErrors.add(adt::LongString(e.what()));
        _framework.reset();
    }
}

bool ScriptModule::finished()
{
    return !_framework || !_framework->isBusy();
}

} // namespace forms
