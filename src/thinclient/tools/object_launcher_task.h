// The launcher tasks: they fetch a node's record (and a form's description)
// from the server and open the node in the main window by its type. The main
// window sits above this library: it installs the table of what it opens;
// until then nothing opens and the log says so.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/request_task_catalogue.h"

namespace adt {
class TaggedReader;
}

namespace tools {

// Node types the launcher tells apart.
enum LaunchNodeType : int32_t {
    NodeTypeForm = 11,
    NodeTypeScriptModule = 24,
    NodeTypeAttachedFile = 25,
    NodeTypeScheme = 26,
    NodeTypeLibrary = 27,
    NodeTypeDocument = 42,
};

// How a node is to be opened.
struct LaunchParams {
    // 0 run; 1 browse; 2 edit.
    int32_t mode = 0;
    double holderNodeId = 0;
    adt::LongString caption;
    adt::LongString windowKey;
    adt::LongString activateFunction;
    adt::LongString textParams;
    std::string binaryParams;
    bool hasBinaryParams = false;
    adt::Array<std::pair<adt::LongString, adt::LongString>> params;
    bool useBuiltinParams = false;
    // Launched for debugging: a form passes it on to the form launcher.
    bool debug = false;
};

struct LauncherServices {
    // MainWindow::createTopForm with the parameters made from the node and
    // the launch; content holds the form's description.
    void (*createTopForm)(const core::NodeInfo& node, adt::TaggedReader& content, const LaunchParams& launch) =
        openNoForm;
    void (*createDocumentTab)(double nodeId, const char* caption, int32_t imageId, bool edit, int32_t mode) =
        openNoDocument;
    void (*createSchemeTab)(double nodeId, const char* caption, int32_t imageId, bool editor,
                            bool metadataNodeButton) = openNoScheme;
    void (*createLibraryTab)(double nodeId, double secondId, const char* caption, int32_t imageId) = openNoLibrary;
    void (*executeExternFile)(double nodeId) = openNoFile;
    // Runs a script module: its translated content and the content's
    // version, with the activation function and parameters of the launch.
    void (*executeScriptModule)(const core::NodeInfo& node, const adt::MemoryBuffer& content, int64_t version,
                                const LaunchParams& launch) = runNoModule;
    // A launch that failed at start-up lets the main window open its first
    // tab again.
    void (*tryRepeatInitMtdTree)() = repeatNothing;

    static void openNoForm(const core::NodeInfo& node, adt::TaggedReader& content, const LaunchParams& launch);
    static void openNoDocument(double nodeId, const char* caption, int32_t imageId, bool edit, int32_t mode);
    static void openNoScheme(double nodeId, const char* caption, int32_t imageId, bool editor, bool button);
    static void openNoLibrary(double nodeId, double secondId, const char* caption, int32_t imageId);
    static void openNoFile(double nodeId);
    static void runNoModule(const core::NodeInfo& node, const adt::MemoryBuffer& content, int64_t version,
                            const LaunchParams& launch);
    static void repeatNothing();
};

const LauncherServices& launcherServices();
// Installs the main window's table, which must stay alive while installed;
// null puts the defaults back. Answers the table installed before.
const LauncherServices* installLauncherServices(const LauncherServices* services);

class ObjectLauncherTask : public core::RequestTask {
public:
    explicit ObjectLauncherTask(double nodeId);
    ObjectLauncherTask(double nodeId, int32_t mode);
    // The node's default launch with the debug flag as given.
    ObjectLauncherTask(double nodeId, bool debug);
    ObjectLauncherTask(double nodeId, int32_t mode, const LaunchParams& params);
    ~ObjectLauncherTask() override;

    void useBuiltinParams() { _launch.useBuiltinParams = true; }
    void useFormWindowKey(const char* key) { _launch.windowKey.Assign(key ? key : ""); }
    void activationParams(const adt::Array<std::pair<adt::LongString, adt::LongString>>& params,
                          const char* function);

    void execute() override;
    void error(const adt::LongString& text, const adt::LongString& detail) override;

    const LaunchParams& launch() const { return _launch; }

protected:
    // Opens the node its record describes.
    virtual void launchNode(const core::NodeInfo& node);

    double _nodeId;
    LaunchParams _launch;
    adt::MemoryBuffer _body;
};

// Opens a document node in the kind of view the caller names.
class ObjectLauncherDocumentTask : public ObjectLauncherTask {
public:
    ObjectLauncherDocumentTask(double nodeId, int32_t mode, int32_t kind);
    int32_t kind;
};

// Fetches a form's description and hands it to the main window.
class FormLauncherTask : public core::GetFormContentTask {
public:
    FormLauncherTask(const core::NodeInfo& node, const LaunchParams& launch);
    ~FormLauncherTask() override;

    void execute() override;
    void error(const adt::LongString& text, const adt::LongString& detail) override;

private:
    core::NodeInfo _node;
    LaunchParams _launch;
};

// Fetches a script module's translated content and hands it to the main
// window to run.
class ScriptModuleLauncherTask : public core::GetNodeContentTask {
public:
    ScriptModuleLauncherTask(const core::NodeInfo& node, const LaunchParams& launch);
    ~ScriptModuleLauncherTask() override;

    void execute() override;
    void error(const adt::LongString& text, const adt::LongString& detail) override;

private:
    core::NodeInfo _node;
    LaunchParams _launch;
};

} // namespace tools
