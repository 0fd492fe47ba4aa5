// A script module run on its own: a node of type 24 whose translated
// content is script source. It has its own script context with the global
// packages and registers with the main window while it runs.
#pragma once

#include <cstdint>
#include <memory>

namespace adt {
class MemoryBuffer;
}
namespace core {
class NodeInfo;
}
class ScriptFramework;
class ScriptableObject;

namespace forms {

class ScriptModule {
public:
    ScriptModule();
    ~ScriptModule();
    ScriptModule(const ScriptModule&) = delete;
    ScriptModule& operator=(const ScriptModule&) = delete;

    // Runs the module's source; a script error is queued for the error box
    // and ends the module.
    void execute(const core::NodeInfo& info, const adt::MemoryBuffer& content, int64_t version);
    // The module's code and the events it started are done.
    bool finished();

private:
    std::unique_ptr<ScriptableObject> _global;
    std::unique_ptr<ScriptFramework> _framework;
    bool _registered = false;
};

} // namespace forms
