#include "thinclient/rq_inspector_tab.h"

#include "thinclient/forms/form.h"

namespace core {

namespace {

const char* const rqiCaption = "Инспектор запросов";
// The node type of a form.
constexpr int32_t NodeTypeForm = 11;

} // namespace

RqInspectorTab::RqInspectorTab(FormCache* cache) : TopForm(TabId, 0, cache) {}

void RqInspectorTab::init()
{
    forms::CreateFormParams params;
    params.node.id = TabId;
    params.node.type = NodeTypeForm;
    params.node.name = rqiCaption;
    params.caption = rqiCaption;
    saveParams(params);
    _form->setNodeId(TabId);
    _form->setCaption(rqiCaption);
    _form->setImageId(ImageId);
    copy_label(rqiCaption);
}

} // namespace core
