// A server form opened at top level: the form tab of a main-window tab that
// knows its node, keeps the parameters it was made with, registers in the
// main window's form cache and runs the close protocol of a form (ask the
// form, finish its transaction by commit or rollback, wait until it is idle,
// delete it). FormCache lists the top forms for the searches of the shell.
#pragma once

#include <cstdint>
#include <memory>

#include "adt/adt_array.h"
#include "thinclient/core/configuration_host.h"
#include "thinclient/datamodel/datamodel_inspector_holder.h"
#include "thinclient/forms/create_form_params.h"
#include "thinclient/forms/form_tab.h"
#include "thinclient/forms/tab_container.h"
#include "thinclient/forms/universal_viewer_launcher.h"
#include "thinclient/js/script_context.h"

class Fl_Widget_Tracker;
namespace dk {
class DatamodelInspectorWindow;
}
namespace dm {
class TransactionProcess;
}
namespace forms {
class Form;
}

class FormCache;

class TopForm : public forms::FormTab,
                public UniversalViewerLauncher,
                public forms::WindowWithScriptFramework,
                public ScriptModalCallback,
                public dm::DatamodelInspectorHolder,
                public core::ConfigurationHost {
public:
    enum CloseState : int32_t {
        CloseIdle = 0,
        // Asked by the application or a container.
        CloseByApplication = 1,
        // Asked from the form's tab.
        CloseByTab = 2,
        // Refused while the application closed; the next query only resets it.
        CloseRefused = 3,
    };

    TopForm(double nodeId, double holderNodeId, FormCache* cache);
    ~TopForm() override;

    void saveParams(const forms::CreateFormParams& params) { _params = params; }
    // Gives a form built in code, not read from a server description, its
    // node, caption and image: the node id is the form's own id.
    void initBuiltIn(const char* caption, int32_t imageId);
    const forms::CreateFormParams& params() const { return _params; }

    const char* getWindowCaption() const { return label() ? label() : ""; }
    void setWindowCaption(const char* caption);

    void detachTabCache() override { _cache = nullptr; }
    bool checkTabId(double id) const override { return id == _nodeId; }
    bool checkTabWidget(Fl_Widget* w) override { return w == this; }
    bool isTabClosing() const override { return _closeState == CloseByApplication || _closeState == CloseByTab; }
    void queryCloseTab() override;
    void waitCloseQuery() override;
    // Hands the finished form to its container.
    void freeThis();
    bool scriptIsRunning() override;
    void showDatamodelInspector() override;
    core::ConfigurationHolder* getConfigurationHolder() override;
    // From the first begin to the matching last end the form takes no
    // input; afterwards the focus goes back where it was.
    void scriptModalBegin() override;
    void scriptModalEnd() override;
    // "[type:state]" of the process the form runs now; empty without one.
    adt::LongString statusBarDebugText() const;

    double nodeId() const { return _nodeId; }
    double holderNodeId() const { return _holderNodeId; }
    int32_t closeState() const { return _closeState; }
    FormCache* cache() const { return _cache; }
    int32_t scriptModalCount() const { return _scriptModalCount; }
    dk::DatamodelInspectorWindow* datamodelInspector() const { return _datamodelInspector.get(); }

    void waitFinalizeCommit();
    void waitFinalizeRollback();
    void waitDestroy();
    bool destroyReady() const;

private:
    void waitFinalize(int32_t kind);
    void retry(void (*step)(void*));
    // The form goes in the next frame: the close question may come from a
    // button of the tab line, which the form's removal changes.
    void deleteForm();

    forms::CreateFormParams _params;
    double _nodeId;
    double _holderNodeId;
    int32_t _closeState = CloseIdle;
    int32_t _scriptModalCount = 0;
    FormCache* _cache;
    std::shared_ptr<dm::TransactionProcess> _transactionProcess;
    std::unique_ptr<dk::DatamodelInspectorWindow> _datamodelInspector;
    std::unique_ptr<Fl_Widget_Tracker> _focusTracker;
};

class FormCache {
public:
    FormCache() = default;
    FormCache(const FormCache&) = delete;
    FormCache& operator=(const FormCache&) = delete;
    // The forms stay, with no cache.
    ~FormCache();

    void add(TopForm* form);
    void remove(TopForm* form);
    TopForm* get(double nodeId) const;
    TopForm* find(Fl_Widget* w) const;
    TopForm* find(double nodeId, const char* windowKey) const;
    TopForm* find(double nodeId, double holderNodeId) const;
    // Throws adt::Exception when no form has the id.
    forms::Form* findFormByInstanceId(int32_t id) const;

    bool isEmpty() const { return _forms.count() == 0; }
    size_t count() const { return _forms.count(); }
    TopForm* at(size_t i) const { return _forms[i]; }

private:
    adt::Array<TopForm*> _forms;
};
