#include "thinclient/tools/object_launcher_task.h"

#include "adt/adt_log.h"
#include "adt/adt_services.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/mtd_node_tasks.h"

namespace tools {

namespace {

adt::ServiceSlot<LauncherServices> slot;

void logNothingOpens(const char* what, double nodeId)
{
    adt::StringBuffer line;
    line.Append("no main window opens the ").Append(what).Append(" [node: ") << nodeId;
    line.Append("]");
    adt::WriteLog(adt::LogWarning, line.c_str());
}

// A launch that failed is told to the user on the next frame; at start-up
// the main window then opens its first tab after all.
void launchFailed(double nodeId, const adt::LongString& text, const adt::LongString& detail)
{
    adt::StringBuffer message;
    message.Append("Невозможно запустить узел ") << nodeId;
    if (text.Length())
        message.Append(": ").Append(text.c_str());
    core::globalAsyncErrors.add(adt::LongString(message.c_str()), detail);
    launcherServices().tryRepeatInitMtdTree();
}

} // namespace

void LauncherServices::openNoForm(const core::NodeInfo& node, adt::TaggedReader&, const LaunchParams&)
{
    logNothingOpens("form", node.id);
}
void LauncherServices::openNoDocument(double nodeId, const char*, int32_t, bool, int32_t)
{
    logNothingOpens("document", nodeId);
}
void LauncherServices::openNoScheme(double nodeId, const char*, int32_t, bool, bool)
{
    logNothingOpens("scheme", nodeId);
}
void LauncherServices::openNoLibrary(double nodeId, double, const char*, int32_t)
{
    logNothingOpens("library", nodeId);
}
void LauncherServices::openNoFile(double nodeId)
{
    logNothingOpens("file", nodeId);
}
void LauncherServices::runNoModule(const core::NodeInfo& node, const adt::MemoryBuffer&, int64_t, const LaunchParams&)
{
    logNothingOpens("script module", node.id);
}
void LauncherServices::repeatNothing() {}

const LauncherServices& launcherServices()
{
    return slot.get();
}

const LauncherServices* installLauncherServices(const LauncherServices* services)
{
    return slot.install(services);
}

ObjectLauncherTask::ObjectLauncherTask(double nodeId) : ObjectLauncherTask(nodeId, 0) {}

ObjectLauncherTask::ObjectLauncherTask(double nodeId, int32_t mode)
    : core::RequestTask(core::GetNodeInfoRequestCode, nodeId), _nodeId(nodeId)
{
    _launch.mode = mode;
    core::GetNodeInfoTask::setRequestParams(*this, _body, nodeId, 0);
}

ObjectLauncherTask::ObjectLauncherTask(double nodeId, bool debug) : ObjectLauncherTask(nodeId, 0)
{
    _launch.debug = debug;
}

ObjectLauncherTask::ObjectLauncherTask(double nodeId, int32_t mode, const LaunchParams& params)
    : ObjectLauncherTask(nodeId, mode)
{
    const int32_t m = mode;
    _launch = params;
    _launch.mode = m;
}

ObjectLauncherTask::~ObjectLauncherTask() = default;

void ObjectLauncherTask::activationParams(const adt::Array<std::pair<adt::LongString, adt::LongString>>& params,
                                          const char* function)
{
    _launch.params = params;
    _launch.activateFunction.Assign(function ? function : "");
}

void ObjectLauncherTask::execute()
{
    core::NodeInfo node;
    adt::TaggedBufferReader reader;
    getResultReader(reader);
    if (!core::GetNodeInfoTask::extractInfo(reader, node)) {
        launchFailed(_nodeId, adt::LongString("нет сведений об узле"), adt::LongString());
        return;
    }
    launchNode(node);
}

void ObjectLauncherTask::error(const adt::LongString& text, const adt::LongString& detail)
{
    launchFailed(_nodeId, text, detail);
}

void ObjectLauncherTask::launchNode(const core::NodeInfo& node)
{
    const LauncherServices& s = launcherServices();
    switch (node.type) {
    case NodeTypeForm:
        core::addServerConnectionNetTask(nullptr, new FormLauncherTask(node, _launch));
        return;
    case NodeTypeDocument:
        s.createDocumentTab(node.id, node.name.c_str(), 31, _launch.mode == 0 || _launch.mode == 2, _launch.mode);
        return;
    case NodeTypeScheme:
        s.createSchemeTab(node.id, node.name.c_str(), 26, _launch.mode == 2, true);
        return;
    case NodeTypeLibrary:
        s.createLibraryTab(node.id, 0, node.name.c_str(), 4100);
        return;
    case NodeTypeAttachedFile:
        s.executeExternFile(node.id);
        return;
    default: {
        adt::StringBuffer text;
        text.Append("узел этого типа не запускается (") << node.type;
        text.Append(")");
        launchFailed(node.id, adt::LongString(text.c_str()), adt::LongString());
        return;
    }
    }
}

ObjectLauncherDocumentTask::ObjectLauncherDocumentTask(double nodeId, int32_t mode, int32_t k)
    : ObjectLauncherTask(nodeId, mode), kind(k)
{
}

FormLauncherTask::FormLauncherTask(const core::NodeInfo& node, const LaunchParams& launch)
    : core::GetFormContentTask(node.id), _node(node), _launch(launch)
{
}

FormLauncherTask::~FormLauncherTask() = default;

void FormLauncherTask::execute()
{
    adt::TaggedBufferReader reader;
    getResultReader(reader);
    launcherServices().createTopForm(_node, reader, _launch);
}

void FormLauncherTask::error(const adt::LongString& text, const adt::LongString& detail)
{
    launchFailed(_node.id, text, detail);
}

ScriptModuleLauncherTask::ScriptModuleLauncherTask(const core::NodeInfo& node, const LaunchParams& launch)
    : core::GetNodeContentTask(node.id, core::TranslatedNodeContent), _node(node), _launch(launch)
{
}

ScriptModuleLauncherTask::~ScriptModuleLauncherTask() = default;

void ScriptModuleLauncherTask::execute()
{
    long version = 0;
    core::NodeContentCache::contentStampFromRequestInfo(this, version);
    launcherServices().executeScriptModule(_node, resultContent, version, _launch);
}

void ScriptModuleLauncherTask::error(const adt::LongString& text, const adt::LongString& detail)
{
    launchFailed(_node.id, text, detail);
}

} // namespace tools
