#include "thinclient/jobs_monitor_tab.h"

#include "thinclient/forms/form.h"

namespace gui {

namespace {

const char* const JOBS_MONITOR_DESC = "Мониторинг назначенных заданий";
constexpr int32_t NodeTypeForm = 11;

} // namespace

JobsMonitorTab::JobsMonitorTab(FormCache* cache) : TopForm(TabId, 0, cache) {}

void JobsMonitorTab::init()
{
    forms::CreateFormParams params;
    params.node.id = TabId;
    params.node.type = NodeTypeForm;
    params.node.name = JOBS_MONITOR_DESC;
    params.caption = JOBS_MONITOR_DESC;
    saveParams(params);
    _form->setNodeId(TabId);
    _form->setCaption(JOBS_MONITOR_DESC);
    _form->setImageId(ImageId);
    copy_label(JOBS_MONITOR_DESC);
}

} // namespace gui
