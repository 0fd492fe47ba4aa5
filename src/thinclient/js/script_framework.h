// What a scripted component holds to own its script context: the context
// (a root, or a child of another component's root), the component as its
// global object, the global packages, the main module and its events.
#pragma once

#include <cstdint>

#include "thinclient/js/script_context.h"

class ScriptFramework {
public:
    ScriptFramework();
    // Destroys the context; a child framework goes before its root.
    ~ScriptFramework();
    ScriptFramework(const ScriptFramework&) = delete;
    ScriptFramework& operator=(const ScriptFramework&) = delete;

    // With a root framework (or a child of one) the context is made a child
    // of that root's context; without, a new root context.
    void init(ScriptFramework* root, ScriptableObject* global, ScriptModalCallback* modalCallback, double number,
              bool reduced);
    void initGlobals(ScriptableObject* rootObject, bool reduced);
    // Runs the main module once.
    void load(const char* source, const char* moduleName);
    // Runs a further module each time.
    void includeScript(const char* source, const char* moduleName);
    // Events before load are dropped.
    void executeEvent(const ScriptEvent& event);
    bool executeEventSync(const ScriptEvent& event);
    void registerComponent(ScriptableObject* object, const char* name);
    bool isBusy();
    bool isRootBusy();
    int32_t recursionDepth();
    void collectGarbage();
    void idle();
    void close();

    ScriptFramework* _root = nullptr;
    duk_context* _ctx = nullptr;
    double number = 0;
    int32_t instance;
    bool loaded = false;
    bool collectRequested = false;
};

extern int32_t globalScriptFrameworkGen;

void scriptFrameworkResetForTests();
