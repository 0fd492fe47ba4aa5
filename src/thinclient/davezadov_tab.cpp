#include "thinclient/davezadov_tab.h"

#include "thinclient/forms/form.h"

namespace davezadov {

namespace {

constexpr int32_t NodeTypeForm = 11;

} // namespace

Tab::Tab(FormCache* cache) : TopForm(TabId, 0, cache)
{
    _form->setNodeId(TabId);
    _form->setImageId(ImageId);
}

void Tab::init()
{
    forms::CreateFormParams params;
    params.node.id = TabId;
    params.node.type = NodeTypeForm;
    params.node.name = S_APP_TITLE;
    params.caption = S_APP_TITLE;
    saveParams(params);
    _form->setCaption(S_APP_TITLE);
    copy_label(S_APP_TITLE);
}

} // namespace davezadov
