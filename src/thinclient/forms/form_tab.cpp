#include "thinclient/forms/form_tab.h"

#include "adt/adt_tagged_reader.h"
#include "thinclient/core/form_description.h"
#include "thinclient/core/modal_action.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/datamodel/transaction_process.h"
#include "thinclient/forms/create_form_params.h"
#include "thinclient/forms/form.h"

namespace forms {

FormTab::FormTab(double holderNodeId)
    : gui::TabWindow(), _form(new Form(holderNodeId)), _datamodel(new dm::Datamodel()),
      _modalAction(new core::ModalAction(nullptr))
{
    end();
    // The form puts no buttons into the tab's bars yet: empty, they would
    // only take room from it.
    toolbar().hide();
    menuToolbar().hide();
    add(_form);
}

FormTab::~FormTab()
{
    for (gui::Dockable* window : _floatingWindows)
        window->dockFree();
}

void FormTab::registerFloatingWindow(gui::Dockable* window)
{
    for (gui::Dockable* known : _floatingWindows)
        if (known == window)
            return;
    _floatingWindows.pushBack(window);
}

void FormTab::unregisterFloatingWindow(gui::Dockable* window)
{
    for (size_t i = 0; i < _floatingWindows.count(); ++i)
        if (_floatingWindows[i] == window) {
            _floatingWindows.deleteAt(i);
            return;
        }
}

void FormTab::createForm(const CreateFormParams& params, adt::TaggedReader& reader, int64_t)
{
    core::requestInspector.traceLabel("Open form", params.node.id);
    _form->setNodeId(params.node.id);
    adt::LongString title = core::formDescriptionCaption(reader);
    if (title.Length() == 0)
        title = params.caption.Length() ? params.caption : params.node.name;
    _form->setCaption(title.c_str());
    copy_label(title.c_str());
    _form->setImageId(params.node.imageId > 0 ? params.node.imageId : -1);
    _form->startLaunch();
}

int32_t FormTab::closeQuery(bool)
{
    return _form->nextCloseAnswer();
}

void FormTab::executeActivationEvent(const char* function,
                                     const adt::Array<std::pair<adt::LongString, adt::LongString>>& params)
{
    ++activationEvents;
    lastActivationFunction.Assign(function ? function : "");
    lastActivationParams = params;
}

} // namespace forms
