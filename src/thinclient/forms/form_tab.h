// A page that hosts one form: in a main-window tab (the top forms) or in a
// form dialog. It loads the form's description, asks the form whether it may
// close, and runs the form's activation event.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/tabs/gui_tab_window.h"
#include "thinclient/gui/widgets/gui_dock_host.h"

namespace adt {
class TaggedReader;
}
namespace core {
class ModalAction;
}
namespace dm {
class Datamodel;
class ScriptedDatasourceProcess;
} // namespace dm

namespace forms {

class Form;
struct CreateFormParams;

// Also the host of the form's floating windows (inspectors, panels), which it
// keeps in a list and frees from calling it when it goes.
class FormTab : public gui::TabWindow, public gui::DockHost {
public:
    enum Kind : int32_t { KindTab = 0, KindModal = 1 };
    // State flag: the form is loaded but not to be shown in a tab.
    static constexpr uint32_t StateDoNotShow = 0x800;

    explicit FormTab(double holderNodeId);
    ~FormTab() override;

    Form* form() const { return _form; }
    // Traces "Open form", then builds the form from its description: item 1
    // is the form's title (the node's name when absent).
    void createForm(const CreateFormParams& params, adt::TaggedReader& reader, int64_t value);
    // 0 undecided (busy or asking the user), 2 or 8 refused, 6 close keeping
    // the changes, 7 close discarding them.
    int32_t closeQuery(bool ask);
    void storeConfigurations() { ++configurationStores; }
    bool hasActivationEvent() const { return activationEvent; }
    void executeActivationEvent(const char* function,
                                const adt::Array<std::pair<adt::LongString, adt::LongString>>& params);

    // A window registered twice is kept once.
    void registerFloatingWindow(gui::Dockable* window) override;
    void unregisterFloatingWindow(gui::Dockable* window) override;
    const adt::Array<gui::Dockable*>& floatingWindows() const { return _floatingWindows; }

    dm::Datamodel* datamodel() const { return _datamodel.get(); }
    // The action that holds the user interface while the form works; the
    // close of the form finishes it and marks it ready.
    core::ModalAction* modalAction() const { return _modalAction.get(); }
    // The process the form runs now (set by whoever drives the form); null
    // when none.
    std::shared_ptr<dm::ScriptedDatasourceProcess> currentProcess;

    const adt::LongString& windowKey() const { return _windowKey; }
    void setWindowKey(const char* key) { _windowKey.Assign(key ? key : ""); }

    Kind kind = KindTab;
    uint32_t stateFlags = 0;
    bool activationEvent = false;
    int32_t configurationStores = 0;
    int32_t activationEvents = 0;
    adt::LongString lastActivationFunction;
    adt::Array<std::pair<adt::LongString, adt::LongString>> lastActivationParams;

protected:
    Form* _form;
    adt::SharedPtr<dm::Datamodel> _datamodel;
    adt::SharedPtr<core::ModalAction> _modalAction;
    adt::Array<gui::Dockable*> _floatingWindows;
    adt::LongString _windowKey;
};

} // namespace forms
